// Every file kept for next time and made from others, against each of its sources changed
// in turn (also by a new version that keeps the size and the time) and against a change of
// something it is not made from, which leaves it used: the layout cache (chip description,
// mask, probe tab file), each array's QVF file (its cell file and the call file beside it,
// and once normalised the baseline's cell file) and the probe data cache of the model job
// (the QVF files as their cell files hold now).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/array/qvf_header.hpp"
#include "engine/chip/layout_cache.hpp"
#include "engine/group/settings_chip.hpp"
#include "engine/jobs/normalize_arrays.hpp"
#include "engine/model/probe_data_cache.hpp"
#include "engine/tests/group_job_test_support.hpp"
#include "platform/byte_reader.hpp"
#include "platform/byte_writer.hpp"
#include "tools/synth/result_writers.hpp"

namespace fs = std::filesystem;

namespace {

// Rewrites the file through change, then gives it back the time it had.
void RewriteKeepingTime(const std::string& path,
                        const std::function<void(std::vector<std::uint8_t>&)>& change) {
  const fs::file_time_type before = fs::last_write_time(path);
  std::vector<std::uint8_t> bytes = platform::ReadWholeFile(path).value();
  change(bytes);
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
  fs::last_write_time(path, before);
}

// The first byte after the first occurrence of mark turned into another letter or digit:
// the same size, another content.
void ChangeByteAfter(std::vector<std::uint8_t>& bytes, std::string_view mark) {
  const auto at = std::search(bytes.begin(), bytes.end(), mark.begin(), mark.end());
  ASSERT_NE(at, bytes.end()) << mark;
  std::uint8_t& byte = *(at + static_cast<std::ptrdiff_t>(mark.size()));
  byte = byte == '7' ? '8' : '7';
}

void MoveTimeOn(const std::string& path) {
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
}

}  // namespace

class DerivedFilesTest : public GroupJobTest {
 protected:
  enum class Derived { kLayoutCache, kQvf, kProbeBlock };
  enum Description { kText, kBinary };
  struct Row {
    const char* what;
    Derived derived;
    std::function<void()> change;
    bool used;         // the derived file is still taken
    std::string says;  // the line that tells why it is not ("" where none is asked for)
    Description description = kText;
  };

  // A chip with a mask and a probe tab file, and three arrays in binary cell files (so that
  // another scan has the same size), opened once: every derived file is made.
  void Prepare(Description description) {
    fs::remove_all(mFolder.File("chip"));
    fs::remove_all(DataFolder());
    fs::create_directories(mFolder.File("chip"));
    ResetChipGlobals();
    mChip = MakeChip(synth::ChipKind::kExpression, 24, 20, 5);
    synth::ArrayGroupOptions options;
    options.arrays = 3;
    options.seed = 12;
    mTruth = synth::MakeArrayGroup(mChip, options);
    mDescription = mFolder.File("chip/" + synth::FileNameFor(mChip, synth::ChipForm::kTextCdf));
    ASSERT_TRUE(description == kText ? synth::WriteTextCdf(mChip, mDescription)
                                     : synth::WriteBinaryCdf(mChip, mDescription));
    mMask = mFolder.File("chip/mask.txt");
    ASSERT_TRUE(synth::WriteMask(synth::MakeMask(mChip, 3), mMask));
    mProbeTab = mFolder.File("chip/" + synth::FileNameFor(mChip, synth::ChipForm::kProbeTab));
    ASSERT_TRUE(synth::WriteProbeTab(synth::MakeProbeTab(mChip, 4, false), mProbeTab));
    for (int i = 0; i < 3; ++i)
      WriteScan(i, "a" + std::to_string(i), "", "", ".CEL", synth::CelForm::kBinary);
    Settings().CDF_FILE = mDescription;
    Settings().MASK_FILE = mMask;
    ASSERT_TRUE(OpenNow());
  }

  bool OpenNow() {
    mLog.Clear();
    ResetChipGlobals();
    return LoadGroupChip({}) && Open();
  }

