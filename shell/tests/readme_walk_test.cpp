// The README's "A first analysis" walked as a new user walks it: the demo group written by
// the command scripts/run-demo runs, the SNP study by the README's own command, and the
// nine steps taken from the README's text (their menu items, tabs, buttons and files) and
// clicked with the mouse and keys. Each step gives what the README says it gives, measured
// against the generator's truth. When the README or the program changes, this walk shows
// where they part.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/chip/cdf_layout.hpp"
#include "engine/group/sample_grouping.hpp"
#include "engine/group/sample_info.hpp"
#include "engine/jobs/normalize_arrays.hpp"
#include "genes/cluster/cluster_engine.hpp"
#include "genes/compare/compare_criteria.hpp"
#include "genes/info/gene_info.hpp"
#include "genes/info/gene_info_install.hpp"
#include "genome/chromosome/chromosome.hpp"
#include "genome/files/chromosome_region.hpp"
#include "genome/info/genome_info.hpp"
#include "genome/info/snp_info.hpp"
#include "platform/path.hpp"
#include "shell/dialogs/cluster/cluster_dialog.hpp"
#include "shell/dialogs/common/property_sheet.hpp"
#include "shell/dialogs/common/select_samples_dialog.hpp"
#include "shell/dialogs/expression/normalize_dialog.hpp"
#include "shell/dialogs/filter/filter_genes_page.hpp"
#include "shell/dialogs/genome/chromosome_dialog.hpp"
#include "shell/dialogs/group/array_list_dialog.hpp"
#include "shell/dialogs/group/extract_cdf_page.hpp"
#include "shell/dialogs/group/extract_data_page.hpp"
#include "shell/dialogs/group/get_external_page.hpp"
#include "shell/dialogs/group/group_name_box.hpp"
#include "shell/dialogs/image/export_image_dialog.hpp"
#include "shell/dialogs/image/image_export.hpp"
#include "shell/dialogs/samples/compare_sample_page.hpp"
#include "shell/services/image_export_choices.hpp"
#include "shell/tests/compare_sheet_events.hpp"
#include "shell/tests/menu_clicks.hpp"
#include "shell/tests/shell_test.hpp"
#include "shell/views/chromosome/chromosome_view.hpp"
#include "shell/views/cluster/cluster_view.hpp"
#include "tools/synth/genome_command.hpp"
#include "tools/synth/group_command.hpp"

namespace {

using compare_events::Click;
using compare_events::ClickRow;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// A command of a script or of the README: its line and the lines its backslashes join
// to it, split at blanks, quotes dropped, up to a redirection. Empty when no line holds
// start.
std::vector<std::string> CommandWords(const std::string& text, const std::string& start) {
  const std::vector<std::string> lines = Lines(text);
  std::string joined;
  for (std::size_t i = 0; i < lines.size() && joined.empty(); ++i) {
    if (lines[i].find(start) == std::string::npos) continue;
    for (std::size_t j = i; j < lines.size(); ++j) {
      std::string line = lines[j];
      const bool more = !line.empty() && line.back() == '\\';
      if (more) line.pop_back();
      joined += line + " ";
      if (!more) break;
    }
  }
  std::vector<std::string> words;
  std::istringstream in(joined);
  for (std::string word; in >> word && word[0] != '>';) {
    word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
    words.push_back(word);
  }
  return words;
}

int RunSynth(std::vector<std::string> words, int (*command)(int, char**)) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  return command(static_cast<int>(argv.size()), argv.data());
}

// The README's walk: each numbered step's text, by its number.
std::map<int, std::string> ReadmeSteps(const std::string& readme) {
  std::map<int, std::string> steps;
  const std::size_t begin = readme.find("## A first analysis");
  const std::size_t end = readme.find("\n## ", begin + 1);
  if (begin == std::string::npos) return steps;
  int current = 0;
  for (const std::string& line : Lines(readme.substr(begin, end - begin))) {
    std::smatch step;
    if (std::regex_search(line, step, std::regex("^([1-9])\\. (.*)"))) {
      current = std::stoi(step[1]);
      steps[current] = step[2];
    } else if (current > 0 && line.rfind("   ", 0) == 0) {
      steps[current] += " " + line.substr(3);
    } else {
      current = 0;
    }
  }
  return steps;
}

// A control's text as shown: "&&" is an ampersand, a lone "&" marks the key.
QString Shown(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text.section(QLatin1Char('\t'), 0, 0);
}

