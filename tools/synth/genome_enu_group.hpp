// An ENU cross as a SNP group in memory, for tests that map the cross through the program
// without files: each member becomes an array with its calls and signals that fit its true
// genotype, the markers ("ENU_<m>" unless the cross names them) at the cross's positions.
#pragma once

#include "tools/synth/genome_enu.hpp"
#include "tools/synth/genome_snp_group.hpp"

namespace synth {

SnpGroupTruth EnuSnpGroup(const EnuCross& cross);

}  // namespace synth
