// Every choice of the gene dialogs reaches its job: on a group of planted gene clusters
// shown in the clustering view, each dialog's choices are set through their widgets, the
// command runs to its end and the file or log it leaves is judged. The correlation with
// the current gene or branch is checked against the profiles computed here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/group/sample_grouping.hpp"
#include "engine/group/sample_info.hpp"
#include "engine/numerics/numerics.hpp"
#include "engine/services/r_link.hpp"
#include "genes/annotation/annotation_gene_lists.hpp"
#include "genes/compare/compare_criteria.hpp"
#include "genes/info/gene_info.hpp"
#include "genes/lda/lda_result.hpp"
#include "shell/dialogs/annotation/classify_genes_dialog.hpp"
#include "shell/dialogs/annotation/keyword_gene_list_dialog.hpp"
#include "shell/dialogs/annotation/term_gene_list_dialog.hpp"
#include "shell/dialogs/cluster/cluster_dialog.hpp"
#include "shell/dialogs/cluster/export_branch_dialog.hpp"
#include "shell/dialogs/common/select_factors_dialog.hpp"
#include "shell/dialogs/common/select_samples_dialog.hpp"
#include "shell/dialogs/filter/anova_dialog.hpp"
#include "shell/dialogs/filter/filter_genes_page.hpp"
#include "shell/dialogs/filter/percentile_filter_dialog.hpp"
#include "shell/dialogs/samples/compare_combine_page.hpp"
#include "shell/dialogs/samples/compare_sample_page.hpp"
#include "shell/dialogs/samples/lda_dialog.hpp"
#include "shell/resource_ids.hpp"
#include "shell/services/shell_helpers.hpp"
#include "shell/tests/cluster_view_fixture.hpp"
#include "shell/tests/compare_sheet_events.hpp"
#include "shell/tests/dialog_choices.hpp"
#include "shell/views/cluster/cluster_drawing.hpp"

namespace {

using namespace dialog_choices;

constexpr int kClusters = 4;
constexpr int kGenesPerCluster = 6;
constexpr int kSamples = 10;
// The samples whose tissue is liver; the others are brain.
constexpr int kLiverSamples = 5;

class GeneDialogChoicesTest : public ClusterViewTest {
 protected:
  void SetUp() override {
    ClusterViewTest::SetUp();
    truth = PlantClusters(kClusters, kGenesPerCluster, kSamples, 23);
    TheGroup().SetName("planted");
    TheGroup().Settings().WORKING_DIR = Folder();
    // A factor of two tissues and a numeric dose that rises with the sample.
    std::ofstream info(File("info.txt"), std::ios::binary);
    info << "Array\tName\tTissue\tDose (numeric)\tBatch\n";
    for (int s = 0; s < kSamples; ++s)
      info << truth.sampleNames[static_cast<std::size_t>(s)] << "\t\t"
           << (s < kLiverSamples ? "liver" : "brain") << '\t' << s + 1 << '\t'
           << (s % 2 == 0 ? "even" : "odd") << '\n';
    info.close();
    ASSERT_TRUE(SampleInfo.ReadSampleInfoFile(File("info.txt")));
    ASSERT_TRUE(RunHierarchicalClustering(true));
    ShowClusterView();
    mFrame->resize(1800, 1200);
    QApplication::processEvents();
  }
  void TearDown() override {
    ClearGeneInformation();
    RememberedTermGeneList() = {};
    CompareCriteria.Clear();
    CompareCriteria.working = COMPARE_CRITERION{};
    CompareCriteria.Clear();
    CompareCriteria.working = COMPARE_CRITERION{};
    TheLdaResult().FreeMatrices();
    TheLdaResult().pca = false;
    SampleInfo.Clear();
    SampleGrouping.ClearSelection();
    ClusterViewTest::TearDown();
  }

  CClusterView& View() { return *dynamic_cast<CClusterView*>(mFrame->RightViews(VIEW_CLUSTER)); }

  // The clustering view shown again, as the user brings it back after a run.
  void ShowClustering() {
    mFrame->ShowView(VIEW_CLUSTER);
    QApplication::processEvents();
  }

  // A click on the gene tree's node, which makes it current.
  void ClickNode(int node) {
    const CLUSTER& genes = *GeneTree();
    const QPoint at(genes.Node(node).screenX, genes.Node(node).screenY);
    ASSERT_EQ(genes.NearestNode(at.x(), at.y()), node);
    QTest::mouseClick(View().Canvas(), Qt::LeftButton, {}, at);
    ASSERT_EQ(genes.currentNode, node);
  }

  // The branch of the planted cluster that holds the gene in the row.
  int PlantedBranchAt(int row) const {
    const CLUSTER& genes = *GeneTree();
    int branch = genes.RowNode(row);
    while (genes.Node(branch).weight < kGenesPerCluster) branch = genes.Node(branch).parent;
    return branch;
  }