// The menu item "Menu/Item..." names in the window's menu bar.
QAction* MenuItem(QMainWindow& window, const std::string& path) {
  const std::size_t slash = path.find('/');
  const QString menuTitle = QString::fromStdString(path.substr(0, slash));
  const QString itemTitle = QString::fromStdString(path.substr(slash + 1));
  for (QAction* title : window.menuBar()->actions()) {
    if (title->menu() == nullptr || Shown(title->text()) != menuTitle) continue;
    for (QAction* item : title->menu()->actions())
      if (Shown(item->text()) == itemTitle) return item;
  }
  return nullptr;
}

// The visible button that shows label; a missing or doubled one fails the test.
QAbstractButton* Button(QWidget& parent, const QString& label) {
  QAbstractButton* found = nullptr;
  for (QAbstractButton* button : parent.findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || Shown(button->text()) != label) continue;
    EXPECT_EQ(found, nullptr) << "two buttons show " << label.toStdString();
    found = button;
  }
  EXPECT_NE(found, nullptr) << "no button shows " << label.toStdString();
  return found;
}

void Press(QWidget& parent, const QString& label) {
  if (QAbstractButton* button = Button(parent, label)) Click(*button);
}

void ClickTabNamed(PropertySheet& sheet, const QString& name) {
  QTabBar* tabs = sheet.findChild<QTabBar*>();
  for (int i = 0; i < tabs->count(); ++i)
    if (Shown(tabs->tabText(i)) == name) {
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
      return;
    }
  ADD_FAILURE() << "no page " << name.toStdString();
}

void Tick(QCheckBox& box, bool on) {
  if (box.isChecked() != on) Click(box);
  EXPECT_EQ(box.isChecked(), on) << box.text().toStdString();
}

// The probe sets of a gene list or result table: the first field of each line after the
// title line, up to the first empty line or '$' or '[' line.
std::set<std::string> ListedProbeSets(const std::string& path, const std::string& titleStart) {
  std::set<std::string> names;
  bool inTable = false;
  for (const std::string& line : Lines(ReadText(path))) {
    if (!inTable) {
      inTable = line.rfind(titleStart, 0) == 0;
      continue;
    }
    if (line.empty() || line[0] == '$' || line[0] == '[') break;
    names.insert(line.substr(0, line.find('\t')));
  }
  return names;
}

// The sample tree as the window paints it, from the row top down to its leaves' ends: for
// each leaf, the piece of drawn lines that reaches its end, numbered from 1, or 0 where no
// line does. Cut just below the root's line, leaves that join below the root hang from
// one piece; above it, the whole tree is one piece.
std::vector<int> PaintedSampleBranches(const QImage& picture, const CLUSTER& samples, int top,
                                       int lineWidth) {
  int bottom = top;
  for (int leaf = 0; leaf < samples.n; ++leaf)
    bottom = std::max(bottom, samples.Node(leaf).screenY);
  const QRect band(0, top, picture.width(), bottom - top + 1);
  const auto inked = [&](QPoint at) {
    return band.contains(at) && picture.rect().contains(at) && qGray(picture.pixel(at)) < 128;
  };
  std::map<std::pair<int, int>, int> pieceAt;
  std::vector<int> pieces(static_cast<std::size_t>(samples.n), 0);
  int count = 0;
  for (int leaf = 0; leaf < samples.n; ++leaf) {
    const QPoint end(samples.Node(leaf).screenX, samples.Node(leaf).screenY);
    // A wide pen centres the line's end within a few pixels of the leaf's point.
    QPoint start(-1, -1);
    for (int dy = 0; dy <= lineWidth + 1 && start.x() < 0; ++dy)
      for (int dx = -lineWidth; dx <= lineWidth && start.x() < 0; ++dx)
        if (inked(end + QPoint(dx, -dy))) start = end + QPoint(dx, -dy);
    if (start.x() < 0) continue;
    int& piece = pieceAt[{start.x(), start.y()}];
    if (piece == 0) {
      piece = ++count;
      std::vector<QPoint> stack{start};
      while (!stack.empty()) {
        const QPoint at = stack.back();
        stack.pop_back();
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          const QPoint next = at + step;
          if (!inked(next)) continue;
          if (const auto [it, fresh] = pieceAt.try_emplace({next.x(), next.y()}, piece); fresh)
            stack.push_back(next);
        }
      }
    }
    pieces[static_cast<std::size_t>(leaf)] = piece;
  }
  return pieces;
}

