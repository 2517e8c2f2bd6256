// Chromosome/ENU through the window on a generated cross: each run's scores are the curve
// the window shows at once, scored from the inferred genotypes and then from the calls,
// and the planted locus scores best.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "engine/chip/cdf_layout.hpp"
#include "engine/group/sample_grouping.hpp"
#include "engine/group/sample_info.hpp"
#include "genome/chromosome/chromosome.hpp"
#include "genome/info/genome_info.hpp"
#include "genome/linkage/merlin_interface.hpp"
#include "shell/dialogs/genome/enu_dialog.hpp"
#include "shell/dialogs/image/export_image_dialog.hpp"
#include "shell/resource_ids.hpp"
#include "shell/services/image_export_choices.hpp"
#include "shell/tests/choice_results.hpp"
#include "shell/tests/chromosome_window_oracle.hpp"
#include "shell/tests/compare_sheet_events.hpp"
#include "shell/tests/shell_test.hpp"
#include "shell/views/chromosome/chromosome_view.hpp"
#include "tools/synth/genome_enu_group.hpp"

namespace {

class EnuCommandTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    synth::EnuPlan plan;
    plan.markersPerChromosome = {90, 60};
    plan.generations.assign(60, 2);
    plan.mutationMarker = 45;
    plan.seed = 5;
    mCross = synth::DrawEnuCross(plan);
    const synth::SnpGroupTruth group = synth::EnuSnpGroup(mCross);
    synth::InstallSnpGroup(group);
    GroupSettings& s = TheGroup().Settings();
    s.ARRAY_LIST_FILE = mFolder.Write("arrays.txt", synth::EnuArrayListText(mCross));
    SampleGrouping.ReadArrayListFile(s.ARRAY_LIST_FILE);
    ASSERT_TRUE(
        SampleInfo.ReadSampleInfoFile(mFolder.Write("info.txt", synth::EnuSampleInfoText(mCross))));
    ASSERT_TRUE(chromosome_window::PlaceMarkers(group));
    ASSERT_TRUE(chromosome.Allocate(SampleGrouping.SampleCount(), Layout.unitCount,
                                    TablesFor(kChroLoh, true, false)));
    ASSERT_TRUE(chromosome.GetCalls());
    s.CHRO_METHOD = kChroLoh;
    s.CHRO_CUR_CHRO = 0;
    s.VIEW_ALL_CHROMOSOME = 0;
    s.PROPORTIONAL_DIST = 0;
    s.PIXEL_WD = 6;
    s.PIXEL_HT_ = 4;
    s.PIXEL_HT2 = 0;
    s.DENDRO_WD = 600;
    s.DENDRO_HT = 60;
    ArrayType = 1;
  }
  void TearDown() override {
    chromosome.Clear();
    genome_info.Clear();
    SampleInfo.Clear();
    ShellTest::TearDown();
    chromosome = CHROMOSOME{};
    Layout = CDF_LAYOUT{};
    ArrayType = 0;
  }

  // Answers the ENU dialog for a recessive mutation, scoring the calls themselves when
  // scoreCalls, else the inferred genotypes.
  void AnswerEnuDialog(bool scoreCalls) {
    prompts.dialogAnswer = [scoreCalls](QDialog& dialog) {
      dialog.show();
      compare_events::Click(*Control<QRadioButton>(dialog, EnuDialog::kRecessive));
      if (scoreCalls)
        compare_events::Click(*Control<QCheckBox>(dialog, EnuDialog::kInferGenotypes));
      QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
      QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
      return dialog.result();
    };
  }

  // The picture View/Export Image copies to the clipboard.
  QImage ExportedThroughTheMenu(CMainFrame& frame) {
    ExportToClipboard = 1;
    prompts.dialogAnswer = [](QDialog& dialog) {
      Control<QRadioButton>(dialog, ExportImageDialog::kCopyToClipboard)->click();
      Control<QRadioButton>(dialog, ExportImageDialog::kFormatBmp)->click();
      return int(QDialog::Accepted);
    };
    EXPECT_TRUE(frame.OnCommand(ids::kExportImage));
    return QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  }

  synth::EnuCross mCross;
  WindowEventPump mPump;
};

TEST_F(EnuCommandTest, EachRunsScoresAreTheCurveInTheWindowAtOnce) {
  using namespace chromosome_window;
  CMainFrame& frame = OpenFrame();
  CChromosomeView* view = ShowLarge(frame);
  ASSERT_NE(view, nullptr);
  std::vector<int> previous = CurveXs(*view);

  // The second run scores the calls themselves instead of the inferred genotypes.
  for (const bool switchScore : {false, true}) {
    SCOPED_TRACE(switchScore ? "calls" : "inferred genotypes");
    AnswerEnuDialog(switchScore);
    const std::size_t before = LogLines().size();
    ASSERT_TRUE(frame.OnCommand(ids::kChroEnu));
    const std::vector<std::string> lines = LogLines();
    ASSERT_GT(lines.size(), before);
    EXPECT_EQ(lines[before], "{ENU analysis...");
    ASSERT_EQ(frame.CurrentViewIndex(), VIEW_CHROMOSOME) << lines.back();
    EXPECT_EQ(chromosome.dataType, kDataCall);

    const Tally curve = CurvePoints(Window(*view), *view, view->ScrollOffset());
    EXPECT_GT(curve.checked, 60);
    EXPECT_EQ(curve.wrong, 0) << curve.first;
    const std::vector<int> xs = CurveXs(*view);
    EXPECT_GT(MovedPoints(previous, xs), 10)
        << "the run must change the curve for the test to tell";
    previous = xs;

    // The planted locus, on the first chromosome shown, scores best.
    const auto score = [](int unit) {
      return chromosome.markerStats[static_cast<std::size_t>(unit)].summary[kDataCall];
    };
    const std::vector<int> markers = ChromosomeMarkers(chromosome, 0);
    const int best = *std::max_element(markers.begin(), markers.end(),
                                       [&](int a, int b) { return score(a) < score(b); });
    EXPECT_NEAR(best, mCross.mutationIndex, 10);
  }
}

