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

// Runs write, then sets the file's time a second after the one it had, if any: a rewrite
// a moment later, which a file system that keeps whole seconds still tells apart.
void RewriteLater(const std::string& path, const std::function<void()>& write) {
  if (!fs::exists(path)) return write();
  const fs::file_time_type before = fs::last_write_time(path);
  write();
  fs::last_write_time(path, before + std::chrono::seconds(1));
}

// Runs body in a mount namespace of its own where folder is mounted read-only: root, as the
// tests run, writes through permissions but not through a read-only mount. Empty when body
// ran; else why it could not.
std::string WithReadOnlyFolder(const std::string& folder, const std::function<void()>& body) {
  // The worker pool's threads are made now, outside the namespace.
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
  // What the layout is made from, and so what a load must give.
  struct Inputs {
    const synth::ChipTruth* chip = nullptr;
    std::string mask{};
    const synth::MaskPlan* plan = nullptr;
    const synth::ProbeTab* table = nullptr;
  };

  // The first chip, both mask files and the probe tab file as `from` has it; no cache.
  void Start(const Inputs& from) {
    fs::remove(mCache);
    fs::remove(mTable);
    ASSERT_TRUE(synth::WriteTextCdf(*from.chip, mCdf));
    ASSERT_TRUE(synth::WriteMask(mFirstPlan, mFirstMask));
    ASSERT_TRUE(synth::WriteMask(mSecondPlan, mSecondMask));
    if (from.table != nullptr) {
      ASSERT_TRUE(synth::WriteProbeTab(*from.table, mTable));
    }
    mNow = from;
  }

  // Rewrites, a moment later, each file whose content `to` changes.
  void ChangeTo(const Inputs& to) {
    if (to.chip != mNow.chip)
      RewriteLater(mCdf, [&] { ASSERT_TRUE(synth::WriteTextCdf(*to.chip, mCdf)); });
    if (to.mask == mNow.mask && to.plan != mNow.plan)
      RewriteLater(to.mask, [&] { ASSERT_TRUE(synth::WriteMask(*to.plan, to.mask)); });
    if (to.table != nullptr && to.table != mNow.table)
      RewriteLater(mTable, [&] { ASSERT_TRUE(synth::WriteProbeTab(*to.table, mTable)); });
    mNow = to;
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

  std::string MadeFrom(const std::string& what) const {
    return "  The existing cdf.bin file " + mCache + " was made from " + what;
  }

  void FlipCacheByte(bool inCellTable) {
    std::vector<std::uint8_t> bytes = platform::ReadWholeFile(mCache).value();
    std::size_t at = kCacheHeaderSize + 3 * kCacheUnitSize + 1;  // a letter of a name
    if (inCellTable) {
      at = kCacheHeaderSize + kCacheUnitSize * platform::LoadU32(&bytes[kCacheHeaderSize - 4]);
      while (bytes[at + 8] == kCellNoUnit) at += kCacheCellSize;
      at += 4;  // the position number of the first placed cell
    }
    bytes[at] ^= 0x20;
    ASSERT_TRUE(platform::WriteWholeFile(mCache, bytes));
  }

  const synth::ChipTruth mFirst = MakeChip(synth::ChipKind::kExpression, 40, 30, 7);
  const synth::ChipTruth mSecond = MakeChip(synth::ChipKind::kExpression, 40, 30, 8);
  const synth::MaskPlan mFirstPlan = synth::MakeMask(mFirst, 5);
  const synth::MaskPlan mSecondPlan = synth::MakeMask(mFirst, 6);
  const synth::ProbeTab mFirstTable = synth::MakeProbeTab(mFirst, 3, false);
  const synth::ProbeTab mSecondTable = synth::MakeProbeTab(mFirst, 4, true);
  const std::string mCdf = mFolder.File(synth::FileNameFor(mFirst, synth::ChipForm::kTextCdf));
  const std::string mCache = CachePathFor(mCdf);
  const std::string mFirstMask = mFolder.File("mask-1.txt");
  const std::string mSecondMask = mFolder.File("mask-2.txt");
  const std::string mTable = mFolder.File(synth::FileNameFor(mFirst, synth::ChipForm::kProbeTab));
  Inputs mNow;
};

TEST_F(LayoutCacheSourcesTest, AChangeOfAnythingTheCacheIsMadeFromRebuildsIt) {
  const Inputs plain{&mFirst}, masked{&mFirst, mFirstMask, &mFirstPlan};
  const Inputs switched{&mFirst, mSecondMask, &mSecondPlan},
      remasked{&mFirst, mFirstMask, &mSecondPlan};
  const Inputs tabled{&mFirst, "", nullptr, &mFirstTable},
      retabled{&mFirst, "", nullptr, &mSecondTable};
  const Inputs all{&mFirst, mFirstMask, &mFirstPlan, &mFirstTable};
  enum Flip { kNoFlip, kFlipName, kFlipCell };
  struct Case {
    const char* what;
    Inputs from, to;
    std::string says;
    Flip flip = kNoFlip;  // a byte of the cache itself, told in red
  };
  const Case cases[] = {
      {"chip description rewritten", plain, {&mSecond}, "another version of its chip description"},
      {"mask switched on", plain, masked, "no probe set mask, where one is now set"},
      {"mask switched off", masked, plain, "a probe set mask, which is now switched off"},
      {"mask switched to another file", masked, switched, "another probe set mask file"},
      {"mask file rewritten", masked, remasked, "another version of its probe set mask file"},
      {"probe tab file added", plain, tabled, "another version of its probe tab file"},
      {"probe tab file rewritten", tabled, retabled, "another version of its probe tab file"},
      {"a probe set name's byte flipped in the cache", plain, plain, "", kFlipName},
      {"a cell's position byte flipped in the cache", all, all, "", kFlipCell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.from);
    ASSERT_TRUE(LoadNow());
    ASSERT_TRUE(mLog.Contains("    Saving " + mCache + " ...", kLogBlack));
    ASSERT_EQ(Difference(), "");

    ChangeTo(c.to);
    if (c.flip != kNoFlip) FlipCacheByte(c.flip == kFlipCell);
    ASSERT_TRUE(LoadNow());
    EXPECT_TRUE(c.flip != kNoFlip
                    ? mLog.ContainsRed(
                          "  The existing cdf.bin file is damaged (its check sum does not match)")
                    : mLog.Contains(MadeFrom(c.says), kLogBlack));
    EXPECT_TRUE(mLog.Contains("  Converting CDF file '" + mCdf, kLogBlack));
    EXPECT_EQ(Difference(), "");

    // The new cache records the change: the next load takes it.
    ASSERT_TRUE(LoadNow());
    EXPECT_TRUE(mLog.Contains("  Read in existing binary CDF file " + mCache, kLogBlack));
    EXPECT_FALSE(mLog.Contains("Converting", kLogBlack));
    EXPECT_EQ(Difference(), "");
  }
}

// A library folder the program cannot write, with a cache that no longer records its chip
// description: the description is converted, the layout used, and the red line names the
// cache and the system's reason; the old cache stays as it was.
TEST_F(LayoutCacheSourcesTest, AStaleCacheWhereNoneCanBeWrittenStillGivesTheLayout) {
  Start({&mFirst});
  ASSERT_TRUE(LoadNow());
  ChangeTo({&mSecond});
  const std::vector<std::uint8_t> stale = platform::ReadWholeFile(mCache).value();
  std::string skipped;  // why there is no read-only mount
  for (const bool mounted : {true, false}) {
    SCOPED_TRACE(mounted ? "read-only mount" : "writes refused as on a read-only folder");
    bool loaded = false;
    const auto load = [&] { loaded = LoadNow(); };
    if (mounted) {
      skipped = WithReadOnlyFolder(mFolder.Path().string(), load);
      if (!skipped.empty()) continue;
    } else {
      const platform::testing::FailingWrites refused(platform::testing::kWriteFailureCases[1],
                                                     mFolder.Path().string());
      load();
    }
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(mLog.Contains(MadeFrom("another version of its chip description"), kLogBlack));
    EXPECT_TRUE(mLog.ContainsRed("    Saving " + mCache + " failed (Read-only file system)\n"));
    EXPECT_EQ(Difference(), "");
    EXPECT_EQ(platform::ReadWholeFile(mCache).value(), stale);
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// A mask setting of "None", in any letter case, is no mask, as with every file setting.
TEST_F(LayoutCacheSourcesTest, AMaskSettingOfNoneIsNoMask) {
  Start({&mFirst});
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
