/*
 * Implements the recording fakes of the settings, wizard and remote-control ports. Most members go
 * through the shared Bool, which records the call with its values and text and answers from the
 * script. When that answer is FALSE for a name registered with Fail, it leaves that name's record
 * as the last error. Int and Store do the same for plain values, and Store feeds a setter's value
 * back as its getter's answer. State the tests set (channels, windows, texts, picture) sits behind
 * the shared mutex, and most reads of it take that lock.
 */
#include "support/fake_panel_ports.h"

#include "settings/tlx_pc_setup_base_set_info.h"

namespace tlx::test {

namespace {

// Copies exactly GetLength characters, so the result does not depend on a terminator.
std::u16string Text(const CString& text) {
  return std::u16string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

CString ToCString(const std::u16string& text) { return CString(text.c_str()); }

// A null window is recorded as 0 instead of being dereferenced.
intptr_t Handle(const CWnd* window) {
  return reinterpret_cast<intptr_t>(window != nullptr ? window->GetSafeHwnd() : nullptr);
}

// The record bGetChInfo leaves for an index the list does not have, as the
// settings write it.
const CTlxPcCmnErrInfo kNoChannel(4, 1, 573, 1, 0);

}  // namespace

// The record is stored before the FALSE answers are queued, so a call that draws one of them
// already finds it; a second Fail for the same name replaces the record. Example: Fail("bSave", r,
// 2) makes the next two bSave calls answer FALSE and leave r.
void RecordingPortFake::Fail(std::string_view name, const CTlxPcCmnErrInfo& record, int times) {
  {
    std::lock_guard lock(mutex_);
    failureRecords_[std::string(name)] = record;
  }
  answers_.Queue(name, std::vector<intptr_t>(static_cast<size_t>(times), FALSE));
}

BOOL RecordingPortFake::Bool(const char* name, std::vector<intptr_t> values, std::u16string text) {
  log_.Record(name, std::move(values), std::move(text));
  const BOOL ok = static_cast<BOOL>(answers_.Next(name, TRUE));
  std::lock_guard lock(mutex_);
  // The record stays registered after its queued failures are used, so any later FALSE answer for
  // that name, however scripted, leaves it again; a FALSE for a name with no record keeps the
  // previous last error.
  if (auto record = failureRecords_.find(std::string_view(name)); !ok && record != failureRecords_.end()) {
    lastError_ = record->second;
  }
  return ok;
}

void RecordingPortFake::CopyLastError(CTlxPcCmnErrInfo& info) {
  log_.Record("vGetLastErrorInfo");
  std::lock_guard lock(mutex_);
  info = lastError_;
}

// --- Settings ---

int FakeSetUpPort::Int(const char* name, intptr_t fallback) {
  // Records only the name and answers the script or `fallback`; for a getter paired with a setter,
  // Store has already put the last set value in that script.
  log_.Record(name);
  return static_cast<int>(answers_.Next(name, fallback));
}

// Example: vSetVWidth(640) records 640 and sets the "nGetVWidth" answer, so nGetVWidth then
// answers 640 instead of its default 320.
void FakeSetUpPort::Store(const char* setter, const char* getter, intptr_t value) {
  log_.Record(setter, {value});
  answers_.Set(getter, value);
}

void FakeSetUpPort::SetChannels(std::vector<Channel> channels) {
  std::lock_guard lock(mutex_);
  channels_ = std::move(channels);
}

void FakeSetUpPort::SetBaseInfo(const std::u16string& address, int port, const std::u16string& baseId) {
  std::lock_guard lock(mutex_);
  address_ = address;
  port_ = port;
  baseId_ = baseId;
}

void FakeSetUpPort::SetMediaFileName(const std::u16string& path) {
  std::lock_guard lock(mutex_);
  mediaFile_ = path;
}

void FakeSetUpPort::SetSetUpWindow(CWnd* window) {
  std::lock_guard lock(mutex_);
  setUpWindow_ = window;
}

void FakeSetUpPort::SetPicture(int brightness, int contrast, int saturation, int hue, int sharpness) {
  std::lock_guard lock(mutex_);
  const int values[5] = {brightness, contrast, saturation, hue, sharpness};
  // The five values keep this order, and vGetPicture reads them back index by index.
  std::copy(std::begin(values), std::end(values), picture_);
}

BOOL FakeSetUpPort::bLoad() { return Bool("bLoad"); }
BOOL FakeSetUpPort::bSave() { return Bool("bSave"); }

void FakeSetUpPort::vGetLastErrorInfo(CTlxPcCmnErrInfo& info) { CopyLastError(info); }

BOOL FakeSetUpPort::bShowSetWindow(int status) { return Bool("bShowSetWindow", {status}); }

// The flag is true exactly while a settings window has been set; each of the two members records
// its own name.
BOOL FakeSetUpPort::bGetSetUpDispFlag() { return Read("bGetSetUpDispFlag", setUpWindow_) != nullptr; }
CWnd* FakeSetUpPort::pGetSetUpDlgHWnd() { return Read("pGetSetUpDlgHWnd", setUpWindow_); }

int FakeSetUpPort::nGetSelectChannel() { return Int("nGetSelectChannel", -1); }
// The chosen index goes into the getter's script, so nGetSelectChannel answers it; before any set
// it answers -1.
void FakeSetUpPort::vSetSelectChannel(int index) { Store("vSetSelectChannel", "nGetSelectChannel", index); }

// The count is the size of the list given to SetChannels, 0 before any.
int FakeSetUpPort::nGetChannelCount() { return static_cast<int>(Read("nGetChannelCount", channels_).size()); }

BOOL FakeSetUpPort::bGetChInfo(int index, int& secondNumber, int& number, CString& label) {
  // The scripted answer is checked first, so a scripted failure keeps its Fail record and the
  // range check is not reached.
  if (!Bool("bGetChInfo", {index})) return FALSE;
  std::lock_guard lock(mutex_);
  // Example: with two channels, index 2 or -1 fails with kNoChannel as the last error even though
  // the script answered TRUE.
  if (index < 0 || static_cast<size_t>(index) >= channels_.size()) {
    lastError_ = kNoChannel;
    return FALSE;
  }
  const Channel& channel = channels_[static_cast<size_t>(index)];
  secondNumber = channel.secondNumber;
  number = channel.number;
  label = ToCString(channel.label);
  return TRUE;
}

void FakeSetUpPort::vNotifyRemoteSettingsToBase() { log_.Record("vNotifyRemoteSettingsToBase"); }
int FakeSetUpPort::nGetAspect() { return Int("nGetAspect"); }
int FakeSetUpPort::nGetColorSystem() { return Int("nGetColorSystem"); }
BOOL FakeSetUpPort::bIsColorSystemChanged() { return Int("bIsColorSystemChanged"); }
void FakeSetUpPort::vSetIsTopWindow(BOOL topMost) { Store("vSetIsTopWindow", "bGetIsTopWindow", topMost); }
BOOL FakeSetUpPort::bGetIsTopWindow() { return Int("bGetIsTopWindow"); }

BOOL FakeSetUpPort::bGetLastMainWindowPosInfo(WINDOWPLACEMENT* placement) {
  // On success the placement last kept by bSetLastMainWindowPosInfo comes back, or a zeroed one
  // before any.
  if (!Bool("bGetLastMainWindowPosInfo")) return FALSE;
  std::lock_guard lock(mutex_);
  *placement = placement_;
  return TRUE;
}

BOOL FakeSetUpPort::bSetLastMainWindowPosInfo(const WINDOWPLACEMENT* placement) {
  const RECT& normal = placement->rcNormalPosition;
  // Records length, showCmd and the four edges of the normal rectangle in that order; the
  // placement is kept only when the call succeeds.
  if (!Bool("bSetLastMainWindowPosInfo", {placement->length, placement->showCmd, normal.left, normal.top,
                                          normal.right, normal.bottom})) {
    return FALSE;
  }
  std::lock_guard lock(mutex_);
  placement_ = *placement;
  return TRUE;
}

BOOL FakeSetUpPort::bGetLastRemoconWindowPoint(int& x, int& y) {
  if (!Bool("bGetLastRemoconWindowPoint")) return FALSE;
  // The coordinates come from the "remoconX" and "remoconY" scripts, -1 each unless set, and
  // bSetLastRemoconWindowPoint fills those scripts on success.
  x = static_cast<int>(answers_.Next("remoconX", -1));
  y = static_cast<int>(answers_.Next("remoconY", -1));
  return TRUE;
}

BOOL FakeSetUpPort::bSetLastRemoconWindowPoint(int x, int y) {
  if (!Bool("bSetLastRemoconWindowPoint", {x, y})) return FALSE;
  answers_.Set("remoconX", x);
  answers_.Set("remoconY", y);
  return TRUE;
}

// Answers 8800 unless it is scripted or was stored by a successful bSetLastVolume.
void FakeSetUpPort::vGetLastVolumeInfo(int& volume) { volume = Int("vGetLastVolumeInfo", 8800); }

BOOL FakeSetUpPort::bSetLastVolume(int volume) {
  // A failed set leaves the volume answer unchanged.
  if (!Bool("bSetLastVolume", {volume})) return FALSE;
  answers_.Set("vGetLastVolumeInfo", volume);
  return TRUE;
}

int FakeSetUpPort::nGetLastRate() { return Int("nGetLastRate", 5); }

BOOL FakeSetUpPort::bSetLastRate(int code) {
  if (!Bool("bSetLastRate", {code})) return FALSE;
  answers_.Set("nGetLastRate", code);
  return TRUE;
}

void FakeSetUpPort::vSetAutoBitRate(BOOL on) { Store("vSetAutoBitRate", "bIsAutoBitRate", on); }
BOOL FakeSetUpPort::bIsAutoBitRate() { return Int("bIsAutoBitRate", TRUE); }
void FakeSetUpPort::vSetAutoBitrateAvail(BOOL available) {
  Store("vSetAutoBitrateAvail", "bGetAutoBitrateAvail", available);
}
BOOL FakeSetUpPort::bGetAutoBitrateAvail() { return Int("bGetAutoBitrateAvail", TRUE); }
void FakeSetUpPort::vSetASampleRate(int hz) { Store("vSetASampleRate", "nGetASampleRate", hz); }
int FakeSetUpPort::nGetASampleRate() { return Int("nGetASampleRate", 24000); }
void FakeSetUpPort::vSetABitRate(int bitsPerSecond) { Store("vSetABitRate", "nGetABitRate", bitsPerSecond); }
int FakeSetUpPort::nGetABitRate() { return Int("nGetABitRate", 48000); }
void FakeSetUpPort::vSetVWidth(int width) { Store("vSetVWidth", "nGetVWidth", width); }
int FakeSetUpPort::nGetVWidth() { return Int("nGetVWidth", 320); }
void FakeSetUpPort::vSetVHeight(int height) { Store("vSetVHeight", "nGetVHeight", height); }
int FakeSetUpPort::nGetVHeight() { return Int("nGetVHeight", 240); }
void FakeSetUpPort::vSetUseAVC(BOOL use) { Store("vSetUseAVC", "bGetUseAVC", use); }
BOOL FakeSetUpPort::bGetUseAVC() { return Int("bGetUseAVC", TRUE); }
void FakeSetUpPort::vSetIsAVCAvail(BOOL available) { Store("vSetIsAVCAvail", "bGetIsAVCAvail", available); }
BOOL FakeSetUpPort::bGetIsAVCAvail() { return Int("bGetIsAVCAvail", TRUE); }
int FakeSetUpPort::nGetVFrate() { return Int("nGetVFrate", 30); }
BOOL FakeSetUpPort::bSaveLastExecTime() { return Bool("bSaveLastExecTime"); }
BOOL FakeSetUpPort::bSetVerCurrentToReg(const CString& version) {
  return Bool("bSetVerCurrentToReg", {}, Text(version));
}

BOOL FakeSetUpPort::bGetMediaFileName(CString& path) {
  if (!Bool("bGetMediaFileName")) return FALSE;
  std::lock_guard lock(mutex_);
  path = ToCString(mediaFile_);
  return TRUE;
}

BOOL FakeSetUpPort::bSetMediaFileName(const CString& path) {
  if (!Bool("bSetMediaFileName", {}, Text(path))) return FALSE;
  std::lock_guard lock(mutex_);
  mediaFile_ = Text(path);
  return TRUE;
}

BOOL FakeSetUpPort::bIsAlterChChangeKey() { return Int("bIsAlterChChangeKey"); }
int FakeSetUpPort::nGetEntryRegistStatus() { return Int("nGetEntryRegistStatus", 1); }

void FakeSetUpPort::SetTunerLine(int bli, const std::u16string& text) {
  std::lock_guard lock(mutex_);
  tuner_ = true;
  tunerBli_ = bli;
  tunerText_ = text;
}

BOOL FakeSetUpPort::bGetBaseSetInfo(BASESETINFO* record) {
  // The record's address is logged as a number, so a test can tell a null record from a real one.
  if (!Bool("bGetBaseSetInfo", {reinterpret_cast<intptr_t>(record)})) return FALSE;
  std::lock_guard lock(mutex_);
  // Only the first line is written, and only after SetTunerLine; otherwise the record keeps what
  // the caller passed.
  if (tuner_ && record != nullptr) record->stLineInfo[0] = BASESETINFO_LINE{0, tunerBli_, ToCString(tunerText_)};
  return TRUE;
}

BOOL FakeSetUpPort::SaveCurBaseSet() { return Bool("SaveCurBaseSet"); }

void FakeSetUpPort::vGetPicture(int& brightness, int& contrast, int& saturation, int& hue, int& sharpness) {
  log_.Record("vGetPicture");
  std::lock_guard lock(mutex_);
  brightness = picture_[0];
  contrast = picture_[1];
  saturation = picture_[2];
  hue = picture_[3];
  sharpness = picture_[4];
}

BOOL FakeSetUpPort::bGetPictureControlAvail() { return Int("bGetPictureControlAvail", TRUE); }

BOOL FakeSetUpPort::bGetRavixBaseInfo(CString& address, int& port, CString& baseId) {
  if (!Bool("bGetRavixBaseInfo")) return FALSE;
  std::lock_guard lock(mutex_);
  address = ToCString(address_);
  port = port_;
  baseId = ToCString(baseId_);
  return TRUE;
}

int FakeSetUpPort::nGetBasHistorySize() { return Int("nGetBasHistorySize", 1); }

int FakeSetUpPort::nRegisterAuto(CWnd* owner, int waitMs, BASESETINFO* record, bool silent) {
  // Uses no failure record: it logs the owner's handle, the wait, the record's address and silent,
  // and answers the script, 0 unless set.
  log_.Record("nRegisterAuto", {Handle(owner), waitMs, reinterpret_cast<intptr_t>(record), silent});
  return static_cast<int>(answers_.Next("nRegisterAuto", 0));
}

int FakeSetUpPort::nConnectPreProcess() { return Int("nConnectPreProcess", 1); }

// --- Wizard ---

void FakeWizardPort::SetConnectDialog(CWnd* window) {
  std::lock_guard lock(mutex_);
  connectDialog_ = window;
}

BOOL FakeWizardPort::bShowConnectDialog(int mode, const RECT* anchor) {
  std::vector<intptr_t> values{mode};
  // The anchor's four edges follow the mode only when an anchor is given, so a null anchor logs
  // the mode alone.
  if (anchor != nullptr) values.insert(values.end(), {anchor->left, anchor->top, anchor->right, anchor->bottom});
  log_.Record("bShowConnectDialog", values);
  const BOOL result = static_cast<BOOL>(answers_.Next("bShowConnectDialog", TRUE));
  std::lock_guard lock(mutex_);
  // Only modes 0 and 5 change the shown state, and only on success: mode 5 shows, mode 0 hides,
  // and any other mode leaves it as it was.
  if (result && (mode == 0 || mode == 5)) shown_ = mode == 5;
  return result;
}

BOOL FakeWizardPort::bIsShowConnectDialog() { return Read("bIsShowConnectDialog", shown_); }

CWnd* FakeWizardPort::pGetConnectDlgHWnd() {
  log_.Record("pGetConnectDlgHWnd");
  std::lock_guard lock(mutex_);
  // A window set with SetConnectDialog is answered only after a successful mode 5.
  return shown_ ? connectDialog_ : nullptr;
}

BOOL FakeWizardPort::bIsShowWizard() {
  log_.Record("bIsShowWizard");
  return static_cast<BOOL>(answers_.Next("bIsShowWizard", FALSE));
}

void FakeWizardPort::vMoveConnectDialog(const RECT* anchor) {
  std::vector<intptr_t> values;
  // A null anchor records no values.
  if (anchor != nullptr) values = {anchor->left, anchor->top, anchor->right, anchor->bottom};
  log_.Record("vMoveConnectDialog", values);
}

void FakeWizardPort::vNotifyConnected() { log_.Record("vNotifyConnected"); }
void FakeWizardPort::vNotifyDisconnected() { log_.Record("vNotifyDisconnected"); }
void FakeWizardPort::vNotifyAutoDisconnected() { log_.Record("vNotifyAutoDisconnected"); }

// --- Remote control ---

BOOL FakeRemoconPort::Capture(const char* name, int* error, std::vector<intptr_t> values) {
  // The error output is written only on failure and only when a pointer is given; success leaves
  // it untouched.
  if (Bool(name, std::move(values))) return TRUE;
  std::lock_guard lock(mutex_);
  if (error != nullptr) *error = captureError_;
  return FALSE;
}

void FakeRemoconPort::SetRemoteWindow(CWnd* window) {
  std::lock_guard lock(mutex_);
  remoteWindow_ = window;
}

void FakeRemoconPort::SetCustomDialog(CWnd* window) {
  std::lock_guard lock(mutex_);
  customDialog_ = window;
}

void FakeRemoconPort::SetVideoText(int input, const std::u16string& text) {
  std::lock_guard lock(mutex_);
  // A second text for the same input replaces the first.
  videoTexts_[input] = text;
}

void FakeRemoconPort::SetCaptureError(int error) {
  std::lock_guard lock(mutex_);
  captureError_ = error;
}

void FakeRemoconPort::vSetMainWindow(HWND window) {
  log_.Record("vSetMainWindow", {reinterpret_cast<intptr_t>(window)});
}

POINT* FakeRemoconPort::bGetRcnDispPos() {
  log_.Record("bGetRcnDispPos");
  // Hands out the stored point itself, which reads -1, -1 until bShowRcnWindow succeeds.
  return &position_;
}

BOOL FakeRemoconPort::bIsRcnSet(int input) { return Bool("bIsRcnSet", {input}); }

BOOL FakeRemoconPort::bShowRcnWindow(int input, const POINT& point) {
  if (!Bool("bShowRcnWindow", {input, point.x, point.y})) return FALSE;
  std::lock_guard lock(mutex_);
  // A successful show stores the point and sets the flag to 1, and from then on pGetRcnDlgHWnd
  // answers the remote window.
  position_ = point;
  shownFlag_ = 1;
  return TRUE;
}

BOOL FakeRemoconPort::bCloseRcnWindow() {
  if (!Bool("bCloseRcnWindow")) return FALSE;
  std::lock_guard lock(mutex_);
  // Clearing the flag makes pGetRcnDlgHWnd answer null again.
  shownFlag_ = 0;
  return TRUE;
}

const int& FakeRemoconPort::bGetRcnDlgDispFlag() {
  log_.Record("bGetRcnDlgDispFlag");
  return shownFlag_;
}

const CWnd* FakeRemoconPort::pGetRcnDlgHWnd() {
  log_.Record("pGetRcnDlgHWnd");
  std::lock_guard lock(mutex_);
  return shownFlag_ != 0 ? remoteWindow_ : nullptr;
}

BOOL FakeRemoconPort::bIsShowRcnCustomDlg() { return Read("bIsShowRcnCustomDlg", customDialog_) != nullptr; }
CWnd* FakeRemoconPort::pGetCustomRcnDlgHWnd() { return Read("pGetCustomRcnDlgHWnd", customDialog_); }

BOOL FakeRemoconPort::bDestroyRemoteWindow() { return Bool("bDestroyRemoteWindow"); }

BOOL FakeRemoconPort::bGetVideoText(int input, CString& text) {
  log_.Record("bGetVideoText", {input});
  std::lock_guard lock(mutex_);
  // The text is emptied before the lookup, so a failure leaves it empty; this member has no script
  // and depends only on SetVideoText.
  text.Empty();
  auto found = videoTexts_.find(input);
  if (found == videoTexts_.end()) return FALSE;
  text = ToCString(found->second);
  return TRUE;
}

void FakeRemoconPort::vNotifyDisconnected() { log_.Record("vNotifyDisconnected"); }

void FakeRemoconPort::vGetLastErrorInfo(CTlxPcCmnErrInfo& info) { CopyLastError(info); }

BOOL FakeRemoconPort::bOpenCapture(HWND window, UINT message, int* error, BOOL flag) {
  // Records the window handle, the message and the flag in that order.
  return Capture("bOpenCapture", error, {reinterpret_cast<intptr_t>(window), message, flag});
}

BOOL FakeRemoconPort::bCloseCapture(int* error) { return Capture("bCloseCapture", error); }
BOOL FakeRemoconPort::bStartCapture(int* error) { return Capture("bStartCapture", error); }
BOOL FakeRemoconPort::bCancelCapture(int* error) { return Capture("bCancelCapture", error); }

}  // namespace tlx::test
