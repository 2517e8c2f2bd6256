// Every INI file of the library that declares its own count (the algorithms, the control
// sets, an assay's controls), cut between its entries, is refused by its step as cut
// short, naming the file, before anything of it is loaded; whole, it installs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "installer/framework/message_table.hpp"
#include "installer/steps/algorithm_step.hpp"
#include "installer/steps/control_step.hpp"
#include "installer/steps/tests/step_road.hpp"
#include "platform/cut_file.hpp"
#include "platform/tests/cut_positions.hpp"
#include "tools/libgen/controls_file.hpp"
#include "tools/libgen/library_folder.hpp"

namespace quellbrook {
namespace {

using testing::LogMessages;
using testing::Road;

struct CutIniCase {
  std::string name;
  std::string path;
  std::string text;  // the whole file
  std::string items;
  std::uint64_t declared = 0;
  std::vector<FileCut> cuts;
  std::function<int()> run;
  std::string failurePrefix;
  std::function<std::vector<std::string>()> installed;
};

// Where the line that begins with `start` begins, first found at or after `from`.
std::size_t LineStart(const std::string& text, const std::string& start, std::size_t from = 0) {
  const std::size_t at = text.find("\n" + start, from);
  EXPECT_NE(at, std::string::npos) << start;
  return at + 1;
}

class CutIniFilesTest : public testing::StepRoadTest {
 protected:
  void SetUp() override {
    StepRoadTest::SetUp();
    if (HasFatalFailure()) return;
    Configure(mAlgorithms);
    Configure(mControls);
    ASSERT_TRUE(CreateDatabase(mSandbox.Folder(), kDefaultProcessDatabase));
    auto process =
        DbConnection::Open(mSandbox.Folder(), {kSqlServerProvider, mSession.user, mSession.password,
                                               GetLocalComputerName(), kDefaultProcessDatabase});
    ASSERT_TRUE(process);
    std::string error;
    ASSERT_TRUE(
        process->Execute("CREATE TABLE korx_assay (assay_name TEXT);"
                         "INSERT INTO korx_assay VALUES ('Expr3'), ('Geno2');",
                         nullptr, &error))
        << error;
  }

  // Four algorithms, cut after each of the first three.
  CutIniCase AlgorithmCase() {
    std::vector<libgen::Algorithm> algorithms;
    for (int n = 1; n <= 4; ++n)
      algorithms.push_back({"Alg" + std::to_string(n), std::to_string(n), "Expression",
                            "Kand.Alg." + std::to_string(n), "Alg" + std::to_string(n) + ".CIF",
                            ""});
    const std::string text = libgen::AlgorithmIniText(algorithms);
    std::vector<std::size_t> ends;
    for (int n = 2; n <= 4; ++n)
      ends.push_back(LineStart(text, "Alg" + std::to_string(n) + "Name"));
    ends.push_back(text.size());
    return {"Algorithm.ini",
            Source(kAlgorithmSourceFile),
            text,
            "algorithms",
            4,
            CutsBetweenItems(LineStart(text, "Alg1Name"), ends),
            [this] { return mAlgorithms.RunAlgorithmStep(); },
            "Install Algorithms Failed. ",
            [this] { return Rows("SELECT alg_name FROM KORX_ALGORITHM"); }};
  }

  // Two control sets, the second one's assay with two controls: the file cut before the
  // second set's section holds one set; cut inside that section, it holds fewer controls.
  std::vector<CutIniCase> ControlCases() {
    const std::string text = libgen::ControlsIniText(
        {{"Expr3", "Alg1", {{"AFFX-Hyb", {"HybA_at", "HybB_at"}}}},
         {"Geno2", "None", {{"AFFX-Geno", {"Geno1_at"}}, {"AFFX-Cut", {"Cut1_at", "Cut2_at"}}}}});
    const std::string path = Source(kControlsSourceFile);
    const auto run = [this] { return mControls.RunControlStep(); };
    const auto installed = [this] { return Rows("SELECT param_name FROM KORX_ALGORITHM_PARAM"); };
    const std::size_t geno = LineStart(text, "[Geno2]");
    return {
        {"Controls.INI sets", path, text, "control sets", 2,
         std::vector<FileCut>{
             {LineStart(text, "ControlSet1Assay"), 0}, {LineStart(text, "[Expr3]"), 0}, {geno, 1}},
         run, "Install Controls failed. ", installed},
        {"Controls.INI controls", path, text, "controls of assay Geno2", 2,
         std::vector<FileCut>{{LineStart(text, "Control1=", geno), 0},
                              {LineStart(text, "Control2=", geno), 1}},
         run, "Install Controls failed. ", installed}};
  }

  // Each cut is refused with the cut file's words and changes nothing installed.
  void ExpectCutsRefused(const CutIniCase& c) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.cuts.size(), 2u) << "too few cuts to test";
    const std::vector<std::string> before = c.installed();
    for (const FileCut& cut : c.cuts) {
      SCOPED_TRACE("cut after " + std::to_string(cut.length) + " bytes");
      ASSERT_LT(cut.length, c.text.size());
      ASSERT_TRUE(libgen::WriteTextFile(c.path, c.text.substr(0, cut.length)));
      EXPECT_EQ(c.run(), kWriteIntermediateFilesFailed);
      const std::vector<std::string> log = LogMessages(mSession.installLog);
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(), "ERROR: " + c.failurePrefix +
                                platform::CutFileText(c.path, c.declared, c.items, cut.found));
      EXPECT_EQ(c.installed(), before) << "a cut file installed entries";
    }
  }
  void ExpectWholeInstalls(const CutIniCase& c) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(libgen::WriteTextFile(c.path, c.text));
    EXPECT_EQ(c.run(), 0) << LogMessages(mSession.installLog).back();
    EXPECT_FALSE(c.installed().empty());
  }

  AlgorithmStep mAlgorithms;
  ControlStep mControls;
};

TEST_P(CutIniFilesTest, EveryIniFileCutBetweenItsEntriesIsRefusedAndInstallsNothing) {
  // Every cut on a database where nothing of the file is installed yet; the controls are
  // read with the whole algorithm file installed first.
  const CutIniCase algorithms = AlgorithmCase();
  ExpectCutsRefused(algorithms);
  ExpectWholeInstalls(algorithms);
  const std::vector<CutIniCase> controls = ControlCases();
  for (const CutIniCase& c : controls) ExpectCutsRefused(c);
  ExpectWholeInstalls(controls.front());
}

INSTANTIATE_TEST_SUITE_P(Roads, CutIniFilesTest, ::testing::Values(Road::kSqlServer),
                         testing::RoadName);

}  // namespace
}  // namespace quellbrook
