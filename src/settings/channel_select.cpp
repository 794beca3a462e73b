/*
 * Validates the index and makes the entry current through the data manager. It previews only when
 * the configuration is enabled after that call.
 */
#include "settings/channel_select.h"

namespace tlx::settings {

bool SelectChannelEntry(CTlxPcSetUpDataManager& dataMng, STLXPC_SETUP_JP_CHANNEL_CONFIG* config,
                        const STLXPC_SETUP_AUTO_CHANNEL* plan, int index) {
  if (config == nullptr || plan == nullptr) return false;
  const int entry = index == -1 ? config->nChIndex : index;
  // -1 was replaced by the current index above; any other negative index is rejected here.
  if (entry < 0 || entry >= TLXPC_SETUP_CH_MAX) return false;
  dataMng.vSetTVChannelConfig(config, plan, entry);
  if (config->nChEnable != 0) dataMng.vChangeChannel(config);
  return true;
}

}  // namespace tlx::settings
