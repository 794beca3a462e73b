// The settings model: construction, the records it hands out, its values,
// the per-input questions and the monitored base station.
#include "settings/tlx_pc_setup_data_manager.h"

#include <algorithm>

#include "settings/tlx_pc_setup_if.h"

namespace {

// The first two values of every error this file records through vSetErrInfo.
constexpr int kModule = 4;
constexpr int kClass = 1;

// Default picture values in the field order of STLXPC_SETUP_PICTURE: the first four at 15 and the
// fifth at 7.
constexpr STLXPC_SETUP_PICTURE kDefaultPicture{15, 15, 15, 15, 7};
// Every picture value starts at 0; kind kSharpnessKind tops out at kSharpnessMax and any other
// kind at kPictureMax.
constexpr int kPictureMax = 30;
constexpr int kSharpnessMax = 14;
constexpr int kSharpnessKind = 5;

}  // namespace

// The connection history lives as long as the manager, so GetConnInfo does not return null after
// construction.
CTlxPcSetUpDataManager::CTlxPcSetUpDataManager() : m_pConnInfo(std::make_unique<CTlxPcSetupConnectInfo>()) {
  vSetDefaultData();
}

CTlxPcSetUpDataManager::~CTlxPcSetUpDataManager() {
  // The link wrapper is deleted only while one exists; bDeleteMidApi clears m_pMidApi so this does
  // not delete it a second time.
  if (m_pMidApi != nullptr) CTlxPcSetUpMidApiIF::vDeleteMidApi();
}

void CTlxPcSetUpDataManager::vSetDefaultData() {
  m_nPcRegistStatus = 0;
  m_nRavixStatus = 1;
  m_ptRemocon = POINT{-1, -1};
  // The placement is all zero until bSetMainWindowPosInfo stores one.
  m_stPlacement = WINDOWPLACEMENT{};
  vSetErrInfo(kModule, kClass, 0, 0, 0);
  // A default-constructed record, stream settings included, sets the current parameters, the
  // channel configuration and every capability value the way SetBaseSet derives them.
  SetBaseSet(BASESETINFO(), true);
  m_strWlanMac.Empty();
}

void CTlxPcSetUpDataManager::vSetError(int line, int code) {
  vSetErrInfo(kModule, kClass, line, code, 0);
  // pSetLastErrorInfo is handed this manager after the error is stored; with no interface instance
  // the call is skipped.
  if (CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance()) setUp->pSetLastErrorInfo(this);
}

// Only the current and edited kinds have parameters; any other kind gives null.
STLXPC_SETUP_PARAMETERS* CTlxPcSetUpDataManager::pGetSetUpParams(int kind) {
  if (kind == TLXPC_SETUP_KIND_CURRENT) return &m_stCurParams;
  if (kind == TLXPC_SETUP_KIND_EDITED) return &m_stEditParams;
  return nullptr;
}

STLXPC_SETUP_JP_CHANNEL_CONFIG* CTlxPcSetUpDataManager::pGetChannelConfig(int kind) {
  // Slot kind − 1 of the array, whose slot 0 the rest of this file treats as the current
  // configuration and slot 1 as the edited one.
  if (kind == TLXPC_SETUP_KIND_CURRENT || kind == TLXPC_SETUP_KIND_EDITED) return &m_stChannelConfig[kind - 1];
  return nullptr;
}

STLXPC_SETUP_RCN_CONFIG* CTlxPcSetUpDataManager::pGetRcnConfig(int kind) {
  // Kinds run from 1 to TLXPC_SETUP_RCN_CONFIG_MAX, and kind k is slot k − 1; anything else gives
  // null.
  if (kind < 1 || kind > TLXPC_SETUP_RCN_CONFIG_MAX) return nullptr;
  return &m_stRcnConfig[kind - 1];
}

STLXPC_SETUP_PICTURE_CONFIG* CTlxPcSetUpDataManager::pGetPictureConfig() { return &m_stPictureConfig; }

STLXPC_SETUP_COLORSYSTEM_CONFIG* CTlxPcSetUpDataManager::pGetColorSystemConfig(int kind) {
  // Kinds 1 and 2 share slot 0, kind 3 is slot 1 and kind 4 is slot 2; any other kind gives null.
  if (kind == 1 || kind == 2) return &m_stColorSystemConfig[0];
  if (kind == 3 || kind == 4) return &m_stColorSystemConfig[kind - 2];
  return nullptr;
}

