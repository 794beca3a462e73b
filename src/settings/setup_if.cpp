// The settings interface: its lifetime, loading and saving, the last
// failure, the settings it hands on from the model and the few it works
// out itself.
#include "settings/tlx_pc_setup_if.h"

#include <new>

#include "remote/tlx_pc_remocon_if.h"
#include "settings/link_text.h"
#include "settings/setup_rcn_mediator.h"

namespace {

// Kinds of a device as the base station reports it.
constexpr uint8_t kEquipById = 1;
// A device the base station names by maker and model. CapToRemoteIndex looks it up only when the
// model name is not empty.
constexpr uint8_t kEquipByName = 2;
// Marks a maker or model id the base station left unset. An id-kind device with either id set to
// this skips the id lookup and then fails the name-kind check, so it maps to -1.
constexpr int32_t kNoEquipId = -1;
// Only the remotes of files are found by their names.
constexpr int kCustomOnly = 1;

}  // namespace

// The one instance that pCreate hands out. It is null before the first pCreate, after bDelete, and
// after a failed pCreate.
CTlxPcSetUpIF* CTlxPcSetUpIF::m_pSelf = nullptr;

CTlxPcSetUpIF::CTlxPcSetUpIF() = default;

// Owns the data manager that pCreate made. When that allocation failed the pointer is null, and
// deleting it does nothing.
CTlxPcSetUpIF::~CTlxPcSetUpIF() { delete m_pDataMng; }

// A second call returns the existing instance, so all callers share one interface. Both
// allocations use nothrow, and if either fails the result is null and no instance is left
// registered.
CTlxPcSetUpIF* CTlxPcSetUpIF::pCreate() {
  if (m_pSelf != nullptr) return m_pSelf;
  CTlxPcSetUpIF* made = new (std::nothrow) CTlxPcSetUpIF;
  if (made == nullptr) return nullptr;
  // The instance is published before its data manager exists. The failure branch below withdraws
  // it again, so pGetInstance never returns an interface without a data manager.
  m_pSelf = made;
  made->m_pDataMng = new (std::nothrow) CTlxPcSetUpDataManager;
  if (made->m_pDataMng == nullptr) {
    m_pSelf = nullptr;
    delete made;
    return nullptr;
  }
  return made;
}

CTlxPcSetUpIF* CTlxPcSetUpIF::pGetInstance() { return m_pSelf; }

// Clears the static pointer before deleting, so code run from the destructor sees no instance.
// With no instance it deletes null and still returns TRUE.
BOOL CTlxPcSetUpIF::bDelete() {
  CTlxPcSetUpIF* instance = m_pSelf;
  m_pSelf = nullptr;
  delete instance;
  return TRUE;
}

CTlxPcSetUpDataManager* CTlxPcSetUpIF::pGetDataMng() { return m_pDataMng; }

// The three steps run in order and stop at the first failure with FALSE: the channel data, then
// the stored settings, then bCreateMidApi. The selected TV remote information is set only after
// all three succeed, and a missing data manager also gives FALSE.
BOOL CTlxPcSetUpIF::bLoad() {
  if (m_pDataMng == nullptr) return FALSE;
  if (!m_pDataMng->bReadAllChData() || !m_pDataMng->bLoadAllDataFromReg() || !m_pDataMng->bCreateMidApi()) {
    return FALSE;
  }
  m_pDataMng->vSetSelectTVRcnInfo();
  return TRUE;
}

// Unlike bLoad, this and the forwarders below use the data manager without a null check, so they
// need a successful pCreate first.
BOOL CTlxPcSetUpIF::bSave() { return m_pDataMng->bWriteAllDataInReg() ? TRUE : FALSE; }

// A null record leaves the stored failure unchanged; any other record is copied in.
void CTlxPcSetUpIF::pSetLastErrorInfo(const CTlxPcCmnErrInfo* info) {
  if (info != nullptr) m_lastError = *info;
}

// Until a failure has been stored, `info` keeps whatever the caller put in it, so callers should
// initialise it.
void CTlxPcSetUpIF::vGetLastErrorInfo(CTlxPcCmnErrInfo& info) const {
  if (m_lastError) info = *m_lastError;
}

// Always 0: no debug flag is reported.
int CTlxPcSetUpIF::nGetDebugFlags() const { return 0; }

