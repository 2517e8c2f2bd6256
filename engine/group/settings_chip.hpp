// The chip description a group's settings name, loaded with their mask file.
#pragma once

#include "engine/group/group_settings.hpp"

// How much of the chip description a load takes, and from where.
struct ChipLoad {
  // Convert the description even when its layout cache is usable.
  bool rebuild = false;
  // Load the cell table also without LOAD_PROBE_DATA.
  bool probeLevel = false;
};

// Loads CDF_FILE under MASK_FILE, their relative names anchored at the group's home
// first (AnchorSettingPaths). Takes back the model method the chip asks for (exon
// arrays are fitted with the perfect-match model).
[[nodiscard]] bool LoadSettingsChip(GroupSettings& settings, const ChipLoad& load);

// LoadSettingsChip on the current group's settings.
[[nodiscard]] bool LoadGroupChip(const ChipLoad& load);