  // The files, each under its name, and the log's lines written since mark (but for the
  // time a run took, which differs from run to run).
  std::string Outcome(const std::vector<std::string>& files) const {
    std::string text;
    for (const std::string& path : files)
      text +=
          "== " + std::filesystem::path(path).filename().string() + " ==\n" + FileText(path) + "\n";
    text += "== log ==\n";
    const std::vector<std::string> lines = LogLines();
    for (std::size_t i = mMark; i < lines.size(); ++i)
      if (lines[i].rfind("Finished in ", 0) != 0) text += lines[i] + "\n";
    return text;
  }

  // Before a run: the files it may write are gone and the log's end is marked.
  void Fresh(const std::vector<std::string>& files) {
    for (const std::string& path : files) std::filesystem::remove(path);
    mMark = LogLines().size();
  }

  // The answer to the factor list: the column whose name starts with mFactor, and with
  // Ctrl held the one whose name starts with mSecondFactor when there is one.
  std::function<int(QDialog&)> PickFactor() {
    return [this](QDialog& dialog) {
      dialog.show();
      auto* columns = Control<QListWidget>(dialog, SelectFactorsDialog::kColumnList);
      Qt::KeyboardModifiers keys = {};
      for (const std::string& name : {mFactor, mSecondFactor}) {
        if (name.empty()) continue;
        const QList<QListWidgetItem*> found =
            columns->findItems(QString::fromStdString(name), Qt::MatchStartsWith);
        EXPECT_EQ(found.size(), 1) << name;
        if (found.isEmpty()) continue;
        const QRect row = columns->visualItemRect(found[0]);
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, keys, row.center());
        keys = Qt::ControlModifier;
      }
      dialog.accept();
      return dialog.result();
    };
  }

  // Gene information in which every gene of a planted cluster carries its cluster's term.
  void LoadPlantedTerms() {
    synth::PlantedTermOptions options;
    options.seed = 9;
    terms = synth::MakePlantedTerms(truth, options);
    ASSERT_TRUE(synth::WriteGeneInfo(terms.info, File("genes.txt")));
    AnalysisRunning = 1;
    ASSERT_TRUE(ReadGeneInfoFile(File("genes.txt"), true));
    AnalysisRunning = 0;
  }

  // Clicks the term's row ("name[count]") in the term list.
  static Step ClickTerm(std::string name) {
    return Do([name](QDialog& dialog) {
      auto* list = Control<QListWidget>(dialog, TermGeneListDialog::kTermList);
      for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().toStdString().rfind(name + "[", 0) == 0) {
          list->scrollToItem(list->item(row));
          compare_events::ClickRow(*list, row);
          return;
        }
      ADD_FAILURE() << "no term " << name;
    });
  }

  // The genes of the planted cluster, each on a line of its own.
  std::vector<std::string> ClusterGenes(int cluster) const {
    std::vector<std::string> names;
    for (int g = 0; g < truth.GeneCount(); ++g)
      if (truth.clusterOf[static_cast<std::size_t>(g)] == cluster)
        names.push_back(truth.geneNames[static_cast<std::size_t>(g)]);
    return names;
  }

  synth::PlantedClusterTruth truth;
  synth::PlantedTermTruth terms;
  std::size_t mMark = 0;
  std::string mFactor;
  std::string mSecondFactor;
  std::string mCategory;
};

// Centred on the mean and divided by the standard deviation (n - 1).
std::vector<double> Standardised(const std::vector<double>& values) {
  double mean = 0.0;
  for (double v : values) mean += v;
  mean /= static_cast<double>(values.size());
  double squares = 0.0;
  for (double v : values) squares += (v - mean) * (v - mean);
  const double deviation = std::sqrt(squares / static_cast<double>(values.size() - 1));
  std::vector<double> out;
  for (double v : values) out.push_back((v - mean) / deviation);
  return out;
}

double Pearson(const std::vector<double>& x, const std::vector<double>& y) {
  const auto n = static_cast<double>(x.size());
  double mx = 0.0;
  double my = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    mx += x[i] / n;
    my += y[i] / n;
  }
  double sxy = 0.0;
  double sxx = 0.0;
  double syy = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxy / std::sqrt(sxx * syy);
}

