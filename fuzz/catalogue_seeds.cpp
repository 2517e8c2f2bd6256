#include "fuzz/catalogue_seeds.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "engine/array/chip_data.hpp"
#include "engine/base/text_helpers.hpp"
#include "engine/chip/cdf_layout.hpp"
#include "engine/group/group.hpp"
#include "engine/group/sample_grouping.hpp"
#include "engine/jobs/expression_data_file.hpp"
#include "fuzz/fuzz_state.hpp"
#include "fuzz/made_arrays.hpp"
#include "genes/annotation/annotation_import.hpp"
#include "genes/cluster/cluster_engine.hpp"
#include "genes/cluster/cluster_tree.hpp"
#include "genes/cluster/cluster_tree_file.hpp"
#include "genes/compare/compare_criteria.hpp"
#include "genes/compare/compare_result_file.hpp"
#include "genes/pathway/pathway.hpp"
#include "genome/files/chromosome_export.hpp"
#include "genome/files/chromosome_region.hpp"
#include "genome/files/curve_file.hpp"
#include "genome/info/genome_info.hpp"
#include "genome/linkage/merlin_interface.hpp"
#include "platform/byte_reader.hpp"
#include "platform/byte_writer.hpp"
#include "platform/path.hpp"
#include "platform/text_bytes.hpp"
#include "tools/synth/annotation_data.hpp"
#include "tools/synth/array_model.hpp"
#include "tools/synth/array_writers.hpp"
#include "tools/synth/chip_writers.hpp"
#include "tools/synth/ontology_data.hpp"
#include "tools/synth/whole_group.hpp"

