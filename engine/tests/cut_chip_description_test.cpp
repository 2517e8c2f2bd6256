// Chip descriptions cut short, as a copy onto a full disk or a crash leaves them: in every
// form, a file cut before a probe set is refused in red with the count it declares and the
// count it holds, and no layout cache is written; a cache is rebuilt when its chip
// description changes, and read alone only when no chip description is beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/chip/cdf_file_data.hpp"
#include "engine/chip/layout_cache.hpp"
#include "engine/tests/chip_test_support.hpp"
#include "platform/byte_reader.hpp"
#include "platform/file_stamp.hpp"
#include "platform/tests/hostile_files.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kUnits = 60;

// Where probe set u begins in the generated file of the form, and how many probe sets
// the part before it holds, from the generator's layout of each form.
struct Cut {
  std::size_t offset = 0;
  int found = 0;
};

Cut CutInText(const std::string& text, int unit) {
  // The generator numbers its probe sets from 1000.
  const std::size_t offset = text.find("\n[Unit" + std::to_string(1000 + unit) + "]\n");
  EXPECT_NE(offset, std::string::npos) << unit;
  return {offset + 1, unit};
}

// A binary probe set: its 20-byte record, then per block an 82-byte record and 14 bytes a
// cell; the last probe set ends the file.
Cut CutInBinary(const synth::ChipTruth& chip, std::size_t fileSize, int unit) {
  std::size_t after = 0;
  for (std::size_t u = static_cast<std::size_t>(unit); u < chip.units.size(); ++u) {
    after += 20;
    for (const synth::ProbeBlock& block : chip.units[u].blocks) {
      after += 82;
      for (const synth::ProbePair& pair : block.pairs) after += 14 * (pair.mm.x >= 0 ? 2 : 1);
    }
  }
  return {fileSize - after, unit};
}

// The generator lists a probe set the reader passes over after each of the first three.
Cut CutInPgf(const synth::ChipTruth& chip, const std::string& text, int unit) {
  const std::string line =
      "\n" + chip.units[static_cast<std::size_t>(unit)].NameInFiles() + "\tmain\n";
  const std::size_t offset = text.find(line);
  EXPECT_NE(offset, std::string::npos) << unit;
  return {offset + 1, unit + std::min(unit, 3)};
}