void CTlxPcSetUpDataManager::vLoadSetUpParams() {
  // The edited parameters start as a full copy of the current ones; the steps below then take the
  // channel fields from the current channel configuration, which can differ from the copied
  // parameters.
  m_stEditParams = m_stCurParams;
  const STLXPC_SETUP_JP_CHANNEL_CONFIG& current = m_stChannelConfig[0];
  STLXPC_SETUP_JP_CHANNEL_CONFIG& edited = m_stChannelConfig[1];
  m_stEditParams.nReceiveChannel = current.nChNumber;
  edited.nSelectChannel = current.nSelectChannel;
  // The edited index is the slot of the selected input in the edited channel table; when that
  // input has none, the slot of input 0 is used, and that may be negative too.
  int slot = nGetChannelSlot(edited.nSelectChannel, m_stEditParams.stChannel);
  if (slot < 0) slot = nGetChannelSlot(0, m_stEditParams.stChannel);
  edited.nChIndex = slot;
  // Every changed flag returns to 0, so CheckColorSystems treats each input as unconfirmed again
  // for this editing pass.
  for (STLXPC_SETUP_COLORSYSTEM_CONFIG& config : m_stColorSystemConfig) config.nChanged = 0;
}

// The selected input and the received channel are read from and written to channel configuration
// slot 0, not m_stCurParams; nGetReceiveChannel gives nChNumber there, not
// m_stCurParams.nReceiveChannel.
int CTlxPcSetUpDataManager::nGetSelectChannel() const { return m_stChannelConfig[0].nSelectChannel; }
void CTlxPcSetUpDataManager::vSetSelectChannel(int input) { m_stChannelConfig[0].nSelectChannel = input; }
int CTlxPcSetUpDataManager::nGetReceiveChannel() const { return m_stChannelConfig[0].nChNumber; }
void CTlxPcSetUpDataManager::vSetReceiveChannel(int channel) { m_stChannelConfig[0].nChNumber = channel; }
// These accessors read and write the current parameters directly; the flag setters store 1 for any
// non-zero BOOL and 0 otherwise, and bSetRate stores any rate and always succeeds.
int CTlxPcSetUpDataManager::nGetRate() const { return m_stCurParams.nRate; }
BOOL CTlxPcSetUpDataManager::bSetRate(int rate) {
  m_stCurParams.nRate = rate;
  return TRUE;
}
BOOL CTlxPcSetUpDataManager::bIsAutoBitRate() const { return m_stCurParams.nAutoBitRate != 0; }
void CTlxPcSetUpDataManager::vSetAutoBitRate(BOOL on) { m_stCurParams.nAutoBitRate = on ? 1 : 0; }
BOOL CTlxPcSetUpDataManager::bGetAutoBitrateAvail() const { return m_stCurParams.nAutoBitRateAvail != 0; }
void CTlxPcSetUpDataManager::vSetAutoBitrateAvail(BOOL available) {
  m_stCurParams.nAutoBitRateAvail = available ? 1 : 0;
}
int CTlxPcSetUpDataManager::nGetASampleRate() const { return m_stCurParams.nASampleRate; }
void CTlxPcSetUpDataManager::vSetASampleRate(int rate) { m_stCurParams.nASampleRate = rate; }
int CTlxPcSetUpDataManager::nGetABitRate() const { return m_stCurParams.nABitRate; }
void CTlxPcSetUpDataManager::vSetABitRate(int rate) { m_stCurParams.nABitRate = rate; }
int CTlxPcSetUpDataManager::nGetVWidth() const { return m_stCurParams.nVWidth; }
void CTlxPcSetUpDataManager::vSetVWidth(int width) { m_stCurParams.nVWidth = width; }
int CTlxPcSetUpDataManager::nGetVHeight() const { return m_stCurParams.nVHeight; }
void CTlxPcSetUpDataManager::vSetVHeight(int height) { m_stCurParams.nVHeight = height; }
int CTlxPcSetUpDataManager::nGetVFrate() const { return m_stCurParams.nVFrate; }
void CTlxPcSetUpDataManager::vSetVFrate(int rate) { m_stCurParams.nVFrate = rate; }
BOOL CTlxPcSetUpDataManager::bGetUseAVC() const { return m_stCurParams.nUseAVC != 0; }
void CTlxPcSetUpDataManager::vSetUseAVC(BOOL use) { m_stCurParams.nUseAVC = use ? 1 : 0; }
BOOL CTlxPcSetUpDataManager::bGetIsAVCAvail() const { return m_stCurParams.nAVCAvail != 0; }
void CTlxPcSetUpDataManager::vSetIsAVCAvail(BOOL available) { m_stCurParams.nAVCAvail = available ? 1 : 0; }
BOOL CTlxPcSetUpDataManager::bIsAutoConnect() const { return m_stCurParams.nAutoConnect != 0; }
BOOL CTlxPcSetUpDataManager::bIsAutoCheckVersion() const { return m_stCurParams.nAutoCheckVersion != 0; }
// The volume is kept in the manager itself, outside the parameters that SetBaseSet and GetBaseSet
// move.
void CTlxPcSetUpDataManager::vGetVolumeInfo(int& volume) const { volume = m_nVolume; }
BOOL CTlxPcSetUpDataManager::bSetVolume(int volume) {
  m_nVolume = volume;
  return TRUE;
}

