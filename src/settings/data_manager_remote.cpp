// The settings model's remote commander: the maker and model lists of the
// remote control for the remote pages, the remotes chosen for the video
// inputs, and the remote settings the base station is told.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "link/tlx_bcf_api.h"
#include "remote/tlx_pc_remocon_if.h"
#include "settings/link_text.h"
#include "settings/setup_rcn_mediator.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_reg_key.h"

namespace {

// The kinds of equipment record: identified by maker and model ids, or by their names.
constexpr uint8_t kEquipById = 1;
constexpr uint8_t kEquipByName = 2;
// The id sent for both maker and model when an input has no device (allIndex -1).
constexpr uint16_t kNoEquipId = 0xFFFF;
// A preset remote, known to the base station by its ids.
constexpr int kPresetDataBit = 0x01;

// Input 0 is the tuner; inputs 1 and 2 are the video inputs.
constexpr int kTunerInput = 0;

// A name as the base station takes it: at most 63 bytes and a zero.
void PutName(char (&field)[64], const CString& name) {
  const std::string narrow = tlx::settings::NarrowPrefix(name, sizeof field - 1);
  // Copies at most 63 bytes and adds no zero. The terminator comes from the memset in
  // GetRemoteSettingsForNotify.
  std::memcpy(field, narrow.data(), narrow.size());
}

}  // namespace

// Copies the maker list by value from the mediator, the TV list or the other one by nTVFlag. A
// null list leaves it empty.
void CTlxPcSetUpDataManager::vGetMakerList(const STLXPC_SETUP_RCN_CONFIG* config) {
  m_makers.clear();
  if (config == nullptr) return;
  if (const RcnMakerList* list = CTlxPcSetUpRcnMediator::pGetMakerList(config->nTVFlag != 0 ? TRUE : FALSE)) {
    for (const STLXPC_RCN_ONE_MAKER_INFO* maker : *list) m_makers.push_back(*maker);
  }
}

// Uses the maker at nMakerIndex in m_makers, so vGetMakerList must run first. An out-of-range
// index leaves the list empty.
void CTlxPcSetUpDataManager::vGetModelList(const STLXPC_SETUP_RCN_CONFIG* config) {
  m_models.clear();
  if (config == nullptr || config->nMakerIndex < 0 || static_cast<size_t>(config->nMakerIndex) >= m_makers.size()) {
    return;
  }
  const int makerId = m_makers[static_cast<size_t>(config->nMakerIndex)].makerId;
  if (const RcnMakerModelList* list = CTlxPcSetUpRcnMediator::pGetModelList(*config, makerId)) {
    for (const STLXPC_RCN_ONE_MAKER_MODEL_INFO* model : *list) m_models.push_back(*model);
  }
}

void CTlxPcSetUpDataManager::vCopyMakerNames(STLXPC_SETUP_RCN_CONFIG* config) const {
  if (config == nullptr) return;
  config->strMakerNames.RemoveAll();
  // Names are copied in list order, so positions match nMakerIndex and nModelIndex.
  for (const STLXPC_RCN_ONE_MAKER_INFO& maker : m_makers) config->strMakerNames.Add(CString(maker.name.c_str()));
}

void CTlxPcSetUpDataManager::vCopyModelNames(STLXPC_SETUP_RCN_CONFIG* config) const {
  if (config == nullptr) return;
  config->strModelNames.RemoveAll();
  for (const STLXPC_RCN_ONE_MAKER_MODEL_INFO& model : m_models) config->strModelNames.Add(CString(model.name.c_str()));
}

// Tries each maker's models for one whose allIndex equals the configuration's. If maker 2's model
// 5 matches, the result is nMakerIndex 2 and nModelIndex 5. With no match, maker 0 is used and the
// model index stays -1. The model names are reloaded for the final maker.
void CTlxPcSetUpDataManager::vSearchRemoconIndex(STLXPC_SETUP_RCN_CONFIG* config) {
  if (config == nullptr) return;
  vGetMakerList(config);
  vCopyMakerNames(config);
  config->nMakerIndex = 0;
  config->nModelIndex = -1;
  // The nModelIndex check ends the outer loop at the first match.
  for (int maker = 0; maker < static_cast<int>(m_makers.size()) && config->nModelIndex < 0; ++maker) {
    config->nMakerIndex = maker;
    vGetModelList(config);
    for (size_t model = 0; model < m_models.size(); ++model) {
      if (m_models[model].allIndex == config->nAllIndex) {
        config->nModelIndex = static_cast<int>(model);
        break;
      }
    }
  }
  if (config->nModelIndex < 0) config->nMakerIndex = 0;
  vSearchModelList(config);
}

void CTlxPcSetUpDataManager::vSearchModelList(STLXPC_SETUP_RCN_CONFIG* config) {
  vGetModelList(config);
  vCopyModelNames(config);
}

// The reverse of the search: a model position back to its allIndex, or -1 when out of range.
int CTlxPcSetUpDataManager::nSearchAllIndex(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_models.size()) return -1;
  return m_models[static_cast<size_t>(index)].allIndex;
}

BOOL CTlxPcSetUpDataManager::bIsCustomMaker(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_makers.size()) return FALSE;
  return CTlxPcSetUpRcnMediator::bIsCustomMaker(m_makers[static_cast<size_t>(index)].makerId);
}

BOOL CTlxPcSetUpDataManager::bIsResetOKModel(const STLXPC_SETUP_RCN_CONFIG* config) const {
  return config != nullptr ? CTlxPcSetUpRcnMediator::bIsResetOKModel(*config) : FALSE;
}

