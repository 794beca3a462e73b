// The remote-control interface: its lifetime and errors, the remotes chosen,
// and what it passes on to the database, the capture session, the finder,
// the TV channel state, the power-on cycle and the plug-in loader. Its
// windows are in remocon_if_windows.cpp.
#include "remote/tlx_pc_remocon_if.h"

#include <new>

#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_err_info.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/data/rcn_read_data.h"
#include "remote/data/rcn_remote_finder.h"
#include "remote/rcn_capture_session.h"
#include "remote/rcn_power_on.h"
#include "remote/rcn_tv_channel_state.h"
#include "remote/rcn_user_remote_loader.h"
#include "remote/rcn_windows.h"

namespace {

// The texts of an input with no remote chosen.
constexpr int kNoRemoteInput1TextId = 21109;
constexpr int kNoRemoteInput2TextId = 21110;

// Failure codes of pCreate, kept in the instance it then deletes.
constexpr int kErrDatabaseMemory = 2;
constexpr int kErrDatabaseLoad = 3;

// Builds the CString from the text's character buffer.
CString CStringOf(const std::u16string& text) { return CString(text.c_str()); }

// Copies GetLength() characters from the string's buffer, so the result has the same length as the
// CString.
std::u16string TextOf(const CString& text) { return std::u16string(text, static_cast<size_t>(text.GetLength())); }

// Refills `list` with raw pointers to the records `records` owns, in their order. The pointers are
// only good while the database keeps those records, which is why vReLoadRemoconFile clears every
// such list before it clears the database.
template <typename Record>
void ListOf(const RcnList<Record>& records, std::vector<Record*>& list) {
  list.clear();
  list.reserve(records.size());
  for (const auto& record : records) list.push_back(record.get());
}

}  // namespace

// The one instance. pCreate sets it only after every step has succeeded, and bDelete sets it back
// to null.
CTlxPcRemoconIf* CTlxPcRemoconIf::s_pInstance = nullptr;

// Only the window factory, the plug-in loader and the TV channel state are made here. pCreate adds
// the database and then the power-on cycle, which needs the loaded database.
CTlxPcRemoconIf::CTlxPcRemoconIf()
    : m_pWindows(tlxRcnMakeWindowFactory()),
      m_pLoader(std::make_unique<RcnUserRemoteLoader>()),
      m_pTvChannel(std::make_unique<RcnTvChannelState>()) {
  // While the TV channel window exists it takes the channel keys.
  m_pTvChannel->vSetKeyHook([this](UINT key) {
    // With no TV channel window the hook returns false and does not take the key.
    if (m_pTvWnd == nullptr) return false;
    m_pTvWnd->vEntryKey(key);
    return true;
  });
}

CTlxPcRemoconIf::~CTlxPcRemoconIf() = default;

// A second call returns the existing instance unchanged. On a database failure the error code goes
// into the instance, and the unique_ptr then deletes that instance, so the caller only sees
// nullptr.
CTlxPcRemoconIf* CTlxPcRemoconIf::pCreate() {
  if (s_pInstance != nullptr) return s_pInstance;
  try {
    std::unique_ptr<CTlxPcRemoconIf> instance(new CTlxPcRemoconIf());
    // Allocated with nothrow, so running out of memory here becomes kErrDatabaseMemory rather than
    // reaching the bad_alloc handler.
    instance->m_pReadData.reset(new (std::nothrow) CTlxPcRcnReadData());
    if (instance->m_pReadData == nullptr) {
      instance->m_nLastError = kErrDatabaseMemory;
      return nullptr;
    }
    if (!instance->m_pReadData->tlxRcnLoad()) {
      instance->m_nLastError = kErrDatabaseLoad;
      // The partly loaded database is emptied before the instance, and the database with it, is
      // deleted.
      instance->m_pReadData->tlxRcnClear();
      return nullptr;
    }
    // The power-on callback holds this raw pointer. The power-on object is owned by the instance,
    // so the callback cannot run after the instance is gone.
    CTlxPcRemoconIf* self = instance.get();
    instance->m_pPowerOn = std::make_unique<RcnPowerOn>(
        *instance->m_pReadData, [self](int wParam, int lParam) { self->bNotifyRemoteButton(wParam, lParam); });
    // The instance becomes visible through s_pInstance only here, after the database loaded and
    // the power-on cycle exists.
    s_pInstance = instance.release();
    return s_pInstance;
  } catch (const std::bad_alloc&) {
    // Reached when the constructor's make_unique calls or the power-on make_unique throw; nothing
    // is published.
    return nullptr;
  }
}

