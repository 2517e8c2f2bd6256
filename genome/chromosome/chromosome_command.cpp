#include "genome/chromosome/chromosome_command.hpp"

#include "engine/base/text_helpers.hpp"
#include "engine/group/gene_list.hpp"
#include "engine/group/group.hpp"
#include "engine/services/log_channel.hpp"
#include "genome/chromosome/chromosome.hpp"
#include "genome/info/genome_info.hpp"

bool ReadGenomeFilesAndGather() {
  const GroupSettings& settings = TheGroup().Settings();
  // The cytobands come first, so that the chromosome lengths take them in.
  if (!genome_info.ReadCytobandFile(settings.CYTOBAND_FILE)) return false;
  if (!genome_info.ReadGenomeInfoFile(settings.GENOME_INFO_FILE)) return false;
  if (!refgene_info.ReadFile(settings.REF_GENE_FILE)) return false;
  if (!IsNone(settings.GENE_LIST_FILE)) {
    const int listed = ReadGeneList(nullptr, "", false);
    if (listed > 0)
      genome_info.KeepListedUnits();
    else if (listed == 0)
      LogMessage(MessageBuffer(kForeignGeneListMessage, settings.GENE_LIST_FILE.c_str()), 0,
                 kLogRed);
  }
  return chromosome.GetData();
}