std::string TextOf(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

class CutChipDescriptionTest : public ChipTest {
 protected:
  std::vector<std::uint8_t> Bytes(const std::string& path) {
    return platform::ReadWholeFile(path).value_or(std::vector<std::uint8_t>{});
  }
  void Keep(const std::string& path, const std::vector<std::uint8_t>& bytes, std::size_t size) {
    ASSERT_TRUE(platform::WriteWholeFile(path, std::span(bytes.data(), size)));
  }
};

TEST_F(CutChipDescriptionTest, EveryFormCutBeforeEveryTenthProbeSetIsRefusedWithoutACache) {
  struct Form {
    synth::ChipForm form;
    synth::ChipKind kind;
    int declared;  // the count in the file's header
  };
  const Form forms[] = {
      {synth::ChipForm::kTextCdf, synth::ChipKind::kExpression, kUnits},
      {synth::ChipForm::kTextCdf, synth::ChipKind::kSnp3, kUnits},
      {synth::ChipForm::kBinaryCdf, synth::ChipKind::kExpression, kUnits},
      {synth::ChipForm::kPgf, synth::ChipKind::kPmOnly, kUnits + 3},
  };
  for (const Form& form : forms) {
    ResetChipGlobals();
    const auto chip = MakeChip(form.kind, 48, kUnits);
    PmOnly = chip.pmOnly ? 1 : 0;
    const std::string path = Write(chip, form.form);
    const std::vector<std::uint8_t> whole = Bytes(path);
    const std::string text = TextOf(whole);
    ASSERT_TRUE(Load(path));  // the intact file loads, and its cache goes
    ASSERT_TRUE(fs::remove(path + ".bin"));

    for (int unit = 0; unit < kUnits; unit += 10) {
      SCOPED_TRACE(std::string(synth::ChipKindName(form.kind)) + " " + platform::FileName(path) +
                   " cut before probe set " + std::to_string(unit));
      Cut cut;
      switch (form.form) {
        case synth::ChipForm::kBinaryCdf:
          cut = CutInBinary(chip, whole.size(), unit);
          break;
        case synth::ChipForm::kPgf:
          cut = CutInPgf(chip, text, unit);
          break;
        default:
          cut = CutInText(text, unit);
          break;
      }
      Keep(path, whole, cut.offset);
      mLog.Clear();
      ResetChipGlobals();
      PmOnly = chip.pmOnly ? 1 : 0;
      EXPECT_FALSE(Load(path));
      EXPECT_TRUE(mLog.ContainsRed(path + " is cut short: it declares " +
                                   std::to_string(form.declared) + " probe sets but holds " +
                                   std::to_string(cut.found)))
          << [&] {
               std::string all;
               for (const auto& l : mLog.Lines()) all += l.text + "\n";
               return all;
             }();
      EXPECT_FALSE(fs::exists(path + ".bin"));
      EXPECT_EQ(Layout.unitCount, 0) << "no layout of the probe sets before the cut is kept";
      if (form.form != synth::ChipForm::kPgf) {
        // The tree of the chip description says the same.
        CDF_FILE_DATA tree;
        tree.SetFileName(path);
        EXPECT_FALSE(tree.Read(false));
        EXPECT_EQ(tree.cutText, path + " is cut short: it declares " +
                                    std::to_string(form.declared) + " probe sets but holds " +
                                    std::to_string(cut.found));
        EXPECT_TRUE(tree.units.empty());
      }
    }
  }
}

// Cut inside a probe set's cells, after a whole pair or before a later block: the cells it
// holds are fewer than its section declares.
TEST_F(CutChipDescriptionTest, ATextChipDescriptionCutInsideAProbeSetIsRefused) {
  for (const synth::ChipKind kind : {synth::ChipKind::kExpression, synth::ChipKind::kSnp3}) {
    ResetChipGlobals();
    const auto chip = MakeChip(kind, 48, kUnits);
    const std::string path = Write(chip, synth::ChipForm::kTextCdf);
    const std::vector<std::uint8_t> whole = Bytes(path);
    const std::string text = TextOf(whole);
    for (int unit = 5; unit < kUnits; unit += 10) {
      const synth::ChipUnit& truth = chip.units[static_cast<std::size_t>(unit)];
      int declared = 0;
      for (const synth::ProbeBlock& block : truth.blocks)
        for (const synth::ProbePair& pair : block.pairs) declared += pair.mm.x >= 0 ? 2 : 1;
      const std::string title = "[Unit" + std::to_string(1000 + unit);
      // After the first pair (its two cell lines), or before the second block.
      std::vector<std::pair<std::size_t, int>> cuts = {
          {text.find('\n', text.find("\nCell2=", text.find(title + "_Block1]")) + 1) + 1, 2}};
      if (truth.blocks.size() > 1) {
        int firstBlock = 0;
        for (const synth::ProbePair& pair : truth.blocks[0].pairs)
          firstBlock += pair.mm.x >= 0 ? 2 : 1;
        cuts.emplace_back(text.find(title + "_Block2]"), firstBlock);
      }
      for (const auto& [offset, found] : cuts) {
        SCOPED_TRACE(std::string(synth::ChipKindName(kind)) + " probe set " + std::to_string(unit) +
                     " holding " + std::to_string(found) + " cells");
        ASSERT_LT(offset, text.size());
        Keep(path, whole, offset);
        mLog.Clear();
        ResetChipGlobals();
        EXPECT_FALSE(Load(path));
        EXPECT_TRUE(mLog.ContainsRed(path + " is cut short: it declares " +
                                     std::to_string(declared) + " cells in probe set " +
                                     truth.NameInFiles() + " but holds " + std::to_string(found)))
            << [&] {
                 std::string all;
                 for (const auto& l : mLog.Lines()) all += l.text + "\n";
                 return all;
               }();
        EXPECT_FALSE(fs::exists(path + ".bin"));
      }
    }
  }
}

TEST_F(CutChipDescriptionTest, ACacheIsRebuiltWhenItsChipDescriptionChanges) {
  const auto first = MakeChip(synth::ChipKind::kExpression, 40, 30, 7);
  const std::string path = Write(first, synth::ChipForm::kTextCdf);
  ASSERT_TRUE(Load(path));
  const std::string cache = path + ".bin";

  // Another chip under the same name: another size.
  const auto second = MakeChip(synth::ChipKind::kExpression, 40, 25, 8);
  ASSERT_EQ(Write(second, synth::ChipForm::kTextCdf), path);
  mLog.Clear();
  ResetChipGlobals();
  ASSERT_TRUE(Load(path));
  EXPECT_TRUE(mLog.Contains("  The existing cdf.bin file " + cache +
                                " was made from another version of its chip description",
                            kLogBlack));
  EXPECT_TRUE(mLog.Contains("  Converting CDF file '" + path, kLogBlack));
  EXPECT_EQ(synth::CompareLayout(Layout, synth::Expect(second)), "");

  // The same size, one probe set renamed: only the time tells, set a little later so
  // that a coarse file system clock cannot hide it.
  std::string text = TextOf(Bytes(path));
  const std::string renamed = "QSet000003";
  for (std::size_t at = text.find("PSet000003"); at != std::string::npos;
       at = text.find("PSet000003", at))
    text.replace(at, renamed.size(), renamed);
  const auto before = fs::last_write_time(path);
  ASSERT_TRUE(platform::WriteWholeFile(path, platform::TextBytes(text)));
  fs::last_write_time(path, before + std::chrono::seconds(1));
  mLog.Clear();
  ResetChipGlobals();
  ASSERT_TRUE(Load(path));
  EXPECT_TRUE(mLog.Contains("  Converting CDF file '" + path, kLogBlack));
  ASSERT_EQ(Layout.unitCount, 25);
  EXPECT_EQ(Layout.units[3].Name(), renamed);

  // Unchanged: the cache is read.
  mLog.Clear();
  ResetChipGlobals();
  ASSERT_TRUE(Load(path));
  EXPECT_TRUE(mLog.Contains("  Read in existing binary CDF file " + cache, kLogBlack));
  EXPECT_FALSE(mLog.Contains("Converting", kLogBlack));
  EXPECT_EQ(Layout.units[3].Name(), renamed);

  // Cut, then put back whole: the cut file is refused and leaves the cache as it was;
  // the whole one, again newer than the cache, is converted.
  const std::vector<std::uint8_t> whole = Bytes(path);
  const std::vector<std::uint8_t> cached = Bytes(cache);
  Keep(path, whole, CutInText(text, 12).offset);
  mLog.Clear();
  ResetChipGlobals();
  EXPECT_FALSE(Load(path));
  EXPECT_TRUE(mLog.ContainsRed("is cut short: it declares 25 probe sets but holds 12"));
  EXPECT_EQ(Bytes(cache), cached);
  Keep(path, whole, whole.size());
  fs::last_write_time(path, before + std::chrono::seconds(3));
  mLog.Clear();
  ResetChipGlobals();
  ASSERT_TRUE(Load(path));
  EXPECT_TRUE(mLog.Contains("  Converting CDF file '" + path, kLogBlack));
  EXPECT_EQ(Layout.units[3].Name(), renamed);
}

TEST_F(CutChipDescriptionTest, ACacheWithoutItsChipDescriptionIsReadAloneEvenFromBeforeTheRecord) {
  const auto chip = MakeChip(synth::ChipKind::kExpression, 40, 30);
  const std::string path = Write(chip, synth::ChipForm::kTextCdf);
  ASSERT_TRUE(Load(path));
  const std::string cache = path + ".bin";

  // A cache from before the record: zeros where the record goes, and no closing record.
  std::vector<std::uint8_t> bytes = Bytes(cache);
  ASSERT_EQ(TextOf({bytes.begin() + kCacheRecordOffset, bytes.begin() + kCacheRecordOffset + 8}),
            "ZKCDFCHK");
  bytes.resize(bytes.size() - platform::LoadU64(&bytes[kCacheRecordOffset + 8]));
  std::fill_n(bytes.begin() + kCacheRecordOffset, kCacheRecordSize, 0);
  Keep(cache, bytes, bytes.size());

  // Beside its chip description it is taken as out of date.
  mLog.Clear();
  ResetChipGlobals();
  ASSERT_TRUE(Load(path));
  EXPECT_TRUE(mLog.Contains("  Converting CDF file '" + path, kLogBlack));

  // Alone, it is read, whichever of the two paths names it.
  Keep(cache, bytes, bytes.size());
  ASSERT_TRUE(fs::remove(path));
  for (const std::string& named : {path, cache}) {
    SCOPED_TRACE(named);
    mLog.Clear();
    ResetChipGlobals();
    ASSERT_TRUE(Load(named));
    EXPECT_TRUE(mLog.Contains("  Read in existing binary CDF file " + cache, kLogBlack));
    EXPECT_EQ(synth::CompareLayout(Layout, synth::Expect(chip)), "");
  }
}

// A pipe, a socket, a link to a device or a folder in place of the chip description or of
// its cache: the reason is said in red, and a cache beside a chip description that cannot
// be read is never taken. Only the chip description's layout, converted, is used while
// something else holds the cache's place, which stays as it was.
TEST_F(CutChipDescriptionTest, SomethingElseInPlaceOfTheChipDescriptionOrItsCacheIsNamed) {
  using platform::testing::Hostile;
  platform::testing::PipeWatchdog watchdog;
  const auto chip = MakeChip(synth::ChipKind::kExpression, 30, 12);
  const std::string path = mFolder.File(synth::FileNameFor(chip, synth::ChipForm::kTextCdf));
  const std::string cache = path + ".bin";
  for (const Hostile kind : platform::testing::kHostileKinds) {
    const std::string reason = platform::testing::HostileReason(kind);
    // In place of the chip description, with and without a usable cache beside it.
    for (const bool withCache : {false, true}) {
      SCOPED_TRACE(std::string(platform::testing::HostileName(kind)) + " as the chip description" +
                   (withCache ? " beside a cache" : ""));
      fs::remove_all(cache);
      fs::remove_all(path);
      ASSERT_TRUE(synth::WriteTextCdf(chip, path));
      if (withCache) {
        ASSERT_TRUE(Load(path));
      }
      ASSERT_TRUE(platform::testing::MakeHostile(kind, path));
      if (kind == Hostile::kPipe) watchdog.Watch(path);
      mLog.Clear();
      ResetChipGlobals();
      EXPECT_FALSE(Load(path));
      EXPECT_TRUE(mLog.ContainsRed("  Reading CDF file '" + path + "' failed (" + reason + ")"));
    }
    // In place of the cache, with and without the chip description.
    for (const bool withDescription : {false, true}) {
      SCOPED_TRACE(std::string(platform::testing::HostileName(kind)) + " as the cache" +
                   (withDescription ? " beside the chip description" : ""));
      fs::remove_all(path);
      if (withDescription) {
        ASSERT_TRUE(synth::WriteTextCdf(chip, path));
      }
      ASSERT_TRUE(platform::testing::MakeHostile(kind, cache));
      if (kind == Hostile::kPipe) watchdog.Watch(cache);
      mLog.Clear();
      ResetChipGlobals();
      EXPECT_EQ(Load(path), withDescription);
      EXPECT_TRUE(mLog.ContainsRed("  Reading CDF file '" + cache + "' failed (" + reason + ")"));
      if (withDescription) {
        EXPECT_EQ(synth::CompareLayout(Layout, synth::Expect(chip)), "");
        EXPECT_TRUE(mLog.ContainsRed("    Saving " + cache + " failed ("));
        EXPECT_TRUE(platform::SomethingAt(cache));
        EXPECT_FALSE(platform::StampOfFile(cache));
      }
      fs::remove_all(cache);
    }
  }
  EXPECT_FALSE(watchdog.Fired());
}

// Each form, whole, reads as the chip; cut at every byte of its header, then at every line
// of the text form or every 13th byte of the binary one, it is refused in red naming the
// file, with no cache and no layout left, or read whole. The binary form is cut from its
// whole magic number on: shorter, nothing tells the file's form.
TEST_F(CutChipDescriptionTest, EitherFormCutInItsHeaderOrAmongItsRecordsIsRefusedOrReadWhole) {
  using synth::ChipForm, synth::ChipKind;
  for (const auto& [kind, form] : {std::pair{ChipKind::kExpression, ChipForm::kTextCdf},
                                   std::pair{ChipKind::kSnp3, ChipForm::kTextCdf},
                                   std::pair{ChipKind::kExpression, ChipForm::kBinaryCdf}}) {
    const bool text = form == ChipForm::kTextCdf;
    SCOPED_TRACE(std::string(synth::ChipKindName(kind)) + (text ? " text" : " binary"));
    const synth::ChipTruth chip = MakeChip(kind, 20, 4);
    const std::string path = Write(chip, form);
    const std::vector<std::uint8_t> whole = Bytes(path);
    const std::string asText = TextOf(whole);
    ASSERT_GT(whole.size(), kBinaryCdfFixedHeaderBytes);
    // The text header runs to the first probe set's section.
    const std::size_t headerEnd =
        text ? asText.find("[Unit")
             : kBinaryCdfFixedHeaderBytes +
                   platform::LoadU32(whole.data() + kBinaryCdfFixedHeaderBytes - 4);
    ASSERT_LT(headerEnd, whole.size());
    ASSERT_TRUE(Load(path, true));
    EXPECT_EQ(synth::CompareLayout(Layout, synth::Expect(chip, form)), "");
    for (std::size_t length = text ? 0 : 4; length < whole.size();
         length = length < headerEnd ? length + 1
                  : text             ? asText.find('\n', length) + 1
                                     : length + 13) {
      SCOPED_TRACE("cut after " + std::to_string(length) + " of " + std::to_string(whole.size()));
      Keep(path, whole, length);
      fs::remove(CachePathFor(path));
      ResetChipGlobals();
      mLog.Clear();
      if (Load(path, true)) {
        EXPECT_EQ(synth::CompareLayout(Layout, synth::Expect(chip, form)), "");
        EXPECT_FALSE(mLog.ContainsRed(path));
        continue;
      }
      EXPECT_TRUE(mLog.ContainsRed(path)) << "no red line names the file";
      EXPECT_FALSE(fs::exists(CachePathFor(path)));
      EXPECT_EQ(Layout.unitCount, 0);
    }
  }
}

TEST_F(CutChipDescriptionTest, AWholeHeaderOfNoProbeSetsIsRefusedNamingTheFileAndTheKey) {
  const std::string header = "[CDF]\nVersion=TW2.0\n[Chip]\nName=Tiny\nRows=4\nCols=4\n";
  platform::ByteWriter binary;
  binary.WriteInt32(kBinaryCdfMagic);
  binary.WriteInt32(kBinaryCdfVersion);
  binary.WriteUInt16(4);
  binary.WriteUInt16(4);
  for (int zero = 0; zero < 3; ++zero) binary.WriteInt32(0);  // probe sets, controls, reference
  ASSERT_TRUE(binary.SaveTo(mFolder.File("Bin.cdf")));
  const std::pair<std::string, std::string> cases[] = {
      {WriteText("Tiny.cdf", header), " is cut short in its header: it gives no NumberOfUnits"},
      {WriteText("Zero.cdf", header + "NumberOfUnits=0\n"),
       " declares no probe sets: its NumberOfUnits is 0"},
      {mFolder.File("Bin.cdf"), " declares no probe sets: its probe set count is 0"}};
  for (const auto& [path, says] : cases) {
    SCOPED_TRACE(path);
    ResetChipGlobals();
    mLog.Clear();
    EXPECT_FALSE(Load(path, true));
    EXPECT_TRUE(mLog.ContainsRed("Error: " + path + says));
    EXPECT_FALSE(fs::exists(path + ".bin"));
  }
}