CString CTlxPcSetUpDataManager::strGetModelName(const STLXPC_SETUP_RCN_CONFIG* config) const {
  CString name;
  if (config != nullptr) CTlxPcSetUpRcnMediator::bGetModelName(*config, name);
  return name;
}

void CTlxPcSetUpDataManager::vSetRemoconIndex(const int indexes[BASESETINFO_REMOCON_MAX]) {
  // The caller's array must hold BASESETINFO_REMOCON_MAX entries.
  std::copy_n(indexes, BASESETINFO_REMOCON_MAX, m_stCurParams.nRemoconIndex);
  CTlxPcSetUpRcnMediator::bSetSelectRcnInfo(m_stCurParams);
}

void CTlxPcSetUpDataManager::vSetTVRemoconIndex(int index) {
  m_stCurParams.nTVRemoconIndex = index;
  CTlxPcSetUpRcnMediator::bSetSelectRcnInfo(m_stCurParams);
}

void CTlxPcSetUpDataManager::vSetSelectTVRcnInfo() { CTlxPcSetUpRcnMediator::vSetSelectTVRcnInfo(); }

// Fills one equipment record. An allIndex of -1 gives the no-device ids, and a preset remote gives
// its ids. Any other remote gives its maker and model names, with the model's make text replacing
// the maker name when present. A failed lookup returns FALSE with the record still zeroed.
BOOL CTlxPcSetUpDataManager::GetRemoteSettingsForNotify(UIRCOM_CONFIG_EQUIP* equip, int allIndex) {
  if (equip == nullptr) return FALSE;
  std::memset(equip, 0, sizeof *equip);
  if (allIndex == -1) {
    equip->kind = kEquipById;
    equip->makerId = kNoEquipId;
    equip->modelId = kNoEquipId;
    return TRUE;
  }
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  int makerId = 0;
  int modelId = 0;
  if (remocon == nullptr || !remocon->bGetMakeModelIdFromAllIndex(allIndex, &makerId, &modelId)) return FALSE;
  const int type = remocon->nGetRemoteDataTypeFromId(makerId, modelId);
  if (type == -1) return FALSE;
  if ((type & kPresetDataBit) != 0) {
    equip->kind = kEquipById;
    equip->makerId = static_cast<uint16_t>(makerId);
    equip->modelId = static_cast<uint16_t>(modelId);
    return TRUE;
  }
  CString makerName;
  CString modelName;
  CString makeText;
  if (!remocon->bGetMakeNameFromId(makerId, makerName) ||
      !remocon->bGetModelNameFromId(makerId, modelId, modelName, &makeText)) {
    return FALSE;
  }
  if (!makeText.IsEmpty()) makerName = makeText;
  equip->kind = kEquipByName;
  PutName(equip->makerName, makerName);
  PutName(equip->modelName, modelName);
  return TRUE;
}

BOOL CTlxPcSetUpDataManager::bNotifyRemoteSettingsToBaseEx(int input) {
  std::unique_ptr<CTlxPcCmnRegKey> key(pOpenSetUpRegKey());
  if (key == nullptr) return FALSE;
  BASESETINFO base;
  if (!bGetCurBaseSet(&base, key.get()) || !base.IsRemoteConfigSharingAvailable()) return FALSE;
  // For the tuner only TV availability is checked and nothing is sent. Inputs 1 and 2 send both of
  // their devices; any other input gives FALSE.
  if (input == kTunerInput) return base.IsTVAvailable() ? TRUE : FALSE;
  if (input != 1 && input != 2) return FALSE;
  UIRCOM_CONFIG config{};
  config.input = static_cast<uint8_t>(input);
  // Two remote indexes per input: input 1 uses entries 0 and 1, input 2 uses entries 2 and 3.
  const int* devices = base.nRemoconIndex + 2 * (input - 1);
  if (!GetRemoteSettingsForNotify(&config.equip[0], devices[0]) ||
      !GetRemoteSettingsForNotify(&config.equip[1], devices[1])) {
    return FALSE;
  }
  // TRUE only when the link library returns 0.
  return TlxBcfApi().tlxUiRcomMgr_SetConfig(&config) == 0 ? TRUE : FALSE;
}

void CTlxPcSetUpDataManager::vNotifyRemoteSettingsToBase() {
  // Each input is tried even when an earlier one fails; the results are dropped.
  for (int input : {0, 1, 2}) bNotifyRemoteSettingsToBaseEx(input);
}

// n counts video inputs from zero, while input numbers start at one.
BOOL CTlxPcSetUpDataManager::bNotifyRemoteSettingsToBase(int n) { return bNotifyRemoteSettingsToBaseEx(n + 1); }

BOOL CTlxPcSetUpDataManager::bNotifyTVRemoteSettingsToBase() { return bNotifyRemoteSettingsToBaseEx(kTunerInput); }

BOOL CTlxPcSetUpDataManager::bSaveSetUpParams() {
  // Commits the edits in order: the edit parameters become current, the receive channel goes to
  // the first configuration, and the base setting is saved. Then the remote selections are
  // refreshed and the base station is told. The result is always TRUE.
  m_stCurParams = m_stEditParams;
  m_stChannelConfig[0].nChNumber = m_stEditParams.nReceiveChannel;
  SaveCurBaseSet();
  CTlxPcSetUpRcnMediator::bSetSelectRcnInfo(m_stCurParams);
  vSetSelectTVRcnInfo();
  vNotifyRemoteSettingsToBase();
  return TRUE;
}
