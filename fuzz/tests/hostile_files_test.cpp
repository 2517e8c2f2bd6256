// Every reader of the program and its libraries, with a named pipe, a socket, a link to
// /dev/zero or a folder where its file should be: each refuses it at once, with its red
// line naming the reason where the reader has a line, and none waits on the pipe (a
// watchdog writes into the pipes after 30 s, so that a reader that waits fails the test
// instead of hanging it).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/fuzz_support.hpp"
#include "engine/group/group.hpp"
#include "engine/services/log_channel.hpp"
#include "fuzz/fuzz_state.hpp"
#include "fuzz/reader_catalogue.hpp"
#include "platform/tests/hostile_files.hpp"
#include "platform/tests/temp_folder.hpp"

namespace {

using platform::testing::Hostile;

// The red lines a reader writes.
class RedLines : public LogSink {
 public:
  void AddText(std::string_view text, bool, COLORREF colour) override {
    if (colour == kLogRed) lines.emplace_back(text);
  }
  bool Holds(std::string_view part) const {
    for (const std::string& line : lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    FuzzStart(FuzzLayout::kEmpty);  // makes the fuzz state, and its quiet log, once
    mPrevious = SetLogSink(&mRed);
  }
  void TearDown() override {
    SetScratchFileSwap({});
    SetLogSink(mPrevious);
  }

  // Runs the reader with each kind in its file's place and checks the refusal.
  void Check(const char* name, Says says, const std::function<bool()>& read,
             const std::function<bool(Hostile)>& place) {
    for (const Hostile kind : platform::testing::kHostileKinds) {
      SCOPED_TRACE(std::string(name) + " with a " + platform::testing::HostileName(kind));
      mRed.lines.clear();
      mPlaced = false;
      ASSERT_TRUE(place(kind));
      EXPECT_FALSE(read()) << "read as if it were its file";
      EXPECT_TRUE(mPlaced) << "the reader opened no file of its own";
      if (says == Says::kReason) {
        EXPECT_TRUE(mRed.Holds(platform::testing::HostileReason(kind)))
            << (mRed.lines.empty() ? std::string("no red line") : mRed.lines.front());
      }
    }
  }

  platform::testing::TempFolder mFolder;
  platform::testing::PipeWatchdog mWatchdog;
  RedLines mRed;
  LogSink* mPrevious = nullptr;
  bool mPlaced = false;
};

TEST_F(HostileFiles, EveryReaderRefusesAPipeASocketADeviceAndAFolder) {
  static constexpr std::uint8_t kInput[] = "x\tline\n";
  const std::string path = mFolder.File(kDefaultGroupName + std::string(".ini"));
  for (const CatalogueReader& reader : ReaderCatalogue()) {
    if (reader.entry == nullptr) {
      // A reader without a fuzz entry reads the path itself.
      Check(
          reader.name.c_str(), reader.says,
          [&] {
            FuzzStart(reader.layout);
            SetLogSink(&mRed);
            return reader.readPath(path);
          },
          [&](Hostile kind) {
            mPlaced = platform::testing::MakeHostile(kind, path);
            if (kind == Hostile::kPipe) mWatchdog.Watch(path);
            return mPlaced;
          });
      continue;
    }
    // The entry writes the scratch file, which the swap then puts the hostile kind in
    // place of.
    Hostile placing = Hostile::kPipe;
    SetScratchFileSwap([&](const std::string& scratch) {
      // A reader may read more than one scratch file; only its own input is swapped.
      if (mPlaced) return;
      mPlaced = platform::testing::MakeHostile(placing, scratch);
      if (placing == Hostile::kPipe) mWatchdog.Watch(scratch);
    });
    Check(
        reader.name.c_str(), reader.says,
        [&] {
          FuzzStart(reader.layout);
          SetLogSink(&mRed);
          return reader.entry(kInput, sizeof kInput - 1);
        },
        [&](Hostile kind) {
          placing = kind;
          return true;
        });
    SetScratchFileSwap({});
  }
  EXPECT_FALSE(mWatchdog.Fired()) << "a reader waited on a named pipe";
}

}  // namespace
