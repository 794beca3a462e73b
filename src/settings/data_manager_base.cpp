// The settings model's current base station: taking a record's settings and
// what the base station can do, giving them back, saving the current base
// with the connection history, and the history's answers about a base.
#include <cstddef>
#include <memory>

#include "common/tlx_pc_cmn_system.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_reg_key.h"

namespace {

// The lowest colour-system code a configuration offers.
constexpr int kFirstColorSystemCode = 2;

// Opens the application key when the caller gave none; holds it for the
// call.
class KeyForCall {
 public:
  explicit KeyForCall(CTlxPcCmnRegKey* given) : key_(given) {
    if (key_ == nullptr) {
      opened_.reset(pOpenSetUpRegKey());
      key_ = opened_.get();
    }
  }
  CTlxPcCmnRegKey* get() const { return key_; }

 private:
  std::unique_ptr<CTlxPcCmnRegKey> opened_;
  CTlxPcCmnRegKey* key_;
};

// Moves the settings a base station's record and the current settings share,
// one way: into the record or out of it. Taking and giving back walk the
// same list, so the two cannot drift apart.
class SettingsExchange {
 public:
  explicit SettingsExchange(bool toRecord) : toRecord_(toRecord) {}
  template <typename T>
  void Value(T& inRecord, T& inSettings) const {
    if (toRecord_) {
      inRecord = inSettings;
    } else {
      inSettings = inRecord;
    }
  }
  // A flag of the record is an int of the settings, 0 or 1.
  void Flag(bool& inRecord, int& inSettings) const {
    int value = inRecord ? 1 : 0;
    Value(value, inSettings);
    inRecord = value != 0;
  }
  template <size_t N>
  void Values(int (&inRecord)[N], int (&inSettings)[N]) const {
    for (size_t i = 0; i < N; ++i) Value(inRecord[i], inSettings[i]);
  }

 private:
  bool toRecord_;
};

// The stream settings (bit rate, stream parameters, connection and version
// check) only when `withStream`; the selected input and the received
// channel are the current channel configuration's.
void ExchangeSettings(const SettingsExchange& move, BASESETINFO& record, STLXPC_SETUP_PARAMETERS& params,
                      STLXPC_SETUP_JP_CHANNEL_CONFIG& current, bool withStream) {
  if (withStream) {
    move.Value(record.nRate, params.nRate);
    move.Flag(record.bAutoBitRate, params.nAutoBitRate);
    move.Value(record.nASampleRate, params.nASampleRate);
    move.Value(record.nABitRate, params.nABitRate);
    move.Value(record.nVWidth, params.nVWidth);
    move.Value(record.nVHeight, params.nVHeight);
    move.Value(record.nVFrate, params.nVFrate);
    move.Flag(record.bAutoConnect, params.nAutoConnect);
    move.Flag(record.bAutoCheckVersion, params.nAutoCheckVersion);
  }
  move.Value(record.nSelectChannel, current.nSelectChannel);
  move.Value(record.nReceiveChannel, current.nChNumber);
  move.Flag(record.bAutoBitRateAvail, params.nAutoBitRateAvail);
  move.Flag(record.bUseAVC, params.nUseAVC);
  move.Flag(record.bAVCAvail, params.nAVCAvail);
  move.Values(record.nRemoconIndex, params.nRemoconIndex);
  move.Value(record.nAspect1, params.nAspect1);
  move.Value(record.nAspect2, params.nAspect2);
  move.Value(record.nColorSystemTV, params.nColorSystemTV);
  move.Value(record.nColorSystemVideo1, params.nColorSystemVideo1);
  move.Value(record.nColorSystemVideo2, params.nColorSystemVideo2);
  move.Values(record.nPicture, params.nPicture);
  move.Value(record.stChannel, params.stChannel);
}

}  // namespace

void CTlxPcSetUpDataManager::SetBaseSet(const BASESETINFO& record, bool withStream) {
  BASESETINFO taken = record;
  // -1 was the old form of no selection.
  if (taken.nSelectChannel == -1) taken.nSelectChannel = 0;
  ExchangeSettings(SettingsExchange(false), taken, m_stCurParams, m_stChannelConfig[0], withStream);
  m_stCurParams.nReceiveChannel = record.nReceiveChannel;

  m_strModelName = record.strBaseModelName;
  m_nOldBase = record.__IsOldBase() ? 1 : 0;
  m_nFirstTV = record.GetFirstTV();
  m_nTVAvailable = record.IsTVAvailable() ? 1 : 0;
  m_nBLI = record.GetBLI();
  m_nLearningRemoteAvail = record.IsLearningRemoteAvailable() ? 1 : 0;
  m_nPictureControlAvail = record.IsPictureControlAvailable() ? 1 : 0;
  m_nPictConf = record.nPictConf;
  m_nColorSystemDefault = record.nColorSystemDefault;
  m_nColorSystemPriority = record.nColorSystemPriority;
  m_nColorSystemSupported = record.nColorSystemSupported;

  for (STLXPC_SETUP_JP_CHANNEL_CONFIG& config : m_stChannelConfig) config.nTVAvailable = m_nTVAvailable;
  m_stPictureConfig.nAvailable = m_nPictureControlAvail;
  for (int i = 0; i < BASESETINFO_PICTURE_MAX; ++i) m_stPictureConfig.nEnable[i] = (m_nPictConf >> i) & 1;
  m_stRcnConfig[0].nLearningAvail = 0;
  for (int kind = 1; kind < TLXPC_SETUP_RCN_CONFIG_MAX; ++kind)
    m_stRcnConfig[kind].nLearningAvail = m_nLearningRemoteAvail;
  STLXPC_SETUP_COLORSYSTEM_CONFIG& first = m_stColorSystemConfig[0];
  for (int i = 0; i < TLXPC_SETUP_COLORSYSTEM_MAX; ++i) {
    first.nSupported[i] = (m_nColorSystemSupported >> (kFirstColorSystemCode + i)) & 1;
  }
  for (int i = 1; i < TLXPC_SETUP_COLORSYSTEM_CONFIG_MAX; ++i) m_stColorSystemConfig[i] = first;
  SetTVTunerEnabled(record.IsTVAvailable());
}

