#include "fuzz/reader_catalogue.hpp"

#include <cstdio>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/array/cel_file_data.hpp"
#include "engine/array/cel_reader.hpp"
#include "engine/array/chip_data.hpp"
#include "engine/array/dat_reader.hpp"
#include "engine/base/fuzz_support.hpp"
#include "engine/base/text_helpers.hpp"
#include "engine/chip/binary_cdf_reader.hpp"
#include "engine/chip/cdf_file_data.hpp"
#include "engine/chip/cdf_layout.hpp"
#include "engine/chip/layout_cache.hpp"
#include "engine/chip/pgf_reader.hpp"
#include "engine/chip/probe_set_mask.hpp"
#include "engine/chip/probe_tab_reader.hpp"
#include "engine/chip/text_cdf_reader.hpp"
#include "engine/group/gene_list.hpp"
#include "engine/group/group.hpp"
#include "engine/group/group_settings.hpp"
#include "engine/group/sample_grouping.hpp"
#include "engine/group/sample_info.hpp"
#include "engine/jobs/data_file_search.hpp"
#include "engine/jobs/external_data.hpp"
#include "engine/model/psi_file.hpp"
#include "engine/services/log_channel.hpp"
#include "engine/services/running_scope.hpp"
#include "fuzz/catalogue_seeds.hpp"
#include "fuzz/installer_entries.hpp"
#include "fuzz/made_arrays.hpp"
#include "fuzz/reader_entries.hpp"
#include "genes/annotation/annotation_import.hpp"
#include "genes/annotation/go_graph.hpp"
#include "genes/cluster/cluster_tree.hpp"
#include "genes/cluster/cluster_tree_file.hpp"
#include "genes/compare/compare_criteria.hpp"
#include "genes/compare/compare_result_file.hpp"
#include "genes/info/gene_info.hpp"
#include "genes/info/term_table.hpp"
#include "genes/lda/lda_result.hpp"
#include "genes/lda/lda_result_file.hpp"
#include "genes/pathway/pathway.hpp"
#include "genome/chromosome/chromosome.hpp"
#include "genome/files/chromosome_export.hpp"
#include "genome/files/chromosome_region.hpp"
#include "genome/files/curve_file.hpp"
#include "genome/info/genome_info.hpp"
#include "genome/info/reference_genotypes.hpp"
#include "genome/info/snp_info.hpp"
#include "genome/linkage/merlin_interface.hpp"
#include "genome/linkage/pedigree.hpp"
#include "platform/path.hpp"
#include "tools/synth/chip_model.hpp"
#include "tools/synth/chip_writers.hpp"
#include "tools/synth/expected_layout.hpp"
#include "tools/synth/genome_pedigree.hpp"
#include "tools/synth/genome_pedigree_files.hpp"
#include "tools/synth/genome_reference.hpp"
#include "tools/synth/result_writers.hpp"

namespace {

using platform::TextForm;
using namespace catalogue_seeds;

// The values a reader took, one field after another.
class Digest {
 public:
  template <typename T>
  requires std::is_arithmetic_v<T> Digest& operator<<(T value) {
    char text[40];
    if constexpr (std::is_floating_point_v<T>)
      std::snprintf(text, sizeof text, "%.9g|", static_cast<double>(value));
    else
      std::snprintf(text, sizeof text, "%lld|", static_cast<long long>(value));
    mText += text;
    return *this;
  }
  Digest& operator<<(std::string_view text) {
    mText.append(text);
    mText += '|';
    return *this;
  }
  Digest& operator<<(const char* text) { return *this << std::string_view(text); }
  Digest& operator<<(const std::string& text) { return *this << std::string_view(text); }
  template <typename T>
  Digest& operator<<(const std::vector<T>& values) {
    *this << values.size();
    for (const T& value : values) *this << value;
    return *this;
  }
  std::string Text() && { return std::move(mText); }

 private:
  std::string mText;
};

std::optional<std::string> Read(bool read, Digest&& digest) {
  if (!read) return std::nullopt;
  return std::move(digest).Text();
}

// What a reader of the chip description leaves in the layout.
Digest& AddLayout(Digest& digest) {
  digest << Layout.dimension << Layout.unitCount;
  for (int u = 0; u < Layout.unitCount && static_cast<std::size_t>(u) < Layout.units.size(); ++u) {
    const UNIT_RECORD& unit = Layout.units[static_cast<std::size_t>(u)];
    digest << unit.Name() << unit.pairCount << unit.firstPosition;
  }
  std::uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](std::int64_t value) {
    hash = (hash ^ static_cast<std::uint64_t>(value)) * 1099511628211ull;
  };
  for (const CELL_RECORD& cell : Layout.cells) {
    mix(cell.unit);
    mix(cell.pair);
    mix(cell.value);
    mix(cell.kind);
  }
  return digest << Layout.cells.size() << hash;
}

