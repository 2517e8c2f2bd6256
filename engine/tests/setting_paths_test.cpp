// Every path setting named relatively names one file under the home, whatever folder is
// current when it is typed, read or used: opening a group makes the working folder current,
// and a name taken from there would name another file on the next open.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/group/settings_chip.hpp"
#include "engine/tests/group_job_test_support.hpp"
#include "platform/tests/current_folder_scope.hpp"

namespace fs = std::filesystem;

namespace {

// The text settings that name no file, and so are never anchored.
const std::set<std::string> kTextSettingsThatAreNoPaths = {"ANOVA_FACTOR", "LAST_GROUP_NAME"};

std::string KeyOf(const GroupSettingField& field) {
  return std::string(field.key, std::strlen(field.key) - 1);
}

}  // namespace

class SettingPathsTest : public GroupJobTest {
 protected:
  // The settings file with the key's line naming value, as a hand may write it.
  void WriteSettingLine(const GroupSettingField& field, const std::string& value) {
    const std::string path = TheGroup().SettingsPath("jobs");
    std::vector<std::string> lines;
    {
      std::ifstream in(path);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    std::string text;
    for (const std::string& line : lines)
      text += (line.starts_with(field.key) ? field.key + value : line) + "\n";
    WriteText(fs::relative(path, mFolder.Path()).string(), text);
  }
  bool SettingsFileHolds(const std::string& line) {
    std::ifstream in(TheGroup().SettingsPath("jobs"));
    for (std::string text; std::getline(in, text);)
      if (text == line) return true;
    return false;
  }
};

// For each path setting: named relatively, typed (and the settings saved, as every command
// does) or read from the settings file, from the home and from another current folder, it
// gives the one file under the home. The switched-off forms stay as they are.
TEST_F(SettingPathsTest, EveryPathSettingNamedRelativelyNamesOneFileWhateverIsCurrent) {
  const std::string home = TheGroup().HomeFolder();
  const std::string elsewhere = mFolder.File("elsewhere/deeper");
  fs::create_directories(elsewhere);
  int paths = 0;
  for (const GroupSettingField& field : GroupSettingFields()) {
    if (field.type != SettingType::kText) continue;
    const std::string key = KeyOf(field);
    SCOPED_TRACE(key);
    if (!field.path) {
      EXPECT_TRUE(kTextSettingsThatAreNoPaths.contains(key))
          << "a text setting that names a file is a path setting";
      continue;
    }
    ++paths;
    const std::string relative = "named/./" + key + "/../" + key + ".txt";
    const std::string expected = home + "/named/" + key + ".txt";
    std::vector<std::string> seen;
    for (const std::string& current : {home, elsewhere}) {
      const CurrentFolderScope scope(current);
      Settings().*field.text = relative;
      ASSERT_TRUE(TheGroup().WriteGroupSettings());
      seen.push_back(Settings().*field.text);
      // The file keeps the name as typed, so that a copied home finds its own files.
      EXPECT_TRUE(SettingsFileHolds(std::string(field.key) + relative));
      WriteSettingLine(field, relative);
      ASSERT_TRUE(TheGroup().ReadGroupSettings("jobs"));
      seen.push_back(Settings().*field.text);
    }
    EXPECT_EQ(seen, std::vector<std::string>(4, expected));
    for (const std::string off : {"", "None", "None named/x.txt"}) {
      const CurrentFolderScope scope(elsewhere);
      Settings().*field.text = off;
      ASSERT_TRUE(TheGroup().WriteGroupSettings());
      EXPECT_EQ(Settings().*field.text, off);
    }
  }
  EXPECT_GE(paths, 29) << "the catalogue lost path settings";
}

// A group whose chip description, mask and data folder are named relatively, typed as the
// chip page takes them, opened twice in one run: the first open makes the working folder
// current, and the second still finds the mask, takes the masked cache and every array's
// QVF file.
TEST_F(SettingPathsTest, ASecondOpenInOneRunFindsWhatTheFirstFound) {
  synth::ArrayGroupOptions options;
  options.arrays = 3;
  options.seed = 4;
  MakeGroup(24, 20, options);
  WriteAllScans();
  const synth::MaskPlan plan = synth::MakeMask(mChip, 3);
  ASSERT_TRUE(synth::WriteMask(plan, mFolder.File("mask.txt")));
  fs::create_directories(mFolder.File("work"));
  const CurrentFolderScope home(TheGroup().HomeFolder());
  Settings().CDF_FILE = fs::relative(Settings().CDF_FILE, mFolder.Path()).string();
  Settings().MASK_FILE = "mask.txt";
  Settings().DATA_PATH = "data";
  Settings().WORKING_DIR = "work";
  synth::ExpectedLayout masked = synth::Expect(mChip);
  synth::ApplyMask(masked, plan);

  for (int open = 1; open <= 2; ++open) {
    SCOPED_TRACE(open);
    mLog.Clear();
    ResetChipGlobals();
    ASSERT_TRUE(LoadGroupChip({}));
    EXPECT_EQ(synth::CompareLayout(Layout, masked, false), "");
    ASSERT_TRUE(Open());
    EXPECT_EQ(fs::current_path(), fs::path(mFolder.File("work")));
    EXPECT_EQ(TheGroup().NumArrays(), 3);
    EXPECT_FALSE(mLog.ContainsRed("mask.txt"));
    EXPECT_EQ(CountLines("Converting CDF file"), open == 1 ? 1 : 0);
    EXPECT_EQ(CountLines("Accessing"), open == 1 ? 0 : 3);
  }
}