TEST_F(GeneDialogChoicesTest, AnovaChoicesReachTheFilter) {
  const std::string table = File("planted anova filtering.xls");
  const std::string own = File("own.xls");
  const int branch = PlantedBranchAt(0);
  Table anova;
  anova.prepare = [&] {
    GroupSettings& settings = TheGroup().Settings();
    settings.ANOVA_FACTOR = "None";
    settings.ANOVA_PVALUE = 0.05;
    TheGroup().RunOptions().factorAbsoluteCorrelation = false;
    TheGroup().RunOptions().factorRankCorrelation = false;
    ShowClustering();
    ClickNode(branch);
    Fresh({table, own});
  };
  anova.run = [&] { ASSERT_TRUE(mFrame->OnCommand(ids::kAnalysisOfVariance)); };
  anova.result = [&] { return Outcome({table, own}); };
  anova.nested[ControlName(SelectFactorsDialog::kDialogId).toStdString()] = PickFactor();
  using D = AnovaDialog;
  const std::vector<Row> rows = {
      {"a factor of categories: analysis of variance",
       {Click(D::kUseFactor), Click(D::kFactorButton)},
       Contains("genes passing ANOVA filtering saved in '" + table + "'"),
       {},
       [&] {
         mFactor = "Tissue";
         mSecondFactor.clear();
       }},
      {"a numeric factor: correlation with it",
       {Click(D::kUseFactor), Click(D::kFactorButton)},
       Contains("correlated with the current factor 'Dose"),
       {},
       [&] {
         mFactor = "Dose";
         mSecondFactor.clear();
       }},
      {"two factors of categories: their interaction",
       {Click(D::kUseFactor), Click(D::kFactorButton)},
       Contains(" sample have information on 'Tissue, Batch'"),
       {},
       [&] {
         mFactor = "Tissue";
         mSecondFactor = "Batch";
       }},
      {"the current gene or branch",
       {Click(D::kUseCurrentGene)},
       {},
       "without a factor the dialog takes the current branch, as the run without choices does"},
      {"p-value", {Type(D::kPvalue, "1")}, Contains("Correlation p-value <=1")},
      {"absolute correlation", {Click(D::kAbsoluteCorrelation)}, Contains("[Absolute Correlation")},
      {"rank correlation", {Click(D::kRankCorrelation)}, Contains("[Rank Correlation")},
      {"export file",
       {ChooseFile(D::kExportFile, own)},
       Contains("== own.xls ==\n[Correlation p-value")},
  };
  RunRows(prompts, anova, rows);
}

// The genes listed against the current gene (a row clicked in the matrix) or branch (its
// node clicked) are those whose profile correlates positively with the gene's standardised
// values or with the branch's average profile, with the coefficient computed here.
TEST_F(GeneDialogChoicesTest, CorrelationWithTheCurrentGeneOrBranchFollowsItsProfile) {
  const std::string table = File("planted anova filtering.xls");
  struct Case {
    const char* what;
    bool branch;
    int row;
  };
  const Case cases[] = {{"gene", false, 3},
                        {"gene", false, 14},
                        {"branch", true, 0},
                        {"branch", true, 2 * kGenesPerCluster}};
  std::vector<std::vector<double>> standardised;
  for (const std::vector<double>& values : truth.values)
    standardised.push_back(Standardised(values));
  std::map<std::string, int> unitOf;
  for (int g = 0; g < truth.GeneCount(); ++g)
    unitOf[truth.geneNames[static_cast<std::size_t>(g)]] = g;

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at row " + std::to_string(c.row));
    CLUSTER& genes = *GeneTree();
    ShowClustering();
    std::vector<double> reference(kSamples, 0.0);
    if (c.branch) {
      const int node = PlantedBranchAt(c.row);
      ClickNode(node);
      const std::vector<int> leaves = ClusterBranchLeaves(genes, node);
      for (int leaf : leaves)
        for (int s = 0; s < kSamples; ++s)
          reference[static_cast<std::size_t>(s)] +=
              standardised[static_cast<std::size_t>(genes.Node(leaf).item)]
                          [static_cast<std::size_t>(s)] /
              static_cast<double>(leaves.size());
    } else {
      genes.currentNode = -1;
      const ClusterGeometry& g = View().Geometry();
      const GroupSettings& s = TheGroup().Settings();
      QTest::mouseClick(View().Canvas(), Qt::LeftButton, {},
                        QPoint(g.matrixLeft + s.PIXEL_WD / 2,
                               g.matrixTop + c.row * s.PIXEL_HT2 + s.PIXEL_HT2 / 2));
      ASSERT_EQ(View().CurrentRow(), c.row);
      reference = standardised[static_cast<std::size_t>(genes.Node(genes.RowNode(c.row)).item)];
    }
    Fresh({table});
    const std::vector<Step> steps = {Click(AnovaDialog::kUseCurrentGene),
                                     Type(AnovaDialog::kPvalue, "1")};
    prompts.dialogAnswer = [&](QDialog& dialog) {
      return AnswerWithSteps(prompts, dialog, {&steps});
    };
    ASSERT_TRUE(mFrame->OnCommand(ids::kAnalysisOfVariance));
    prompts.dialogAnswer = nullptr;
    for (std::size_t line = mMark; line < LogLines().size(); ++line)
      EXPECT_NE(LineColour(static_cast<int>(line)), kRedLine) << LogLines()[line];

    std::map<std::string, std::pair<double, double>> listed;
    std::istringstream in(FileText(table));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("[Correlation p-value <=1", 0), 0u) << line;
    std::getline(in, line);
    EXPECT_EQ(line, "probe set\tcorrelation\tp value");
    while (std::getline(in, line)) {
      char name[64] = {};
      double r = 0.0;
      double p = 0.0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%63[^\t]\t%lf\t%lf", name, &r, &p), 3) << line;
      listed[name] = {r, p};
    }
    int expected = 0;
    for (const auto& [name, unit] : unitOf) {
      const double r = Pearson(reference, standardised[static_cast<std::size_t>(unit)]);
      const auto found = listed.find(name);
      if (r <= 0.0) {
        EXPECT_EQ(found, listed.end()) << name << " r " << r;
        continue;
      }
      ++expected;
      ASSERT_NE(found, listed.end()) << name << " r " << r;
      EXPECT_NEAR(found->second.first, r, 1e-5) << name;
      const double p = CorrelationPValue(r, kSamples);
      EXPECT_NEAR(found->second.second, p, 1e-5 * p + 1e-12) << name;
    }
    EXPECT_EQ(static_cast<int>(listed.size()), expected);
    EXPECT_GE(expected, kGenesPerCluster) << "the planted cluster at least";
  }
}