// What a reader of an array leaves in it.
Digest& AddArray(Digest& digest, const CHIP_DATA& chip) {
  digest << chip.plane1 << chip.plane2 << chip.calls.size();
  for (const char call : chip.calls) digest << static_cast<int>(call);
  digest << chip.triples.size();
  for (const VALUE_TRIPLE& triple : chip.triples)
    digest << triple.value << triple.stdErr << triple.outlier;
  return digest;
}

Digest& AddChromosome(Digest& digest, const CHROMOSOME& chro, int type) {
  for (const MarkerStats& stats : chro.markerStats) digest << stats.summary[type];
  return digest;
}

std::optional<std::string> ExternalTableRead(const std::string& path) {
  std::string& setting = TheGroup().Settings().EXTERNAL_DATA_FILE;
  const std::string kept = std::exchange(setting, path);
  const bool read = ReadExternalData();
  setting = kept;
  Digest digest;
  AddLayout(digest);
  for (int a = 0; a < TheGroup().NumArrays(); ++a) {
    const ArraySlot& slot = TheGroup().Array(a);
    digest << slot.name;
    for (const VALUE_TRIPLE& triple : slot.values) digest << triple.value;
  }
  return Read(read, std::move(digest));
}

std::optional<std::string> CompareListRead(const std::string& path) {
  COMPARE_CRITERIA criteria;
  ArrayListFileChosen = true;
  const bool read = ReadCompareResultFile(criteria, path, false);
  ArrayListFileChosen = false;
  const GroupSettings& s = TheGroup().Settings();
  Digest digest;
  digest << s.FILTER_INPUT_LIST << s.FILTER_INPUT_USE << s.CONSIDER_ERROR << s.OMIT_VOSK
         << criteria.count;
  for (const COMPARE_CRITERION& c : criteria.Entries())
    digest << c.isParenthesis << c.combine << c.baseline << c.experiment << c.useEminusB
           << c.useBminusE << c.useEoverB << c.useBoverE << c.usePcall << c.useLowerBound
           << c.usePvalue << c.usePaired << c.EminusB << c.BminusE << c.PcallB << c.PcallE
           << c.EoverB << c.BoverE << c.Pvalue << c.pairPvalue;
  return Read(read, std::move(digest));
}

Digest& AddTree(Digest& digest, const CLUSTER& tree) {
  for (int n = 0; n < tree.NodeCount(); ++n) {
    const CLUSTER_NODE& node = tree.Node(n);
    digest << node.item << node.parent << node.child1 << node.child2 << node.height << node.weight
           << node.values << node.errors;
  }
  return digest;
}

std::optional<std::string> TreeRead(const std::string& path) {
  FuzzTrees trees = MakeFuzzTrees();
  bool samplesRead = false;
  const RaisedAnalysisRunning running;
  const bool read =
      ReadTreeFileInto(path, *trees.genes, trees.samples.get(), trees.names, &samplesRead);
  // The form tells nothing of a sample tree to come: a file cut just before it is a file
  // without one, which the group's read takes with this red line, leaving the samples
  // unclustered.
  if (read && !samplesRead) {
    LogMessage(kSampleTreeNotFoundMessage, 0, kLogRed);
    return std::nullopt;
  }
  Digest digest;
  digest << samplesRead;
  AddTree(digest, *trees.genes);
  if (samplesRead) AddTree(digest, *trees.samples);
  return Read(read, std::move(digest));
}

std::optional<std::string> PathwayRead(const std::string& path) {
  const bool read = ReadPathwayFile(path);
  const PATHWAY& pathway = ThePathway();
  Digest digest;
  digest << pathway.nodeCount << pathway.arrowCount;
  for (int n = 0; n < pathway.nodeCount; ++n) {
    const PATHWAY_NODE& node = pathway.nodes[static_cast<std::size_t>(n)];
    digest << node.left << node.top << node.right << node.bottom << node.placeholder << node.name;
  }
  for (int a = 0; a < pathway.arrowCount; ++a) {
    const PATHWAY_ARROW& arrow = pathway.arrows[static_cast<std::size_t>(a)];
    digest << arrow.startNode << arrow.endNode << arrow.effectTime << arrow.interaction;
  }
  return Read(read, std::move(digest));
}

std::optional<std::string> MerlinRead(const std::string& path) {
  CHROMOSOME chro;
  const bool read = chro.Allocate(0, Layout.unitCount, TablesFor(kChroLinkage, true, false)) &&
                    ReadMerlinResult(path, chro, ChromosomeMarkers(chro, 0));
  Digest digest;
  AddChromosome(digest, chro, kDataCall);
  return Read(read, std::move(digest));
}

