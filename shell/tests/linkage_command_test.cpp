// The linkage command through the window on a generated pedigree study: the dialog filled
// with real clicks and keys (a range refusal keeps it open, the seed follows the simulate
// box, the LOH mode stays hidden), then the run whose LOD curve lands in the chromosome
// data; a cancel changes no setting; and the dialog's picture.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/chip/cdf_layout.hpp"
#include "engine/group/sample_grouping.hpp"
#include "genome/chromosome/chromosome.hpp"
#include "genome/chromosome/chromosome_view_flags.hpp"
#include "genome/info/genome_info.hpp"
#include "genome/linkage/merlin_interface.hpp"
#include "shell/dialogs/common/option_fields.hpp"
#include "shell/dialogs/genome/linkage_dialog.hpp"
#include "shell/resource_ids.hpp"
#include "shell/tests/choice_results.hpp"
#include "shell/tests/chromosome_window_oracle.hpp"
#include "shell/tests/compare_sheet_events.hpp"
#include "shell/tests/pedigree_linkage_fixture.hpp"
#include "shell/tests/screenshot_check.hpp"
#include "shell/tests/shell_test.hpp"
#include "shell/views/chromosome/chromosome_view.hpp"
#include "tools/synth/genome_pedigree.hpp"
#include "tools/synth/genome_pedigree_files.hpp"
#include "tools/synth/genome_pedigree_group.hpp"
#include "tools/synth/genome_snp_group.hpp"

namespace {

using LinkageCommandTest = PedigreeLinkageTest;

TEST_F(LinkageCommandTest, TheDialogSetsTheModelAndTheRunFillsTheCurve) {
  CMainFrame& frame = OpenFrame();
  const std::string merlinFolder = File("merlin");
  std::vector<std::string> shown;
  prompts.dialogAnswer = [&](QDialog& dialog) {
    dialog.show();
    auto* pedigree = Control<QPushButton>(dialog, LinkageDialog::kPedigreeFile);
    auto* folder = Control<QPushButton>(dialog, LinkageDialog::kMerlinFolder);
    auto* simulate = Control<QCheckBox>(dialog, LinkageDialog::kSimulate);
    auto* seed = Control<QLineEdit>(dialog, LinkageDialog::kRandomSeed);
    auto* frequency = Control<QLineEdit>(dialog, LinkageDialog::kDiseaseFrequency);
    auto* penetrance = Control<QLineEdit>(dialog, LinkageDialog::kPenetrance);
    auto* phenocopy = Control<QLineEdit>(dialog, LinkageDialog::kPhenocopy);
    EXPECT_FALSE(Control<QRadioButton>(dialog, LinkageDialog::kLoh)->isVisible());
    EXPECT_TRUE(Control<QRadioButton>(dialog, LinkageDialog::kRecessive)->isChecked());
    shown.push_back(pedigree->text().toStdString());
    prompts.fileAnswers.push_back(File("pedigree.txt"));
    compare_events::Click(*pedigree);
    shown.push_back(pedigree->text().toStdString());
    prompts.folderAnswers.push_back(merlinFolder);
    compare_events::Click(*folder);
    shown.push_back(folder->text().toStdString());

    EXPECT_FALSE(seed->isEnabled());
    compare_events::Click(*simulate);
    EXPECT_TRUE(seed->isEnabled());
    compare_events::Click(*simulate);
    EXPECT_FALSE(seed->isEnabled());

    compare_events::Type(*penetrance, "1.5");
    PressOk(dialog);
    EXPECT_TRUE(dialog.isVisible()) << "refused, the dialog stays";
    compare_events::Type(*frequency, "0.01");
    compare_events::Type(*penetrance, "0.95");
    compare_events::Type(*phenocopy, "0.02");
    compare_events::Click(*Control<QRadioButton>(dialog, LinkageDialog::kDominant));
    compare_events::Click(*Control<QCheckBox>(dialog, LinkageDialog::kOneCrossover));
    PressOk(dialog);
    return dialog.result();
  };
  const bool oneCrossover = TheGroup().Settings().ONE_CROSSOVER != 0;
  const std::size_t before = LogLines().size();
  frame.ShowView(VIEW_CHROMOSOME);
  ASSERT_TRUE(frame.CommandUi(ids::kChroLinkageAnalysis).enabled);
  ASSERT_TRUE(frame.OnCommand(ids::kChroLinkageAnalysis));

  EXPECT_EQ(shown, std::vector<std::string>(
                       {"None", File("pedigree.txt"), "Merlin directory: " + merlinFolder}));
  std::vector<std::string> messages;
  for (const RecordedPrompt& prompt : prompts.prompts)
    if (prompt.kind == RecordedPrompt::Kind::kMessage) messages.push_back(prompt.text);
  EXPECT_EQ(messages, std::vector<std::string>{NumberRangeMessage(0, 1)});
  const GroupSettings& s = TheGroup().Settings();
  EXPECT_EQ(s.PEDIGREE_FILE, File("pedigree.txt"));
  EXPECT_EQ(s.MERLIN_DIR, merlinFolder);
  EXPECT_EQ(s.LINKAGE_INHERITANCE, 1);
  EXPECT_FLOAT_EQ(s.LINKAGE_DISEASE_FREQ, 0.01f);
  EXPECT_FLOAT_EQ(s.LINKAGE_PENETRANCE, 0.95f);
  EXPECT_FLOAT_EQ(s.LINKAGE_PHENOCOPY, 0.02f);
  EXPECT_EQ(s.ONE_CROSSOVER != 0, !oneCrossover);
  EXPECT_EQ(s.LINKAGE_SIMULATE, 0);

  const std::vector<std::string> lines = LogLines();
  ASSERT_GT(lines.size(), before + 3);
  EXPECT_EQ(lines[before], "{Linkage analysis using SNP data");
  EXPECT_EQ(lines[lines.size() - 2].rfind("Finished in", 0), 0u) << lines[lines.size() - 2];
  // Informative markers have a score (the others are skipped); the best lies near the
  // planted locus.
  const std::vector<int> markers = ChromosomeMarkers(chromosome, 0);
  ASSERT_EQ(markers.size(), 80u);
  int best = markers.front(), scored = 0;
  auto lod = [](int unit) {
    return chromosome.markerStats[static_cast<std::size_t>(unit)].summary[kDataCall];
  };
  for (const int unit : markers) {
    if (IsMissing(lod(unit))) continue;
    ++scored;
    if (IsMissing(lod(best)) || lod(unit) > lod(best)) best = unit;
  }
  EXPECT_GT(scored, 40);
  EXPECT_GT(lod(best), 0.5f);
  EXPECT_NEAR(genome_info.Unit[static_cast<std::size_t>(best)].second, genome_info.Unit[40].second,
              20.0f);

  // The view with the LOD curve, a picture for people to look at.
  frame.ShowView(VIEW_CHROMOSOME);
  QWidget* view = frame.RightViews(VIEW_CHROMOSOME);
  ASSERT_NE(view, nullptr);
  view->resize(1000, 700);
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZELKO_SCREENSHOT_DIR)));
  const QImage picture = view->grab().toImage();
  EXPECT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(QStringLiteral(ZELKO_SCREENSHOT_DIR "/linkage_lod_curve.png")));
}

