// The settings model's searches of the local network: each runs a
// discovery collector of its own for the call.
#include "settings/tlx_pc_setup_base_discovery.h"
#include "settings/tlx_pc_setup_data_manager.h"

namespace {

// The link library's wait for more answers, in milliseconds.
constexpr int kDiscoveryWaitMs = 1000;

// Starts a collector, waits up to `timeoutMs` for a match (`wait` with the
// collector and a time-out), stops it and looks once more; the match into
// `record`.
template <typename Wait>
BOOL FindBase(BASESETINFO* record, DWORD timeoutMs, Wait wait) {
  if (record == nullptr) return FALSE;
  CTlxPcSetUpBaseDiscovery discovery;
  if (!discovery.bStartBaseDiscovery(kDiscoveryWaitMs)) return FALSE;
  wait(discovery, timeoutMs);
  discovery.vStopBaseDiscovery();
  return discovery.bGetBase(wait(discovery, 0), *record);
}

}  // namespace

BOOL CTlxPcSetUpDataManager::bFindBaseDiscovery(const CString& address, BASESETINFO* record, DWORD timeoutMs) {
  return FindBase(record, timeoutMs, [&address](const CTlxPcSetUpBaseDiscovery& found, DWORD wait) {
    return found.nWaitByAddress(address, wait);
  });
}

BOOL CTlxPcSetUpDataManager::bFindBaseDiscoveryByBaseId(const CString& baseId, BASESETINFO* record, DWORD timeoutMs) {
  return FindBase(record, timeoutMs, [&baseId](const CTlxPcSetUpBaseDiscovery& found, DWORD wait) {
    return found.nWaitByBaseId(baseId, wait);
  });
}

BOOL CTlxPcSetUpDataManager::bFindBaseDiscoveryByBaseMode(int mode, BASESETINFO* record, DWORD timeoutMs) {
  return FindBase(record, timeoutMs,
                  [mode](const CTlxPcSetUpBaseDiscovery& found, DWORD wait) { return found.nWaitByMode(mode, wait); });
}
