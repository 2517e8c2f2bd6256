// Every reader of genes/ whose file declares its own count (the comparison list's option
// and criterion lines, the pathway's nodes and arrows, the tree file's gene and sample
// nodes) refuses the program's own file cut between or inside its items, in the words every
// reader uses for a cut file, and writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/group/gene_list.hpp"
#include "engine/tests/cut_file_oracle.hpp"
#include "genes/cluster/cluster_engine.hpp"
#include "genes/cluster/cluster_tree_file.hpp"
#include "genes/compare/compare_result_file.hpp"
#include "genes/pathway/pathway.hpp"
#include "genes/tests/compare_test_support.hpp"
#include "genes/tests/planted_cluster_group.hpp"
#include "tools/synth/planted_clusters.hpp"

namespace {

bool AnyLine(std::string_view) {
  return true;
}

// The ends of the lines that begin with one of the prefixes, from `from` up to the line
// that begins with `stop` (the whole text when it is empty).
std::vector<std::size_t> EndsOfLinesStarting(std::string_view text, std::size_t from,
                                             std::string_view prefix, std::string_view stop) {
  return LineEnds(
      text, from, [prefix](std::string_view line) { return line.starts_with(prefix); },
      [stop](std::string_view line) { return !stop.empty() && line.starts_with(stop); });
}

class CutFileReadersTest : public CompareFixture {
 protected:
  void TearDown() override {
    ClearPathway();
    FreeClusterTrees();
    GeneList = GENE_LIST{};
    CompareFixture::TearDown();
  }

  // A list of comparisons written as a run writes it: its option lines, then its rows.
  std::vector<CutFileCase> CompareCases() {
    Load(synth::MakeCompareData({}));
    COMPARE_CRITERIA written;
    constexpr int kRows = 9;
    for (int i = 0; i < kRows; ++i) {
      COMPARE_CRITERION& c = written.entries[static_cast<std::size_t>(i)];
      c.isParenthesis = i % 4 == 3;
      c.combine = i % 4;
      c.baseline = {i % 3};
      c.experiment = {3 + i % 2};
      c.useEoverB = 1;
      c.EoverB = 1.5 + i;
    }
    written.count = kRows;
    std::string text;
    AppendCriteriaBlock(text, written);
    const std::string path = mFolder.Write("comparisons.xls", text);
    const std::size_t options = AfterLine(text, "$NUM_OPTION_LINE=");
    const std::size_t rows = AfterLine(text, "\n", AfterLine(text, "$NUM_CRITERION="));
    const auto read = [](const std::string& file) {
      COMPARE_CRITERIA criteria;
      return ReadCompareResultFile(criteria, file, false);
    };
    return {{"comparison options", path, "option lines", kCompareOptionLines,
             CutsBetweenItems(options, EndsOfLinesStarting(text, options, "$", "$NUM_CRITERION")),
             read},
            {"comparison rows", path, "comparison criterion lines", kRows,
             CutsBetweenItems(rows, EndsOfLinesStarting(text, rows, "$", "[")), read}};
  }

  // A pathway of named and placeholder nodes joined by arrows, saved as the editor saves.
  std::vector<CutFileCase> PathwayCases() {
    ClearPathway();
    constexpr int kNodes = 8;
    for (int i = 0; i < kNodes; ++i) {
      EXPECT_TRUE(AddNode());
      if (i % 3 != 1) SetNodeName(i, "G" + std::to_string(i));
    }
    RenumberUnknownNodes();
    for (int i = 0; i + 1 < kNodes; ++i) EditArrow(i, i + 1, 10 * i, true, i % 3);
    EditArrow(0, kNodes - 1, 5, true, 0);
    ThePathway().currentNode = -1;
    const int arrows = ThePathway().arrowCount;
    const std::string path = mFolder.File("pathway.txt");
    EXPECT_TRUE(WritePathwayFile(path));
    const std::string text = FileTextOf(path);
    const std::size_t nodes = AfterLine(text, "NUM_NODE=");
    const std::size_t arrowLines = AfterLine(text, "NUM_ARROW=");
    const auto read = [](const std::string& file) { return ReadPathwayFile(file); };
    return {
        {"pathway nodes", path, "nodes", kNodes,
         CutsBetweenItems(
             nodes,
             LineEnds(
                 text, nodes,
                 [](std::string_view line) { return line.find("_POS=") != std::string_view::npos; },
                 [](std::string_view line) { return line.starts_with("NUM_ARROW"); })),
         read},
        {"pathway arrows", path, "arrows", static_cast<std::uint64_t>(arrows),
         CutsBetweenItems(arrowLines, EndsOfLinesStarting(text, arrowLines, "ARROW", "")), read}};
  }

  // The trees of a clustered group with planted clusters, as Save Tree writes them; read
  // again as the clustering reads a tree file named as its gene list. Gene nodes and then
  // sample nodes, each tree cut between its nodes or inside a node's line (a line without
  // its line end is no whole node); a file of gene nodes alone has no sample tree.
  std::vector<CutFileCase> TreeCases() {
    const synth::PlantedClusterTruth truth = synth::MakePlantedClusters(
        {.clusters = 3, .genesPerCluster = 6, .samples = 7, .missingPercent = 0});
    InstallClusteringGroup(truth, mFolder);
    EXPECT_TRUE(RunHierarchicalClustering(true));
    const std::string path = mFolder.File("tree.xls");
    EXPECT_TRUE(WriteTreeFile(path.c_str()));
    const std::string text = FileTextOf(path);
    const std::size_t nodes = AfterLine(text, "Name\tNumber");
    const int geneNodes = 2 * truth.GeneCount() - 1;
    const std::vector<std::size_t> ends =
        LineEnds(text, nodes, AnyLine, [](std::string_view) { return false; });
    const auto split = ends.begin() + geneNodes;
    const std::vector<std::size_t> geneEnds(ends.begin(), split);
    const std::vector<std::size_t> sampleEnds(split, ends.end());
    EXPECT_EQ(sampleEnds.size(), 2u * 7 - 1);
    const auto read = [](const std::string& file) {
      TheGroup().Settings().GENE_LIST_FILE = file;
      return RunHierarchicalClustering(true);
    };
    const auto betweenAndInside = [](std::size_t first, const std::vector<std::size_t>& items) {
      std::vector<FileCut> cuts = CutsBetweenItems(first, items);
      for (const FileCut& inside : CutsInsideItems(items)) cuts.push_back(inside);
      return cuts;
    };
    std::vector<FileCut> sampleCuts = betweenAndInside(geneEnds.back(), sampleEnds);
    sampleCuts.erase(sampleCuts.begin());
    return {{"tree file genes", path, "gene nodes", static_cast<std::uint64_t>(geneNodes),
             betweenAndInside(nodes, geneEnds), read},
            {"tree file samples", path, "sample nodes", sampleEnds.size(), sampleCuts, read}};
  }
};

TEST_F(CutFileReadersTest, EveryReaderRefusesItsFileCutBetweenItems) {
  // Each reader's file is made on the group it needs, just before it is cut; the
  // clustering's group replaces the comparison's, so the tree file comes last.
  const std::vector<std::function<std::vector<CutFileCase>()>> readers = {
      [this] { return CompareCases(); }, [this] { return PathwayCases(); },
      [this] { return TreeCases(); }};
  for (const auto& casesOf : readers)
    for (const CutFileCase& c : casesOf()) ExpectCutsRefused(c, mFolder.Path());
}

}  // namespace