class ReadmeWalk : public ShellTest {
 protected:
  void SetUp() override {
    mReadme = ReadText(ZELKO_SOURCE_DIR "/README.md");
    mSteps = ReadmeSteps(mReadme);
    ASSERT_EQ(mSteps.size(), 9u) << "the README's walk has nine steps";

    // The demo as `make run` writes it, before the program starts in its folder.
    std::vector<std::string> demo =
        CommandWords(ReadText(ZELKO_SOURCE_DIR "/scripts/run-demo"), "\"$synth\" group");
    ASSERT_GT(demo.size(), 2u);
    demo.erase(demo.begin());
    demo.insert(demo.begin(), "zelko-synth");
    for (std::string& word : demo) word = std::regex_replace(word, std::regex("\\$demo"), Folder());
    std::filesystem::create_directories(platform::JoinPath(Folder(), "data"));
    ASSERT_EQ(RunSynth(demo, synth::RunGroupCommand), 0);

    // The SNP study by the README's command.
    std::vector<std::string> snp = CommandWords(mReadme, "build/bin/zelko-synth genome");
    ASSERT_GT(snp.size(), 2u);
    snp[0] = "zelko-synth";
    for (std::string& word : snp)
      word = std::regex_replace(word, std::regex("build/demo"), Folder());
    std::filesystem::create_directories(SnpFile(""));
    ASSERT_EQ(RunSynth(snp, synth::RunGenomeCommand), 0);

    ShellTest::SetUp();
    // As the program does at its start.
    InstallGeneInfoReader();
  }

  void TearDown() override {
    ExportImageFormat = kImageFormatBmp;
    ExportToClipboard = 1;
    CompareCriteria.Clear();
    CompareCriteria.working = COMPARE_CRITERION{};
    FreeClusterTrees();
    ShellTest::TearDown();
    chromosome.Clear();
    chro_region.Clear();
    genome_info.Clear();
    refgene_info.Clear();
    snp_info_table.Clear();
    SampleInfo.Clear();
    SampleGrouping.ClearSelection();
    ClearGeneInformation();
    Layout = CDF_LAYOUT{};
  }

  std::string DataFile(const std::string& name) const {
    return platform::JoinPath(platform::JoinPath(Folder(), "data"), name);
  }
  std::string SnpFile(const std::string& name) const {
    return platform::JoinPath(platform::JoinPath(Folder(), "snp"), name);
  }

  // The step's text; the file named in it (a file the step does not name fails the test).
  const std::string& Step(int number) { return mSteps[number]; }
  std::string Named(int step, const std::string& file) {
    EXPECT_NE(Step(step).find(file), std::string::npos)
        << "step " << step << " does not name " << file;
    return file;
  }
  // Presses the button the step names by its text ("Data file").
  void PressNamed(int step, QWidget& parent, const char* label) {
    EXPECT_NE(Step(step).find("\"" + std::string(label) + "\""), std::string::npos)
        << "step " << step << " does not name the button " << label;
    Press(parent, QString::fromLatin1(label));
  }
  // Clicks a file row's button, drawn flat as the step says; with quoted, the step quotes
  // the text it shows.
  void ClickFlat(int step, QPushButton& button, bool quoted) {
    EXPECT_TRUE(button.isFlat()) << button.objectName().toStdString();
    EXPECT_NE(Step(step).find("drawn flat"), std::string::npos) << "step " << step;
    const std::string shown = Shown(button.text()).toStdString();
    if (quoted) {
      EXPECT_NE(Step(step).find("\"" + shown + "\""), std::string::npos)
          << "step " << step << " does not say the button shows " << shown;
    }
    Click(button);
  }

  // Chooses the menu item the step begins with ("**Menu/Item...**") and runs the command
  // with answer for its dialogs; the log lines it added.
  std::vector<std::string> Walk(int number, std::function<int(QDialog&)> answer) {
    SCOPED_TRACE("README step " + std::to_string(number) + ": " + Step(number));
    std::smatch item;
    const std::string& text = Step(number);
    EXPECT_TRUE(std::regex_search(text, item, std::regex("^\\*\\*([^*]+)\\*\\*")));
    QAction* action = MenuItem(*mFrame, item[1]);
    EXPECT_NE(action, nullptr) << item[1];
    if (action == nullptr) return {};
    mFrame->UpdateCommandUi();
    EXPECT_TRUE(action->isEnabled()) << item[1];
    prompts.dialogAnswer = std::move(answer);
    const std::size_t before = LogLines().size();
    EXPECT_TRUE(ChooseMenuItem(*mFrame, action));
    prompts.dialogAnswer = nullptr;
    const std::vector<std::string> all = LogLines();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
  }

