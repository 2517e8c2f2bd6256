// Every INI file of the library that declares its own count (the algorithms, the control
// sets, an assay's controls), cut between its entries, is refused by its step as cut
// short, naming the file, before anything of it is loaded; whole, it installs.
#include <gtest/gtest.h>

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
  const char* name;
  bool controls;     // the control step's file, else the algorithm step's
  std::string text;  // the whole file
  std::string items;
  std::uint64_t declared = 0;
  std::vector<FileCut> cuts;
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

  // Each cut is refused with the cut file's words and changes nothing installed; whole,
  // the file installs.
  void ExpectCutsRefused(const CutIniCase& c) {
    SCOPED_TRACE(c.name);
    const std::string path = Source(c.controls ? kControlsSourceFile : kAlgorithmSourceFile);
    const auto run = [&] {
      return c.controls ? mControls.RunControlStep() : mAlgorithms.RunAlgorithmStep();
    };
    const auto installed = [&] {
      return Rows(c.controls ? "SELECT param_name FROM KORX_ALGORITHM_PARAM"
                             : "SELECT alg_name FROM KORX_ALGORITHM");
    };
    ASSERT_GE(c.cuts.size(), 2u) << "too few cuts to test";
    const std::vector<std::string> before = installed();
    for (const FileCut& cut : c.cuts) {
      SCOPED_TRACE("cut after " + std::to_string(cut.length) + " bytes");
      ASSERT_LT(cut.length, c.text.size());
      ASSERT_TRUE(libgen::WriteTextFile(path, c.text.substr(0, cut.length)));
      EXPECT_EQ(run(), kWriteIntermediateFilesFailed);
      const std::vector<std::string> log = LogMessages(mSession.installLog);
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(),
                std::string("ERROR: ") +
                    (c.controls ? "Install Controls failed. " : "Install Algorithms Failed. ") +
                    platform::CutFileText(path, c.declared, c.items, cut.found));
      EXPECT_EQ(installed(), before) << "a cut file installed entries";
    }
    ASSERT_TRUE(libgen::WriteTextFile(path, c.text));
    EXPECT_EQ(run(), 0) << LogMessages(mSession.installLog).back();
    EXPECT_FALSE(installed().empty());
  }

  AlgorithmStep mAlgorithms;
  ControlStep mControls;
};

// The controls are read with the whole algorithm file installed first.
TEST_P(CutIniFilesTest, EveryIniFileCutBetweenItsEntriesIsRefusedAndInstallsNothing) {
  std::vector<libgen::Algorithm> algorithms;
  for (const std::string n : {"1", "2", "3", "4"})
    algorithms.push_back({"Alg" + n, n, "Expression", "Kand.Alg." + n, "Alg" + n + ".CIF", ""});
  const std::string algorithmText = libgen::AlgorithmIniText(algorithms);
  std::vector<FileCut> algorithmCuts;  // before each algorithm
  for (std::uint64_t n = 0; n < 4; ++n)
    algorithmCuts.push_back({LineStart(algorithmText, "Alg" + std::to_string(n + 1) + "Name"), n});
  // Two control sets, the second one's assay with two controls: cut before the second
  // set's keys the file holds one set; cut inside that set's section, fewer controls. (A
  // set whose assay has no section at all contributes no records, as in a whole file.)
  const std::string text = libgen::ControlsIniText(
      {{"Expr3", "Alg1", {{"AFFX-Hyb", {"HybA_at", "HybB_at"}}}},
       {"Geno2", "None", {{"AFFX-Geno", {"Geno1_at"}}, {"AFFX-Cut", {"Cut1_at", "Cut2_at"}}}}});
  const std::size_t geno = LineStart(text, "[Geno2]");
  const CutIniCase cases[] = {
      {"Algorithm.ini", false, algorithmText, "algorithms", 4, algorithmCuts},
      {"Controls.INI sets",
       true,
       text,
       "control sets",
       2,
       {{LineStart(text, "ControlSet1Assay"), 0}, {LineStart(text, "ControlSet2Assay"), 1}}},
      {"Controls.INI controls",
       true,
       text,
       "controls of assay Geno2",
       2,
       {{LineStart(text, "Control1=", geno), 0}, {LineStart(text, "Control2=", geno), 1}}}};
  for (const CutIniCase& c : cases) ExpectCutsRefused(c);
}

INSTANTIATE_TEST_SUITE_P(Roads, CutIniFilesTest, ::testing::Values(Road::kSqlServer),
                         testing::RoadName);

}  // namespace
}  // namespace quellbrook