TEST_F(GeneDialogChoicesTest, FilterGenesChoicesReachTheFilter) {
  const std::string kept = File("kept.xls");
  const std::string other = File("other kept.xls");
  const std::string list = File("six genes.txt");
  {
    std::ofstream out(list, std::ios::binary);
    out << "Probe set\n";
    for (int g = 0; g < 6; ++g) out << truth.geneNames[static_cast<std::size_t>(g)] << '\n';
  }
  Table filter;
  filter.prepare = [&] {
    GroupSettings& s = TheGroup().Settings();
    s.USE_CV_FILTER = s.USE_EXPR_FILTER = s.USE_CALL_FILTER = s.USE_REP_FILTER = 0;
    s.FILTER_VAR_METHOD = 0;
    s.CV_LOWER = 0.0;
    s.CV_UPPER = 10.0;
    s.EXPR_FILTER_VALUE = 0.0;
    s.EXPR_FILTER_PCT = 50;
    s.FILTER_INPUT_LIST = "None";
    s.FILTER_INPUT_USE = 0;
    s.FILTER_OUTPUT_LIST = kept;
    Fresh({kept, other});
  };
  filter.run = [&] { ASSERT_TRUE(mFrame->OnCommand(ids::kFilterGenes)); };
  filter.result = [&] { return Outcome({kept, other}); };
  using P = CClusterGeneDialog;
  const std::string g0 = "\n" + truth.geneNames[0] + "\t";
  const std::vector<Row> rows = {
      {"variation between bounds",
       {Click(P::kUseVariation), Type(P::kVariationLow, "0.1"), Type(P::kVariationHigh, "0.15")},
       Contains("Variation across samples: 0.10 < Standard deviation / Mean < 0.15")},
      {"variation measure",
       {Click(P::kUseVariation),
        Pick(P::kVariationMeasure, "Standard deviation (for logged data)")},
       Contains("< Standard deviation (for logged data) <")},
      {"expression level in a share of samples",
       {Click(P::kUseExpression), Type(P::kExpressionValue, "8"),
        Type(P::kExpressionPercent, "70")},
       Contains("The expression level >= 8.00 in >= 70% samples")},
      {"present calls",
       {Click(P::kUseCalls), Type(P::kPresence, "50")},
       Contains("$\tP call % in the array used >= 50%")},
      {"replicates",
       {Click(P::kUseReplicates)},
       {},
       "one array per sample gives no replicates to compare"},
      {"only the genes of a list",
       {ChooseFile(P::kInputList, list)},
       All({Contains("$FILTER_ON_USE_LIST=1"), Contains(g0),
            Lacks("\n" + truth.geneNames[7] + "\t")})},
      {"all but the genes of a list",
       {ChooseFile(P::kInputList, list), Click(P::kInputList)},
       All({Contains("$FILTER_ON_GENE_LIST=" + list), Lacks(g0)})},
      {"output list",
       {ChooseFile(P::kOutputList, other)},
       Contains("== other kept.xls ==\n[FILTERING_CRITERIA]")},
  };
  RunRows(prompts, filter, rows);
}

TEST_F(GeneDialogChoicesTest, PercentileChoicesReachTheFilter) {
  const std::string kept = File("percentile.xls");
  const std::string other = File("other percentile.xls");
  Table percentile;
  percentile.prepare = [&] {
    GroupRunOptions& options = TheGroup().RunOptions();
    options.percentileHigh = 90.0f;
    options.percentileLow = 10.0f;
    options.percentileFold = 1.3f;
    options.percentileOutput = kept;
    TheGroup().Settings().FILTER_OUTPUT_LIST = kept;
    Fresh({kept, other});
  };
  percentile.run = [&] { ASSERT_TRUE(mFrame->OnCommand(ids::kPercentileFiltering)); };
  percentile.result = [&] { return Outcome({kept, other}); };
  using P = PercentileFilterDialog;
  // The count the filter must log: genes whose high percentile (the value of rank
  // floor(n q) among the sorted ones) is at least fold times their low one.
  const auto keeps = [this](double high, double low, double fold) {
    const auto at = [](const std::vector<double>& sorted, double q) {
      const auto n = static_cast<double>(sorted.size());
      const double rank = std::min(std::floor(n * q), n - 1);
      return sorted[static_cast<std::size_t>(rank)];
    };
    int count = 0;
    for (std::vector<double> values : truth.values) {
      std::sort(values.begin(), values.end());
      const double q1 = at(values, high / 100);
      const double q2 = at(values, low / 100);
      if (q1 != q2 && q1 > 0 && q2 > 0 && q1 / q2 >= fold) ++count;
    }
    return Contains(MessageBuffer("    %d probe sets satisfied the criteria", count));
  };
  const std::vector<Row> rows = {
      {"fold", {Type(P::kFold, "1")}, keeps(90, 10, 1)},
      {"numerator percentile", {Type(P::kNumerator, "60")}, keeps(60, 10, 1.3)},
      {"denominator percentile", {Type(P::kDenominator, "40")}, keeps(90, 40, 1.3)},
      {"output list",
       {ChooseFile(P::kOutputList, other)},
       Contains("== other percentile.xls ==\nProbe set\t")},
  };
  RunRows(prompts, percentile, rows);
}

