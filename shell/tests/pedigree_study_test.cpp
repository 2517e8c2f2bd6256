// The generator's pedigree study as a user takes it through the window: the study written
// by the generator's genome command, its call table read by Analysis/Get External Data
// with its SNP and sample information, its array list used through Tools/Array List
// File, Analysis/Chromosome with "Linkage analysis", then Chromosome/Linkage Analysis
// with the pedigree file and the disease model the generator planted. The LOD curve peaks
// at the locus the truth file names.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/base/missing_value.hpp"
#include "engine/chip/cdf_layout.hpp"
#include "engine/group/group.hpp"
#include "engine/group/sample_grouping.hpp"
#include "engine/group/sample_info.hpp"
#include "engine/jobs/information_readers.hpp"
#include "genome/chromosome/chromosome.hpp"
#include "genome/info/genome_info.hpp"
#include "genome/info/snp_info.hpp"
#include "genome/info/snp_info_install.hpp"
#include "genome/linkage/merlin_interface.hpp"
#include "platform/path.hpp"
#include "shell/dialogs/common/property_sheet.hpp"
#include "shell/dialogs/genome/chromosome_dialog.hpp"
#include "shell/dialogs/genome/linkage_dialog.hpp"
#include "shell/dialogs/group/array_list_dialog.hpp"
#include "shell/dialogs/group/extract_cdf_page.hpp"
#include "shell/dialogs/group/get_external_page.hpp"
#include "shell/dialogs/group/group_name_box.hpp"
#include "shell/resource_ids.hpp"
#include "shell/tests/compare_sheet_events.hpp"
#include "shell/tests/shell_test.hpp"
#include "tools/synth/genome_command.hpp"
#include "tools/synth/genome_study_files.hpp"

namespace {

// Eight children of one couple on a genetic map of 60 cM per Mb (the generator's first
// chromosome about 120 cM), a dominant disease at a marker of the first chromosome.
constexpr const char* kStudyOptions[] = {
    "--kind",      "snp2",     "--dim",          "120",  "--units",        "600",
    "--chip-seed", "5",        "--pedigree",     "8",    "--min-affected", "5",
    "--disease",   "dominant", "--disease-freq", "0.01", "--penetrance",   "0.95",
    "--phenocopy", "0.01",     "--cm-per-mb",    "60",   "--seed",         "3"};

std::vector<std::vector<std::string>> Rows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields(1);
    for (const char c : line)
      if (c == '\t')
        fields.emplace_back();
      else
        fields.back() += c;
    rows.push_back(std::move(fields));
  }
  return rows;
}

class PedigreeStudyTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    mStudy = platform::JoinPath(Folder(), "study");
    std::filesystem::create_directories(mStudy);
    std::vector<std::string> words = {"zelko-synth", "genome", "--out", mStudy};
    for (const char* option : kStudyOptions) words.emplace_back(option);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    ASSERT_EQ(synth::RunGenomeCommand(static_cast<int>(argv.size()), argv.data()), 0);
    // As the program does at its start.
    mPreviousSnpReader = SetSnpInfoReader({});
    InstallSnpInfoReader();
    TheGroup().Settings().WORKING_DIR = Folder();
    TheGroup().Settings().GENE_LIST_FILE = "None";
    ArrayType = 0;
  }
  void TearDown() override {
    SetSnpInfoReader(std::move(mPreviousSnpReader));
    chromosome.Clear();
    genome_info.Clear();
    refgene_info.Clear();
    snp_info_table.Clear();
    SampleInfo.Clear();
    ShellTest::TearDown();
    Layout = CDF_LAYOUT{};
    ArrayType = 0;
  }
  std::string Study(const std::string& name) const { return platform::JoinPath(mStudy, name); }

  // The red lines the log gained since line `from`.
  std::vector<std::string> RedLinesFrom(std::size_t from) const {
    std::vector<std::string> red;
    for (const auto& [line, colour] : ColouredLinesFrom(from))
      if (colour == QColor(255, 0, 0)) red.push_back(line);
    return red;
  }
  bool Logged(std::size_t from, const std::string& start) const {
    const std::vector<std::string> lines = LogLines();
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].rfind(start, 0) == 0) return true;
    return false;
  }

  std::string mStudy;
  SnpInfoReader mPreviousSnpReader;
  WindowEventPump mPump;
};

