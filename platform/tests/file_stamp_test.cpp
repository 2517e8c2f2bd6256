// File stamps: a regular file's size and time, none for anything else, and a change of
// either seen.
#include "platform/file_stamp.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/byte_writer.hpp"
#include "platform/tests/hostile_files.hpp"
#include "platform/tests/temp_folder.hpp"
#include "platform/text_bytes.hpp"

namespace fs = std::filesystem;

TEST(FileStamp, ARegularFileHasOneThatChangesWithItsSizeOrTime) {
  platform::testing::TempFolder folder;
  const std::string path = folder.File("chip.cdf");
  EXPECT_FALSE(platform::StampOfFile(path));
  EXPECT_FALSE(platform::SomethingAt(path));

  ASSERT_TRUE(platform::WriteWholeFile(path, platform::TextBytes("[CDF]\n")));
  const fs::file_time_type written = fs::last_write_time(path);
  const auto first = platform::StampOfFile(path);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 6u);
  EXPECT_TRUE(platform::SomethingAt(path));
  EXPECT_EQ(platform::StampOfFile(path), first);

  ASSERT_TRUE(platform::WriteWholeFile(path, platform::TextBytes("[CDF]\nX\n")));
  fs::last_write_time(path, written);
  const auto longer = platform::StampOfFile(path);
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->size, 8u);
  EXPECT_EQ(longer->modifiedNanoseconds, first->modifiedNanoseconds);

  fs::last_write_time(path, written + std::chrono::nanoseconds(1000));
  const auto later = platform::StampOfFile(path);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->modifiedNanoseconds, first->modifiedNanoseconds + 1000);
  EXPECT_NE(later, longer);
}

TEST(FileStamp, SomethingElseThanARegularFileHasNone) {
  platform::testing::TempFolder folder;
  for (const platform::testing::Hostile kind : platform::testing::kHostileKinds) {
    SCOPED_TRACE(platform::testing::HostileName(kind));
    const std::string path = folder.File("chip.cdf");
    ASSERT_TRUE(platform::testing::MakeHostile(kind, path));
    EXPECT_FALSE(platform::StampOfFile(path));
    EXPECT_TRUE(platform::SomethingAt(path));
  }
}
