// Every choice of the dialogs that start a job on an opened group (Normalize, Model-based
// Expression, Export Expression Value, Export Probe Set, Export CEL, Scale CEL Value), set
// through its control as a user sets it, reaches the job: the values, the file or the
// QVF file differ from those of the untouched dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/array/chip_data.hpp"
#include "engine/group/sample_grouping.hpp"
#include "engine/group/sample_info.hpp"
#include "engine/jobs/information_readers.hpp"
#include "engine/model/model.hpp"
#include "engine/services/running_scope.hpp"
#include "genes/info/gene_info.hpp"
#include "genes/info/gene_info_install.hpp"
#include "platform/path.hpp"
#include "shell/dialogs/array/export_cel_dialog.hpp"
#include "shell/dialogs/array/export_probe_dialog.hpp"
#include "shell/dialogs/array/scale_cel_dialog.hpp"
#include "shell/dialogs/common/select_samples_dialog.hpp"
#include "shell/dialogs/expression/export_expression_dialog.hpp"
#include "shell/dialogs/expression/model_dialog.hpp"
#include "shell/dialogs/expression/normalize_dialog.hpp"
#include "shell/dialogs/group/get_external_page.hpp"
#include "shell/services/text_conversion.hpp"
#include "shell/tests/choice_results.hpp"
#include "shell/tests/group_commands_test.hpp"
#include "shell/views/array/scale_cel_command.hpp"
#include "tools/synth/gene_info_model.hpp"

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

// The gene information reader installed as the program installs it at its start, and the
// information read forgotten when the object goes.
struct InstalledGeneReader {
  InstalledGeneReader() { InstallGeneInfoReader(); }
  ~InstalledGeneReader() {
    SetGeneInfoReader({});
    ClearGeneInformation();
  }
  InstalledGeneReader(const InstalledGeneReader&) = delete;
  InstalledGeneReader& operator=(const InstalledGeneReader&) = delete;
};