TEST_F(GeneDialogChoicesTest, ClusteringChoicesReachTheTrees) {
  const std::string few = File("few genes.txt");
  {
    std::ofstream out(few, std::ios::binary);
    out << "Probe set\n";
    for (int g = 0; g < 8; ++g) out << truth.geneNames[static_cast<std::size_t>(g)] << '\n';
  }
  const std::string planted = TheGroup().Settings().GENE_LIST_FILE;
  Table cluster;
  cluster.prepare = [&] {
    GroupSettings& s = TheGroup().Settings();
    s.CLUSTER_GENE = 1;
    s.CLUSTER_SAMPLE = 1;
    s.STANDARDIZE_COL = 0;
    s.GENE_LIST_FILE = planted;
    Fresh({});
  };
  cluster.run = [&] { ASSERT_TRUE(mFrame->OnCommand(ids::kHierarchicalClustering)); };
  // What the trees are made of: their leaves and the first profiles they hold.
  cluster.result = [&] {
    std::string text = Outcome({});
    for (const CLUSTER* tree : {GeneTree(), SampleTree()}) {
      if (tree == nullptr) {
        text += "no tree\n";
        continue;
      }
      text += MessageBuffer("tree of %d leaves over %d values, first:", tree->ItemCount(),
                            tree->ValueCount());
      for (double v : tree->Node(0).profile) text += MessageBuffer(" %.4f", v);
      text += MessageBuffer(" root height %.6f\n", tree->Node(tree->Root()).height);
    }
    return text;
  };
  using C = ClusterDialog;
  // Standardised columns: the first sample's profile is its own values over the genes,
  // centred and scaled.
  std::vector<double> column;
  for (const std::vector<double>& values : truth.values) column.push_back(values[0]);
  std::string firstSample = "tree of 10 leaves over 24 values, first:";
  for (double v : Standardised(column)) firstSample += MessageBuffer(" %.4f", v);
  const std::vector<Row> rows = {
      {"no gene tree", {Click(C::kClusterGenes)}, Contains("root height 0.000000\ntree of 10")},
      {"no sample tree", {Click(C::kClusterSamples)}, Contains("\nno tree\n")},
      {"samples standardised", {Click(C::kStandardizeColumns)}, Contains(firstSample)},
      {"gene list", {ChooseFile(C::kGeneListButton, few)}, Contains("tree of 8 leaves")},
  };
  RunRows(prompts, cluster, rows);
}

