// The settings model's channel plan: the used slots of the current plan, the
// chosen slot of a configuration, and the region's prefecture, local-area and
// station lists from the TV channel tables.
#include <new>

#include "settings/tlx_pc_setup_data_manager.h"

// The count is zero whenever the first configuration reports no TV, whatever the plan holds.
// Otherwise each slot of the current plan with a nonzero channel number counts once, so numbers in
// slots 0, 3 and 7 give 3.
int CTlxPcSetUpDataManager::nGetChannelCount() const {
  if (m_stChannelConfig[0].nTVAvailable == 0) return 0;
  int count = 0;
  for (const STLXPC_SET_ONE_CH_INFO& slot : m_stCurParams.stChannel.stChannel) count += slot.nChNum != 0 ? 1 : 0;
  return count;
}

// Copies out the n-th used slot, counting from zero. A missing slot records the channel error and
// returns FALSE with `info` untouched. When the TV data is loaded and maps the stored label, only
// the copy carries the mapped text; the plan keeps its stored label.
BOOL CTlxPcSetUpDataManager::bGetChannel(int n, STLXPC_SET_ONE_CH_INFO& info) {
  const int slot = nGetChannelSlot(n, m_stCurParams.stChannel);
  if (slot < 0) {
    vSetError(kErrChannelLine, kErrChannelCode);
    return FALSE;
  }
  info = m_stCurParams.stChannel.stChannel[slot];
  CString label;
  if (m_pChData != nullptr && m_pChData->bGetChannelLabel(info.strLabel, label)) info.strLabel = label;
  return TRUE;
}

// Counts n down only on used slots. For used slots 2, 5 and 9 with n = 1, slot 2 compares 1 and
// leaves n at 0, so slot 5 is returned. A negative n, or an n past the last used slot, gives -1.
int CTlxPcSetUpDataManager::nGetChannelSlot(int n, const STLXPC_SETUP_AUTO_CHANNEL& plan) {
  if (n < 0) return -1;
  for (int slot = 0; slot < TLXPC_SETUP_CH_MAX; ++slot) {
    if (plan.stChannel[slot].nChNum != 0 && n-- == 0) return slot;
  }
  return -1;
}

void CTlxPcSetUpDataManager::vSetTVChannelConfig(STLXPC_SETUP_JP_CHANNEL_CONFIG* config,
                                                 const STLXPC_SETUP_AUTO_CHANNEL* plan, int index) {
  if (config == nullptr || plan == nullptr) return;
  // An index of -1 keeps the configuration's own chosen slot; any other value picks that slot
  // instead.
  const int slot = index != -1 ? index : config->nChIndex;
  // A plan without a chosen slot, or a slot it does not have, changes
  // nothing.
  if (slot < 0 || slot >= TLXPC_SETUP_CH_MAX) return;
  const STLXPC_SET_ONE_CH_INFO& entry = plan->stChannel[slot];
  // The chosen index and the selected channel both become the slot, and the numbers, enable flag
  // and label come from that plan entry.
  config->nChIndex = slot;
  config->nChEnable = entry.nEnable;
  config->nSelectChannel = slot;
  config->nChNumber = entry.nChNum;
  config->nChNumber2 = entry.nChNum2;
  config->strChLabel = entry.strLabel;
}

// Fills every slot from the TV data's list for the plan's local label, or from the default list
// when that label is not found. Nothing happens until bReadAllChData has created the data.
void CTlxPcSetUpDataManager::vSetLocalTVStationList(STLXPC_SETUP_AUTO_CHANNEL* plan) {
  if (plan == nullptr || m_pChData == nullptr) return;
  const TVDATA_CHANNEL_LIST* list = nullptr;
  if (!m_pChData->bFindLocalChannelList(plan->strLocalLabel, list)) list = m_pChData->pGetDefaultChannelList();
  for (int slot = 0; slot < TLXPC_SETUP_CH_MAX; ++slot) {
    plan->stChannel[slot] = list->stChannel[slot];
    // A slot is enabled exactly when its copied label is non-empty, whatever flag the table
    // carried.
    plan->stChannel[slot].nEnable = plan->stChannel[slot].strLabel.IsEmpty() ? 0 : 1;
  }
}

// Clears the names and the index first, so a failed lookup leaves an empty list with index -1. The
// index ends on the first station whose name equals the configuration's label.
void CTlxPcSetUpDataManager::vGetTVStationList(STLXPC_SETUP_JP_CHANNEL_CONFIG* config) {
  if (config == nullptr) return;
  config->strStationNames.RemoveAll();
  config->nStationIndex = -1;
  const std::vector<TVDATA_STATION>* stations = nullptr;
  if (m_pChData == nullptr || !m_pChData->bGetStationList(stations)) return;
  for (const TVDATA_STATION& station : *stations) {
    const INT_PTR index = config->strStationNames.Add(station.strName);
    if (config->nStationIndex < 0 && station.strName == config->strChLabel) {
      config->nStationIndex = static_cast<int>(index);
    }
  }
}

