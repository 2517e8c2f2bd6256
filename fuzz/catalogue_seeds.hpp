// The whole files the reader catalogue cuts: each written by the program's own writers or
// the generator, on the fuzz state's chips and genome. Made where the catalogue's entry asks
// for them, in the fuzz state its reader starts from.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "genome/chromosome/chromosome.hpp"
#include "tools/synth/array_writers.hpp"
#include "tools/synth/chip_model.hpp"
#include "tools/synth/genome_files.hpp"
#include "tools/synth/whole_group.hpp"

namespace catalogue_seeds {

// A path in the process's own seed folder.
std::string SeedPath(std::string_view name);
// The file a writer left at path, as text (empty when it wrote none); the file goes.
std::string TakeFile(const std::string& path, bool wrote);
// What a writer writes to a path of the seed folder, as text.
std::string Written(const std::function<bool(const std::string& path)>& write);

// The generator's chip of the kind: the fuzz state's expression and SNP chips, and one of
// perfect-match probes.
const synth::ChipTruth& ChipOf(synth::ChipKind kind);
// A whole group of the expression chip with its side files: an array in each cell file
// form and a scanner image, with their calls.
const synth::WholeGroupTruth& WholeGroup();
// A file of that group, as text.
std::string GroupFile(const std::string& name);
// The loaded layout's probe set names.
std::vector<std::string> UnitNames();
// The generator's genome of the loaded layout's probe sets.
const synth::GenomeTruth& Genome();

// The genome chromosome with made-up scores, and its curve file.
CHROMOSOME MadeCurve();
// A chromosome's copy number tables as the group's settings lay them out.
bool AllocateCopies(CHROMOSOME& copies);
std::string CopyNumberExport();
std::string RegionSeed();
std::string ExternalTableSeed();
std::string CompareListSeed();
std::string TreeSeed();
std::string PathwaySeed();
std::string MerlinSeed();
std::string CelSeed(synth::CelForm form);
// The expression chip's description in its text form.
std::string TextCdfSeed();

// The generator's ontology, annotation CSV and ortholog CSV files for the loaded layout's
// probe sets, and what the annotation import makes of them: the gene information file
// with its two term frequency tables.
struct AnnotationFiles {
  std::string csv, orthologs, geneInfo, ontologyTable, domainTable;
  std::array<std::string, 3> ontologies;  // process, function, component
};

const AnnotationFiles& Annotation();

}  // namespace catalogue_seeds