  // The red lines among the last count lines of the log.
  std::vector<std::string> RedLines(std::size_t count) const {
    std::vector<std::string> red;
    const std::vector<std::string> all = LogLines();
    for (std::size_t i = all.size() - std::min(count, all.size()); i < all.size(); ++i)
      if (!all[i].empty() && LineColour(static_cast<int>(i)) == QColor(255, 0, 0))
        red.push_back(all[i]);
    return red;
  }

  std::string mReadme;
  std::map<int, std::string> mSteps;
  QString mPickTissue;  // the category "Select by category" picks
  WindowEventPump mPump;
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ReadmeWalk, TheNineStepsGiveWhatTheReadmeSays) {
  CMainFrame& frame = OpenFrame();
  frame.resize(1100, 760);
  Group& group = TheGroup();

  // The truth of the demo: the brain arrays and the probe sets that tell them apart.
  const std::vector<std::string> tissue = Lines(ReadText(DataFile("demo.tissue.txt")));
  ASSERT_GT(tissue.size(), 3u) << "the demo is written with its tissue difference";
  std::vector<std::string> brain = Fields(tissue[0]);
  brain.erase(brain.begin());
  std::set<std::string> differing;
  for (std::size_t i = 3; i < tissue.size(); ++i) differing.insert(Fields(tissue[i])[0]);

  // 1. The sheet offers the demo group as it is; OK opens it.
  std::vector<std::string> lines = Walk(1, [&](QDialog& dialog) {
    auto& sheet = dynamic_cast<PropertySheet&>(dialog);
    sheet.show();
    EXPECT_EQ(Shown(sheet.windowTitle()), QStringLiteral("Working on a group of arrays"));
    EXPECT_EQ(Control<QComboBox>(sheet, kGroupNameBox)->currentText(), QStringLiteral("demo"));
    ClickTabNamed(sheet, QStringLiteral("Data files"));
    EXPECT_EQ(Control<QLineEdit>(sheet, ExtractDataDlg::kDataPath)->text().toStdString(),
              platform::JoinPath(Folder(), "data"));
    ClickTabNamed(sheet, QStringLiteral("Other information"));
    const std::string chip =
        Control<QLineEdit>(sheet, ExtractCdfDlg::kCdfFile)->text().toStdString();
    EXPECT_EQ(platform::FileName(chip), Named(1, "DemoExpr.cdf"));
    Press(sheet, QStringLiteral("OK"));
    return sheet.result();
  });
  ASSERT_EQ(group.Name(), "demo");
  ASSERT_EQ(group.NumArrays(), 10);
  QTreeWidgetItem* images = frame.LeftView().ViewItem(VIEW_CEL);
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->text(0), QStringLiteral("CEL Image"));
  ASSERT_EQ(images->childCount(), 10);
  EXPECT_EQ(SampleInfo.ColumnCount(), 4) << "the sample information is read";
  EXPECT_EQ(GeneInfo.GeneCount(), Layout.unitCount) << "the gene information is read";
  EXPECT_TRUE(RedLines(lines.size()).empty()) << RedLines(lines.size()).front();
  // A click on an array shows its image.
  QTreeWidget& tree = frame.LeftView();
  EXPECT_FALSE(images->isExpanded()) << "folded, as the README says";
  EXPECT_NE(Step(1).find("click the arrow beside it"), std::string::npos);
  const QRect folded = tree.visualItemRect(images);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                    QPoint(folded.left() - tree.indentation() / 2, folded.center().y()));
  EXPECT_TRUE(images->isExpanded());
  tree.scrollToItem(images->child(0));
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                    tree.visualItemRect(images->child(0)).center());
  EXPECT_EQ(frame.CurrentViewIndex(), VIEW_CEL);
  ExpectWindowPaints(*frame.PaneView());

  // 2. With the plot unticked, every array is normalised without a question.
  lines = Walk(2, [&](QDialog& dialog) {
    dialog.show();
    EXPECT_NE(Step(2).find("untick \"View normalization plot\""), std::string::npos);
    auto* plot = Control<QCheckBox>(dialog, NormalizeDialog::kViewNormPlot);
    EXPECT_TRUE(plot->isChecked()) << "ticked at first, as the README warns";
    Tick(*plot, false);
    Press(dialog, QStringLiteral("OK"));
    return dialog.result();
  });
  EXPECT_TRUE(group.Normalized);
  const std::vector<std::string> messages = prompts.Messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), kNextArrayPrompt), 0);
  EXPECT_TRUE(RedLines(lines.size()).empty());

  // 3. The model's expression values.
  lines = Walk(3, [&](QDialog& dialog) {
    dialog.show();
    Press(dialog, QStringLiteral("OK"));
    return dialog.result();
  });
  EXPECT_TRUE(group.Modelled);
  ASSERT_NE(frame.LeftView().ViewItem(VIEW_DATA), nullptr);
  EXPECT_EQ(frame.LeftView().ViewItem(VIEW_DATA)->text(0), QStringLiteral("PM/MM Data"));

  // 4. Liver against brain, by category, with the default criteria.
  lines = Walk(4, [&](QDialog& dialog) {
    if (auto* select = dynamic_cast<SelectSampleDialog*>(&dialog)) {
      select->show();
      auto& categories = *Control<QListWidget>(*select, SelectSampleDialog::kCategoryList);
      const QString wanted = mPickTissue;
      bool clicked = false;
      for (int row = 0; row < categories.count(); ++row)
        if (categories.item(row)->text().startsWith(QStringLiteral("Tissue ") + wanted + " ")) {
          ClickRow(categories, row);
          clicked = true;
        }
      EXPECT_TRUE(clicked) << wanted.toStdString();
      Press(*select, QStringLiteral("OK"));
      return select->result();
    }
    auto& sheet = dynamic_cast<PropertySheet&>(dialog);
    sheet.show();
    ClickTabNamed(sheet, QStringLiteral("Compare samples"));
    EXPECT_NE(Step(4).find("\"Select by category\""), std::string::npos);
    PropertyPage& page = *sheet.Page(0);
    mPickTissue = QStringLiteral("liver");
    Click(*Control<QPushButton>(page, CCompareSampleDlg::kBaselineByCategory));
    mPickTissue = QStringLiteral("brain");
    Click(*Control<QPushButton>(page, CCompareSampleDlg::kExperimentByCategory));
    Press(sheet, QStringLiteral("OK"));
    return sheet.result();
  });
  ASSERT_EQ(CompareCriteria.count, 1);
  const auto sampleNames = [](const std::vector<int>& samples) {
    std::vector<std::string> names;
    for (int s : samples) names.push_back(SampleGrouping.SampleName(s));
    return names;
  };
  EXPECT_EQ(sampleNames(CompareCriteria.entries[0].baseline),
            (std::vector<std::string>{"demo01 *", "demo07 *"}));
  EXPECT_EQ(sampleNames(CompareCriteria.entries[0].experiment),
            (std::vector<std::string>{"demo03 *", "demo09 *"}));
  const std::string compared = platform::JoinPath(Folder(), "demo compare result.xls");
  const std::set<std::string> found = ListedProbeSets(compared, "probe set\t");
  EXPECT_EQ(found, differing) << "the genes planted apart in the brain arrays, and only those";
  const std::string satisfied = MessageBuffer(
      "%d genes satisfied the comparison filtering criteria", static_cast<int>(differing.size()));
  EXPECT_TRUE(Has(lines, "    " + satisfied));
  EXPECT_NE(Step(4).find("\"" + satisfied + "\""), std::string::npos);

  // 5. The compared genes through the filter into the gene list file.
  const std::string filtered = platform::JoinPath(Folder(), "demo filtered gene.xls");
  lines = Walk(5, [&](QDialog& dialog) {
    auto& sheet = dynamic_cast<PropertySheet&>(dialog);
    sheet.show();
    prompts.fileAnswers.push_back(compared);
    ClickFlat(5, *Control<QPushButton>(sheet, CClusterGeneDialog::kInputList), true);
    EXPECT_EQ(Shown(Control<QPushButton>(sheet, CClusterGeneDialog::kInputList)->text()),
              QString::fromStdString("using " + compared));
    EXPECT_NE(Step(5).find(Named(5, "demo compare result.xls")), std::string::npos);
    Press(sheet, QStringLiteral("OK"));
    return sheet.result();
  });
  ASSERT_TRUE(platform::FileExists(filtered));
  EXPECT_NE(Step(5).find("demo filtered gene.xls"), std::string::npos);
  const std::set<std::string> kept = ListedProbeSets(filtered, "probe set\t");
  EXPECT_EQ(kept, differing) << "the filter keeps the compared genes";

  // 6. The kept genes clustered, genes and samples; the brain arrays form a branch.
  lines = Walk(6, [&](QDialog& dialog) {
    dialog.show();
    prompts.fileAnswers.push_back(filtered);
    Click(*Control<QPushButton>(dialog, ClusterDialog::kGeneListButton));
    Tick(*Control<QCheckBox>(dialog, ClusterDialog::kClusterGenes), true);
    Tick(*Control<QCheckBox>(dialog, ClusterDialog::kClusterSamples), true);
    Press(dialog, QStringLiteral("OK"));
    return dialog.result();
  });
  ASSERT_EQ(frame.CurrentViewIndex(), VIEW_CLUSTER);
  ASSERT_NE(dynamic_cast<CClusterView*>(frame.PaneView()), nullptr);
  ASSERT_NE(GeneTree(), nullptr);
  ASSERT_NE(SampleTree(), nullptr);
  EXPECT_EQ(GeneTree()->ItemCount(), static_cast<int>(differing.size()));
  std::set<std::string> clustered;
  for (int row = 0; row < GeneTree()->ItemCount(); ++row)
    clustered.insert(std::string(
        Layout.units[static_cast<std::size_t>(GeneTree()->Node(GeneTree()->RowNode(row)).item)]
            .Name()));
  EXPECT_EQ(clustered, differing);
  {
    // Leaves are samples, each named by its first array.
    const CLUSTER& samples = *SampleTree();
    EXPECT_EQ(samples.ItemCount(), SampleGrouping.SampleCount());
    int first = 0, last = 0;
    samples.BranchEnds(samples.Node(samples.Root()).child1, &first, &last);
    int brainsIn = 0, brainsOut = 0, othersIn = 0, othersOut = 0;
    for (int row = 0; row < samples.ItemCount(); ++row) {
      const std::string name = group.Array(samples.Node(samples.RowNode(row)).item).name;
      const bool isBrain = std::count(brain.begin(), brain.end(), name) != 0;
      const bool in = row >= first && row <= last;
      (isBrain ? (in ? brainsIn : brainsOut) : (in ? othersIn : othersOut)) += 1;
    }
    EXPECT_TRUE((brainsIn == 0 && othersOut == 0) || (brainsOut == 0 && othersIn == 0))
        << "the root splits the brain samples off: " << brainsIn << " " << brainsOut << " "
        << othersIn << " " << othersOut;
    EXPECT_GT(brainsIn + brainsOut, 0);
  }
  {
    // The window paints the trees: every gene's leaf line left of the matrix, and the
    // sample tree with the brain samples in a branch of their own below its root.
    auto& view = dynamic_cast<CClusterView&>(*frame.PaneView());
    view.verticalScrollBar()->setValue(0);
    const QImage painted = WindowPicture(*view.Canvas());
    ExpectWindowPaints(*view.Canvas());
    const CLUSTER& genes = *GeneTree();
    int geneLeavesDrawn = 0;
    for (int leaf = 0; leaf < genes.n; ++leaf) {
      const QPoint end(genes.Node(leaf).screenX - 1, genes.Node(leaf).screenY);
      geneLeavesDrawn += painted.rect().contains(end) && qGray(painted.pixel(end)) < 128 ? 1 : 0;
    }
    EXPECT_EQ(geneLeavesDrawn, genes.n) << "gene leaves whose line the window draws";
    const CLUSTER& samples = *SampleTree();
    const int lineWidth = view.Geometry().sampleLineWidth;
    const int rootY = samples.Node(samples.Root()).screenY;
    const std::vector<int> whole =
        PaintedSampleBranches(painted, samples, rootY - lineWidth, lineWidth);
    EXPECT_EQ(std::set<int>(whole.begin(), whole.end()), std::set<int>{1})
        << "every sample hangs from the one painted tree";
    const std::vector<int> pieces =
        PaintedSampleBranches(painted, samples, rootY + lineWidth, lineWidth);
    std::set<int> brainPieces, otherPieces;
    for (int leaf = 0; leaf < samples.n; ++leaf) {
      const std::string name = group.Array(samples.Node(leaf).item).name;
      const bool isBrain = std::count(brain.begin(), brain.end(), name) != 0;
      (isBrain ? brainPieces : otherPieces).insert(pieces[static_cast<std::size_t>(leaf)]);
    }
    EXPECT_EQ(brainPieces.size(), 1u) << "the brain samples hang from one painted branch";
    EXPECT_EQ(brainPieces.count(0), 0u) << "a brain sample's line is not drawn";
    EXPECT_EQ(otherPieces.count(0), 0u) << "a sample's line is not drawn";
    for (const int piece : brainPieces)
      EXPECT_EQ(otherPieces.count(piece), 0u) << "the brain branch holds another sample";
  }
  // View/Export Image writes the picture the README shows.
  // The export's choices as the program starts with them.
  ExportImageFormat = kImageFormatBmp;
  ExportToClipboard = 1;
  const std::string picture = platform::JoinPath(Folder(), "demo filtered gene clustering.bmp");
  prompts.dialogAnswer = [&](QDialog& dialog) {
    dialog.show();
    EXPECT_TRUE(Control<QRadioButton>(dialog, ExportImageDialog::kCopyToClipboard)->isChecked())
        << "the README says the clipboard is offered first";
    EXPECT_NE(Step(6).find("opens on \"Copy to clipboard\", so choose \"Export to file\""),
              std::string::npos);
    EXPECT_EQ(Shown(Control<QPushButton>(dialog, ExportImageDialog::kFileButton)->text()),
              QString::fromStdString(picture));
    Named(6, platform::FileName(picture));
    // On their round marks: the rest of a wide button's row is not part of it.
    for (const int id : {ExportImageDialog::kExportToFile, ExportImageDialog::kFormatBmp}) {
      auto* radio = Control<QRadioButton>(dialog, id);
      QTest::mouseClick(radio, Qt::LeftButton, {},
                        QPoint(radio->height() / 2, radio->height() / 2));
      EXPECT_TRUE(radio->isChecked());
    }
    Press(dialog, QStringLiteral("OK"));
    return dialog.result();
  };
  ASSERT_TRUE(ChooseMenuItem(frame, MenuItem(frame, "View/Export Image...")));
  const QImage exported(QString::fromStdString(picture));
  ASSERT_FALSE(exported.isNull()) << picture;
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZELKO_SCREENSHOT_DIR)));
  EXPECT_TRUE(exported.save(QStringLiteral(ZELKO_SCREENSHOT_DIR "/readme_cluster_view.png")));

  // 7. The SNP group read as external data, without the demo's gene information.
  lines = Walk(7, [&](QDialog& dialog) {
    auto& sheet = dynamic_cast<PropertySheet&>(dialog);
    sheet.show();
    ClickTabNamed(sheet, QStringLiteral("Data"));
    QLineEdit* name = Control<QComboBox>(sheet, kGroupNameBox)->lineEdit();
    compare_events::Type(*name, "snp");
    EXPECT_NE(Step(7).find("(say \"snp\")"), std::string::npos);
    prompts.fileAnswers.push_back(SnpFile(Named(7, "snpgroup.data.txt")));
    PressNamed(7, sheet, "Data file");
    for (const char* box :
         {"Has both expression/signal and Presence/SNP call", "Has standard error after call"}) {
      EXPECT_NE(Step(7).find(box), std::string::npos) << box;
      Tick(*dynamic_cast<QCheckBox*>(Button(sheet, QString::fromLatin1(box))), true);
    }
    Tick(*Control<QCheckBox>(sheet, GetExternalDlg::kSnpData), true);
    ClickTabNamed(sheet, QStringLiteral("Other information"));
    prompts.fileAnswers.push_back(SnpFile(Named(7, "snpgroup.samples.txt")));
    PressNamed(7, sheet, "Sample information file");
    auto* geneInfo = Control<QPushButton>(sheet, ExtractCdfDlg::kGeneInfoButton);
    EXPECT_NE(Shown(geneInfo->text()), QStringLiteral("None")) << "the demo's gene information";
    ClickFlat(7, *geneInfo, false);
    EXPECT_EQ(Shown(geneInfo->text()), QStringLiteral("None"));
    Press(sheet, QStringLiteral("OK"));
    return sheet.result();
  });
  ASSERT_EQ(group.Name(), "snp");
  EXPECT_EQ(group.NumArrays(), 11) << "six normals, three paired tumours and two alone";
  EXPECT_NE(ArrayType, 0);
  EXPECT_EQ(RedLines(lines.size()),
            (std::vector<std::string>{
                MessageBuffer(kForeignArrayListMessage, DataFile("demo.arrays.txt").c_str())}))
      << "only the demo's array list, which step 8 replaces, is refused";
  EXPECT_NE(Step(7).find("step 8 replaces it"), std::string::npos);

  // 8. The array list: the normals paired with their tumours, saved and used.
  lines = Walk(8, [&](QDialog& dialog) {
    dialog.show();
    prompts.fileAnswers.push_back(SnpFile(Named(8, "snpgroup.arrays.txt")));
    Click(*Control<QPushButton>(dialog, ArrayListDialog::kOpen));
    EXPECT_NE(Step(8).find("\"Save & Use\""), std::string::npos);
    Press(dialog, QStringLiteral("Save & Use"));
    return dialog.result();
  });
  EXPECT_EQ(group.Settings().ARRAY_LIST_FILE, SnpFile("snpgroup.arrays.txt"));
  EXPECT_EQ(SampleGrouping.SampleCount(), 11);
  // Each normal with its tumour, the other normals and the single tumours alone.
  ASSERT_EQ(SampleGrouping.GroupCount(), 8);
  for (int pair = 0; pair < 3; ++pair) {
    EXPECT_EQ(SampleGrouping.GroupSize(pair), 2);
    EXPECT_EQ(SampleGrouping.SampleName(SampleGrouping.GroupFirstSample(pair) + 1),
              "T" + std::to_string(pair));
  }
  EXPECT_TRUE(RedLines(lines.size()).empty()) << RedLines(lines.size()).front();

  // 9. The chromosome view of LOH over all markers.
  lines = Walk(9, [&](QDialog& dialog) {
    dialog.show();
    for (const auto& [id, file] :
         {std::pair{ChromosomeDialog::kGenomeInfoButton, "genome_info.txt"},
          std::pair{ChromosomeDialog::kRefGeneButton, "refgene.txt"},
          std::pair{ChromosomeDialog::kCytobandButton, "cytoband.txt"}}) {
      prompts.fileAnswers.push_back(SnpFile(Named(9, file)));
      ClickFlat(9, *Control<QPushButton>(dialog, id), true);
    }
    auto* method = Control<QComboBox>(dialog, ChromosomeDialog::kMethod);
    const int loh = method->findText(QStringLiteral("LOH"));
    EXPECT_GE(loh, 0);
    method->setFocus();
    while (method->currentIndex() < loh) QTest::keyClick(method, Qt::Key_Down);
    while (method->currentIndex() > loh) QTest::keyClick(method, Qt::Key_Up);
    auto* list = Control<QPushButton>(dialog, ChromosomeDialog::kGeneListButton);
    EXPECT_EQ(Shown(list->text()), QString::fromStdString(filtered))
        << "the expression group's list is still named";
    ClickFlat(9, *list, false);
    EXPECT_EQ(Shown(list->text()), QStringLiteral("all genes/markers"));
    EXPECT_NE(Step(9).find("\"all genes/markers\""), std::string::npos);
    Press(dialog, QStringLiteral("OK"));
    return dialog.result();
  });
  EXPECT_TRUE(RedLines(lines.size()).empty()) << RedLines(lines.size()).front();
  ASSERT_EQ(frame.CurrentViewIndex(), VIEW_CHROMOSOME);
  ASSERT_NE(dynamic_cast<CChromosomeView*>(frame.PaneView()), nullptr);
  ExpectWindowPaints(*frame.PaneView());
  EXPECT_EQ(chromosome.dataType, kDataLohCall);

  // Per tumour, the markers called lost against those planted lost.
  std::map<std::string, std::map<std::string, bool>> lost;
  const std::vector<std::string> truth = Lines(ReadText(SnpFile("snpgroup.truth.txt")));
  for (std::size_t i = 1; i < truth.size(); ++i) {
    const std::vector<std::string> fields = Fields(truth[i]);
    lost[fields[0]][fields[1]] = fields[5] == "1";
  }
  int tumours = 0;
  for (const auto& [array, markers] : lost) {
    const int sample = SampleGrouping.FindSample(array);
    ASSERT_GE(sample, 0) << array;
    int planted = 0, called = 0, agree = 0, total = 0;
    for (const auto& [marker, isLost] : markers) {
      const int unit = FindUnit(marker, true);
      if (unit < 0) continue;
      const bool calledLost = chromosome.lohCodes.Row(sample)[unit] < 0.5f;
      planted += isLost ? 1 : 0;
      called += calledLost ? 1 : 0;
      agree += isLost == calledLost ? 1 : 0;
      ++total;
    }
    SCOPED_TRACE(array);
    ASSERT_GT(total, 0);
    if (planted == 0) continue;  // a normal's row is no LOH inference of its own
    ++tumours;
    EXPECT_GT(agree, total * 95 / 100) << planted << " planted, " << called << " called";
  }
  EXPECT_EQ(tumours, 5);
}

}  // namespace