TEST_F(GeneDialogChoicesTest, BranchExportChoicesReachTheFile) {
  const std::string proposed = File("planted cluster data.xls");
  const std::string other = File("branch.xls");
  Table branch;
  branch.prepare = [&] {
    GroupRunOptions& options = TheGroup().RunOptions();
    options.branchExportStandardized = false;
    options.branchExportCutTree = false;
    options.branchExportColoredBranches = true;
    ShowClustering();
    // The first planted branch coloured with Ctrl held, the second selected.
    TheGroup().Settings().ADD_NEW_COLOR = 0;
    GeneTree()->coloredCount = 0;
    const CLUSTER_NODE& coloured = GeneTree()->Node(PlantedBranchAt(0));
    QTest::mouseClick(View().Canvas(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(coloured.screenX, coloured.screenY));
    ASSERT_EQ(GeneTree()->coloredCount, 1);
    ClickNode(PlantedBranchAt(kGenesPerCluster));
    Fresh({proposed, other});
  };
  branch.run = [&] { ASSERT_TRUE(mFrame->OnCommand(ids::kClusterExportBranchData)); };
  branch.result = [&] { return Outcome({proposed, other}); };
  using E = ExportBranchDialog;
  const std::vector<Row> rows = {
      {"standardised values",
       {Click(E::kStandardized)},
       All({Contains("\nMean\t"), Contains("\nStandard Deviation\t")})},
      {"branches of the tree cut at the selected one's height",
       {Click(E::kCutTree)},
       Contains("[Cluster " + std::to_string(kClusters) + "]\n")},
      {"only the selected branch", {Click(E::kColoredBranches)}, Lacks("[Cluster 1]\n")},
      {"output file", {ChooseFile(E::kOutputFile, other)}, Contains("== branch.xls ==\n")},
  };
  RunRows(prompts, branch, rows);
}

TEST_F(GeneDialogChoicesTest, CompareChoicesReachTheComparison) {
  const std::string result = File("compare.xls");
  const std::string other = File("other compare.xls");
  const std::string few = File("few genes.txt");
  {
    std::ofstream out(few, std::ios::binary);
    out << "Probe set\n";
    for (int g = 0; g < 8; ++g) out << truth.geneNames[static_cast<std::size_t>(g)] << '\n';
  }
  Table compare;
  // The category list's line of mCategory, chosen with the mouse.
  compare.nested[ControlName(SelectSampleDialog::kDialogId).toStdString()] =
      [this](QDialog& dialog) {
        dialog.show();
        auto* list = Control<QListWidget>(dialog, SelectSampleDialog::kCategoryList);
        const QList<QListWidgetItem*> found =
            list->findItems(QString::fromStdString(mCategory), Qt::MatchStartsWith);
        EXPECT_EQ(found.size(), 1) << mCategory;
        if (!found.isEmpty()) compare_events::ClickRow(*list, list->row(found[0]));
        dialog.accept();
        return dialog.result();
      };
  compare.prepare = [&] {
    CompareCriteria.Clear();
    CompareCriteria.working = COMPARE_CRITERION{};
    GroupSettings& s = TheGroup().Settings();
    s.COMPARE_COMPARISON_FILE = result;
    s.COMPARE_OUTPUT_ALL = 0;
    s.PERMUTE_SAMPLE = 0;
    s.PERMUTE_NUMBER = 10;
    s.FILTER_INPUT_LIST = "None";
    s.FILTER_INPUT_USE = 0;
    Fresh({result, other});
  };
  compare.run = [&] { ASSERT_TRUE(mFrame->OnCommand(ids::kCompareSamples)); };
  compare.result = [&] { return Outcome({result, other}); };
  using S = CCompareSampleDlg;
  using C = CCompareCombineDlg;
  // Liver samples 1 to 3 against brain samples 6 to 8, a fold of 1.2 and a difference of
  // 0.5 either way.
  compare.common = {ClickListRow(S::kBaselineList, 0),
                    ClickListRow(S::kBaselineList, 1),
                    ClickListRow(S::kBaselineList, 2),
                    ClickListRow(S::kExperimentList, 5),
                    ClickListRow(S::kExperimentList, 6),
                    ClickListRow(S::kExperimentList, 7),
                    Click(S::kUseLowerBound),
                    Type(S::kEminusB, "0.5")};
  // Every test but the fold and the difference starts switched off; the list's line in
  // the file gives each threshold, NA for one switched off.
  const std::vector<Row> rows = {
      {"E/B fold, which B/E follows",
       {Type(S::kEoverB, "1.02")},
       Contains("\t1.020\t1.020\tFold Change\t")},
      {"B/E fold", {Type(S::kBoverE, "1.03")}, Contains("\t1.200\t1.030\tFold Change\t")},
      {"E/B fold switched off", {Click(S::kUseEoverB)}, Contains("\tNA\t1.200\tFold Change\t")},
      {"lower bound of the fold", {Click(S::kUseLowerBound)}, Contains("\tLower Bound\t")},
      {"E-B difference, which B-E follows",
       {Type(S::kEminusB, "0.7")},
       Contains("Change\t0.700\t0.700\t")},
      {"B-E difference", {Type(S::kBminusE, "0.6")}, Contains("Change\t0.500\t0.600\t")},
      {"E-B switched off", {Click(S::kUseEminusB)}, Contains("Change\tNA\t0.500\t")},
      {"t test p-value",
       {Click(S::kUsePvalue), Type(S::kPvalue, "0.2")},
       Contains("0.500\t0.500\t0.2")},
      {"present calls",
       {Click(S::kUsePcall), Type(S::kPcallB, "40"), Within(S::kPageId, Type(S::kPcallE, "60"))},
       Contains("\t40\t60\t")},
      {"paired t test",
       {Click(S::kUsePaired), Within(S::kPageId, Type(S::kPairPvalue, "0.3"))},
       Contains("\t0.3")},
      {"baseline by category",
       {Click(S::kBaselineByCategory)},
       Contains("\t1,2,3,4,5\t6,7,8\t"),
       {},
       [&] { mCategory = "Tissue liver"; }},
      {"experiment by category",
       {Click(S::kExperimentByCategory)},
       Contains("\t1,2,3\t6,7,8,9,10\t"),
       {},
       [&] { mCategory = "Tissue brain"; }},
      {"output all genes",
       {Click(C::kOutputAllGenes)},
       All({Contains("\n" + truth.geneNames[0] + "\t"),
            Contains("\n" + truth.geneNames[23] + "\t")})},
      {"permutations",
       {Click(C::kPermute), Type(C::kPermutationCount, "12")},
       Contains("    Permutation 12")},
      {"gene list",
       {ChooseFile(C::kGeneListButton, few)},
       Contains("$COMPARE_ON_GENE_LIST=" + few)},
      {"result file", {Type(C::kResultFile, other)}, Contains("== other compare.xls ==\n[COMPARE")},
      {"a second comparison joined by or",
       {Within(C::kPageId, Click(C::kAnd + 1)), Within(C::kPageId, Click(C::kInsertComparison))},
       Contains("\n$No\tor\t1,2,3\t6,7,8\t")},
      {"a second comparison joined by and not",
       {Within(C::kPageId, Click(C::kAnd + 2)), Within(C::kPageId, Click(C::kInsertComparison))},
       Contains("\n$No\tand not\t1,2,3\t6,7,8\t")},
      {"parentheses",
       {Within(C::kPageId, Click(C::kInsertParenthesis))},
       Contains("$NUM_CRITERION=2\n")},
      {"an entry inserted and deleted again",
       {Within(C::kPageId, Click(C::kInsertComparison)),
        Within(C::kPageId, Click(C::kDeleteEntry))},
       {},
       "the list is as it was before the insertion"},
  };
  RunRows(prompts, compare, rows);
}

TEST_F(GeneDialogChoicesTest, LdaChoicesReachTheClassification) {
  ASSERT_TRUE(RConnection().StartR(false)) << "R is installed with the project's packages";
  const std::string result = File("planted lda result.xls");
  const std::string other = File("other lda.xls");
  const std::string earlier = File("earlier lda.xls");
  const std::string few = File("few genes.txt");
  {
    std::ofstream out(few, std::ios::binary);
    out << "Probe set\n";
    for (int g = 0; g < 12; ++g) out << truth.geneNames[static_cast<std::size_t>(g)] << '\n';
  }
  const std::string planted = TheGroup().Settings().GENE_LIST_FILE;
  Table lda;
  lda.nested[ControlName(SelectSampleDialog::kDialogId).toStdString()] = [this](QDialog& dialog) {
    dialog.show();
    auto* list = Control<QListWidget>(dialog, SelectSampleDialog::kCategoryList);
    const QList<QListWidgetItem*> found =
        list->findItems(QString::fromStdString(mCategory), Qt::MatchStartsWith);
    EXPECT_EQ(found.size(), 1) << mCategory;
    if (!found.isEmpty()) compare_events::ClickRow(*list, list->row(found[0]));
    dialog.accept();
    return dialog.result();
  };
  lda.prepare = [&] {
    TheLdaResult().FreeMatrices();
    TheLdaResult().pca = false;
    GroupSettings& s = TheGroup().Settings();
    s.GENE_LIST_FILE = planted;
    s.LDA_FILE.clear();
    Fresh({result, other, earlier});
  };
  lda.run = [&] { ASSERT_TRUE(mFrame->OnCommand(ids::kLdaClassification)); };
  lda.result = [&] { return Outcome({result, other, earlier}); };
  // An earlier result whose classes are samples 1 and 2 against 9 and 10.
  const auto writeEarlier = [&] {
    std::ofstream out(earlier, std::ios::binary);
    out << "ARRAY_LIST_FILE=\nGENE_LIST_FILE=" << planted
        << "\n\nNUM_GROUP=2\nCLASS_ID=1 1 0 0 0 0 0 0 2 2 \nCLASS1=1,2,\nCLASS2=9,10,\n\n"
        << "Sample\tLD1\tLD2\tClass\tPrediction\tProbability\t\n";
    for (int s = 0; s < kSamples; ++s)
      out << truth.sampleNames[static_cast<std::size_t>(s)] << "\t0\t" << s + 1 << "\t"
          << (s < 2    ? "1"
              : s >= 8 ? "2"
                       : "unknown")
          << "\t1\t1\t\n";
  };
  using L = LdaDialog;
  const auto ctrl = Qt::ControlModifier;
  // Samples 1 to 3 and 6 to 8 in two classes.
  lda.common = {ClickListRow(L::kSampleList, 0),       ClickListRow(L::kSampleList, 1, ctrl),
                ClickListRow(L::kSampleList, 2, ctrl), Click(L::kAddClass),
                ClickListRow(L::kSampleList, 5),       ClickListRow(L::kSampleList, 6, ctrl),
                ClickListRow(L::kSampleList, 7, ctrl), Click(L::kAddClass)};
  const std::vector<Row> rows = {
      {"principal components instead", {Click(L::kPca)}, Contains("PCA finished}")},
      {"the second class by category",
       {Click(L::kDeleteLast), Click(L::kSelectByCategory), Click(L::kAddClass)},
       Contains("\nCLASS2=6,7,8,9,10,\n"),
       {},
       [&] { mCategory = "Tissue brain"; }},
      {"the last class deleted and another added",
       {Click(L::kDeleteLast), ClickListRow(L::kSampleList, 8),
        ClickListRow(L::kSampleList, 9, ctrl), Click(L::kAddClass)},
       Contains("\nCLASS2=9,10,\n")},
      {"gene list",
       {ChooseFile(L::kGeneListButton, few)},
       Contains("\nGENE_LIST_FILE=" + few + "\n")},
      {"result file", {Type(L::kLdaFile, other)}, Contains("== other lda.xls ==\n")},
      {"the classes of an earlier result taken up",
       {Type(L::kLdaFile, earlier), Click(L::kUse)},
       Contains("== earlier lda.xls ==\nARRAY_LIST_FILE=\nGENE_LIST_FILE=" + planted +
                "\n\nNUM_GROUP=2\nCLASS_ID=1 1 0 0 0 0 0 0 2 2 \nCLASS1=1,2,\nCLASS2=9,10,\n"),
       {},
       writeEarlier},
  };
  RunRows(prompts, lda, rows);
}

TEST_F(GeneDialogChoicesTest, AnnotationChoicesReachTheirLists) {
  LoadPlantedTerms();
  const std::string listed = File("terms.txt");
  const std::string other = File("other terms.txt");
  const std::string filtered = File("terms filtered.xls");
  Table byTerms;
  byTerms.prepare = [&] {
    RememberedTermGeneList() = {};
    Fresh({listed, other, filtered});
  };
  byTerms.run = [&] { ASSERT_TRUE(mFrame->OnCommand(ids::kGeneListByAnnotation)); };
  byTerms.result = [&] { return Outcome({listed, other, filtered}); };
  using T = TermGeneListDialog;
  byTerms.common = {ClickListRow(T::kCategoryList, 0), ClickTerm(terms.clusterTerms[0]),
                    ClickTerm(terms.clusterTerms[1]), Type(T::kOutputFile, listed)};
  const std::string second = ClusterGenes(1).front();
  const std::vector<Row> termRows = {
      // A term chosen proposes a new output name, typed over again.
      {"a third term",
       {ClickTerm(terms.clusterTerms[2]), Type(T::kOutputFile, listed)},
       Contains(ClusterGenes(2).front())},
      {"union", {Click(T::kUnion)}, {}, "the union is what the dialog starts with"},
      {"intersection", {Click(T::kIntersection)}, Lacks(second)},
      {"filter after", {Click(T::kFilterAfter)}, Contains("== terms filtered.xls ==\n[FILTERING")},
      {"output file", {Type(T::kOutputFile, other)}, Contains("== other terms.txt ==\n")},
  };
  RunRows(prompts, byTerms, termRows);

  const std::string classes = File("classes.xls");
  const std::string otherClasses = File("other classes.xls");
  const std::string few = File("few genes.txt");
  {
    std::ofstream out(few, std::ios::binary);
    out << "Probe set\n";
    for (const std::string& name : ClusterGenes(3)) out << name << '\n';
  }
  const std::string planted = TheGroup().Settings().GENE_LIST_FILE;
  Table classify;
  // Cluster 3's genes are the list, so that its planted term stands out.
  classify.prepare = [&] {
    TheGroup().Settings().GENE_LIST_FILE = few;
    Fresh({classes, otherClasses});
  };
  classify.run = [&] { ASSERT_TRUE(mFrame->OnCommand(ids::kClassifyGenes)); };
  classify.result = [&] { return Outcome({classes, otherClasses}); };
  using C = ClassifyGenesDialog;
  // The check is kept for the process: every run starts with it cleared.
  classify.common = {ChooseFile(C::kOutputButton, classes), Do([](QDialog& dialog) {
                       auto* box = Control<QCheckBox>(dialog, C::kOnlySignificant);
                       if (box->isChecked()) ClickButton(*box);
                     })};
  const std::string third = "GeneOntology \"" + terms.clusterTerms[3] + "\" genes in a list with ";
  const std::vector<Row> classifyRows = {
      {"gene list",
       {ChooseFile(C::kGeneListButton, planted), ChooseFile(C::kOutputButton, classes)},
       Contains("Found 6 " + third + "24 annotated genes")},
      {"output file",
       {ChooseFile(C::kOutputButton, otherClasses)},
       Contains("== other classes.xls ==\n")},
      {"only significant results",
       {Click(C::kOnlySignificant)},
       All({Contains("Found 6 " + third + "6 annotated genes"),
            Lacks("\"" + terms.clusterTerms[2] + "\"")})},
  };
  RunRows(prompts, classify, classifyRows);

  const std::string keyworded = File("keyword genes.txt");
  const std::string otherKeyworded = File("other keyword genes.txt");
  Table byKeywords;
  byKeywords.prepare = [&] {
    prompts.prompts.clear();
    Fresh({keyworded, otherKeyworded});
  };
  byKeywords.run = [&] { ASSERT_TRUE(mFrame->OnCommand(ids::kGeneListByKeywords)); };
  byKeywords.result = [&] {
    const std::vector<std::string> said = prompts.Messages();
    return Outcome({keyworded, otherKeyworded}) + (said.empty() ? "" : said.back());
  };
  using K = KeywordGeneListDialog;
  const std::string firstDescription = terms.info.genes.front().description;
  byKeywords.common = {Type(K::kKeywords, "*"), Type(K::kOutputFile, keyworded)};
  const std::vector<Row> keywordRows = {
      // The keywords propose a new output name, typed over again.
      {"keywords",
       {Type(K::kKeywords, firstDescription), Type(K::kOutputFile, keyworded)},
       All({Contains(truth.geneNames[0] + "\t"), Contains("\n1 genes matching keywords")})},
      {"output file",
       {Type(K::kOutputFile, otherKeyworded)},
       Contains("== other keyword genes.txt ==\n")},
  };
  RunRows(prompts, byKeywords, keywordRows);
}

}  // namespace