std::optional<std::string> GenomeTableRead(bool (GENOME_INFO::*read)(const std::string&),
                                           const std::string& path) {
  GENOME_INFO table;
  const bool done = (table.*read)(path);
  Digest digest;
  for (const UNIT_POS& unit : table.Unit)
    digest << unit.chro << unit.pos << unit.second << unit.strand << unit.text << unit.rate[0]
           << unit.rate[1] << unit.rate[2];
  for (const REFGENE_ENTRY& gene : table.refGenes)
    digest << gene.chro << gene.start << gene.end << gene.geneId << gene.name;
  for (const CYTOBAND& band : table.bands)
    digest << band.chro << band.start << band.end << band.name << band.stain;
  return Read(done, std::move(digest));
}

std::optional<std::string> GeneInfoRead(const std::string& path) {
  const RaisedAnalysisRunning running;
  const bool read = ReadGeneInfoFile(path, true);
  Digest digest;
  digest << GeneInfo.numColumns;
  for (const std::string& name : GeneInfo.columnNames) digest << name;
  for (const GENE_INFO& gene : GeneInfo.genes) {
    digest << gene.Identifier << gene.LocusLink << gene.Name << gene.Description;
    for (const std::string_view term : gene.termText) digest << term;
  }
  return Read(read, std::move(digest));
}

std::optional<std::string> GeneListRead(const std::string& path) {
  const RaisedAnalysisRunning running;
  bool treeFile = false;
  const bool read = ReadGeneList(&treeFile, path, true) >= 0;
  Digest digest;
  digest << treeFile << GeneList.length << GeneList.NumInteresting << GeneList.headerText;
  for (const GeneListEntry& entry : GeneList.entries) digest << entry.listed << entry.unit;
  digest << GeneList.lineTexts;
  return Read(read, std::move(digest));
}

// The seeds' group's arrays as the group's, for the files that name them.
void TakeGroupArrays() {
  for (const synth::GroupArrayFile& array : WholeGroup().arrays) {
    TheGroup().NextArraySlot().name = array.name;
    if (!TheGroup().CountArray()) return;
  }
  SampleGrouping.SetDefaultGrouping();
}

std::optional<std::string> ArrayListRead(const std::string& path) {
  TakeGroupArrays();
  SampleGrouping.ReadArrayListFile(path);
  Digest digest;
  digest << SampleGrouping.SampleCount() << SampleGrouping.GroupCount();
  for (int s = 0; s < SampleGrouping.SampleCount(); ++s)
    digest << SampleGrouping.SampleName(s) << SampleGrouping.GetGroupOfSample(s);
  return Read(UseArrayList != 0, std::move(digest));
}

std::optional<std::string> SampleInfoRead(const std::string& path) {
  TakeGroupArrays();
  SAMPLE_INFO info;
  const bool read = info.ReadSampleInfoFile(path);
  Digest digest;
  digest << info.ColumnCount() << info.RowCount();
  for (int c = 0; c < info.ColumnCount(); ++c) {
    digest << info.Column(c).name << info.Column(c).numeric << info.Column(c).CategoryCount();
    for (int r = 0; r < info.RowCount(); ++r)
      digest << info.CategoryOf(r, c) << info.NumericValue(r, c);
  }
  return Read(read, std::move(digest));
}

std::optional<std::string> SnpInfoRead(const std::string& path) {
  const bool read = ReadSnpInfoFile(path);
  Digest digest;
  for (const SNP_INFO& snp : snp_info_table.snps)
    digest << snp.id << snp.secondText << snp.fragmentLength << snp.alleleFrequency[0]
           << snp.alleleFrequency[1] << snp.alleleFrequency[2];
  return Read(read, std::move(digest));
}

std::optional<std::string> ReferenceRead(const std::string& path) {
  REFERENCE_GENOTYPES reference;
  const bool read = reference.ReadRefGenotypeFile(path.c_str());
  Digest digest;
  digest << reference.sampleCount << reference.unitCount;
  for (int s = 0; s < reference.sampleCount; ++s)
    for (int u = 0; u < reference.unitCount; ++u) digest << reference.Call(s, u);
  return Read(read, std::move(digest));
}

// A reader that fills the layout, run from the state the catalogue entry starts in.
std::optional<std::string> LayoutRead(bool read) {
  Digest digest;
  AddLayout(digest);
  return Read(read, std::move(digest));
}

// A chip file reader that fills the layout, its cache sent to cachePath.
std::optional<std::string> ChipFileRead(const std::string& cachePath,
                                        const std::function<bool()>& read) {
  Layout.cachePath = cachePath;
  return LayoutRead(read());
}

std::optional<std::string> ArrayDigest(bool (CHIP_DATA::*read)(const char*),
                                       const std::string& path) {
  const RaisedAnalysisRunning running;
  CHIP_DATA chip;
  const bool done = (chip.*read)(path.c_str());
  Digest digest;
  return Read(done, std::move(AddArray(digest, chip)));
}

Digest& AddTerms(Digest& digest, const TERM_SET& terms) {
  digest << terms.Count();
  for (int t = 0; t < terms.Count(); ++t) {
    const TERM_ENTRY& entry = terms.Entry(t);
    digest << entry.id << entry.name << entry.parentCount << entry.childCount;
  }
  return digest;
}

}  // namespace