void CTlxPcSetUpDataManager::GetBaseSet(BASESETINFO& record) const {
  STLXPC_SETUP_PARAMETERS params = m_stCurParams;
  STLXPC_SETUP_JP_CHANNEL_CONFIG current = m_stChannelConfig[0];
  ExchangeSettings(SettingsExchange(true), record, params, current, true);
}

bool CTlxPcSetUpDataManager::bGetCurBaseSet(BASESETINFO* record, CTlxPcCmnRegKey* key) {
  if (record == nullptr) return false;
  const KeyForCall held(key);
  if (held.get() == nullptr) return false;
  CONNECTHISTORY_ENTRY entry;
  if (m_pConnInfo->bGetHistory(0, entry, nullptr) && !m_pConnInfo->bGetHistory(0, entry, record)) return false;
  GetBaseSet(*record);
  return true;
}

bool CTlxPcSetUpDataManager::bSaveCurBaseSet(BASESETINFO* record, CTlxPcCmnRegKey* key, bool withIdentity) {
  if (record == nullptr) return false;
  const KeyForCall held(key);
  if (held.get() == nullptr) return false;
  CONNECTHISTORY_ENTRY entry;
  if (!m_pConnInfo->bGetHistory(0, entry, nullptr)) return record->Save(held.get(), false);
  // Entry 0 takes the record's identity as a whole, so it stays the key the
  // record is kept under and never lingers beside it as a second entry.
  m_pConnInfo->bUpdateHistoryEntry(entry, *record);
  entry.strBaseId = record->strBaseId;
  entry.strIpAddr = record->strIpAddr;
  entry.strPortNum = record->strPortNum;
  m_pConnInfo->bAddHistory(entry, *record);
  m_pConnInfo->bSaveBaseSetInfo(held.get(), 0);
  return record->Save(held.get(), withIdentity);
}

bool CTlxPcSetUpDataManager::SaveCurBaseSet() {
  std::unique_ptr<CTlxPcCmnRegKey> key(pOpenSetUpRegKey());
  if (key == nullptr) return false;
  BASESETINFO record;
  return bGetCurBaseSet(&record, key.get()) && bSaveCurBaseSet(&record, key.get(), false);
}

bool CTlxPcSetUpDataManager::ReadBaseSetInfo(CTlxPcCmnRegKey* key) {
  BASESETINFO record;
  if (!record.Load(key)) return false;
  SetBaseSet(record, true);
  return true;
}

int CTlxPcSetUpDataManager::CheckRavixBaseInfo(const CString& baseId) {
  if (baseId.IsEmpty()) return 0;
  BASESETINFO record;
  if (!bGetCurBaseSet(&record, nullptr)) return 0;
  return record.strBaseId == baseId ? 0 : 1;
}

BOOL CTlxPcSetUpDataManager::LoadConnectHistory() { return m_pConnInfo->bLoad(); }

BOOL CTlxPcSetUpDataManager::SaveConnectHistory() { return m_pConnInfo->bSave(); }

BOOL CTlxPcSetUpDataManager::SaveBaseSetInfo(int index) {
  std::unique_ptr<CTlxPcCmnRegKey> key(pOpenSetUpRegKey());
  if (key == nullptr) return FALSE;
  return m_pConnInfo->bSaveBaseSetInfo(key.get(), index);
}

BOOL CTlxPcSetUpDataManager::bTranslateRavixAddr(CString& address, int port, const CString& baseId) {
  CONNECTHISTORY_ENTRY entry;
  BASESETINFO record;
  if (!m_pConnInfo->bFindHistory(address, port, baseId, entry, &record)) return FALSE;
  if ((record.nHistoryFlags & BASESETINFO_HISTORY_KEPT) == 0 ||
      (record.nHistoryFlags & BASESETINFO_HISTORY_ON_LAN) != 0 || record.strDDNSDomainName.IsEmpty()) {
    return FALSE;
  }
  address = record.strDDNSDomainName;
  return TRUE;
}

BOOL CTlxPcSetUpDataManager::bGetRegisterNonce(const CString& address, int port, const CString& baseId,
                                               CString& nonce) {
  CONNECTHISTORY_ENTRY entry;
  BASESETINFO record;
  if (!m_pConnInfo->bFindHistory(address, port, baseId, entry, &record)) return FALSE;
  if ((record.nHistoryFlags & BASESETINFO_HISTORY_ON_LAN) == 0) return FALSE;
  nonce = record.strNonce;
  return TRUE;
}