// Each run shows its own scores, calls and haplotypes in the window at once: the curve's
// points are the run's LOD scores (two models, which score differently) or the simulated
// locus, the call cells the simulated calls, and one D later the haplotype cells follow
// their records with inferred values on and, after I, off.
TEST_F(LinkageCommandTest, EveryRunIsDrawnInTheWindowAtOnce) {
  using namespace chromosome_window;
  GroupSettings& s = TheGroup().Settings();
  s.PEDIGREE_FILE = File("pedigree.txt");
  s.PIXEL_WD = 8;
  s.PIXEL_HT_ = 4;
  s.PIXEL_HT2 = 0;
  s.DENDRO_WD = 600;
  s.DENDRO_HT = 60;
  s.PROPORTIONAL_DIST = 0;
  CMainFrame& frame = OpenFrame();
  // The item Analysis/Chromosome gives, which a finished run selects.
  frame.InsertViewItem(VIEW_CHROMOSOME, "Chromosome", tree_image::kChromosome);
  CChromosomeView* view = ShowLarge(frame);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(CurvePoints(Window(*view), *view, view->ScrollOffset()).checked, 0)
      << "no scores before a run";

  struct Run {
    const char* name;
    int model;
    const char* seed;  // simulate with this seed; none runs the analysis
  };
  const Run runs[] = {{"recessive", LinkageDialog::kRecessive, nullptr},
                      {"dominant", LinkageDialog::kDominant, nullptr},
                      {"simulate 7", LinkageDialog::kRecessive, "7"},
                      {"simulate 1234", LinkageDialog::kRecessive, "1234"}};
  std::vector<int> previousCurve;
  std::vector<std::uint8_t> previousCalls;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    prompts.dialogAnswer = [&](QDialog& dialog) {
      dialog.show();
      auto* simulate = Control<QCheckBox>(dialog, LinkageDialog::kSimulate);
      if (simulate->isChecked() != (run.seed != nullptr)) compare_events::Click(*simulate);
      if (run.seed != nullptr)
        compare_events::Type(*Control<QLineEdit>(dialog, LinkageDialog::kRandomSeed), run.seed);
      compare_events::Click(*Control<QRadioButton>(dialog, run.model));
      PressOk(dialog);
      return dialog.result();
    };
    const std::size_t before = LogLines().size();
    ASSERT_TRUE(frame.OnCommand(ids::kChroLinkageAnalysis));
    const std::vector<std::string> lines = LogLines();
    ASSERT_TRUE(std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                            [](const std::string& line) { return line.rfind("Finished", 0) == 0; }))
        << lines.back();
    EXPECT_EQ(frame.PaneView(), view);

    const QImage window = Window(*view);
    const Tally curve = CurvePoints(window, *view, view->ScrollOffset());
    EXPECT_GT(curve.checked, 20);
    EXPECT_EQ(curve.wrong, 0) << curve.first;
    const std::vector<int> xs = CurveXs(*view);
    if (!previousCurve.empty()) {
      EXPECT_GT(MovedPoints(previousCurve, xs), 0)
          << "the run must change the curve for the test to tell";
    }
    previousCurve = xs;

    const Tally cells = Cells(window, *view, view->ScrollOffset(), [](int unit, int sample) {
      const QRgb c = CallRgb(chromosome.calls.Row(sample)[unit]);
      return std::pair{c, c};
    });
    EXPECT_GT(cells.checked, 200);
    EXPECT_EQ(cells.wrong, 0) << cells.first;
    std::vector<std::uint8_t> calls(
        chromosome.calls.Row(0),
        chromosome.calls.Row(0) +
            static_cast<std::size_t>(chromosome.sampleCount) * chromosome.unitCount);
    if (run.seed != nullptr && !previousCalls.empty()) {
      EXPECT_NE(calls, previousCalls) << "a simulation writes new calls";
    }
    previousCalls = calls;
  }

  // The haplotypes of the last simulation, one D away.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_D);
  ASSERT_EQ(chromosome.dataType, kDataHaplotype);
  for (const bool inferred : {true, false}) {
    SCOPED_TRACE(inferred ? "inferred" : "founder alleles");
    ASSERT_EQ(DisplayInferred, inferred);
    int painted = 0;
    const Tally cells =
        Cells(Window(*view), *view, view->ScrollOffset(), [&](int unit, int sample) {
          const auto halves = HaplotypeHalves(chromosome.haplotypes.Row(sample)[unit], inferred);
          painted += halves.first != kBlank ? 1 : 0;
          return halves;
        });
    EXPECT_GT(painted, 200);
    EXPECT_EQ(cells.wrong, 0) << cells.first;
    QTest::keyClick(view, Qt::Key_I);
  }
}