  // Array 1's cell file replaced by array 2's scan under its name; with keepTime its time
  // is put back, so that only its content tells.
  void ReplaceScan(bool keepTime) {
    const std::string cel = Cel();
    const fs::file_time_type before = fs::last_write_time(cel);
    const std::uintmax_t size = fs::file_size(cel);
    WriteScan(2, "a1", "", ScanTime(7), ".CEL", synth::CelForm::kBinary);
    EXPECT_EQ(fs::file_size(cel), size) << "another scan of the chip, of the same size";
    if (keepTime) fs::last_write_time(cel, before);
    mArrayNow = 2;
  }

  // Every array's intensities mapped onto array baseline's and written to its QVF file.
  void NormaliseAgainst(int baseline) {
    TheGroup().HasProbeData = true;  // as the open command leaves it
    TheGroup().BaselineArray = baseline;
    ASSERT_TRUE(NormalizeArrays(true));
  }

  std::string Cel() const { return DataFolder() + "/a1.CEL"; }
  std::string Qvf() const { return DataFolder() + "/a1.qvf"; }

  std::string mDescription, mMask, mProbeTab;
  int mArrayNow = 1;  // the truth array that a1.CEL holds
};

TEST_F(DerivedFilesTest, EachSourceChangedInTurnHasItsDerivedFileMadeAgain) {
  const auto cache = [](const std::string& what) { return "was made from " + what; };
  const Row rows[] = {
      // The layout cache.
      {"chip description, new version of the same size and time", Derived::kLayoutCache,
       [this] { RewriteKeepingTime(mDescription, [](auto& b) { ChangeByteAfter(b, "Name="); }); },
       false, cache("another version of its chip description")},
      {"mask file rewritten, a moment later", Derived::kLayoutCache,
       [this] {
         ASSERT_TRUE(synth::WriteMask(synth::MakeMask(mChip, 9), mMask));
         MoveTimeOn(mMask);
       },
       false, cache("another version of its probe set mask file")},
      {"mask file, new version of the same size and time", Derived::kLayoutCache,
       [this] {
         RewriteKeepingTime(mMask, [](auto& b) { b.back() = b.back() == '\n' ? ' ' : '\n'; });
       },
       false, cache("another version of its probe set mask file")},
      {"mask switched off", Derived::kLayoutCache, [] { Settings().MASK_FILE = "None"; }, false,
       cache("a probe set mask, which is now switched off")},
      {"probe tab file, new version of the same size and time", Derived::kLayoutCache,
       [this] { RewriteKeepingTime(mProbeTab, [](auto& b) { ChangeByteAfter(b, "\t"); }); }, false,
       cache("another version of its probe tab file")},
      {"not a source: a cell file replaced", Derived::kLayoutCache, [this] { ReplaceScan(false); },
       true, ""},
      {"not a source: the probe tab file beside a binary chip description", Derived::kLayoutCache,
       [this] {
         ASSERT_TRUE(synth::WriteProbeTab(synth::MakeProbeTab(mChip, 8, true), mProbeTab));
       },
       true, "", kBinary},
      {"standing alone, under the mask it was made with", Derived::kLayoutCache,
       [this] { fs::remove(mDescription); }, true, ""},
      {"standing alone, under another mask setting", Derived::kLayoutCache,
       [this] {
         fs::remove(mDescription);
         Settings().MASK_FILE = "None";
       },
       false,
       "was made under the probe set mask '" + mFolder.File("chip/mask.txt") +
           "', not under None as set now; no chip description lies beside it"},
      // Array 1's QVF file.
      {"cell file replaced by another scan, newer", Derived::kQvf, [this] { ReplaceScan(false); },
       false, "was not made from"},
      {"cell file replaced by another scan of the same size and time", Derived::kQvf,
       [this] { ReplaceScan(true); }, false, "was not made from"},
      {"a result text file put beside the cell file", Derived::kQvf,
       [this] {
         std::vector<char> calls;
         std::vector<double> signals;
         synth::ResultsOf(mTruth, 1, calls, signals);
         ASSERT_TRUE(synth::WriteResultText(mChip, calls, signals, DataFolder() + "/a1.txt"));
       },
       false, "was not made from"},
      // Nothing tells which scan an earlier version's file was made from: it keeps its
      // normalised and modelled values, as it always did.
      {"not judged: written before it recorded its scan", Derived::kQvf,
       [this] {
         RewriteKeepingTime(Qvf(), [](auto& b) {
           std::fill(b.begin() + kQvfSourceRecordedOffset, b.begin() + kQvfMedianOffset, 0);
           std::fill(b.begin() + kQvfSourceDigestOffset, b.begin() + kQvfDimensionOffset, 0);
         });
       },
       true, ""},
      {"not a source: the cell file's time moved on", Derived::kQvf, [this] { MoveTimeOn(Cel()); },
       true, ""},
      {"not a source: the group's folder copied without its times", Derived::kQvf,
       [this] {
         fs::copy(DataFolder(), mFolder.File("copy"), fs::copy_options::recursive);
         fs::remove_all(DataFolder());
         fs::rename(mFolder.File("copy"), DataFolder());
       },
       true, ""},
      {"not a source: another array's cell file replaced", Derived::kQvf,
       [this] { WriteScan(2, "a0", "", ScanTime(8), ".CEL", synth::CelForm::kBinary); }, true, ""},
      {"normalised, then the baseline array's cell file replaced by another scan", Derived::kQvf,
       [this] {
         NormaliseAgainst(0);
         WriteScan(2, "a0", "", ScanTime(8), ".CEL", synth::CelForm::kBinary);
       },
       false, "was not made from"},
      // Its raw intensities shown, which the file keeps beside the normalised ones.
      {"not a source: normalised, then an array other than the baseline replaced", Derived::kQvf,
       [this] {
         NormaliseAgainst(0);
         Settings().USE_UNNORM = 1;
         WriteScan(0, "a2", "", ScanTime(9), ".CEL", synth::CelForm::kBinary);
       },
       true, ""},
      // The probe data cache, filled from the QVF files after the open.
      {"a QVF file's cell file replaced after the open", Derived::kProbeBlock,
       [this] { ReplaceScan(true); }, false, "was not made from"},
      {"not a source: a cell file's time moved on after the open", Derived::kProbeBlock,
       [this] { MoveTimeOn(Cel()); }, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    mArrayNow = 1;
    Settings().USE_UNNORM = 0;
    Settings().LOAD_PROBE_DATA = row.derived == Derived::kProbeBlock ? 0 : 1;
    Prepare(row.description);
    row.change();
    switch (row.derived) {
      case Derived::kLayoutCache: {
        mLog.Clear();
        ResetChipGlobals();
        const bool loaded = LoadGroupChip({});
        EXPECT_EQ(loaded, row.used || fs::exists(mDescription));
        EXPECT_EQ(mLog.Contains("  Read in existing binary CDF file", kLogBlack), row.used);
        if (!row.used) {
          EXPECT_EQ(CountLines(row.says), 1);
          EXPECT_EQ(CountLines("Converting CDF file") + CountLines("Read binary CDF file"),
                    fs::exists(mDescription) ? 1 : 0);
        }
        break;
      }
      case Derived::kQvf: {
        ASSERT_TRUE(OpenNow());
        EXPECT_EQ(mLog.Contains("Accessing '" + Qvf() + "'", kLogBlack), row.used);
        if (!row.used) {
          EXPECT_TRUE(mLog.Contains("    '" + Qvf() + "' " + row.says, kLogBlack));
          // Read again and recorded: the next open takes it.
          ASSERT_TRUE(OpenNow());
          EXPECT_TRUE(mLog.Contains("Accessing '" + Qvf() + "'", kLogBlack));
        }
        const int slot = TheGroup().FindArrayByFile(Cel());
        ASSERT_GE(slot, 0);
        EXPECT_EQ(TheGroup().Array(slot).intensities,
                  mTruth.arrays[static_cast<std::size_t>(mArrayNow)].intensities);
        break;
      }
      case Derived::kProbeBlock: {
        mLog.Clear();
        ASSERT_TRUE(ProbeCache.AllocProbeCache());
        EXPECT_EQ(ProbeCache.LoadProbeBlock(), row.used);
        if (!row.used) {
          EXPECT_TRUE(mLog.Contains("    '" + Qvf() + "' " + row.says, kLogBlack));
          EXPECT_EQ(mLog.CountInColour(kLogRed), 1);
        }
        ProbeCache.FreeProbeCache();
        break;
      }
    }
  }
}
