// The work of Analysis/Chromosome below its window: the cytoband, genome information and
// refGene files of the group's settings, the gene list, then the gathering of the chromosome
// data. The window frames it ("{View data along chromosome" ... "Finished in" or "Not
// completed") and shows the result.
#pragma once

inline constexpr const char* kChromosomeCommandTitle = "View data along chromosome";
// Our own: a gene or SNP list file none of whose names is a unit of the group (the path),
// such as another group's list carried over to a new group; the run goes on over every unit.
inline constexpr const char* kForeignGeneListMessage =
    "    The gene or SNP list file '%s' names none of this group's genes or SNPs; it is not used";

// Each step runs only when the one before succeeded; false at the first that fails, with
// its reason in red. A gene list keeps only its units on the chromosomes; a list that names
// none of them is said in red and not used.
bool ReadGenomeFilesAndGather();