TEST_F(PedigreeStudyTest, TheGeneratedStudyLinksAndItsCurvePeaksAtThePlantedLocus) {
  // What the generator planted: the persons typed, the disease model and its locus.
  std::vector<std::string> typed;
  for (const auto& row : Rows(Study("pedigree.txt")))
    if (row.size() >= 7 && row[0] != "Family" && !row[5].empty()) typed.push_back(row[5]);
  ASSERT_EQ(typed.size(), 10u) << "two parents and eight children, all typed";
  std::map<std::string, std::vector<std::string>> disease;
  for (const auto& row : Rows(Study("pedigree.disease.txt")))
    if (row.size() >= 2) disease[row[0]] = row;
  ASSERT_EQ(disease["Inheritance"].at(1), "Dominant");
  const std::vector<std::string>& locus = disease["Locus"];
  ASSERT_EQ(locus.size(), 5u);
  const std::string locusName = locus[1];
  const float locusCm = std::stof(locus[4]);

  CMainFrame& frame = OpenFrame();

  // Analysis/Get External Data: the calls alone, SNP data, with SNP and sample information.
  prompts.dialogAnswer = [&](QDialog& dialog) {
    auto& sheet = dynamic_cast<PropertySheet&>(dialog);
    sheet.show();
    PropertyPage& data = *sheet.Page(0);
    Control<QComboBox>(data, kGroupNameBox)->setEditText(QStringLiteral("pedigree"));
    compare_events::Type(*Control<QLineEdit>(data, GetExternalDlg::kDataFile),
                         Study("pedigree.data.txt").c_str());
    for (const int box :
         {GetExternalDlg::kHasBoth, GetExternalDlg::kHasStd, GetExternalDlg::kHasGeneName})
      if (Control<QCheckBox>(data, box)->isChecked())
        compare_events::Click(*Control<QCheckBox>(data, box));
    if (!Control<QCheckBox>(data, GetExternalDlg::kSnpData)->isChecked())
      compare_events::Click(*Control<QCheckBox>(data, GetExternalDlg::kSnpData));
    compare_events::ClickTab(sheet, 1);
    PropertyPage& other = *sheet.Page(1);
    prompts.fileAnswers.push_back(Study("snp_info.txt"));
    compare_events::Click(*Control<QPushButton>(other, ExtractCdfDlg::kGeneInfoButton));
    compare_events::Type(*Control<QLineEdit>(other, ExtractCdfDlg::kSampleInfoFile),
                         Study("pedigree.samples.txt").c_str());
    sheet.accept();
    return sheet.result();
  };
  std::size_t before = LogLines().size();
  ASSERT_TRUE(frame.OnCommand(ids::kGetExternalData));
  EXPECT_EQ(RedLinesFrom(before), std::vector<std::string>{});
  ASSERT_EQ(TheGroup().Name(), "pedigree");
  ASSERT_EQ(TheGroup().NumArrays(), 10);
  for (int a = 0; a < 10; ++a)
    EXPECT_EQ(TheGroup().Array(a).name, typed[static_cast<std::size_t>(a)])
        << "the sample information keeps the names the pedigree file uses";
  EXPECT_TRUE(Logged(before,
                     "    Read 2 sample information columns (besides the first two "
                     "columns) for 10 arrays"));
  EXPECT_TRUE(snp_info_table.Loaded());

  // Tools/Array List File: the study's list opened and used.
  prompts.dialogAnswer = [&](QDialog& dialog) {
    dialog.show();
    prompts.fileAnswers.push_back(Study("pedigree.arrays.txt"));
    compare_events::Click(*Control<QPushButton>(dialog, ArrayListDialog::kOpen));
    compare_events::Click(*Control<QPushButton>(dialog, ArrayListDialog::kSaveAndUse));
    return dialog.result();
  };
  before = LogLines().size();
  ASSERT_TRUE(frame.OnCommand(ids::kArrayListFile));
  EXPECT_EQ(RedLinesFrom(before), std::vector<std::string>{});
  ASSERT_EQ(SampleGrouping.SampleCount(), 10) << "each typed person a sample of its own";
  EXPECT_EQ(SampleGrouping.ArrayCount(), 10);

  // Analysis/Chromosome with the genome files and "Linkage analysis".
  GroupSettings& settings = TheGroup().Settings();
  settings.ALLELE_FREQ_TYPE = synth::kSiblingPopulation;
  settings.CHRO_CUR_CHRO = 0;
  settings.VIEW_ALL_CHROMOSOME = 0;
  prompts.dialogAnswer = [&](QDialog& dialog) {
    dialog.show();
    const std::pair<int, const char*> files[] = {
        {ChromosomeDialog::kGenomeInfoButton, "genome_info.txt"},
        {ChromosomeDialog::kRefGeneButton, "refgene.txt"},
        {ChromosomeDialog::kCytobandButton, "cytoband.txt"}};
    for (const auto& [button, name] : files) {
      prompts.fileAnswers.push_back(Study(name));
      compare_events::Click(*Control<QPushButton>(dialog, button));
    }
    auto* method = Control<QComboBox>(dialog, ChromosomeDialog::kMethod);
    method->setFocus();
    while (method->currentIndex() < kChroLinkage) QTest::keyClick(method, Qt::Key_Down);
    while (method->currentIndex() > kChroLinkage) QTest::keyClick(method, Qt::Key_Up);
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    return dialog.result();
  };
  before = LogLines().size();
  ASSERT_TRUE(frame.OnCommand(ids::kChromosome));
  EXPECT_EQ(settings.CHRO_METHOD, kChroLinkage);
  EXPECT_TRUE(Logged(before, "Finished in")) << ::testing::PrintToString(LogLines());
  ASSERT_EQ(frame.CurrentViewIndex(), VIEW_CHROMOSOME);

  // Chromosome/Linkage Analysis with the pedigree file and the planted model.
  prompts.dialogAnswer = [&](QDialog& dialog) {
    dialog.show();
    prompts.fileAnswers.push_back(Study("pedigree.txt"));
    compare_events::Click(*Control<QPushButton>(dialog, LinkageDialog::kPedigreeFile));
    compare_events::Click(*Control<QRadioButton>(dialog, LinkageDialog::kDominant));
    compare_events::Type(*Control<QLineEdit>(dialog, LinkageDialog::kDiseaseFrequency),
                         disease["Disease allele frequency"].at(1).c_str());
    compare_events::Type(*Control<QLineEdit>(dialog, LinkageDialog::kPenetrance),
                         disease["Penetrance"].at(1).c_str());
    compare_events::Type(*Control<QLineEdit>(dialog, LinkageDialog::kPhenocopy),
                         disease["Phenocopy"].at(1).c_str());
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    return dialog.result();
  };
  before = LogLines().size();
  ASSERT_TRUE(frame.CommandUi(ids::kChroLinkageAnalysis).enabled);
  ASSERT_TRUE(frame.OnCommand(ids::kChroLinkageAnalysis));
  EXPECT_EQ(settings.PEDIGREE_FILE, Study("pedigree.txt"));
  EXPECT_FALSE(Logged(before, "  No SNP data found for the pedigree"));
  EXPECT_TRUE(Logged(before,
                     "    Found information for 10 individuals (2 founders, 8 "
                     "nonfounders, 14 bits), 10 of them have SNP array data"))
      << ::testing::PrintToString(LogLines());
  EXPECT_TRUE(Logged(before, "Finished in")) << ::testing::PrintToString(LogLines());

  // The curve: a LOD for the informative markers of the first chromosome. Its top is at
  // the informative marker nearest the planted locus (the map is even, 60 cM to the Mb, so
  // bases measure the distance), and markers far from the locus, where crossovers part
  // the disease from the marker in some children, score well below it.
  const int locusUnit = FindUnit(locusName, true);
  ASSERT_GE(locusUnit, 0) << locusName;
  const UNIT_POS& planted = genome_info.Unit[static_cast<std::size_t>(locusUnit)];
  ASSERT_EQ(planted.chro, 0);
  EXPECT_NEAR(planted.second, locusCm, 0.01f);
  const auto cmFromLocus = [&](int unit) {
    return std::abs(genome_info.Unit[static_cast<std::size_t>(unit)].pos - planted.pos) * 60e-6f;
  };
  const auto lod = [](int unit) {
    return chromosome.markerStats[static_cast<std::size_t>(unit)].summary[kDataCall];
  };
  int best = -1, nearest = -1, scored = 0;
  for (const int unit : ChromosomeMarkers(chromosome, 0)) {
    if (IsMissing(lod(unit))) continue;
    ++scored;
    if (best < 0 || lod(unit) > lod(best)) best = unit;
    if (nearest < 0 || cmFromLocus(unit) < cmFromLocus(nearest)) nearest = unit;
  }
  ASSERT_GE(best, 0);
  EXPECT_GT(scored, 30);
  EXPECT_GT(lod(best), 1.5f);
  EXPECT_LT(cmFromLocus(nearest), 2.0f);
  EXPECT_GT(lod(nearest), lod(best) - 0.1f) << "the top of the curve is at the locus";
  int far = 0;
  for (const int unit : ChromosomeMarkers(chromosome, 0)) {
    if (IsMissing(lod(unit)) || cmFromLocus(unit) < 70) continue;
    ++far;
    EXPECT_LT(lod(unit), 0.5f) << unit << " " << cmFromLocus(unit) << " cM from the locus";
  }
  EXPECT_GT(far, 10);
}

}  // namespace