TEST_F(LinkageCommandTest, CancelChangesNoSetting) {
  CMainFrame& frame = OpenFrame();
  prompts.dialogAnswer = [&](QDialog& dialog) {
    dialog.show();
    compare_events::Type(*Control<QLineEdit>(dialog, LinkageDialog::kPenetrance), "0.5");
    compare_events::Click(*Control<QCheckBox>(dialog, LinkageDialog::kCallMerlin));
    return QDialog::Rejected;
  };
  const float penetrance = TheGroup().Settings().LINKAGE_PENETRANCE;
  frame.ShowView(VIEW_CHROMOSOME);
  const std::size_t before = LogLines().size();
  ASSERT_TRUE(frame.OnCommand(ids::kChroLinkageAnalysis));
  EXPECT_EQ(LogLines().size(), before) << "a cancelled dialog starts nothing";
  EXPECT_EQ(TheGroup().Settings().LINKAGE_PENETRANCE, penetrance);
  EXPECT_EQ(TheGroup().Settings().CALL_MERLIN, 0);
}

TEST_F(LinkageCommandTest, Screenshot) {
  TheGroup().Settings().PEDIGREE_FILE = File("pedigree.txt");
  TheGroup().Settings().MERLIN_DIR = "/opt/linkage";
  LinkageDialog dialog(12345, nullptr, nullptr);
  CheckScreenshot(dialog, "linkage_dialog.png", QStringLiteral("Pedigree file:"));
}