// Gene information for every probe set of the layout, written into the folder.
std::string WriteGeneInformation(const platform::testing::TempFolder& folder) {
  std::vector<std::string> probeSets;
  for (int unit = 0; unit < Layout.unitCount; ++unit) probeSets.push_back(UnitName(unit));
  return folder.Write("liver gene info.xls",
                      synth::GeneInfoText(synth::MakeGeneInfo(probeSets, {})));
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

  // Arrays normalised onto the default baseline, whose QVF files every run starts from.
  prompts.AcceptDialogs();
  ASSERT_TRUE(frame.OnCommand(ids::kNormalize));
  const int defaultBaseline = group.BaselineArray;
  std::vector<std::pair<std::string, std::string>> qvfCopies;
  for (const std::string& cel : mFiles.celPaths) {
    CHIP_DATA data;
    data.dataPath = cel;
    qvfCopies.emplace_back(data.QvfPath(), data.QvfPath() + ".kept");
    std::filesystem::copy_file(qvfCopies.back().first, qvfCopies.back().second);
  }
  // The darker of the arrays beside the one of median brightness.
  int darkest = 0;
  for (int a = 1; a < group.NumArrays(); ++a)
    if (group.Array(a).medianIntensity < group.Array(darkest).medianIntensity) darkest = a;
  ASSERT_NE(darkest, defaultBaseline);
  Table normalize;
  std::size_t mark = 0;
  normalize.prepare = [&] {
    settings.VIEW_NORM_PLOT = 0;
    for (const auto& [qvf, kept] : qvfCopies)
      std::filesystem::copy_file(kept, qvf, std::filesystem::copy_options::overwrite_existing);
    mark = LogLines().size();
  };
  normalize.run = command(ids::kNormalize);
  // How many arrays kept their normalised values, whether the run offered its plots for
  // review, and the intensities.
  normalize.result = [&] {
    const std::vector<std::string> lines = LogLines();
    const auto count = [&](const char* text) {
      return std::count_if(
          lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end(),
          [text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    return MessageBuffer("kept %d, reviewed %d\n",
                         static_cast<int>(count("Use the existing normalized values")),
                         static_cast<int>(count("View normalization plots"))) +
           Intensities();
  };
  RunRows(prompts, normalize,
          {{"Baseline array",
            {Do([](QDialog& dialog) {
              auto* baselines = Control<QComboBox>(dialog, NormalizeDialog::kBaselineList);
              baselines->setFocus();
              QTest::keyClick(baselines, Qt::Key_Up);
            })},
            Satisfies(
                "the darker array is the baseline",
                [&group, darkest](const std::string&) { return group.BaselineArray == darkest; })},
           {"View normalization plot",
            {Click(NormalizeDialog::kViewNormPlot)},
            Contains(", reviewed 1\n")},
           {"Ignore the normalized data in QVF files",
            {Click(NormalizeDialog::kIgnoreNormalized)},
            StartsWith("kept 0, ")}});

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

  // The exports name the genes.
  const InstalledGeneReader reader;
  {
    // The reader stops at once when no analysis runs.
    const RaisedAnalysisRunning running;
    ASSERT_TRUE(ReadInstalledGeneInfo(WriteGeneInformation(mFolder), true));
  }
  const std::string genes = mFolder.Write("genes.txt", UnitName(1) + "\n" + UnitName(3) + "\n");
  // The probe sets by their names in the second column; the first holds other words.
  const std::string secondColumn =
      mFolder.Write("second column.txt", "x1\t" + UnitName(5) + "\nx2\t" + UnitName(6) + "\n");
  const std::string chosen = File("chosen.xls");
  // Samples by category: the one brain array.
  std::ofstream(File("info.txt"), std::ios::binary)
      << "Array\tName\tTissue\nliver01\t\tliver\nliver02\t\tbrain\nliver03\t\tliver\n";
  ASSERT_TRUE(SampleInfo.ReadSampleInfoFile(File("info.txt")));
  Table exportExpression;
  exportExpression.nested[ControlName(SelectSampleDialog::kDialogId).toStdString()] =
      [](QDialog& select) {
        select.show();
        auto& categories = *Control<QListWidget>(select, SelectSampleDialog::kCategoryList);
        const QList<QListWidgetItem*> brain =
            categories.findItems(QStringLiteral("brain"), Qt::MatchContains);
        EXPECT_EQ(brain.size(), 1);
        if (!brain.empty())
          QTest::mouseClick(categories.viewport(), Qt::LeftButton, {},
                            categories.visualItemRect(brain.front()).center());
        select.accept();
        return select.result();
      };
  exportExpression.prepare = [&settings] {
    settings.GENE_LIST_FILE = "None";
    settings.HAS_BOTH = settings.HAS_STD = settings.GCT_FORMAT = 0;
    settings.NAME_LAST = settings.EXPRESSION_INCLUDE_HEADER = 0;
    SampleGrouping.ClearSelection();
    // The running number of exports with a header is the program's.
    ExpressionExportNumber() = 1;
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
        All({Contains(group.Array(2).name + "\tgene\t\n"), Lacks("probe set\tgene\t")})},
       {"Include header", {Click(E::kIncludeHeader)}, Contains(" expression.1.xls\n")},
       {"Output file", {ChooseFile(E::kOutputFile, chosen)}, StartsWith(chosen + "\n")},
       {"Use the probe set name in the 2nd column",
        {ChooseFile(E::kGeneListButton, secondColumn), Click(E::kProbeSetNameColumn)},
        All({Contains("\n" + UnitName(5) + "\t"), Lacks("\n" + UnitName(4) + "\t")})},
       // Rows added to a table carry no column titles of their own.
       {"Append to this file", {Click(E::kAppend)}, Lacks("probe set\t")},
       {"Select by category",
        {Click(E::kSelectByCategory)},
        All({Contains("\t" + group.Array(1).name + "\t\n"), Lacks(group.Array(0).name)})}});
  SampleInfo.Clear();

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
    // The word outlives the dialog for the program's run.
    ExportCelDialog::CelExportWord() = "new";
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

// Every choice of the Open Group sheet's two pages, set through its control, reaches the
// open: the log of the reading, the arrays' intensities or the layout differ.
TEST_F(GroupJobChoicesTest, EveryChoiceOfTheOpenGroupSheetReachesTheOpen) {
  const InstalledGeneReader reader;
  CMainFrame& frame = OpenFrame();
  OpenLiver(frame);
  // Normalised QVF files, so that the unnormalised values are another choice.
  prompts.AcceptDialogs();
  ASSERT_TRUE(frame.OnCommand(ids::kNormalize));
  const std::string twoArrays = platform::JoinPath(Folder(), "two");
  std::filesystem::create_directories(twoArrays);
  for (int a = 0; a < 2; ++a)
    std::filesystem::copy_file(
        mFiles.celPaths[static_cast<std::size_t>(a)],
        platform::JoinPath(twoArrays,
                           platform::FileName(mFiles.celPaths[static_cast<std::size_t>(a)])));
  // A mask that leaves out the first probe set, and gene information for every one.
  const std::string mask = mFolder.Write("mask.txt", UnitName(0) + "\tall\n");
  const std::string geneInfo = WriteGeneInformation(mFolder);
  const int probeSetCount = Layout.unitCount;
  std::ofstream(File("info.txt"), std::ios::binary)
      << "Array\tName\tTissue\nliver01\t\tliver\nliver02\t\tliver\nliver03\t\tbrain\n";
  // Rows that read the cell files again rewrite the QVF files; every run starts from the
  // normalised ones.
  std::vector<std::pair<std::string, std::string>> qvfCopies;
  for (const std::string& cel : mFiles.celPaths) {
    CHIP_DATA data;
    data.dataPath = cel;
    qvfCopies.emplace_back(data.QvfPath(), data.QvfPath() + ".kept");
    std::filesystem::copy_file(qvfCopies.back().first, qvfCopies.back().second);
  }
  std::size_t mark = 0;
  Table open;
  open.prepare = [&] {
    for (const auto& [qvf, kept] : qvfCopies)
      std::filesystem::copy_file(kept, qvf, std::filesystem::copy_options::overwrite_existing);
    GroupSettings& settings = TheGroup().Settings();
    settings.USE_UNNORM = settings.QEX5_SIGNAL = 0;
    settings.SAMPLE_INFO_FILE.clear();
    settings.MASK_FILE.clear();
    settings.GENE_NAME_FILE = "None";
    mark = LogLines().size();
  };
  open.run = [&frame] { ASSERT_TRUE(frame.OnCommand(ids::kOpenGroup)); };
  // The open's log without its clock, and every array's intensities.
  open.result = [&] {
    std::string text;
    const std::vector<std::string> lines = LogLines();
    for (std::size_t i = mark; i < lines.size(); ++i)
      if (lines[i].rfind("Finished in", 0) != 0) text += lines[i] + "\n";
    return text +
           MessageBuffer("%d probe sets, %d arrays, %zu sample information columns\n",
                         Layout.unitCount, TheGroup().NumArrays(),
                         static_cast<std::size_t>(SampleInfo.ColumnCount())) +
           Intensities();
  };
  // What every open names: the group, its data and its chip, the cell files read.
  open.common = {Do([this](QDialog& dialog) {
    auto& sheet = dynamic_cast<PropertySheet&>(dialog);
    PropertyPage& data = *sheet.Page(0);
    Find<QComboBox>(data, kGroupNameBox)->setEditText(QStringLiteral("liver"));
    Find<QLineEdit>(data, ExtractDataDlg::kDataPath)->setText(QString::fromStdString(DataFolder()));
    Find<QCheckBox>(data, ExtractDataDlg::kReadDat)->setChecked(false);
    Find<QCheckBox>(data, ExtractDataDlg::kReadCel)->setChecked(true);
    Find<QCheckBox>(data, ExtractDataDlg::kReadQvf)->setChecked(false);
    Find<QCheckBox>(data, ExtractDataDlg::kIgnoreExistingQvf)->setChecked(false);
    Find<QLineEdit>(*sheet.Page(1), ExtractCdfDlg::kCdfFile)
        ->setText(QString::fromStdString(mFiles.cdfPath));
    Find<QCheckBox>(*sheet.Page(1), ExtractCdfDlg::kRebuildLayoutCache)->setChecked(false);
  })};
  using D = ExtractDataDlg;
  using C = ExtractCdfDlg;
  RunRows(prompts, open,
          {{"Data directory", {Type(D::kDataPath, twoArrays)}, Contains(" 2 arrays, ")},
           {"Ignore existing QVF file",
            {Click(D::kIgnoreExistingQvf)},
            Contains("Reading CEL file...")},
           {"QVF instead of CEL",
            {Click(D::kReadCel), Click(D::kReadQvf)},
            Contains("from 'QVF' files")},
           // No DAT file lies there, yet they are looked for.
           {"DAT", {Click(D::kReadDat)}, Contains("from 'CEL,DAT' files")},
           {"Read unnormalized probe data",
            {Click(D::kUseUnnormalized)},
            Contains("Note: non-normalized probe data will be used")},
           // The signal comes from the result files beside the cell files, which this group
           // lacks; what shows is that the cell files are read again for them.
           {"Read in QEX5 Signal",
            {Click(D::kQex5Signal)},
            All({Contains("Reading CEL file..."), Contains("No matching QEX txt file")})},
           {"Rebuild layout cache",
            {Within(C::kPageId, Click(C::kRebuildLayoutCache))},
            Contains("Converting CDF file")},
           {"Mask file",
            {Within(C::kPageId, ChooseFile(C::kMaskButton, mask))},
            Contains(MessageBuffer("\n%d probe sets, ", probeSetCount - 1))},
           {"Gene information file",
            {Within(C::kPageId, ChooseFile(C::kGeneInfoButton, geneInfo))},
            All({Contains("Reading gene information file '" + geneInfo + "'"),
                 Lacks("User stop command issued")})},
           {"Sample information file",
            {Within(C::kPageId, ChooseFile(C::kSampleInfoButton, File("info.txt")))},
            Contains(", 1 sample information columns\n")},
           {"Mask file typed by name",
            {Within(C::kPageId, Type(C::kMaskFile, platform::FileName(mask)))},
            Contains(MessageBuffer("\n%d probe sets, ", probeSetCount - 1))}});
}

// Every choice of the Get External Data page, set through its control, reaches the reader
// of a table this program exported with calls and standard errors.
TEST_F(GroupJobChoicesTest, EveryChoiceOfGetExternalDataReachesTheReader) {
  const InstalledGeneReader reader;
  CMainFrame& frame = OpenFrame();
  OpenLiver(frame);
  const std::string geneInfo = WriteGeneInformation(mFolder);
  const std::string sampleInfo = mFolder.Write(
      "external info.txt", "Array\tName\tTissue\nliver01\t\tliver\nliver02\t\tliver\n");
  const std::string mask = mFolder.Write("external mask.txt", UnitName(0) + "\tall\n");
  GroupSettings& settings = TheGroup().Settings();
  settings.HAS_BOTH = settings.HAS_STD = 1;
  settings.GCT_FORMAT = settings.NAME_LAST = settings.EXPRESSION_INCLUDE_HEADER = 0;
  prompts.AcceptDialogs();
  ASSERT_TRUE(frame.OnCommand(ids::kModelExpression));
  ASSERT_TRUE(frame.OnCommand(ids::kExportExpression));
  const std::string table = File("liver expression.xls");
  ASSERT_NE(FileText(table), "<no file>");
  Table external;
  external.prepare = [] {
    GroupSettings& s = TheGroup().Settings();
    s.HAS_BOTH = s.HAS_STD = 1;
    s.HAS_GENE_NAME = 0;
    s.GENE_NAME_FILE = "None";
    s.SAMPLE_INFO_FILE.clear();
    s.MASK_FILE.clear();
    ClearGeneInformation();
    ArrayType = 0;
  };
  external.run = [&frame] { ASSERT_TRUE(frame.OnCommand(ids::kGetExternalData)); };
  // The arrays read with their values, errors and calls, and what came beside them.
  external.result = [] {
    const Group& group = TheGroup();
    std::string text = MessageBuffer(
        "%d arrays, kind %d, calls %d, %d probe sets, %zu sample information columns, %s\n",
        group.NumArrays(), ArrayType, group.HasCalls ? 1 : 0, Layout.unitCount,
        static_cast<std::size_t>(SampleInfo.ColumnCount()),
        GeneInfo.Gene(0) != nullptr ? "gene information" : "no gene information");
    for (int a = 0; a < group.NumArrays(); ++a) {
      text += group.Array(a).name + ": ";
      for (const char call : group.Array(a).calls) text.push_back(call == 0 ? '0' : call);
      text += "\n";
    }
    return text + ExpressionValues();
  };
  external.common = {
      Do([&table](QDialog& dialog) {
        auto& sheet = dynamic_cast<PropertySheet&>(dialog);
        Find<QComboBox>(*sheet.Page(0), kGroupNameBox)->setEditText(QStringLiteral("liverx"));
      }),
      Type(GetExternalDlg::kDataFile, table)};
  using G = GetExternalDlg;
  RunRows(
      prompts, external,
      // The call columns are no values: the table is refused.
      {{"Has both expression/signal and Presence/SNP call",
        {Click(G::kHasBoth)},
        StartsWith("0 arrays, ")},
       {"Has standard error after call",
        {Click(G::kHasStd)},
        Satisfies("the errors are read as arrays",
                  [](const std::string& result) { return result.rfind("3 arrays, ", 0) != 0; })},
       {"Skip the 2nd column",
        {Click(G::kHasGeneName)},
        Satisfies("the first call column is taken for a gene name",
                  [](const std::string& result) { return result.rfind("3 arrays, ", 0) != 0; })},
       {"SNP data", {Click(G::kSnpData)}, Contains(", kind 1,")},
       {"Gene information file",
        {Within(ExtractCdfDlg::kPageId, ChooseFile(ExtractCdfDlg::kGeneInfoButton, geneInfo))},
        Contains(", gene information\n")},
       {"Sample information file",
        {Within(ExtractCdfDlg::kPageId, ChooseFile(ExtractCdfDlg::kSampleInfoButton, sampleInfo))},
        Contains(", 1 sample information columns,")},
       {"Mask file",
        {Within(ExtractCdfDlg::kPageId, ChooseFile(ExtractCdfDlg::kMaskButton, mask))},
        {},
        "a mask applies when a chip description loads, and external data loads none"}});
}

}  // namespace
