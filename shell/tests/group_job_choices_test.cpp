// Every choice of the dialogs that start a job on an opened group (Normalize, Model-based
// Expression, Export Expression Value, Export Probe Set, Export CEL, Scale CEL Value), set
// through its control as a user sets it, reaches the job: the values, the file or the
// QVF file differ from those of the untouched dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/array/chip_data.hpp"
#include "engine/group/sample_grouping.hpp"
#include "engine/model/model.hpp"
#include "shell/dialogs/array/export_cel_dialog.hpp"
#include "shell/dialogs/array/export_probe_dialog.hpp"
#include "shell/dialogs/array/scale_cel_dialog.hpp"
#include "shell/dialogs/expression/export_expression_dialog.hpp"
#include "shell/dialogs/expression/model_dialog.hpp"
#include "shell/dialogs/expression/normalize_dialog.hpp"
#include "shell/tests/choice_results.hpp"
#include "shell/tests/group_commands_test.hpp"
#include "shell/views/array/scale_cel_command.hpp"

namespace {

using namespace dialog_choices;

// Every array's expression values and their standard errors.
std::string ExpressionValues() {
  std::string text;
  for (int a = 0; a < TheGroup().NumArrays(); ++a) {
    for (const VALUE_TRIPLE& value : TheGroup().Array(a).values)
      text += NumbersText(std::vector<float>{value.value, value.stdErr});
    text += "\n";
  }
  return text;
}

std::string Intensities() {
  std::string text;
  for (int a = 0; a < TheGroup().NumArrays(); ++a)
    text += NumbersText(TheGroup().Array(a).intensities) + "\n";
  return text;
}

std::string UnitName(int unit) {
  return std::string(Layout.units[static_cast<std::size_t>(unit)].Name());
}

using GroupJobChoicesTest = GroupCommandsTest;

TEST_F(GroupJobChoicesTest, EveryChoiceReachesItsJob) {
  CMainFrame& frame = OpenFrame();
  OpenLiver(frame);
  Group& group = TheGroup();
  GroupSettings& settings = group.Settings();
  const auto command = [&frame](int id) {
    return [&frame, id] { ASSERT_TRUE(frame.OnCommand(id)); };
  };

  Table normalize;
  normalize.prepare = [&settings] { settings.VIEW_NORM_PLOT = 0; };
  normalize.run = command(ids::kNormalize);
  normalize.result = Intensities;
  RunRows(prompts, normalize,
          {{"Baseline array",
            {Do([](QDialog& dialog) {
              auto* baselines = Control<QComboBox>(dialog, NormalizeDialog::kBaselineList);
              baselines->setFocus();
              QTest::keyClick(baselines, Qt::Key_Up);
            })},
            Satisfies("the baseline is the one chosen",
                      [&group](const std::string&) { return group.BaselineArray != 1; })},
           {"Ignore the normalized data in QVF files",
            {Click(NormalizeDialog::kIgnoreNormalized)},
            {},
            "every run normalises the intensities read from the cell files"}});

  // The fits leave their probe sensitivities for the PSI export below.
  settings.PSI_MODE = kPsiWrite;
  settings.PSI_FILE_NAME = File("liver.psi");
  Table model;
  model.prepare = [&settings] { settings.TRUNCATE = settings.TRUNCATE_PCT = 0; };
  model.run = command(ids::kModelExpression);
  model.result = ExpressionValues;
  const Check modelled =
      Satisfies("the group is modelled", [&group](const std::string&) { return group.Modelled; });
  RunRows(prompts, model,
          {{"Truncate low values at",
            {Click(ModelDialog::kTruncateCheck), Type(ModelDialog::kTruncateValue, "400")},
            modelled},
           {"Truncate at the percentile",
            {Click(ModelDialog::kTruncatePercentileCheck),
             Type(ModelDialog::kTruncatePercentile, "50")},
            modelled}});

  const std::string genes = mFolder.Write("genes.txt", UnitName(1) + "\n" + UnitName(3) + "\n");
  const std::string chosen = File("chosen.xls");
  Table exportExpression;
  exportExpression.prepare = [&settings] {
    settings.GENE_LIST_FILE = "None";
    settings.HAS_BOTH = settings.HAS_STD = settings.GCT_FORMAT = 0;
    settings.NAME_LAST = settings.EXPRESSION_INCLUDE_HEADER = 0;
    SampleGrouping.ClearSelection();
    // The files of the jobs before go, so that a run shows only what it wrote.
    static_cast<void>(TakeRegisteredFiles());
  };
  exportExpression.run = command(ids::kExportExpression);
  exportExpression.result = TakeRegisteredFiles;
  using E = ExportExpressionDialog;
  RunRows(
      prompts, exportExpression,
      {{"Samples", {ClickListRow(E::kSampleList, 1)}, Lacks(group.Array(1).name)},
       {"Gene list",
        {ChooseFile(E::kGeneListButton, genes)},
        All({Contains(UnitName(3)), Lacks(UnitName(2))})},
       {"Include values and calls",
        {Click(E::kHasBoth)},
        Contains(group.Array(0).name + " call\t")},
       {"Include standard errors", {Click(E::kHasStd)}, Contains(group.Array(0).name + " SE\t")},
       {"GCT format", {Click(E::kGctFormat)}, Contains("#1.2\n")},
       {"Gene names in the last column",
        {Click(E::kNameLast)},
        {},
        "the group has no gene information, so there is no gene column to move"},
       {"Include header", {Click(E::kIncludeHeader)}, Contains(" expression.1.xls\n")},
       {"Output file", {ChooseFile(E::kOutputFile, chosen)}, StartsWith(chosen + "\n")}});

  Table exportProbe;
  exportProbe.prepare = [&] {
    settings.CUR_UNIT = 2;
    settings.GENE_LIST_FILE = "None";
    group.RunOptions().probeExportPositionColumns = false;
    static_cast<void>(TakeRegisteredFiles());
  };
  exportProbe.run = command(ids::kExportProbeSet);
  exportProbe.result = TakeRegisteredFiles;
  using P = ExportProbeDialog;
  RunRows(
      prompts, exportProbe,
      {{"Gene list (all probe sets)", {Click(P::kGeneList)}, Contains(UnitName(4))},
       {"Gene list file",
        {Click(P::kGeneList), ChooseFile(P::kGeneListButton, genes)},
        All({Contains(UnitName(3)), Lacks(UnitName(4))})},
       {"Output file", {ChooseFile(P::kOutputFile, chosen)}, StartsWith(chosen + "\n")},
       {"Output CEL position of PM probe", {Click(P::kPositionColumns)}, Contains("\tPosition\t")},
       {"Export PSI", {Click(P::kExportPsi)}, Contains(" PSI data.xls\n")}});

  // The CEL files written into the working folder, by name, then removed.
  Table exportCel;
  exportCel.prepare = [&] {
    settings.CUR_ARRAY = 0;
    group.RunOptions().celExportProbeSetColumns = false;
    group.RunOptions().celExportSubtractBackground = false;
  };
  exportCel.run = command(ids::kExportCel);
  exportCel.result = [this] {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
      if (entry.path().extension() != ".cel") continue;
      text += entry.path().filename().string() + "\n" + FileText(entry.path().string());
      std::filesystem::remove(entry.path());
    }
    return text.empty() ? std::string("no file") : text;
  };
  using C = ExportCelDialog;
  RunRows(
      prompts, exportCel,
      {{"All arrays", {Click(C::kAllArrays)}, Contains(group.Array(2).name + ".cel\n")},
       {"Insert word", {Click(C::kInsertWord)}, Contains(" new.cel\n")},
       {"The word", {Click(C::kInsertWord), Type(C::kWord, "copy")}, Contains(" copy.cel\n")},
       {"Probe set columns", {Click(C::kProbeSetColumns)}, Contains("ProbeSet")},
       {"Subtract background", {Click(C::kSubtractBackground)}, Contains("Background=Subtracted")},
       {"Change... (the working folder)",
        {Click(C::kChange)},
        {},
        "the folder is shown here, not chosen"}});

  // The array's QVF file as the scaling left it.
  Table scaleCel;
  scaleCel.run = [&frame] { ASSERT_TRUE(RunScaleCelValue(frame, 1)); };
  scaleCel.result = [&group] {
    CHIP_DATA data;
    data.dataPath = group.Array(1).dataFile;
    if (!data.ReadExisting(data.QvfPath().c_str())) return std::string("no file");
    return MessageBuffer("median %d\n", data.medianIntensity) + NumbersText(data.plane1);
  };
  RunRows(prompts, scaleCel,
          {{"Scale to median intensity",
            {Type(ScaleCelDialog::kTarget, "1500")},
            Satisfies("the median is near the target", [](const std::string& result) {
              return std::abs(std::stoi(result.substr(7)) - 1500) <= 15;
            })}});
}

}  // namespace