// Each choice of the linkage dialog, set through its control, changes the run's scores or
// its end.
TEST_F(LinkageCommandTest, EveryChoiceOfTheDialogReachesTheRun) {
  using namespace dialog_choices;
  CMainFrame& frame = OpenFrame();
  Table linkage;
  linkage.prepare = [this] {
    GroupSettings& s = TheGroup().Settings();
    s.PEDIGREE_FILE = File("pedigree.txt");
    s.MERLIN_DIR = File("merlin");
    s.CALL_MERLIN = s.LINKAGE_SIMULATE = s.LINKAGE_INHERITANCE = 0;
    s.LINKAGE_DISEASE_FREQ = 0.01f;
    s.LINKAGE_PENETRANCE = 0.95f;
    s.LINKAGE_PHENOCOPY = 0.0f;
    s.INHERIT_REDUCTION = s.SKIP_NONINFORMATIVE = 1;
    s.ONE_CROSSOVER = 0;
    prompts.folderAnswers.clear();
    // A simulation leaves its calls in the tables.
    EXPECT_TRUE(chromosome.GetCalls());
  };
  linkage.run = [&frame] {
    frame.ShowView(VIEW_CHROMOSOME);
    ASSERT_TRUE(frame.OnCommand(ids::kChroLinkageAnalysis));
  };
  linkage.result = [this] {
    std::vector<float> scores;
    for (const auto& marker : chromosome.markerStats) scores.push_back(marker.summary[kDataCall]);
    const std::vector<std::string> lines = LogLines();
    const std::string end = lines.size() >= 2 ? lines[lines.size() - 2] : "";
    return end.substr(0, end.find(' ')) + "\n" + NumbersText(scores);
  };
  const auto simulate = [](const char* seed) {
    return std::vector<Step>{Click(LinkageDialog::kSimulate),
                             Type(LinkageDialog::kRandomSeed, seed)};
  };
  const auto setting = [](const char* what, auto GroupSettings::*key, auto value) {
    return Satisfies(what, [=](const std::string&) { return TheGroup().Settings().*key == value; });
  };
  std::string simulated;
  const Check keepsSimulated = [&simulated](const std::string& result) {
    simulated = result;
    return StartsWith("Finished")(result);
  };
  RunRows(
      prompts, linkage,
      {{"Disease allele frequency",
        {Type(LinkageDialog::kDiseaseFrequency, "0.2")},
        setting("the frequency is kept", &GroupSettings::LINKAGE_DISEASE_FREQ, 0.2f)},
       {"Penetrance",
        {Type(LinkageDialog::kPenetrance, "0.6")},
        setting("the penetrance is kept", &GroupSettings::LINKAGE_PENETRANCE, 0.6f)},
       {"Phenocopy",
        {Type(LinkageDialog::kPhenocopy, "0.2")},
        setting("the phenocopy rate is kept", &GroupSettings::LINKAGE_PHENOCOPY, 0.2f)},
       {"Dominant",
        {Click(LinkageDialog::kDominant)},
        setting("the mode is kept", &GroupSettings::LINKAGE_INHERITANCE, 1)},
       {"Simulate data of one-locus disease", simulate("1"), keepsSimulated},
       {"Random seed", simulate("2"),
        Satisfies("another seed simulates other data",
                  [&simulated](const std::string& result) { return result != simulated; })},
       {"Skip non-informative markers",
        {Click(LinkageDialog::kSkipNoninformative)},
        StartsWith("Finished")},
       {"Assume at most one crossover",
        {Click(LinkageDialog::kOneCrossover)},
        StartsWith("Finished")},
       // Without the reduction, vectors against the calls keep the error rate's chance.
       {"Apply inheritance vector reduction",
        {Click(LinkageDialog::kReduction)},
        StartsWith("Finished")},
       {"Use Merlin for analysis", {Click(LinkageDialog::kCallMerlin)}, StartsWith("Not")},
       {"Merlin directory",
        {Do([this](QDialog& dialog) {
          prompts.folderAnswers = {File("other merlin")};
          dialog_choices::ClickButton(*Control<QPushButton>(dialog, LinkageDialog::kMerlinFolder));
        })},
        {},
        "the folder is used only with Merlin"},
       {"Pedigree file",
        {ChooseFile(LinkageDialog::kPedigreeFile, File("no pedigree.txt"))},
        StartsWith("Not")}});
}

}  // namespace
