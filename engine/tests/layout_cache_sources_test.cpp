// The layout cache against everything its layout is made from: a change of the chip
// description, the mask or the probe tab file, or a changed byte of the cache itself, has
// it rebuilt; a cache that cannot be written leaves the layout in use.
#include <sched.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/chip/layout_cache.hpp"
#include "engine/group/settings_chip.hpp"
#include "engine/tests/chip_test_support.hpp"
#include "platform/byte_reader.hpp"
#include "platform/parallel_tasks.hpp"
#include "platform/tests/failing_writes.hpp"

namespace fs = std::filesystem;

namespace {

// Runs write, then sets the file's time a second after the one it had: a rewrite a
// moment later, which a file system that keeps whole seconds still tells apart.
void RewriteLater(const std::string& path, const std::function<void()>& write) {
  const fs::file_time_type before = fs::last_write_time(path);
  write();
  fs::last_write_time(path, before + std::chrono::seconds(1));
}

// Runs body on a thread of its own, in a mount namespace of its own where folder is
// mounted read-only, as a shared library folder may be: root, as the tests run, writes
// through permissions but not through a read-only mount. Empty when body ran; else why it
// could not.
std::string WithReadOnlyFolder(const std::string& folder, const std::function<void()>& body) {
  // The worker pool's threads are made now, outside the namespace, so that none keeps it.
  platform::RunTasks(8, 8, [](int, bool) {});
  std::string why;
  std::thread thread([&] {
    if (::unshare(CLONE_NEWNS) != 0) {
      why = std::string("no mount namespace of its own: ") + std::strerror(errno);
      return;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      why = std::string("no read-only bind mount: ") + std::strerror(errno);
      return;
    }
    body();
    (void)::umount2(folder.c_str(), MNT_DETACH);
  });
  thread.join();
  return why;
}

}  // namespace

class LayoutCacheSourcesTest : public ChipTest {
 protected:
  LayoutCacheSourcesTest()
      : mFirst(MakeChip(synth::ChipKind::kExpression, 40, 30, 7)),
        mSecond(MakeChip(synth::ChipKind::kExpression, 40, 30, 8)),
        mFirstPlan(synth::MakeMask(mFirst, 5)),
        mSecondPlan(synth::MakeMask(mFirst, 6)),
        mFirstTable(synth::MakeProbeTab(mFirst, 3, false)),
        mSecondTable(synth::MakeProbeTab(mFirst, 4, true)),
        mCdf(mFolder.File(synth::FileNameFor(mFirst, synth::ChipForm::kTextCdf))),
        mFirstMask(mFolder.File("mask-1.txt")),
        mSecondMask(mFolder.File("mask-2.txt")),
        mTable(mFolder.File(synth::FileNameFor(mFirst, synth::ChipForm::kProbeTab))) {}

  // What the layout is made from, and so what a load must give.
  struct Inputs {
    const synth::ChipTruth* chip = nullptr;
    std::string mask;
    const synth::MaskPlan* plan = nullptr;
    const synth::ProbeTab* table = nullptr;
  };

  // The first chip and mask files, no cache, and the mask and probe tab file as asked.
  void Start(bool masked, bool withTable) {
    ResetChipGlobals();
    fs::remove(CachePathFor(mCdf));
    fs::remove(mTable);
    ASSERT_TRUE(synth::WriteTextCdf(mFirst, mCdf));
    ASSERT_TRUE(synth::WriteMask(mFirstPlan, mFirstMask));
    ASSERT_TRUE(synth::WriteMask(mSecondPlan, mSecondMask));
    mNow = {&mFirst, masked ? mFirstMask : "", masked ? &mFirstPlan : nullptr,
            withTable ? &mFirstTable : nullptr};
    if (withTable) {
      ASSERT_TRUE(synth::WriteProbeTab(mFirstTable, mTable));
    }
  }

  bool LoadNow() {
    ResetChipGlobals();
    mLog.Clear();
    return Load(mCdf, false, mNow.mask);
  }