void CTlxPcSetUpDataManager::vGetPrefectureList() {
  // Reset first so that a failed lookup cannot leave the previous prefecture list in place.
  m_pPrefectureList = nullptr;
  if (m_pChData != nullptr) m_pChData->bGetPrefectureList(m_pPrefectureList);
}

// The list depends on config->nPrefectureIndex, so callers set that index before calling.
void CTlxPcSetUpDataManager::vGetLocalList(const STLXPC_SETUP_JP_CHANNEL_CONFIG* config) {
  m_pLocalList = nullptr;
  if (config != nullptr && m_pChData != nullptr) m_pChData->bGetLocalList(config->nPrefectureIndex, m_pLocalList);
}

void CTlxPcSetUpDataManager::vCopyPrefectureNames(STLXPC_SETUP_JP_CHANNEL_CONFIG* config) const {
  if (config == nullptr) return;
  config->strPrefectureNames.RemoveAll();
  if (m_pPrefectureList == nullptr) return;
  // Names are copied in list order, so a name's position is its index into the list.
  for (const TVDATA_PREFECTURE& prefecture : *m_pPrefectureList) config->strPrefectureNames.Add(prefecture.strName);
}

void CTlxPcSetUpDataManager::vCopyLocalNames(STLXPC_SETUP_JP_CHANNEL_CONFIG* config) const {
  if (config == nullptr) return;
  config->strLocalNames.RemoveAll();
  if (m_pLocalList == nullptr) return;
  for (const TVDATA_LOCAL& local : *m_pLocalList) config->strLocalNames.Add(local.strName);
}

void CTlxPcSetUpDataManager::vSearchLocalList(STLXPC_SETUP_JP_CHANNEL_CONFIG* config) {
  vGetLocalList(config);
  vCopyLocalNames(config);
}

// Returns the entry's key, not its shown name; this key is what a plan keeps as its local label.
// An out-of-range index or a missing list gives an empty string.
CString CTlxPcSetUpDataManager::strSearchLocalLabel(int index) const {
  if (m_pLocalList == nullptr || index < 0 || static_cast<size_t>(index) >= m_pLocalList->size()) return CString();
  return (*m_pLocalList)[static_cast<size_t>(index)].strKey;
}

// Loads each prefecture's local list in turn, looking for the configuration's local label. For a
// label found as the third entry of prefecture 4, the result is nPrefectureIndex 4 and nLocalIndex
// 2, with that prefecture's local names. With no match, prefecture 0's names are copied and the
// local index stays -1.
void CTlxPcSetUpDataManager::vSearchPrefectureAndLocalIndex(STLXPC_SETUP_JP_CHANNEL_CONFIG* config) {
  if (config == nullptr) return;
  vGetPrefectureList();
  vCopyPrefectureNames(config);
  config->nPrefectureIndex = 0;
  config->nLocalIndex = -1;
  const int prefectures = m_pPrefectureList == nullptr ? 0 : static_cast<int>(m_pPrefectureList->size());
  // Testing the label in the loop condition skips the whole search when the label is empty.
  for (int prefecture = 0; prefecture < prefectures && !config->strLocalLabel.IsEmpty(); ++prefecture) {
    config->nPrefectureIndex = prefecture;
    vGetLocalList(config);
    const int locals = m_pLocalList == nullptr ? 0 : static_cast<int>(m_pLocalList->size());
    for (int local = 0; local < locals; ++local) {
      if ((*m_pLocalList)[static_cast<size_t>(local)].strKey == config->strLocalLabel) {
        config->nLocalIndex = local;
        vCopyLocalNames(config);
        return;
      }
    }
  }
  config->nPrefectureIndex = 0;
  vSearchLocalList(config);
}

// Creates the TV data holder on first use with a non-throwing new and records an error if that
// fails. A later call reuses the holder and loads it again.
BOOL CTlxPcSetUpDataManager::bReadAllChData() {
  if (m_pChData == nullptr) {
    m_pChData.reset(new (std::nothrow) CTlxPcSetTVData);
    if (m_pChData == nullptr) {
      vSetError(kErrChDataLine, kErrChDataCode);
      return FALSE;
    }
  }
  return m_pChData->bLoad();
}

BOOL CTlxPcSetUpDataManager::bDeleteAllChData() {
  // Both list pointers refer into the holder's data, so they are cleared together with it. The
  // call always returns TRUE.
  m_pChData.reset();
  m_pPrefectureList = nullptr;
  m_pLocalList = nullptr;
  return TRUE;
}