namespace catalogue_seeds {

namespace {

// The folder the seeds are written in before they are taken as text: the process's own.
const std::string& SeedFolder() {
  static const std::string folder = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zelko-seeds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

bool WriteText(const std::string& path, const std::string& text) {
  return platform::WriteWholeFile(path, platform::TextBytes(text));
}

}  // namespace

std::string SeedPath(std::string_view name) {
  return platform::JoinPath(SeedFolder(), std::string(name));
}

// The file a writer left at path, as text (empty when it wrote none); the file goes.
std::string TakeFile(const std::string& path, bool wrote) {
  const auto bytes = wrote ? platform::ReadWholeFile(path) : std::nullopt;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The generator's chips: the fuzz state's expression chip and SNP chip, and a chip of
// perfect-match probes for the probe group file.
const synth::ChipTruth& ChipOf(synth::ChipKind kind) {
  static std::vector<std::pair<synth::ChipKind, std::unique_ptr<synth::ChipTruth>>> chips;
  for (const auto& [made, chip] : chips)
    if (made == kind) return *chip;
  synth::ChipOptions options;
  options.kind = kind;
  auto chip = synth::MakeChip(options);
  if (!chip) std::abort();
  chips.emplace_back(kind, std::make_unique<synth::ChipTruth>(std::move(*chip)));
  return *chips.back().second;
}

// A whole group of the expression chip, its side files beside it: an array in each
// cell file form and a scanner image, with their calls.
const synth::WholeGroupTruth& WholeGroup() {
  static const synth::WholeGroupTruth truth = [] {
    synth::WholeGroupOptions options;
    options.forms = {synth::ArrayFileForm::kText, synth::ArrayFileForm::kBinary,
                     synth::ArrayFileForm::kImage};
    options.sideFiles = true;
    std::string error;
    auto made = synth::MakeWholeGroup(options, &error);
    const std::string folder = platform::JoinPath(SeedFolder(), "group");
    std::filesystem::create_directories(folder);
    std::vector<std::string> written;
    // A group that cannot be written leaves its seeds empty, which the loop reports.
    if (!made || !synth::WriteWholeGroup(*made, folder, written, &error)) {
      std::fprintf(stderr, "the seeds' group: %s\n", error.c_str());
      return synth::WholeGroupTruth{};
    }
    return std::move(*made);
  }();
  return truth;
}

std::string GroupFile(const std::string& name) {
  WholeGroup();
  const auto bytes = platform::ReadWholeFile(platform::JoinPath(SeedFolder(), "group/" + name));
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// What a generator function writes to a path, as text.
std::string Written(const std::function<bool(const std::string& path)>& write) {
  const std::string path = SeedPath("seed.tmp");
  return TakeFile(path, write(path));
}

std::vector<std::string> UnitNames() {
  std::vector<std::string> names;
  for (int u = 0; u < Layout.unitCount; ++u)
    names.emplace_back(Layout.units[static_cast<std::size_t>(u)].Name());
  return names;
}

// The fuzz state's genome chromosome with made-up scores and copy numbers.
CHROMOSOME MadeCurve() {
  CHROMOSOME curve;
  if (!curve.Allocate(SampleGrouping.SampleCount(), Layout.unitCount,
                      TablesFor(kChroLinkage, true, false)))
    std::abort();
  curve.dataType = kDataCall;
  for (int u = 0; u < Layout.unitCount; ++u)
    curve.markerStats[static_cast<std::size_t>(u)].summary[kDataCall] = MadeValue(u, 0);
  return curve;
}

bool AllocateCopies(CHROMOSOME& copies) {
  const GroupSettings& settings = TheGroup().Settings();
  const bool parentSpecific = settings.PARENT_SPECIFIC_COPY != 0;
  copies.method = kChroCopyNumber;
  copies.dataType = kDataCopyNumber;
  return copies.Allocate(SampleGrouping.SampleCount(), Layout.unitCount,
                         TablesFor(kChroCopyNumber, ArrayType != 0, parentSpecific)) &&
         copies.SetCopyLayout(parentSpecific, settings.INFER_STEP);
}

std::string CopyNumberExport() {
  CHROMOSOME copies;
  if (!AllocateCopies(copies)) std::abort();
  for (int u = 0; u < Layout.unitCount; ++u)
    for (int s = 0; s < SampleGrouping.SampleCount(); ++s) {
      copies.signal.Row(s)[u] = 20.0f + MadeValue(u, s);
      copies.inferred.Row(s)[u] = MadeValue(u, s) * 3.0f;
    }
  copies.displayInferred = true;
  return Written([&copies](const std::string& path) { return ExportData(copies, path); });
}

// Regions over the generator's chromosomes, as the region summary writes them.
std::string RegionSeed() {
  std::vector<CHRO_REGION_ITEM> regions(4);
  const std::pair<const char*, std::pair<float, float>> places[] = {
      {"1", {0, 1000000}}, {"2", {500000, 1500000}}, {"X", {0, 800000}}, {"3", {900000, 2000000}}};
  for (std::size_t k = 0; k < regions.size(); ++k) {
    regions[k].chromosomeIndex = genome_info.GetChroIndex(places[k].first);
    regions[k].begin = places[k].second.first;
    regions[k].end = places[k].second.second;
    regions[k].name = "region " + std::to_string(k + 1);
  }
  return RegionFileText(regions);
}

// An expression table in the form of the expression export with its row count.
std::string ExternalTableSeed() {
  const std::vector<std::string> names = UnitNames();
  std::string table = std::string(kGctFirstLine) + "\n" + std::to_string(names.size()) + "\t3\n";
  table += "Name\tDescription\tA1\tA2\tA3\n";
  for (std::size_t u = 0; u < names.size(); ++u) {
    table += names[u] + "\tgene " + std::to_string(u);
    for (int a = 0; a < 3; ++a)
      table += "\t" + std::to_string(MadeValue(static_cast<int>(u), a) * 400 + 1000);
    table += "\n";
  }
  return table;
}

// Two comparisons, the second with every test on, as the comparison pages keep them.
std::string CompareListSeed() {
  COMPARE_CRITERIA criteria;
  criteria.working.baseline = {0, 1};
  criteria.working.experiment = {2, 3};
  criteria.working.Pvalue = 0.0100;
  if (!criteria.InsertComparison(0, kCombineAnd, false)) return {};
  criteria.working.baseline = {2};
  criteria.working.experiment = {0, 3};
  criteria.working.usePcall = criteria.working.usePvalue = criteria.working.usePaired = 1;
  criteria.working.useLowerBound = 0;
  if (!criteria.InsertComparison(1, kCombineOr, false)) return {};
  std::string text;
  AppendCriteriaBlock(text, criteria);
  return text;
}

// Leaves of a small tree named as the tree reader below names them: genes g0..g2 of two
// values, samples s0 and s1, clustered as the analysis clusters them.
std::string TreeSeed() {
  auto genes = CLUSTER::Create(3, 2, false);
  auto samples = CLUSTER::Create(2, 3, true);
  if (!genes || !samples) return {};
  for (int g = 0; g < 3; ++g) {
    CLUSTER_NODE& leaf = genes->Node(g);
    leaf.item = g;
    for (int j = 0; j < 2; ++j) {
      const auto k = static_cast<std::size_t>(j);
      leaf.profile[k] = MadeValue(g, j) - 2.0;
      leaf.values[k] = static_cast<float>(leaf.profile[k]);
      leaf.errors[k] = 0.125f;
    }
  }
  for (int j = 0; j < 2; ++j) samples->Node(j).item = j;
  genes->options.clusterGenes = true;
  genes->options.clusterSamples = true;
  if (!ClusterTrees(*genes, samples.get())) return {};
  TreeFileNames names;
  names.geneName = [](int item) { return "g" + std::to_string(item); };
  names.sampleName = [](int sample) { return "s" + std::to_string(sample); };
  return Written(
      [&](const std::string& path) { return WriteTreeFile(path, *genes, samples.get(), names); });
}

// A pathway as the editor leaves it: named genes and a placeholder, arrows of the three
// interactions with their lags.
std::string PathwaySeed() {
  ClearPathway();
  for (int k = 0; k < 4; ++k)
    if (!AddNode()) return {};
  SetNodeName(0, "GENE1");
  SetNodeName(1, "Unknown");
  SetNodeName(2, "gene three");
  SetNodeName(3, "ps_4");
  if (!EditArrow(0, 1, 1, true, kActivation) || !EditArrow(1, 2, 0, true, kInhibition) ||
      !EditArrow(2, 3, 2, true, kBinding) || !EditArrow(3, 0, 0, true, kActivation))
    return {};
  std::string text = Written([](const std::string& path) { return WritePathwayFile(path); });
  ClearPathway();
  return text;
}

// The MERLIN output of the first chromosome's markers as the linkage program lays it out.
std::string MerlinSeed() {
  CHROMOSOME chro;
  if (!chro.Allocate(SampleGrouping.SampleCount(), Layout.unitCount,
                     TablesFor(kChroLinkage, true, false)))
    return {};
  std::string merlin =
      "MERLIN 1.1\nAnalysing ...\nPhenotype: disease [ALL], 3 persons\n"
      "==================================================\n"
      "       POSITION  Zmean  pvalue   delta    LOD  pvalue\n"
      "--------------------------------------------------\n\n";
  int k = 0;
  for (const int unit : ChromosomeMarkers(chro, 0)) {
    const std::string name(Layout.units[static_cast<std::size_t>(unit)].Name());
    merlin += name + " " + std::to_string(MadeValue(unit, 0) - 1.5f) + " 0.2 0.1 0.3 0.4\n";
    if (++k % 5 == 0) merlin += name + " na na na na na\n";
  }
  return merlin;
}

const synth::GenomeTruth& Genome() {
  static const synth::GenomeTruth genome = [] {
    synth::GenomeOptions options;
    options.snpArray = true;
    return synth::MakeGenome(UnitNames(), options);
  }();
  return genome;
}

std::string TextCdfSeed() {
  return Written([](const std::string& path) {
    return synth::WriteTextCdf(ChipOf(synth::ChipKind::kExpression), path);
  });
}

std::string CelSeed(synth::CelForm form) {
  synth::ArrayOptions options;
  const auto array = synth::MakeArray(ChipOf(synth::ChipKind::kExpression), options);
  if (!array) return {};
  return Written([&](const std::string& path) { return synth::WriteCel(*array, form, path); });
}

const AnnotationFiles& Annotation() {
  static const AnnotationFiles files = [] {
    AnnotationFiles made;
    FuzzStart(FuzzLayout::kLoaded);
    const std::string work = SeedPath("annotation");
    std::filesystem::create_directories(work);
    synth::OntologyOptions ontologyOptions;
    ontologyOptions.terms = 60;
    ontologyOptions.deepBranch = 22;
    const synth::OntologyTruth ontology = synth::MakeOntology(ontologyOptions);
    if (!synth::WriteOntologyFiles(ontology, work, ".ontology")) return made;
    std::vector<synth::AnnotationTerm> terms;
    for (const synth::OntologyTerm& term : ontology.terms)
      terms.push_back({term.idText, term.name});
    synth::AnnotationOptions options;
    options.minGoTerms = 1;
    options.domains = 8;
    made.csv = synth::MakeAnnotation(UnitNames(), terms, options).text;
    synth::OrthologOptions orthologs;
    orthologs.otherChipType = ANNOT_IMPORT{}.otherArrayType;
    made.orthologs = synth::MakeOrthologs(UnitNames(), orthologs).text;
    const char* kinds[] = {"process", "function", "component"};
    for (std::size_t k = 0; k < made.ontologies.size(); ++k)
      made.ontologies[k] =
          TakeFile(platform::JoinPath(work, std::string(kinds[k]) + ".ontology"), true);
    ANNOT_IMPORT record;
    record.csvPath = platform::JoinPath(work, "annotation.csv");
    record.ontologyPath = platform::JoinPath(work, "process.ontology");
    if (!WriteText(record.csvPath, made.csv) ||
        !WriteText(record.ontologyPath, made.ontologies[0]) || !ReadCsvHeader(record))
      return made;
    MakeInfoFileName(record);
    if (!MakeInformationFile(record)) return made;
    made.geneInfo = TakeFile(record.outputPath, true);
    made.ontologyTable = TakeFile(ChangeExtension(record.outputPath, " Gene Ontology.xls"), true);
    made.domainTable = TakeFile(ChangeExtension(record.outputPath, " Protein Domain.xls"), true);
    return made;
  }();
  return files;
}

}  // namespace catalogue_seeds