// Each of these four placement and point accessors gives FALSE on a null pointer and copies the
// whole structure otherwise; the remote-control point starts at -1, -1 after vSetDefaultData.
BOOL CTlxPcSetUpDataManager::bGetMainWindowPosInfo(WINDOWPLACEMENT* placement) const {
  if (placement == nullptr) return FALSE;
  *placement = m_stPlacement;
  return TRUE;
}

BOOL CTlxPcSetUpDataManager::bSetMainWindowPosInfo(const WINDOWPLACEMENT* placement) {
  if (placement == nullptr) return FALSE;
  m_stPlacement = *placement;
  return TRUE;
}

BOOL CTlxPcSetUpDataManager::bGetRemoconWindowPoint(POINT* point) const {
  if (point == nullptr) return FALSE;
  *point = m_ptRemocon;
  return TRUE;
}

BOOL CTlxPcSetUpDataManager::bSetRemoconWindowPoint(const POINT* point) {
  if (point == nullptr) return FALSE;
  m_ptRemocon = *point;
  return TRUE;
}

// Stored as 1 for any non-zero BOOL, else 0.
void CTlxPcSetUpDataManager::vSetIsTopWindow(BOOL topMost) { m_nTopWindow = topMost ? 1 : 0; }
BOOL CTlxPcSetUpDataManager::bGetIsTopWindow() const { return m_nTopWindow != 0; }
BOOL CTlxPcSetUpDataManager::bIsAlterChChangeKey() const { return m_nAlterChChangeKey != 0; }
int CTlxPcSetUpDataManager::nGetRavixStatus() const { return m_nRavixStatus; }
void CTlxPcSetUpDataManager::vSetRavixStatus(int status) { m_nRavixStatus = status; }

void CTlxPcSetUpDataManager::vGetPicture(STLXPC_SETUP_PICTURE& picture) const {
  // The five entries of nPicture fill the picture's fields in order.
  const int* values = m_stCurParams.nPicture;
  picture = STLXPC_SETUP_PICTURE{values[0], values[1], values[2], values[3], values[4]};
}

void CTlxPcSetUpDataManager::vGetPictureDefaultVal(STLXPC_SETUP_PICTURE& picture) { picture = kDefaultPicture; }

// Example: kind 5 gives 0 to 14 and kind 1 gives 0 to 30.
void CTlxPcSetUpDataManager::vGetPictureMinAndMaxVal(int kind, int& minimum, int& maximum) {
  minimum = 0;
  maximum = kind == kSharpnessKind ? kSharpnessMax : kPictureMax;
}

void CTlxPcSetUpDataManager::vGetRemoconIndex(int indexes[BASESETINFO_REMOCON_MAX]) const {
  // The whole nRemoconIndex array is copied, and `indexes` is only a pointer after decay, so the
  // caller's buffer must hold that many ints.
  std::copy(std::begin(m_stCurParams.nRemoconIndex), std::end(m_stCurParams.nRemoconIndex), indexes);
}

void CTlxPcSetUpDataManager::vGetTVRemoconIndex(int& index) const { index = m_stCurParams.nTVRemoconIndex; }
// None of these three pointers is owning: the manager keeps the channel data and the connection
// history, and the link wrapper stays null until bCreateMidApi succeeds and again after
// bDeleteMidApi.
CTlxPcSetTVData* CTlxPcSetUpDataManager::pGetChDataInstance() { return m_pChData.get(); }
CTlxPcSetupConnectInfo* CTlxPcSetUpDataManager::GetConnInfo() { return m_pConnInfo.get(); }
CTlxPcSetUpMidApiIF* CTlxPcSetUpDataManager::pGetApiData() { return m_pMidApi; }
// Gives the status as stored, which is 0 after vSetDefaultData.
int CTlxPcSetUpDataManager::bGetPcRegistStatus() const { return m_nPcRegistStatus; }

