// Every reader of the catalogue on its whole file cut short: at every byte of the last two
// lines, and at every byte elsewhere too for small files or at a spread of places for big
// ones. Each cut is refused, with the red line naming the file where the reader has one,
// or it reads the values the whole file gives. A form with nothing to tell its length by
// may read a cut just after a line end as the shorter file it then is; a form typed by
// hand may also read a last line that lacks its line end, and must read the whole file
// without its last line end as the whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/log_channel.hpp"
#include "engine/testing/captured_log.hpp"
#include "fuzz/fuzz_state.hpp"
#include "fuzz/reader_catalogue.hpp"
#include "platform/line_end_rule.hpp"
#include "platform/parallel_tasks.hpp"
#include "platform/path.hpp"
#include "platform/tests/temp_folder.hpp"

namespace {

// Files up to this size are cut at every byte; bigger ones, and those whose every read is
// slow, at a spread of places besides their ends.
constexpr std::size_t kEveryByteBelow = 4096;
constexpr std::size_t kSpreadCuts = 400;
constexpr std::size_t kSlowSpreadCuts = 60;
// A file of records is cut at every byte of this many last bytes.
constexpr std::size_t kRecordTail = 64;

// Where to cut the reader's whole file: the lengths kept, each shorter than the whole.
std::vector<std::size_t> CutLengths(const CatalogueReader& reader, std::string_view text) {
  std::vector<std::size_t> lengths;
  if (text.size() <= kEveryByteBelow && !reader.slowRead) {
    for (std::size_t length = 0; length < text.size(); ++length) lengths.push_back(length);
    return lengths;
  }
  // The start of the line before the last, or of the records' tail.
  std::size_t tail = text.size() - std::min(text.size(), kRecordTail);
  if (!reader.binary) {
    tail = text.size() - 1;
    for (int ends = 0; tail > 0; --tail)
      if (text[tail - 1] == '\n' && ++ends == 2) break;
  }
  const std::size_t spread = reader.slowRead ? kSlowSpreadCuts : kSpreadCuts;
  for (std::size_t k = 0; k < spread; ++k) lengths.push_back(tail * k / spread);
  for (std::size_t length = tail; length < text.size(); ++length) lengths.push_back(length);
  return lengths;
}

// Plain writes: the cut files need no flush, and thousands are written.
void WriteText(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string FirstRed(const CapturedLog& log) {
  for (const CapturedLine& line : log.Lines())
    if (line.colour == kLogRed) return line.text;
  return "no red line";
}

class CutFiles : public ::testing::Test {
 protected:
  // One thread reads as many do (the readers' own tests compare them), and thousands of
  // short reads then wait on no other thread.
  void SetUp() override {
    FuzzStart(FuzzLayout::kEmpty);
    platform::LimitWorkerThreads(1);
  }
  void TearDown() override { platform::LimitWorkerThreads(0); }

  // The reader's digest of the text, written where it reads its file (its lines go to the
  // log captured at the time).
  std::optional<std::string> ReadText(const CatalogueReader& reader, std::string_view text) {
    FuzzStart(reader.layout);
    WriteText(Path(reader), text);
    return reader.digest(Path(reader));
  }
  std::string Path(const CatalogueReader& reader) const { return mFolder.File(reader.fileName); }

  // The whole file reads; every cut of it is refused or read as the whole.
  void CheckCuts(const CatalogueReader& reader) {
    ASSERT_TRUE(reader.digest);
    FuzzStart(reader.layout);
    const std::string whole = reader.seed();
    ASSERT_FALSE(whole.empty()) << "no seed was written";
    std::string wholeDigest;
    {
      CapturedLog log;
      const auto read = ReadText(reader, whole);
      ASSERT_TRUE(read.has_value()) << "the whole file is refused: " << FirstRed(log);
      wholeDigest = *read;
    }
    const bool handTyped = platform::MayEndWithoutLineEnd(reader.form);
    if (handTyped && whole.back() == '\n') {
      CapturedLog log;
      const auto read = ReadText(reader, std::string_view(whole).substr(0, whole.size() - 1));
      EXPECT_EQ(read, wholeDigest) << "without its last line end: " << FirstRed(log);
    }
    int faults = 0;
    for (const std::size_t length : CutLengths(reader, whole)) {
      const std::string_view cut = std::string_view(whole).substr(0, length);
      CapturedLog log;
      const auto read = ReadText(reader, cut);
      const bool atLineEnd = cut.empty() || cut.back() == '\n';
      if (!read.has_value() && reader.length == Length::kLines && atLineEnd) continue;
      if (read.has_value()) {
        if (*read == wholeDigest) continue;
        // A shorter whole file of a form without counts is read, or refused for what it
        // lacks, as any such file is.
        if (reader.length == Length::kLines && (atLineEnd || handTyped)) continue;
        ADD_FAILURE() << "cut after " << length << " of " << whole.size()
                      << " bytes, read as a shorter whole: ..."
                      << cut.substr(cut.size() - std::min<std::size_t>(cut.size(), 40));
      } else if (reader.says == Says::kReason && !RefusalNamesTheFile(reader, log, atLineEnd)) {
        ADD_FAILURE() << "cut after " << length
                      << " bytes, refused without naming the file: " << FirstRed(log);
      } else {
        continue;
      }
      if (++faults == 3) break;  // the first few tell the fault
    }
  }

  // A refusal says why in red and names the file; a text file cut inside a line of a form
  // whose every line ends is refused in a red line naming the file itself.
  bool RefusalNamesTheFile(const CatalogueReader& reader, const CapturedLog& log,
                           bool atLineEnd) const {
    const std::string name = platform::FileName(Path(reader));
    if (!reader.binary && !atLineEnd && !platform::MayEndWithoutLineEnd(reader.form))
      return log.ContainsRed(name);
    const auto named = std::ranges::any_of(log.Lines(), [&name](const CapturedLine& line) {
      return line.text.find(name) != std::string::npos;
    });
    return log.CountInColour(kLogRed) > 0 && named;
  }

  platform::testing::TempFolder mFolder;
};

TEST_F(CutFiles, EveryReaderRefusesACutFileOrReadsItWhole) {
  int looped = 0;
  for (const CatalogueReader& reader : ReaderCatalogue()) {
    SCOPED_TRACE(reader.name);
    if (!reader.seed) {
      EXPECT_NE(reader.noCutLoop, nullptr) << "a reader without a seed says why";
      continue;
    }
    ++looped;
    CheckCuts(reader);
  }
  EXPECT_GE(looped, 20);
}

}  // namespace