// The best score is the top of the curve's range: its marker is drawn on the panel's last
// pixel, also where a significant region's bar lies, in the window and in the exported
// image; and so is every marker of a chromosome whose markers all share that score.
TEST_F(EnuCommandTest, ThePeakIsDrawnInTheWindowAndTheExportedImage) {
  using namespace chromosome_window;
  CMainFrame& frame = OpenFrame();
  CChromosomeView* view = ShowLarge(frame);
  ASSERT_NE(view, nullptr);
  AnswerEnuDialog(false);
  ASSERT_TRUE(frame.OnCommand(ids::kChroEnu));
  ASSERT_EQ(frame.PaneView(), view);
  ASSERT_EQ(chromosome.dataType, kDataCall);
  const float top = chromosome.Max[kDataCall];
  const std::vector<int> first = ChromosomeMarkers(chromosome, 0);
  const auto topScored = [&](int unit) {
    return chromosome.markerStats[static_cast<std::size_t>(unit)].summary[kDataCall] == top;
  };
  ASSERT_TRUE(std::any_of(first.begin(), first.end(), topScored))
      << "the best marker must lie on the chromosome shown";
  // Judged on the panel's last pixel: at least the markers of the best score, and those
  // within its half pixel.
  const auto peakDrawn = [&](const char* what, std::size_t atLeast) {
    SCOPED_TRACE(what);
    // Each image with the offset of the picture's part it shows.
    for (const auto& [name, image, offset] :
         {std::tuple{"window", Window(*view), view->ScrollOffset()},
          std::tuple{"exported image", ExportedThroughTheMenu(frame), QPoint()}}) {
      SCOPED_TRACE(name);
      const Tally peak = CurvePoints(image, *view, offset, CurveRows::kPeak);
      EXPECT_GE(static_cast<std::size_t>(peak.checked), atLeast);
      EXPECT_EQ(peak.wrong, 0) << peak.first;
    }
  };
  peakDrawn("best marker",
            static_cast<std::size_t>(std::count_if(first.begin(), first.end(), topScored)));

  // The second chromosome's markers all take the best score, and End shows it.
  const std::vector<int> second = ChromosomeMarkers(chromosome, 1);
  for (const int unit : second)
    chromosome.markerStats[static_cast<std::size_t>(unit)].summary[kDataCall] = top;
  QTest::keyClick(view, Qt::Key_End);
  ASSERT_EQ(TheGroup().Settings().CHRO_CUR_CHRO, 1);
  ASSERT_EQ(chromosome.Max[kDataCall], top);
  ASSERT_EQ(view->Geometry().RowCount(), static_cast<int>(second.size()));
  peakDrawn("a chromosome at the top", second.size());
}

// Each choice of the ENU dialog, set through its control, changes the scores of the run.
TEST_F(EnuCommandTest, EveryChoiceOfTheDialogReachesTheScores) {
  using namespace dialog_choices;
  CMainFrame& frame = OpenFrame();
  ASSERT_NE(chromosome_window::ShowLarge(frame), nullptr);
  Table enu;
  enu.prepare = [] {
    chromosome.affectedGivenState = {1.0f, 0.0f, 0.0f};
    chromosome.usePosterior = 1;
  };
  enu.run = [&frame] { ASSERT_TRUE(frame.OnCommand(ids::kChroEnu)); };
  enu.result = [] {
    std::vector<float> scores;
    for (const auto& marker : chromosome.markerStats) scores.push_back(marker.summary[kDataCall]);
    return MessageBuffer("posterior %d\n", chromosome.usePosterior) + NumbersText(scores);
  };
  // The scores of a model that calls AB and BB affected too are no longer those of
  // (1, 0, 0); the check is the runner's comparison, the model stored is checked here.
  const auto stored = [](float aa, float bb, float ab) {
    return Satisfies("the penetrances are stored", [=](const std::string&) {
      return chromosome.affectedGivenState == std::array<float, 3>{aa, bb, ab};
    });
  };
  RunRows(
      prompts, enu,
      {{"Penetrance AA", {Type(EnuDialog::kPenetranceAA, "0.5")}, stored(0.5f, 0, 0)},
       {"Penetrance AB", {Type(EnuDialog::kPenetranceAB, "0.5")}, stored(1, 0, 0.5f)},
       {"Penetrance BB", {Type(EnuDialog::kPenetranceBB, "0.5")}, stored(1, 0.5f, 0)},
       {"Dominant", {Click(EnuDialog::kDominant)}, stored(1, 0, 1)},
       {"Recessive",
        {Type(EnuDialog::kPenetranceAB, "0.5"), Click(EnuDialog::kRecessive)},
        {},
        "it puts back the penetrances 1, 0, 0 that the untouched dialog shows"},
       {"Infer genotype calls", {Click(EnuDialog::kInferGenotypes)}, StartsWith("posterior 0\n")}});
}

}  // namespace