int CTlxPcSetUpDataManager::GetSourceType(int input) {
  // Every input from 0 up to just below BASESETINFO_INPUT_VIDEO1 is a TV input; negative inputs
  // and any unlisted value give TLXPC_SETUP_SOURCE_NONE.
  if (input >= 0 && input < BASESETINFO_INPUT_VIDEO1) return TLXPC_SETUP_SOURCE_TV;
  if (input == BASESETINFO_INPUT_VIDEO1) return TLXPC_SETUP_SOURCE_VIDEO1;
  if (input == BASESETINFO_INPUT_VIDEO2) return TLXPC_SETUP_SOURCE_VIDEO2;
  return TLXPC_SETUP_SOURCE_NONE;
}

const STLXPC_SETUP_COLORSYSTEM_CONFIG* CTlxPcSetUpDataManager::pColorSystemConfigOf(int source) const {
  // Only NONE is turned away; every other source indexes the array by its distance from
  // TLXPC_SETUP_SOURCE_TV.
  if (source == TLXPC_SETUP_SOURCE_NONE) return nullptr;
  return &m_stColorSystemConfig[source - TLXPC_SETUP_SOURCE_TV];
}

int CTlxPcSetUpDataManager::nGetAspect() const {
  // A TV input always reports aspect 0, and an input with no source type gives -1.
  switch (GetSourceType(nGetSelectChannel())) {
    case TLXPC_SETUP_SOURCE_TV:
      return 0;
    case TLXPC_SETUP_SOURCE_VIDEO1:
      return m_stCurParams.nAspect1;
    case TLXPC_SETUP_SOURCE_VIDEO2:
      return m_stCurParams.nAspect2;
    default:
      return -1;
  }
}

int CTlxPcSetUpDataManager::nGetColorSystem() const {
  // Each source reads its own colour system from the current parameters; an input with no source
  // type gives -1.
  switch (GetSourceType(nGetSelectChannel())) {
    case TLXPC_SETUP_SOURCE_TV:
      return m_stCurParams.nColorSystemTV;
    case TLXPC_SETUP_SOURCE_VIDEO1:
      return m_stCurParams.nColorSystemVideo1;
    case TLXPC_SETUP_SOURCE_VIDEO2:
      return m_stCurParams.nColorSystemVideo2;
    default:
      return -1;
  }
}

BOOL CTlxPcSetUpDataManager::bIsColorSystemChanged() const {
  // This is the flag that CheckColorSystems sets for the selected input's source; when there is no
  // source the answer is FALSE.
  const STLXPC_SETUP_COLORSYSTEM_CONFIG* config = pColorSystemConfigOf(GetSourceType(nGetSelectChannel()));
  return config != nullptr && config->nChanged != 0;
}

STLXPC_SETUP_PC_RAVIX_INFO CTlxPcSetUpDataManager::objGetMonitorRavixPortInfo() {
  // The value returned is m_stMonitorInfo after the call, whatever the call's own result.
  CTlxPcSetUpMidApiIF::bGetMonitorRavixConfig(m_stMonitorInfo);
  return m_stMonitorInfo;
}

BOOL CTlxPcSetUpDataManager::vSetMonitorRavixPortInfo(const STLXPC_SETUP_PC_RAVIX_INFO& info) {
  // Without the call wrapper there is no target to set: the info is kept alone.
  if (m_pMidApi == nullptr) {
    m_stMonitorInfo = info;
    return FALSE;
  }
  // An info the link library does not take leaves the earlier target, here as
  // there.
  if (!CTlxPcSetUpMidApiIF::bSetMonitorRavixConfig(info)) return FALSE;
  m_stMonitorInfo = info;
  return TRUE;
}

BOOL CTlxPcSetUpDataManager::bCreateMidApi() {
  // A failed creation records the error through vSetError, which also reaches the set-up
  // interface, and leaves m_pMidApi null.
  m_pMidApi = CTlxPcSetUpMidApiIF::pCreateMidApi();
  if (m_pMidApi == nullptr) {
    vSetError(kErrMidApiLine, kErrMidApiCode);
    return FALSE;
  }
  return TRUE;
}

BOOL CTlxPcSetUpDataManager::bDeleteMidApi() {
  // The deletion call is made whether or not a wrapper exists, and this always gives TRUE;
  // clearing the pointer stops the destructor from deleting again.
  CTlxPcSetUpMidApiIF::vDeleteMidApi();
  m_pMidApi = nullptr;
  return TRUE;
}

BOOL CTlxPcSetUpDataManager::bCheckWlanMac(const CString& text) {
  // The stored address is refreshed on every call, and the comparison must match the whole text
  // exactly, case included.
  m_strWlanMac = CTlxPcSetUpMidApiIF::szGetWlanMacAddr();
  return text == m_strWlanMac ? TRUE : FALSE;
}