  // Empty when the layout is what a fresh conversion of the inputs gives.
  std::string Difference() const {
    synth::ExpectedLayout expected = synth::Expect(*mNow.chip);
    if (mNow.plan != nullptr) synth::ApplyMask(expected, *mNow.plan);
    if (mNow.table != nullptr) synth::ApplyProbeTab(expected, *mNow.table);
    return synth::CompareLayout(Layout, expected);
  }

  void FlipCacheByte(bool inCellTable) {
    const std::string cache = CachePathFor(mCdf);
    std::vector<std::uint8_t> bytes = platform::ReadWholeFile(cache).value();
    const std::size_t cellsAt =
        kCacheHeaderSize + kCacheUnitSize * platform::LoadU32(&bytes[kCacheHeaderSize - 4]);
    std::size_t at = kCacheHeaderSize + 3 * kCacheUnitSize + 1;  // a letter of a name
    if (inCellTable) {
      at = cellsAt;
      while (bytes[at + 8] == kCellNoUnit) at += kCacheCellSize;
      at += 4;  // the position number of the first placed cell
    }
    bytes[at] ^= 0x20;
    ASSERT_TRUE(platform::WriteWholeFile(cache, bytes));
  }

  const synth::ChipTruth mFirst;
  const synth::ChipTruth mSecond;
  const synth::MaskPlan mFirstPlan;
  const synth::MaskPlan mSecondPlan;
  const synth::ProbeTab mFirstTable;
  const synth::ProbeTab mSecondTable;
  const std::string mCdf;
  const std::string mFirstMask;
  const std::string mSecondMask;
  const std::string mTable;
  Inputs mNow;
};

TEST_F(LayoutCacheSourcesTest, AChangeOfAnythingTheCacheIsMadeFromRebuildsIt) {
  const std::string cache = CachePathFor(mCdf);
  const std::string madeFrom = "  The existing cdf.bin file " + cache + " was made from ";
  const std::string damaged =
      "  The existing cdf.bin file is damaged (its check sum does not match)";
  struct Case {
    const char* what;
    bool masked;
    bool withTable;
    std::function<void()> change;
    std::string says;  // black, or red where the cache itself is damaged
    bool red;
  };
  const Case cases[] = {
      {"chip description rewritten", false, false,
       [&] {
         RewriteLater(mCdf, [&] { ASSERT_TRUE(synth::WriteTextCdf(mSecond, mCdf)); });
         mNow.chip = &mSecond;
       },
       madeFrom + "another version of its chip description", false},
      {"mask switched on", false, false,
       [&] {
         mNow.mask = mFirstMask;
         mNow.plan = &mFirstPlan;
       },
       madeFrom + "no probe set mask, where one is now set", false},
      {"mask switched off", true, false,
       [&] {
         mNow.mask.clear();
         mNow.plan = nullptr;
       },
       madeFrom + "a probe set mask, which is now switched off", false},
      {"mask switched to another file", true, false,
       [&] {
         mNow.mask = mSecondMask;
         mNow.plan = &mSecondPlan;
       },
       madeFrom + "another probe set mask file", false},
      {"mask file rewritten", true, false,
       [&] {
         RewriteLater(mFirstMask, [&] { ASSERT_TRUE(synth::WriteMask(mSecondPlan, mFirstMask)); });
         mNow.plan = &mSecondPlan;
       },
       madeFrom + "another version of its probe set mask file", false},
      {"probe tab file added", false, false,
       [&] {
         ASSERT_TRUE(synth::WriteProbeTab(mFirstTable, mTable));
         mNow.table = &mFirstTable;
       },
       madeFrom + "another version of its probe tab file", false},
      {"probe tab file rewritten", false, true,
       [&] {
         RewriteLater(mTable, [&] { ASSERT_TRUE(synth::WriteProbeTab(mSecondTable, mTable)); });
         mNow.table = &mSecondTable;
       },
       madeFrom + "another version of its probe tab file", false},
      {"a byte of a probe set name flipped in the cache", false, false,
       [&] { FlipCacheByte(false); }, damaged, true},
      {"a byte of a cell's position number flipped in the cache", true, true,
       [&] { FlipCacheByte(true); }, damaged, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.masked, c.withTable);
    ASSERT_TRUE(LoadNow());
    ASSERT_TRUE(mLog.Contains("    Saving " + cache + " ...", kLogBlack));
    ASSERT_EQ(Difference(), "");

    c.change();
    ASSERT_TRUE(LoadNow());
    EXPECT_TRUE(mLog.Contains(c.says, c.red ? kLogRed : kLogBlack));
    EXPECT_TRUE(mLog.Contains("  Converting CDF file '" + mCdf, kLogBlack));
    EXPECT_EQ(Difference(), "");

    // The new cache records the change: the next load takes it.
    ASSERT_TRUE(LoadNow());
    EXPECT_TRUE(mLog.Contains("  Read in existing binary CDF file " + cache, kLogBlack));
    EXPECT_FALSE(mLog.Contains("Converting", kLogBlack));
    EXPECT_EQ(Difference(), "");
  }
}