int CTlxPcSetUpIF::nGetSelectChannel() { return m_pDataMng->nGetSelectChannel(); }
void CTlxPcSetUpIF::vSetSelectChannel(int input) { m_pDataMng->vSetSelectChannel(input); }
int CTlxPcSetUpIF::nGetReceiveChannel() { return m_pDataMng->nGetReceiveChannel(); }
void CTlxPcSetUpIF::vSetReceiveChannel(int channel) { m_pDataMng->vSetReceiveChannel(channel); }
int CTlxPcSetUpIF::nGetChannelCount() { return m_pDataMng->nGetChannelCount(); }
void CTlxPcSetUpIF::vNotifyRemoteSettingsToBase() { m_pDataMng->vNotifyRemoteSettingsToBase(); }
int CTlxPcSetUpIF::nGetAspect() { return m_pDataMng->nGetAspect(); }
int CTlxPcSetUpIF::nGetColorSystem() { return m_pDataMng->nGetColorSystem(); }
BOOL CTlxPcSetUpIF::bIsColorSystemChanged() { return m_pDataMng->bIsColorSystemChanged(); }
BOOL CTlxPcSetUpIF::bIsAutoConnect() { return m_pDataMng->bIsAutoConnect(); }
BOOL CTlxPcSetUpIF::bIsAutoCheckVersion() { return m_pDataMng->bIsAutoCheckVersion(); }
void CTlxPcSetUpIF::vSetIsTopWindow(BOOL topMost) { m_pDataMng->vSetIsTopWindow(topMost); }
BOOL CTlxPcSetUpIF::bGetIsTopWindow() { return m_pDataMng->bGetIsTopWindow(); }
BOOL CTlxPcSetUpIF::bGetLastMainWindowPosInfo(WINDOWPLACEMENT* placement) {
  return m_pDataMng->bGetMainWindowPosInfo(placement);
}
BOOL CTlxPcSetUpIF::bSetLastMainWindowPosInfo(const WINDOWPLACEMENT* placement) {
  return m_pDataMng->bSetMainWindowPosInfo(placement);
}
BOOL CTlxPcSetUpIF::bGetLastRemoconWindowPoint(POINT* point) { return m_pDataMng->bGetRemoconWindowPoint(point); }
BOOL CTlxPcSetUpIF::bSetLastRemoconWindowPoint(const POINT* point) { return m_pDataMng->bSetRemoconWindowPoint(point); }
// The stored volume comes back through the reference, not as a return value.
void CTlxPcSetUpIF::vGetLastVolumeInfo(int& volume) { m_pDataMng->vGetVolumeInfo(volume); }
BOOL CTlxPcSetUpIF::bSetLastVolume(int volume) { return m_pDataMng->bSetVolume(volume); }
int CTlxPcSetUpIF::nGetLastRate() { return m_pDataMng->nGetRate(); }
BOOL CTlxPcSetUpIF::bSetLastRate(int rate) { return m_pDataMng->bSetRate(rate); }
void CTlxPcSetUpIF::vSetAutoBitRate(BOOL on) { m_pDataMng->vSetAutoBitRate(on); }
BOOL CTlxPcSetUpIF::bIsAutoBitRate() { return m_pDataMng->bIsAutoBitRate(); }
void CTlxPcSetUpIF::vSetAutoBitrateAvail(BOOL available) { m_pDataMng->vSetAutoBitrateAvail(available); }
BOOL CTlxPcSetUpIF::bGetAutoBitrateAvail() { return m_pDataMng->bGetAutoBitrateAvail(); }
void CTlxPcSetUpIF::vSetASampleRate(int rate) { m_pDataMng->vSetASampleRate(rate); }
int CTlxPcSetUpIF::nGetASampleRate() { return m_pDataMng->nGetASampleRate(); }
void CTlxPcSetUpIF::vSetABitRate(int rate) { m_pDataMng->vSetABitRate(rate); }
int CTlxPcSetUpIF::nGetABitRate() { return m_pDataMng->nGetABitRate(); }
void CTlxPcSetUpIF::vSetVWidth(int width) { m_pDataMng->vSetVWidth(width); }
int CTlxPcSetUpIF::nGetVWidth() { return m_pDataMng->nGetVWidth(); }
void CTlxPcSetUpIF::vSetVHeight(int height) { m_pDataMng->vSetVHeight(height); }
int CTlxPcSetUpIF::nGetVHeight() { return m_pDataMng->nGetVHeight(); }
void CTlxPcSetUpIF::vSetVFrate(int rate) { m_pDataMng->vSetVFrate(rate); }
int CTlxPcSetUpIF::nGetVFrate() { return m_pDataMng->nGetVFrate(); }
void CTlxPcSetUpIF::vSetUseAVC(BOOL use) { m_pDataMng->vSetUseAVC(use); }
BOOL CTlxPcSetUpIF::bGetUseAVC() { return m_pDataMng->bGetUseAVC(); }
void CTlxPcSetUpIF::vSetIsAVCAvail(BOOL available) { m_pDataMng->vSetIsAVCAvail(available); }
BOOL CTlxPcSetUpIF::bGetIsAVCAvail() { return m_pDataMng->bGetIsAVCAvail(); }
BOOL CTlxPcSetUpIF::bSaveLastExecTime() { return m_pDataMng->bSaveLastExecTime(); }
BOOL CTlxPcSetUpIF::bGetVerCurrentFromReg(CString& version) { return m_pDataMng->bGetVerCurrentFromReg(version); }
BOOL CTlxPcSetUpIF::bSetVerCurrentToReg(const CString& version) { return m_pDataMng->bSetVerCurrentToReg(version); }
BOOL CTlxPcSetUpIF::bGetMediaFileName(CString& name) { return m_pDataMng->bGetMediaFileName(name); }
BOOL CTlxPcSetUpIF::bSetMediaFileName(const CString& name) { return m_pDataMng->bSetMediaFileName(name); }
BOOL CTlxPcSetUpIF::bIsAlterChChangeKey() { return m_pDataMng->bIsAlterChChangeKey(); }
// Passes on bGetPcRegistStatus's value as an int. Registration stores 1 through
// vSetPcRegistStatus, and nonzero is what the first-registration check treats as registered.
int CTlxPcSetUpIF::nGetEntryRegistStatus() { return m_pDataMng->bGetPcRegistStatus(); }
// Copies the current base-station record into `record`. The second argument is passed as null.
BOOL CTlxPcSetUpIF::bGetBaseSetInfo(BASESETINFO* record) {
  return m_pDataMng->bGetCurBaseSet(record, nullptr) ? TRUE : FALSE;
}
int CTlxPcSetUpIF::CheckRavixBaseInfo(const CString& baseId) { return m_pDataMng->CheckRavixBaseInfo(baseId); }
bool CTlxPcSetUpIF::SaveCurBaseSet() { return m_pDataMng->SaveCurBaseSet(); }

