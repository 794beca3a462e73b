// How the channel pages choose a plan entry: the entry becomes the
// configuration's current one and selected input, and an enabled entry is
// previewed on the base station while the player is connected.
#pragma once

#include "settings/tlx_pc_setup_data_manager.h"

namespace tlx::settings {

// Chooses entry `index` (-1: the configuration's current entry). Without
// such an entry nothing is chosen or previewed, and the answer is false.
bool SelectChannelEntry(CTlxPcSetUpDataManager& dataMng, STLXPC_SETUP_JP_CHANNEL_CONFIG* config,
                        const STLXPC_SETUP_AUTO_CHANNEL* plan, int index);

}  // namespace tlx::settings