// A library folder the program cannot write, with a cache that no longer records its chip
// description: the description is converted, the layout used, and the red line names the
// cache and the system's reason; the old cache stays as it was.
TEST_F(LayoutCacheSourcesTest, AStaleCacheWhereNoneCanBeWrittenStillGivesTheLayout) {
  const std::string library = mFolder.File("library");
  fs::create_directories(library);
  const std::string cdf = library + "/" + synth::FileNameFor(mFirst, synth::ChipForm::kTextCdf);
  const std::string cache = CachePathFor(cdf);
  ASSERT_TRUE(synth::WriteTextCdf(mFirst, cdf));
  ASSERT_TRUE(Load(cdf));
  RewriteLater(cdf, [&] { ASSERT_TRUE(synth::WriteTextCdf(mSecond, cdf)); });
  const std::vector<std::uint8_t> stale = platform::ReadWholeFile(cache).value();
  mNow.chip = &mSecond;

  struct Way {
    const char* what;
    std::function<std::string(const std::function<void()>&)> run;  // why it could not
  };
  const Way ways[] = {
      {"read-only mount",
       [&](const std::function<void()>& load) { return WithReadOnlyFolder(library, load); }},
      {"writes refused as on a read-only folder",
       [&](const std::function<void()>& load) {
         const platform::testing::FailingWrites refused(platform::testing::kWriteFailureCases[1],
                                                        library);
         load();
         return std::string();
       }},
  };
  std::string skipped;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    ResetChipGlobals();
    mLog.Clear();
    bool loaded = false;
    const std::string why = way.run([&] { loaded = Load(cdf); });
    if (!why.empty()) {
      skipped = std::string(way.what) + ": " + why;
      continue;
    }
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(mLog.Contains("  The existing cdf.bin file " + cache +
                                  " was made from another version of its chip description",
                              kLogBlack));
    EXPECT_TRUE(mLog.ContainsRed("    Saving " + cache + " failed (Read-only file system)\n"));
    EXPECT_EQ(Difference(), "");
    EXPECT_EQ(platform::ReadWholeFile(cache).value(), stale);
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// A mask setting of "None", in any letter case, is no mask, as with every file setting.
TEST_F(LayoutCacheSourcesTest, AMaskSettingOfNoneIsNoMask) {
  Start(false, false);
  for (const char* none : {"None", "NONE"}) {
    SCOPED_TRACE(none);
    GroupSettings settings;
    settings.CDF_FILE = mCdf;
    settings.MASK_FILE = none;
    settings.LOAD_PROBE_DATA = 1;
    ResetChipGlobals();
    mLog.Clear();
    ASSERT_TRUE(LoadSettingsChip(settings, {}));
    EXPECT_EQ(mLog.CountInColour(kLogRed), 0);
    EXPECT_FALSE(mLog.Contains("mask", kLogBlack));
    EXPECT_EQ(Difference(), "");
  }
  // The cache records no mask: a load without one takes it.
  ASSERT_TRUE(LoadNow());
  EXPECT_TRUE(mLog.Contains("  Read in existing binary CDF file", kLogBlack));
}
