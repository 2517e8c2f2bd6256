// Chromosome/ENU through the window on a generated cross: each run's scores are the curve
// the window shows at once, scored from the inferred genotypes and then from the calls,
// and the planted locus scores best.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/chip/cdf_layout.hpp"
#include "engine/group/sample_grouping.hpp"
#include "engine/group/sample_info.hpp"
#include "genome/chromosome/chromosome.hpp"
#include "genome/info/genome_info.hpp"
#include "genome/linkage/merlin_interface.hpp"
#include "shell/dialogs/genome/enu_dialog.hpp"
#include "shell/resource_ids.hpp"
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
    prompts.dialogAnswer = [switchScore](QDialog& dialog) {
      dialog.show();
      compare_events::Click(*Control<QRadioButton>(dialog, EnuDialog::kRecessive));
      if (switchScore)
        compare_events::Click(*Control<QCheckBox>(dialog, EnuDialog::kInferGenotypes));
      QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
      QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
      return dialog.result();
    };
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

}  // namespace