// Fetches the whole picture record once, starting from zeroes, and hands out its five fields.
void CTlxPcSetUpIF::vGetPicture(int& brightness, int& contrast, int& saturation, int& hue, int& sharpness) {
  STLXPC_SETUP_PICTURE picture{};
  m_pDataMng->vGetPicture(picture);
  brightness = picture.nBrightness;
  contrast = picture.nContrast;
  saturation = picture.nSaturation;
  hue = picture.nHue;
  sharpness = picture.nSharpness;
}

// Aggregate initialisation fills fields in declaration order, so this brace order must match
// STLXPC_SETUP_PICTURE's fields for each value to land where vGetPicture reads it back.
void CTlxPcSetUpIF::vSetPicture(int brightness, int contrast, int saturation, int hue, int sharpness) {
  const STLXPC_SETUP_PICTURE picture{brightness, contrast, saturation, hue, sharpness};
  m_pDataMng->vChangePicture(&picture);
}

// Picture control counts as available whenever the picture configuration's nAvailable is nonzero.
BOOL CTlxPcSetUpIF::bGetPictureControlAvail() { return m_pDataMng->pGetPictureConfig()->nAvailable != 0; }

// Fills the three outputs from the monitored port information, then lets bTranslateRavixAddr
// rewrite them in place. Its result is ignored, so this always returns TRUE.
BOOL CTlxPcSetUpIF::bGetRavixBaseInfo(CString& address, int& port, CString& baseId) {
  const STLXPC_SETUP_PC_RAVIX_INFO info = m_pDataMng->objGetMonitorRavixPortInfo();
  address = info.strIpAddr;
  port = info.nPort;
  baseId = info.strBaseId;
  m_pDataMng->bTranslateRavixAddr(address, port, baseId);
  return TRUE;
}

// Unlike bGetRavixBaseInfo, this hands back the stored base id without translation.
BOOL CTlxPcSetUpIF::bGetRavixBaseId(CString& baseId) {
  baseId = m_pDataMng->objGetMonitorRavixPortInfo().strBaseId;
  return TRUE;
}

// The outputs are written only when bGetChannel finds entry `index`. On FALSE they keep their
// earlier values.
BOOL CTlxPcSetUpIF::bGetChInfo(int index, int& secondNumber, int& number, CString& label) {
  STLXPC_SET_ONE_CH_INFO channel;
  if (!m_pDataMng->bGetChannel(index, channel)) return FALSE;
  secondNumber = channel.nChNum2;
  number = channel.nChNum;
  label = channel.strLabel;
  return TRUE;
}

// Counts the history by asking for index 0, 1, 2 and so on until bGetHistory fails. With three
// entries it stops at index 3 and returns 3; with none it returns 0.
int CTlxPcSetUpIF::nGetBasHistorySize() {
  CTlxPcSetupConnectInfo* history = m_pDataMng->GetConnInfo();
  CONNECTHISTORY_ENTRY entry;
  int count = 0;
  while (history->bGetHistory(count, entry, nullptr)) ++count;
  return count;
}

// Maps a reported device to an index among all remotes, or -1. A null device or a missing remote
// interface gives -1. An id-kind device with both ids set is looked up by id, a name-kind device
// with a model name by its maker and model names among file remotes only, and anything else gives
// -1.
int CTlxPcSetUpIF::CapToRemoteIndex(const TLX_CAP_EQUIP* equip) {
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (equip == nullptr || remocon == nullptr) return -1;
  if (equip->kind == kEquipById && equip->makerId != kNoEquipId && equip->modelId != kNoEquipId) {
    return remocon->nGetAllIndexFromId(equip->makerId, equip->modelId);
  }
  // The model name is converted before the kind check, so the emptiness test sees the text that
  // FieldText produces.
  const CString model = tlx::settings::FieldText(equip->modelName);
  if (equip->kind == kEquipByName && !model.IsEmpty()) {
    return remocon->nGetAllIndexFromName(tlx::settings::FieldText(equip->makerName), model, kCustomOnly);
  }
  return -1;
}