CTlxPcRemoconIf* CTlxPcRemoconIf::pGetInstance() { return s_pInstance; }

BOOL CTlxPcRemoconIf::bDelete() {
  // Returns TRUE in every case, including when there is no instance.
  CTlxPcRemoconIf* instance = s_pInstance;
  if (instance == nullptr) return TRUE;
  // The windows are closed before any of the data they show is dropped.
  instance->vCloseWindows();
  // The finder points into the database's records.
  instance->m_pFinder.reset();
  // The database is emptied after the finder is gone and before the instance is deleted.
  instance->m_pReadData->tlxRcnClear();
  delete instance;
  s_pInstance = nullptr;
  return TRUE;
}

void CTlxPcRemoconIf::vGetLastErrorInfo(CTlxPcCmnErrInfo& info) const {
  // With no recorded error, `info` is left as it is; otherwise it keeps its own reserve value.
  if (m_pErrInfo == nullptr) return;
  info.vSetErrInfo(m_pErrInfo->nGetProId(), m_pErrInfo->nGetClassId(), m_pErrInfo->nGetLine(),
                   m_pErrInfo->nGetErrId(), info.nGetReserve());
}

BOOL CTlxPcRemoconIf::bNotifyRemoteButton(int wParam, int lParam) {
  // The button is posted, not sent, so the main window handles it later on its own thread. The
  // result is FALSE without a main window or when posting fails.
  if (m_hMainWnd == nullptr) return FALSE;
  return PostMessage(m_hMainWnd, WM_TLXAPP_REMOTEBUTTON, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

// --- The remotes chosen ---

void CTlxPcRemoconIf::vSetSelectRcnInfo(int preset1, int custom1, int preset2, int custom2) {
  // The layout is: 0 is input 1's preset, 1 is input 1's custom, 2 is input 2's preset, 3 is input
  // 2's custom. pSelectionOf hands out these pairs.
  m_nSelect[0] = preset1;
  m_nSelect[1] = custom1;
  m_nSelect[2] = preset2;
  m_nSelect[3] = custom2;
}

const int* CTlxPcRemoconIf::vGetTvRcnSetInfo() const { return m_pTvChannel->pGetTvRcnSetInfo(); }

// Input 1 maps to elements 0 and 1, input 2 to elements 2 and 3; any other input gives nullptr.
const int* CTlxPcRemoconIf::pSelectionOf(int input) const {
  if (input == 1) return m_nSelect;
  if (input == 2) return m_nSelect + 2;
  return nullptr;
}

BOOL CTlxPcRemoconIf::bIsRcnSet(int input) const {
  const int* selection = pSelectionOf(input);
  if (selection == nullptr) return FALSE;
  // Example with 10 models: a selection {12, 3} counts as set because 3 is in range, while {-1,
  // 10} does not.
  const int count = static_cast<int>(m_pReadData->models().size());
  auto known = [count](int allIndex) { return allIndex >= 0 && allIndex < count; };
  return known(selection[0]) || known(selection[1]) ? TRUE : FALSE;
}

BOOL CTlxPcRemoconIf::bGetVideoText(int input, CString& text) {
  // Cleared first, so every path that returns FALSE leaves the text empty.
  text = CString();
  const int* selection = pSelectionOf(input);
  if (selection == nullptr) return FALSE;
  // Only the pair -1, -1 gives the "no remote" text. Other out-of-range values, such as -2 or the
  // model count, leave the device text empty and return FALSE.
  if (selection[0] == -1 && selection[1] == -1) {
    text = CStringOf(tlxRcnLoadString(input == 1 ? kNoRemoteInput1TextId : kNoRemoteInput2TextId));
    return TRUE;
  }
  const int count = static_cast<int>(m_pReadData->models().size());
  std::u16string device;
  BOOL found = FALSE;
  // The preset is tried first as kind 1; the custom is used as kind 2 only when the preset is out
  // of range.
  if (selection[0] >= 0 && selection[0] < count) {
    found = m_pReadData->tlxRcnGetDeviceText(input, 1, selection[0], device);
  } else if (selection[1] >= 0 && selection[1] < count) {
    found = m_pReadData->tlxRcnGetDeviceText(input, 2, selection[1], device);
  }
  text = CStringOf(device);
  return found;
}

void CTlxPcRemoconIf::vSetRcnDisplayingInfo(int first, int second, int shown) {
  // bCompareRcnInfo checks only the first two values, in either order.
  m_nDisplaying[0] = first;
  m_nDisplaying[1] = second;
  m_nDisplaying[2] = shown;
}

BOOL CTlxPcRemoconIf::bCompareRcnInfo(int x, int y) const {
  // Example with the first two displaying values at 4 and 7: (7, 4) gives TRUE, while (4, 5) gives
  // FALSE.
  return (x == m_nDisplaying[0] && y == m_nDisplaying[1]) || (x == m_nDisplaying[1] && y == m_nDisplaying[0]);
}

// --- The database ---

const RcnMakerList* CTlxPcRemoconIf::pGetMakerList() {
  // Each call rebuilds the same member list and returns its address. A pointer from an earlier
  // call therefore sees the new contents, and becomes empty after vReLoadRemoconFile.
  ListOf(m_pReadData->pGetMakerList(), m_makerList);
  return &m_makerList;
}

const RcnMakerList* CTlxPcRemoconIf::pGetTvRcnMakerList() {
  ListOf(m_pReadData->pGetTvRcnMakerList(), m_tvMakerList);
  return &m_tvMakerList;
}

// The fourth argument is not used.
const RcnMakerModelList* CTlxPcRemoconIf::pGetMakerModelList(int input, int kind, int makerId, int) {
  ListOf(m_pReadData->pGetMakerModelList(input, kind, makerId), m_makerModelList);
  return &m_makerModelList;
}

const RcnMakerModelList* CTlxPcRemoconIf::pGetTvRcnMakerModelList(int makerId) {
  ListOf(m_pReadData->pGetTvRcnMakerModelList(makerId), m_tvMakerModelList);
  return &m_tvMakerModelList;
}

const RcnMakerModelList* CTlxPcRemoconIf::pSetTvRcnMakerModelList(int makerId) {
  ListOf(m_pReadData->pSetTvRcnMakerModelList(makerId), m_tvMakerModelOrder);
  return &m_tvMakerModelOrder;
}

BOOL CTlxPcRemoconIf::bGetMakeNameFromId(int makerId, CString& name) const {
  std::u16string text;
  if (!m_pReadData->bGetMakeNameFromId(makerId, text)) return FALSE;
  name = CStringOf(text);
  return TRUE;
}

BOOL CTlxPcRemoconIf::bGetModelNameFromId(int makerId, int number, CString& name, CString* second) const {
  std::u16string text;
  std::u16string secondText;
  // The second name is only asked of the database when the caller gave a place for it.
  if (!m_pReadData->bGetModelNameFromId(makerId, number, text, second != nullptr ? &secondText : nullptr)) {
    return FALSE;
  }
  name = CStringOf(text);
  if (second != nullptr) *second = CStringOf(secondText);
  return TRUE;
}

int CTlxPcRemoconIf::nGetAllIndexFromId(int makerId, int number) const {
  return m_pReadData->nGetAllIndexFromId(makerId, number);
}

int CTlxPcRemoconIf::nGetAllIndexFromName(const WCHAR* makerName, const WCHAR* modelName, int customOnly) const {
  return m_pReadData->nGetAllIndexFromName(makerName, modelName, customOnly);
}

BOOL CTlxPcRemoconIf::bGetMakeModelIdFromAllIndex(int allIndex, int* makerId, int* number) const {
  return m_pReadData->bGetMakeModelIdFromAllIndex(allIndex, makerId, number);
}

int CTlxPcRemoconIf::nGetRemoteDataTypeFromId(int makerId, int number) const {
  return m_pReadData->nGetRemoteDataTypeFromId(makerId, number);
}

CString CTlxPcRemoconIf::strGetLastModelKey(int allIndex) const {
  return CStringOf(m_pReadData->strGetLastModelKey(allIndex));
}

int CTlxPcRemoconIf::nGetLastModelIdx(const CString& key) const { return m_pReadData->nGetLastModelIdx(TextOf(key)); }

BOOL CTlxPcRemoconIf::bGetCheckSumStatus(int allIndex) const { return m_pReadData->bGetCheckSumStatus(allIndex); }

BOOL CTlxPcRemoconIf::bCheckCustomRemoconMaker(int makerId) const {
  return m_pReadData->bCheckCustomRemoconMaker(makerId);
}

BOOL CTlxPcRemoconIf::bCheckCustomRemoconResetFile(int input, int kind, int allIndex) const {
  return m_pReadData->bCheckCustomRemoconResetFile(input, kind, allIndex);
}

void CTlxPcRemoconIf::vRestCustomRemoconFile(int input, int kind, int allIndex) {
  m_pReadData->vRestCustomRemoconFile(input, kind, allIndex);
}

CString CTlxPcRemoconIf::strGetCustomRemoconLabel(int input, int kind, int allIndex) const {
  return CStringOf(m_pReadData->strGetCustomRemoconLabel(input, kind, allIndex));
}

int CTlxPcRemoconIf::nCheckPresetModelName(const CString& name) const {
  return m_pReadData->nCheckPresetModelName(TextOf(name));
}

// Reloading replaces the records, so indexes into the list of all models can move. Each index (the
// four selections, the TV remote and the caller's `held` pointers) is turned into its model key
// before the reload and back into an index afterwards. Example: selection 5, whose model is now
// sixth, becomes 5 → key → 6.
void CTlxPcRemoconIf::vReLoadRemoconFile(std::span<int* const> held) {
  // A local copy of the TV remote index goes through the same key round trip and is written back
  // by vSetTvRcnAllIndex.
  int tv = m_pTvChannel->pGetTvRcnSetInfo()[0];
  std::vector<int*> indexes = {m_nSelect, m_nSelect + 1, m_nSelect + 2, m_nSelect + 3, &tv};
  indexes.insert(indexes.end(), held.begin(), held.end());
  std::vector<std::u16string> keys;
  keys.reserve(indexes.size());
  for (const int* index : indexes) keys.push_back(m_pReadData->strGetLastModelKey(*index));
  // Nothing may point into the records that go.
  m_pFinder.reset();
  // The cached pointer lists point into the records that are about to go.
  for (RcnMakerList* list : {&m_makerList, &m_tvMakerList}) list->clear();
  for (RcnMakerModelList* list : {&m_makerModelList, &m_tvMakerModelList, &m_tvMakerModelOrder}) list->clear();
  m_pReadData->tlxRcnClear();
  m_pReadData->tlxRcnLoad();
  for (size_t i = 0; i < indexes.size(); ++i) *indexes[i] = m_pReadData->nGetLastModelIdx(keys[i]);
  m_pTvChannel->vSetTvRcnAllIndex(tv);
}

bool CTlxPcRemoconIf::bFindNewCustomFile(const WCHAR* listFile, std::vector<CString>& names) const {
  std::vector<std::u16string> found;
  const bool result = m_pReadData->bFindNewCustomFile(listFile, found);
  // Names are appended to `names`, never replaced, whatever the result.
  for (const std::u16string& name : found) names.push_back(CStringOf(name));
  return result;
}

bool CTlxPcRemoconIf::ParseRedirectFile(const WCHAR* file, const char* key, CString& value) const {
  std::u16string text;
  // `value` stays unchanged when the parse fails.
  if (!CTlxPcRcnReadData::ParseRedirectFile(file, key, text)) return false;
  value = CStringOf(text);
  return true;
}

// --- Capture ---

BOOL CTlxPcRemoconIf::bOpenCapture(HWND window, UINT message, int* error, BOOL flag) {
  // One session is reused: the first call creates it with the target, later calls only retarget
  // it. A session stays in place even when Open fails.
  if (m_pCapture == nullptr) {
    m_pCapture.reset(new (std::nothrow) RcnCaptureSession(window, message));
    if (m_pCapture == nullptr) return FALSE;
  } else {
    // The session serves whoever opened it last.
    m_pCapture->SetTarget(window, message);
  }
  if (m_pCapture->Open(flag)) return TRUE;
  // The session's own error code is copied only when the caller passed a place for it.
  if (error != nullptr) *error = m_pCapture->GetLastError();
  return FALSE;
}

BOOL CTlxPcRemoconIf::bStartCapture(int* error) {
  // With no open session the result is FALSE and `error` is left untouched; the same holds for
  // cancel and close.
  if (m_pCapture == nullptr) return FALSE;
  if (m_pCapture->Start()) return TRUE;
  if (error != nullptr) *error = m_pCapture->GetLastError();
  return FALSE;
}

BOOL CTlxPcRemoconIf::bCancelCapture(int* error) {
  if (m_pCapture == nullptr) return FALSE;
  if (m_pCapture->Cancel()) return TRUE;
  if (error != nullptr) *error = m_pCapture->GetLastError();
  return FALSE;
}

BOOL CTlxPcRemoconIf::bCloseCapture(int* error) {
  if (m_pCapture == nullptr) return FALSE;
  // The session is destroyed whatever Close reports, so the next bOpenCapture builds a new one.
  if (!m_pCapture->Close() && error != nullptr) *error = m_pCapture->GetLastError();
  m_pCapture.reset();
  return FALSE;
}

// --- The remote finder ---

void CTlxPcRemoconIf::vOpenFindRemote() {
  // A finder that is already open keeps its state.
  if (m_pFinder != nullptr) return;
  // The finder is built over the database's codes, code sets and models and points into them. That
  // is why a reload and bDelete reset it before clearing the database.
  m_pFinder = std::make_unique<RcnRemoteFinder>(m_pReadData->codes(), m_pReadData->codeSets(), m_pReadData->models());
}

void CTlxPcRemoconIf::vClearFindRemote() {
  if (m_pFinder != nullptr) m_pFinder->vClearFindRemote();
}

int CTlxPcRemoconIf::nFindRemote(std::vector<int>* out, const char* code, int length, int makerFilter) {
  // Gives 0 matches when no finder is open.
  if (m_pFinder == nullptr) return 0;
  return m_pFinder->nFindRemote(out, code, length, makerFilter);
}

void CTlxPcRemoconIf::vCloseFindRemote() { m_pFinder.reset(); }

// --- TV channel entry and power-on ---

BOOL CTlxPcRemoconIf::bIsValidCh(int channel) const { return m_pTvChannel->bIsValidCh(channel); }

BOOL CTlxPcRemoconIf::bIsCableOn() const { return m_pTvChannel->bIsCableOn(); }

int CTlxPcRemoconIf::nUpDownCh(int direction, int channel) const { return m_pTvChannel->nUpDownCh(direction, channel); }

void CTlxPcRemoconIf::strGetLastCh(CString& previous, CString& current) const {
  m_pTvChannel->strGetLastCh(previous, current);
}

void CTlxPcRemoconIf::vSetLastCh(CString channel) { m_pTvChannel->vSetLastCh(channel); }

void CTlxPcRemoconIf::vSetSelectTVRcnInfo(int mode, int cable, int channel, int allIndex, const int* cableFlags,
                                          const int* broadcastFlags) {
  m_pTvChannel->vSetSelectTVRcnInfo(mode, cable, channel, allIndex, cableFlags, broadcastFlags);
}

void CTlxPcRemoconIf::vSetTvCh(UINT key) { m_pTvChannel->vSetTvCh(key); }

BOOL CTlxPcRemoconIf::bPostTvSetMessage() { return TRUE; }

BOOL CTlxPcRemoconIf::bSendPowerON(int input, int kind, int allIndex) {
  return m_pPowerOn->bSendPowerON(input, kind, allIndex);
}

BOOL CTlxPcRemoconIf::bSendPowerON(int allIndex) { return m_pPowerOn->bSendPowerON(allIndex); }

void CTlxPcRemoconIf::vResetPowerCmd() { m_pPowerOn->vResetPowerCmd(); }

// --- User-remote plug-ins ---

BOOL CTlxPcRemoconIf::bLaunchUserRemoteApp(const WCHAR* path) { return m_pLoader->bLaunch(path); }