const std::vector<CatalogueReader>& ReaderCatalogue() {
  constexpr FuzzLayout empty = FuzzLayout::kEmpty;
  constexpr FuzzLayout loaded = FuzzLayout::kLoaded;
  constexpr FuzzLayout genome = FuzzLayout::kGenome;
  const auto group = [](const char* name) { return [name] { return GroupFile(name); }; };
  static const std::vector<CatalogueReader> readers = {
      {.name = "annotation index",
       .layout = loaded,
       .entry = FuzzReadAnnotationIndex,
       .length = Length::kLines,
       .fileName = "genes Gene Ontology.xls",
       .seed = [] { return Annotation().ontologyTable; },
       .digest =
           [](const std::string& path) {
             TERM_TABLE table;
             const bool read = ReadAnnotationIndex(table, path);
             Digest digest;
             digest << table.numericIds << table.Count();
             for (int t = 0; t < table.Count(); ++t)
               digest << table.Name(t) << table.NumericId(t) << table.GeneCount(t);
             return Read(read, std::move(digest));
           }},
      {.name = "array list",
       .layout = loaded,
       .entry = FuzzReadArrayListFile,
       .form = TextForm::kArrayList,
       .length = Length::kLines,
       .fileName = "group.arrays.txt",
       .seed = group("group.arrays.txt"),
       .digest = ArrayListRead},
      {.name = "binary chip description",
       .layout = empty,
       .says = Says::kNothing,
       .entry = FuzzExtractBinaryCDF,
       .binary = true,
       .fileName = "chip.cdf",
       .seed =
           [] {
             return Written([](const std::string& path) {
               return synth::WriteBinaryCdf(ChipOf(synth::ChipKind::kExpression), path);
             });
           },
       .digest =
           [](const std::string& path) {
             return ChipFileRead(path + ".bin", [&] { return ExtractBinaryCDF(path, ""); });
           }},
      {.name = "binary cell file",
       .layout = loaded,
       .says = Says::kNothing,
       .entry = FuzzReadBinaryCel,
       .binary = true,
       .fileName = "array.CEL",
       .seed = [] { return CelSeed(synth::CelForm::kBinary); },
       .digest =
           [](const std::string& path) { return ArrayDigest(&CHIP_DATA::ReadBinaryCel, path); }},
      {.name = "chip cache",
       .layout = empty,
       .entry = FuzzReadCdfCache,
       .binary = true,
       .fileName = "chip.cdf.bin",
       .seed =
           [] {
             FuzzStart(FuzzLayout::kLoaded);
             const std::string path = SeedPath("cache.tmp");
             Layout.cachePath = path;
             std::string cache = TakeFile(path, SaveCdfCache());
             FuzzStart(FuzzLayout::kEmpty);
             return cache;
           },
       .digest = [](const std::string& path) { return LayoutRead(ReadCdfCache(path, true)); }},
      {.name = "chip description data",
       .layout = empty,
       .says = Says::kNothing,
       .entry = FuzzCdfFileData,
       .fileName = "chip.cdf",
       .seed = TextCdfSeed,
       .digest =
           [](const std::string& path) {
             CDF_FILE_DATA file;
             file.SetFileName(path);
             const bool read = file.Read(false);
             Digest digest;
             digest << file.header.unitCount << file.header.cols << file.header.rows
                    << file.header.reference << file.unitNames;
             for (const CdfUnit& unit : file.units) {
               digest << unit.numAtoms << unit.numBlocks << unit.numCells << unit.unitNumber
                      << unit.unitType << unit.direction << unit.cellsPerAtom;
               for (const CdfBlock& block : unit.blocks) {
                 digest << block.name << block.numAtoms << block.numCells << block.firstAtom
                        << block.lastAtom << block.cellsPerAtom << block.direction;
                 for (const CdfCell& cell : block.cells)
                   digest << cell.atom << cell.indexPosition << cell.x << cell.y << cell.probeBase
                          << cell.targetBase;
               }
             }
             return Read(read, std::move(digest));
           }},
      {.name = "cell file data",
       .layout = loaded,
       .says = Says::kNothing,
       .entry = FuzzCelFileData,
       .fileName = "array.CEL",
       .seed = [] { return CelSeed(synth::CelForm::kText); },
       .digest =
           [](const std::string& path) {
             CEL_FILE_DATA file;
             file.SetFileName(path);
             const bool read = file.Read(false);
             Digest digest;
             digest << file.CellCount();
             for (std::size_t c = 0; read && c < file.CellCount(); ++c) {
               const CelEntry cell = file.Cell(c);
               digest << cell.mean << cell.standardDeviation << cell.x << cell.y << cell.pixelCount
                      << cell.masked;
             }
             return Read(read, std::move(digest));
           }},
      {.name = "CIF",
       .layout = empty,
       .says = Says::kNothing,
       .entry = FuzzConvertCif,
       .noCutLoop = "an installer file: cut through the install road by the installer's tests"},
      {.name = "CIF definition",
       .layout = empty,
       .says = Says::kNothing,
       .entry = FuzzConvertCifDefinition,
       .noCutLoop = "an installer file: cut through the install road by the installer's tests"},
      {.name = "compare result",
       .layout = loaded,
       .says = Says::kNothing,
       .entry = FuzzReadCompareResultFile,
       .fileName = "compare.xls",
       .seed = CompareListSeed,
       .digest = CompareListRead},
      {.name = "curve file",
       .layout = genome,
       .entry = FuzzReadCurveFile,
       .fileName = "curve.xls",
       .seed =
           [] {
             const CHROMOSOME curve = MadeCurve();
             return Written(
                 [&curve](const std::string& path) { return WriteCurveFile(curve, path); });
           },
       .digest =
           [](const std::string& path) {
             CHROMOSOME chro;
             const bool read =
                 chro.Allocate(0, Layout.unitCount, ChroTables{}) && ReadCurveFile(chro, path);
             Digest digest;
             return Read(read, std::move(AddChromosome(digest, chro, kDataCall)));
           }},
      {.name = "cytoband",
       .layout = loaded,
       .entry = FuzzReadCytoband,
       .length = Length::kLines,
       .fileName = "cytoband.txt",
       .seed = [] { return synth::CytobandText(synth::MakeCytobands(Genome(), 3)); },
       .digest =
           [](const std::string& path) {
             return GenomeTableRead(&GENOME_INFO::ReadCytobandFile, path);
           }},
      {.name = "scanner image",
       .layout = loaded,
       .says = Says::kNothing,
       .entry = FuzzExtractDat,
       .binary = true,
       .slowRead = true,
       .fileName = "array.DAT",
       .seed = [] { return GroupFile(WholeGroup().arrays.back().dataFile); },
       .digest =
           [](const std::string& path) {
             const RaisedAnalysisRunning running;
             DAT image;
             const bool read = image.ExtractDat(path.c_str());
             Digest digest;
             digest << image.imageWidth << image.cellValues << image.cellErrors;
             return Read(read, std::move(digest));
           }},
      {.name = "scanner image header",
       .layout = loaded,
       .says = Says::kNothing,
       .entry = FuzzReadDataFileHeader,
       .noCutLoop = "reads the head of a file only: what follows may be cut"},
      {.name = "data file list",
       .layout = loaded,
       .entry = FuzzReadDataFileList,
       .form = TextForm::kDataFileList,
       .noCutLoop = "opens the arrays it lists, which the loop does not lay beside it"},
      {.name = "data lines",
       .layout = empty,
       .says = Says::kNothing,
       .entry = FuzzCopyDataLines,
       .noCutLoop = "an installer file: cut through the install road by the installer's tests"},
      {.name = "external data",
       .layout = loaded,
       .entry = FuzzReadExternalData,
       .fileName = "external.txt",
       .seed = ExternalTableSeed,
       .digest = ExternalTableRead},
      {.name = "gene information",
       .layout = loaded,
       .entry = FuzzReadGeneInfoFile,
       .length = Length::kLines,
       .fileName = "genes.txt",
       .seed = group("group.genes.txt"),
       .digest = GeneInfoRead},
      {.name = "gene list",
       .layout = loaded,
       .entry = FuzzReadGeneList,
       .form = TextForm::kGeneList,
       .length = Length::kLines,
       .fileName = "genes.txt",
       .seed =
           [] {
             std::string list = "Probe set\tGene\n";
             for (const std::string& name : UnitNames()) list += name + "\tgene of " + name + "\n";
             return list;
           },
       .digest = GeneListRead},
      {.name = "genome information",
       .layout = loaded,
       .entry = FuzzReadGenomeInfo,
       .length = Length::kLines,
       .fileName = "genome_info.txt",
       .seed = [] { return synth::GenomeInfoText(Genome()); },
       .digest =
           [](const std::string& path) {
             return GenomeTableRead(&GENOME_INFO::ReadGenomeInfoFile, path);
           }},
      {.name = "genotype calls",
       .layout = genome,
       .entry = FuzzReadGenotypeCallFile,
       .length = Length::kLines,
       .fileName = "array.txt",
       .seed =
           [] {
             const synth::ChipTruth& chip = ChipOf(synth::ChipKind::kSnp2);
             return Written([&chip](const std::string& path) {
               return synth::WriteGenotypeCalls(chip, synth::MakeGenotypes(chip, 3), path,
                                                synth::GenotypeForm::kCallWords);
             });
           },
       .digest =
           [](const std::string& path) {
             CHIP_DATA chip;
             chip.AllocateUnitTables();
             const std::string dataFile = ChangeExtension(path, ArrayType == 1 ? "B.CEL" : ".CEL");
             const bool read = chip.ReadGenotypeCallFile(dataFile.c_str());
             Digest digest;
             return Read(read, std::move(AddArray(digest, chip)));
           }},
      {.name = "inferred copy numbers",
       .layout = genome,
       .entry = FuzzReadInferredCopyFile,
       .fileName = "inferred_copy.xls",
       .seed = CopyNumberExport,
       .digest =
           [](const std::string& path) {
             CHROMOSOME chro;
             const bool read = AllocateCopies(chro) && ReadInferredCopyFile(chro, path);
             Digest digest;
             for (int s = 0; s < chro.sampleCount; ++s)
               for (int u = 0; u < Layout.unitCount; ++u) digest << chro.inferred.Row(s)[u];
             return Read(read, std::move(digest));
           }},
      {.name = "probe groups",
       .layout = empty,
       .says = Says::kNothing,
       .entry = FuzzReadPgfWithoutCache,
       // Its count is of probe sets; the probes of the last one have none.
       .length = Length::kLines,
       .slowRead = true,
       .fileName = "chip.pgf",
       .seed =
           [] {
             return Written([](const std::string& path) {
               return synth::WritePgf(ChipOf(synth::ChipKind::kPmOnly), path);
             });
           },
       .digest =
           [](const std::string& path) {
             // Below the file itself, which is no folder: no cache is written.
             return ChipFileRead(path + "/chip.pgf.bin", [&] { return ReadPgfFile(path); });
           }},
      {.name = "probe set mask",
       .layout = loaded,
       .says = Says::kNothing,
       .entry = FuzzApplyProbeSetMask,
       .form = TextForm::kProbeSetMask,
       .length = Length::kLines,
       .fileName = "mask.txt",
       .seed =
           [] {
             const synth::ChipTruth& chip = ChipOf(synth::ChipKind::kExpression);
             return Written([&chip](const std::string& path) {
               return synth::WriteMask(synth::MakeMask(chip, 7), path);
             });
           },
       .digest = [](const std::string& path) { return LayoutRead(ApplyProbeSetMask(path)); }},
      {.name = "probe tab",
       .layout = loaded,
       .says = Says::kNothing,
       .entry = FuzzReadProbeTabFile,
       .length = Length::kLines,
       .fileName = "fuzz_probe_tab",
       .seed =
           [] {
             const synth::ChipTruth& chip = ChipOf(synth::ChipKind::kExpression);
             return Written([&chip](const std::string& path) {
               return synth::WriteProbeTab(synth::MakeProbeTab(chip, 5, false), path);
             });
           },
       .digest =
           [](const std::string& path) {
             return LayoutRead(ReadProbeTabFile(platform::ParentFolder(path) + "/fuzz.cdf"));
           }},
      {.name = "PSI",
       .layout = loaded,
       .says = Says::kNothing,
       .entry = FuzzReadPsiFile,
       .binary = true,
       .fileName = "array.psi",
       .seed =
           [] {
             PSI_FILE psi;
             if (!psi.AllocPsiPlanes()) return std::string();
             for (int u = 0; u < Layout.unitCount; ++u) psi.SetPresentFraction(u, MadeValue(u, 1));
             return Written([&psi](const std::string& path) { return psi.WritePsiFile(path); });
           },
       .digest =
           [](const std::string& path) {
             PSI_FILE psi;
             const bool read = psi.ReadPsiFile(path);
             Digest digest;
             digest << psi.chipType << psi.width << psi.unitCount << psi.method;
             const auto cells =
                 static_cast<std::size_t>(psi.width) * static_cast<std::size_t>(psi.width);
             for (std::size_t c = 0; read && psi.HasPlanes() && c < cells; ++c)
               digest << psi.PhiAt(c) << psi.StdErrAt(c) << psi.OutlierAt(c);
             for (int u = 0; read && psi.HasPlanes() && u < psi.unitCount; ++u)
               digest << psi.PresentFraction(u);
             return Read(read, std::move(digest));
           }},
      {.name = "QVF",
       .layout = loaded,
       .says = Says::kNothing,
       .entry = FuzzReadExisting,
       .binary = true,
       .fileName = "array.qvf",
       .seed =
           [] {
             CHIP_DATA made = MadeArray(SeedPath("array.CEL"), false);
             return TakeFile(made.QvfPath(), made.WriteQvf());
           },
       .digest =
           [](const std::string& path) {
             CHIP_DATA chip;
             const bool saved = std::exchange(ProbeLevelFlag, true);
             const bool read = chip.ReadExisting(path.c_str());
             ProbeLevelFlag = saved;
             Digest digest;
             return Read(read, std::move(AddArray(digest, chip)));
           }},
      {.name = "reference genotypes",
       .layout = loaded,
       .entry = FuzzReadRefGenotypeFile,
       .length = Length::kLines,
       .fileName = "reference.txt",
       .seed =
           [] {
             synth::ReferenceGenotypeOptions options;
             options.samples = 4;
             const auto truth = synth::MakeReferenceGenotypes(UnitNames(), options);
             return Written([&truth](const std::string& path) {
               return synth::WriteReferenceGenotypes(truth, path);
             });
           },
       .digest = ReferenceRead},
      {.name = "refGene",
       .layout = loaded,
       .entry = FuzzReadRefGene,
       .length = Length::kLines,
       .fileName = "refgene.txt",
       .seed = [] { return synth::RefGeneText(synth::MakeRefGenes(Genome(), 12, 3)); },
       .digest =
           [](const std::string& path) { return GenomeTableRead(&GENOME_INFO::ReadFile, path); }},
      {.name = "region file",
       .layout = genome,
       .entry = FuzzReadRegionFile,
       .length = Length::kLines,
       .fileName = "regions.txt",
       .seed = RegionSeed,
       .digest =
           [](const std::string& path) {
             CHRO_REGION regions;
             const bool read = regions.ReadRegionFile(path);
             Digest digest;
             for (const CHRO_REGION_ITEM& region : regions.items)
               digest << region.chromosomeIndex << region.begin << region.end << region.name
                      << region.first << region.last << region.markerCount;
             return Read(read, std::move(digest));
           }},
      {.name = "result text",
       .layout = loaded,
       .says = Says::kNothing,
       .entry = FuzzReadResultTextFile,
       .length = Length::kLines,
       .fileName = "array.txt",
       .seed = group("group01.txt"),
       .digest =
           [](const std::string& path) {
             CHIP_DATA chip;
             chip.AllocateUnitTables();
             chip.AllocatePlanes(Layout.dimension);
             const bool read = chip.ReadResultTextFile(ChangeExtension(path, ".CEL").c_str());
             Digest digest;
             return Read(read, std::move(AddArray(digest, chip)));
           }},
      {.name = "sample information",
       .layout = loaded,
       .entry = FuzzReadSampleInfoFile,
       .form = TextForm::kSampleInfo,
       .length = Length::kLines,
       .fileName = "group.samples.txt",
       .seed = group("group.samples.txt"),
       .digest = SampleInfoRead},
      {.name = "group settings",
       .layout = empty,
       .entry = FuzzReadSettingsFile,
       .form = TextForm::kSettings,
       .noCutLoop = "edited by hand, and every key may be left out: a file cut at a line end "
                    "is a whole one, and its last line may lack its line end"},
      {.name = "SNP information",
       .layout = loaded,
       .entry = FuzzReadSnpInfo,
       .length = Length::kLines,
       .fileName = "snp_info.txt",
       .seed = [] { return synth::SnpInfoText(synth::MakeSnpInfo(UnitNames(), 4)); },
       .digest = SnpInfoRead},
      {.name = "text chip description",
       .layout = empty,
       .entry = FuzzReadTextCdf,
       .fileName = "chip.cdf",
       .seed = TextCdfSeed,
       .digest =
           [](const std::string& path) {
             return ChipFileRead(path + ".bin", [&] { return ReadTextCdf(path, ""); });
           }},
      {.name = "text cell file",
       .layout = loaded,
       .says = Says::kNothing,
       .entry = FuzzReadTextCel,
       .fileName = "array.CEL",
       .seed = [] { return CelSeed(synth::CelForm::kText); },
       .digest =
           [](const std::string& path) { return ArrayDigest(&CHIP_DATA::ReadTextCel, path); }},
      {.name = "tree file",
       .layout = loaded,
       .entry = FuzzReadTreeFile,
       .fileName = "tree.txt",
       .seed = TreeSeed,
       .digest = TreeRead},
      {.name = "pathway file",
       .layout = empty,
       .readPath = [](const std::string& path) { return ReadPathwayFile(path); },
       .fileName = "pathway.txt",
       .seed = PathwaySeed,
       .digest = PathwayRead},
      {.name = "pedigree file",
       .layout = empty,
       .readPath =
           [](const std::string& path) {
             Pedigree pedigree;
             return pedigree.Read(path, [](const std::string&) { return 0; });
           },
       .form = TextForm::kPedigree,
       .length = Length::kLines,
       .fileName = "pedigree.txt",
       .seed =
           [] {
             synth::PedigreePlan plan = synth::PedigreeMapPlan(1, 4, 50.0, 3);
             plan.families = 2;
             plan.generations = 3;
             return synth::PedigreeFileText(synth::MakePedigree(plan));
           },
       .digest =
           [](const std::string& path) {
             Pedigree pedigree;
             const bool read = pedigree.Read(path, [](const std::string&) { return 0; });
             Digest digest;
             for (const PedigreePerson& p : pedigree.Persons())
               digest << p.family << p.person << p.sex << p.affection << p.father << p.mother
                      << p.arrayName;
             return Read(read, std::move(digest));
           }},
      {.name = "LDA/PCA result file",
       .layout = genome,
       .readPath =
           [](const std::string& path) {
             TheGroup().Settings().LDA_FILE = path;
             return ReadLdaResult(false);
           },
       .fileName = "lda.txt",
       .seed =
           [] {
             InitLdaResult();
             TheGroup().Settings().GENE_LIST_FILE = "/lists/genes.txt";
             if (!AssignClass(0, "1,3") || !AssignClass(1, "2")) return std::string();
             return LdaResultFileText(true);
           },
       .digest =
           [](const std::string& path) {
             InitLdaResult();
             TheGroup().Settings().LDA_FILE = path;
             ArrayListFileChosen = true;
             const bool read = ReadLdaResult(false);
             ArrayListFileChosen = false;
             const LDA_RESULT& lda = TheLdaResult();
             Digest digest;
             digest << TheGroup().Settings().GENE_LIST_FILE << lda.classCount << lda.resultRows
                    << lda.pca << lda.result;
             for (const float klass : lda.classOf) digest << klass;
             return Read(read, std::move(digest));
           }},
      {.name = "MERLIN result file",
       .layout = genome,
       .readPath =
           [](const std::string& path) {
             CHROMOSOME chro;
             return chro.Allocate(0, Layout.unitCount, TablesFor(kChroLinkage, true, false)) &&
                    ReadMerlinResult(path, chro, {0, 1});
           },
       .fileName = "merlin.tbl",
       .seed = MerlinSeed,
       .digest = MerlinRead},
      {.name = "ontology file",
       .layout = empty,
       .readPath =
           [](const std::string& path) {
             GO_GRAPH graph;
             return graph.ReadGeneOntologyFile(path);
           },
       .length = Length::kLines,
       .fileName = "process.ontology",
       .seed = [] { return Annotation().ontologies[0]; },
       .digest =
           [](const std::string& path) {
             GO_GRAPH graph;
             const bool read = graph.ReadGeneOntologyFile(path);
             Digest digest;
             AddTerms(digest, graph);
             for (int t = 0; t < graph.Count(); ++t)
               for (const int parent : graph.Parents(t)) digest << parent;
             return Read(read, std::move(digest));
           }},
      {.name = "annotation CSV",
       .layout = loaded,
       // Its header is read by the dialog's probe, whose caller tells what it lacks.
       .says = Says::kNothing,
       .entry = FuzzImportAnnotationCsv,
       .length = Length::kLines,
       .fileName = "annotation.csv",
       .seed = [] { return Annotation().csv; },
       .digest =
           [](const std::string& path) {
             // What the import took is what it wrote: the gene information file and its
             // term tables.
             ANNOT_IMPORT record;
             record.csvPath = path;
             if (!ReadCsvHeader(record)) return std::optional<std::string>();
             MakeInfoFileName(record);
             const bool read = MakeInformationFile(record);
             Digest digest;
             digest << TakeFile(record.outputPath, read)
                    << TakeFile(ChangeExtension(record.outputPath, " Gene Ontology.xls"), read)
                    << TakeFile(ChangeExtension(record.outputPath, " Protein Domain.xls"), read);
             return Read(read, std::move(digest));
           }},
      {.name = "annotation CSV header",
       .layout = empty,
       .says = Says::kNothing,
       .readPath =
           [](const std::string& path) {
             ANNOT_IMPORT record;
             record.csvPath = path;
             return ReadCsvHeader(record);
           },
       .noCutLoop = "reads the head of a file only: what follows may be cut"},
      {.name = "ortholog CSV",
       .layout = empty,
       .readPath =
           [](const std::string& path) {
             ANNOT_IMPORT record;
             record.csvPath = path;
             record.outputPath = platform::ParentFolder(path) + "/common.xls";
             return MakeCommonProbeSetFile(record);
           },
       .length = Length::kLines,
       .fileName = "orthologs.csv",
       .seed = [] { return Annotation().orthologs; },
       .digest =
           [](const std::string& path) {
             ANNOT_IMPORT record;
             record.csvPath = path;
             record.outputPath = platform::ParentFolder(path) + "/common.xls";
             const bool read = MakeCommonProbeSetFile(record);
             // What the reader took is what it wrote.
             Digest digest;
             digest << TakeFile(record.outputPath, read);
             return Read(read, std::move(digest));
           }},
      {.name = "group settings at the start",
       .layout = empty,
       .readPath =
           [](const std::string& path) {
             // The home folder's default settings file, read when the group starts.
             StartGroup(platform::ParentFolder(path));
             return TheGroup().SettingsReadFault().empty();
           },
       .form = TextForm::kSettings,
       .noCutLoop = "the settings file above, read as the group starts"},
  };
  return readers;
}

std::string CatalogueSeed(std::string_view name) {
  for (const CatalogueReader& reader : ReaderCatalogue()) {
    if (reader.name != name || !reader.seed) continue;
    FuzzStart(reader.layout);
    return reader.seed();
  }
  return {};
}
