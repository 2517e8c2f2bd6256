// Test support: a generated pedigree's SNP group installed with its array list and pedigree
// file, the markers placed along the first chromosome and their calls read, the linkage
// method chosen; the window's events handled while jobs pump.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <fstream>

#include "engine/chip/cdf_layout.hpp"
#include "engine/group/sample_grouping.hpp"
#include "genome/chromosome/chromosome.hpp"
#include "genome/chromosome/chromosome_view_flags.hpp"
#include "genome/info/genome_info.hpp"
#include "shell/tests/chromosome_window_oracle.hpp"
#include "shell/tests/shell_test.hpp"
#include "tools/synth/genome_pedigree.hpp"
#include "tools/synth/genome_pedigree_files.hpp"
#include "tools/synth/genome_pedigree_group.hpp"
#include "tools/synth/genome_snp_group.hpp"

class PedigreeLinkageTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    synth::PedigreePlan plan = synth::PedigreeMapPlan(1, 80, 120, 41);
    plan.children = 7;
    plan.minAffected = 4;
    plan.diseaseFrequency = 0.01;
    plan.penetrance = 0.95;
    plan.diseaseMarker = 40;
    const synth::PedigreeTruth truth = synth::MakePedigree(plan);
    const synth::SnpGroupTruth group = synth::PedigreeSnpGroup(truth);
    synth::InstallSnpGroup(group);
    GroupSettings& s = TheGroup().Settings();
    s.ARRAY_LIST_FILE = File("arrays.txt");
    std::ofstream(s.ARRAY_LIST_FILE) << synth::PedigreeArrayListText(truth);
    SampleGrouping.ReadArrayListFile(s.ARRAY_LIST_FILE);
    std::ofstream(File("pedigree.txt")) << synth::PedigreeFileText(truth);
    ASSERT_TRUE(chromosome_window::PlaceMarkers(group));
    ASSERT_TRUE(chromosome.Allocate(SampleGrouping.SampleCount(), Layout.unitCount,
                                    TablesFor(kChroLinkage, true, false)));
    ASSERT_TRUE(chromosome.GetCalls());
    s.PEDIGREE_FILE = "";
    s.CALL_MERLIN = 0;
    s.LINKAGE_SIMULATE = 0;
    s.LINKAGE_INHERITANCE = 0;
    s.CHRO_CUR_CHRO = 0;
    s.VIEW_ALL_CHROMOSOME = 0;
    s.CHRO_METHOD = kChroLinkage;
    chromosome.method = kChroLinkage;
    ArrayType = 1;
  }
  void TearDown() override {
    DisplayInferred = true;
    chromosome.Clear();
    genome_info.Clear();
    ShellTest::TearDown();
    // A MERLIN run leaves the display range of its scores behind.
    chromosome = CHROMOSOME{};
    Layout = CDF_LAYOUT{};
  }
  static void PressOk(QDialog& dialog) {
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
  }

  WindowEventPump mPump;
};
