// Recording fakes of the panel's ports to the settings, wizard and
// remote-control interfaces. Each records every call (with its thread) and
// answers from scripts: BOOL members TRUE unless scripted, and a setter's
// value becomes what its getter answers, as the interfaces keep them. Any
// thread may call them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "panel/panel_ports.h"
#include "support/panel_call_log.h"

namespace tlx::test {

// What the port fakes share: the log, the scripts, the last error record
// and the scripted failures.
class RecordingPortFake {
 public:
  PanelCallLog& Log() { return log_; }
  // By member name; for a getter also what its setter stored.
  ScriptedAnswers& Answers() { return answers_; }
  // The next `times` calls of BOOL member `name` answer FALSE and leave
  // `record` as the last error.
  void Fail(std::string_view name, const CTlxPcCmnErrInfo& record, int times = 1);

 protected:
  // Records the call and answers its script (TRUE unless set); a scripted
  // failure leaves its record as the last error.
  BOOL Bool(const char* name, std::vector<intptr_t> values = {}, std::u16string text = {});
  // Records the call and reads `member` under the lock.
  template <typename T>
  T Read(const char* name, const T& member) {
    log_.Record(name);
    std::lock_guard lock(mutex_);
    return member;
  }
  // vGetLastErrorInfo: records the call and copies the last error out.
  void CopyLastError(CTlxPcCmnErrInfo& info);

  PanelCallLog log_;
  ScriptedAnswers answers_;
  std::mutex mutex_;  // what the fakes keep, the last error included
  CTlxPcCmnErrInfo lastError_;

 private:
  std::map<std::string, CTlxPcCmnErrInfo, std::less<>> failureRecords_;
};

class FakeSetUpPort : public CTlxPcPanelSetUpPort, public RecordingPortFake {
 public:
  struct Channel {
    int secondNumber;  // what the channel display shows
    int number;        // what is tuned
    std::u16string label;
  };

  // What nGetChannelCount and bGetChInfo answer; bGetChInfo of an index out
  // of the list fails with the record (4, 1, 573, 1).
  void SetChannels(std::vector<Channel> channels);
  void SetBaseInfo(const std::u16string& address, int port, const std::u16string& baseId);
  void SetMediaFileName(const std::u16string& path);
  // The open settings window (null: none); bGetSetUpDispFlag follows it.
  void SetSetUpWindow(CWnd* window);
  void SetPicture(int brightness, int contrast, int saturation, int hue, int sharpness);
  // The tuner line bGetBaseSetInfo reports in the record's first line, with
  // its bilingual setting and raw text; without one the record keeps the
  // defaults (no usable tuner).
  void SetTunerLine(int bli, const std::u16string& text);

  BOOL bLoad() override;
  BOOL bSave() override;
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) override;
  BOOL bShowSetWindow(int status) override;
  BOOL bGetSetUpDispFlag() override;
  CWnd* pGetSetUpDlgHWnd() override;
  int nGetSelectChannel() override;
  void vSetSelectChannel(int index) override;
  int nGetChannelCount() override;
  BOOL bGetChInfo(int index, int& secondNumber, int& number, CString& label) override;
  void vNotifyRemoteSettingsToBase() override;
  int nGetAspect() override;
  int nGetColorSystem() override;
  BOOL bIsColorSystemChanged() override;
  void vSetIsTopWindow(BOOL topMost) override;
  BOOL bGetIsTopWindow() override;
  BOOL bGetLastMainWindowPosInfo(WINDOWPLACEMENT* placement) override;
  BOOL bSetLastMainWindowPosInfo(const WINDOWPLACEMENT* placement) override;
  BOOL bGetLastRemoconWindowPoint(int& x, int& y) override;
  BOOL bSetLastRemoconWindowPoint(int x, int y) override;
  void vGetLastVolumeInfo(int& volume) override;
  BOOL bSetLastVolume(int volume) override;
  int nGetLastRate() override;
  BOOL bSetLastRate(int code) override;
  void vSetAutoBitRate(BOOL on) override;
  BOOL bIsAutoBitRate() override;
  void vSetAutoBitrateAvail(BOOL available) override;
  BOOL bGetAutoBitrateAvail() override;
  void vSetASampleRate(int hz) override;
  int nGetASampleRate() override;
  void vSetABitRate(int bitsPerSecond) override;
  int nGetABitRate() override;
  void vSetVWidth(int width) override;
  int nGetVWidth() override;
  void vSetVHeight(int height) override;
  int nGetVHeight() override;
  void vSetUseAVC(BOOL use) override;
  BOOL bGetUseAVC() override;
  void vSetIsAVCAvail(BOOL available) override;
  BOOL bGetIsAVCAvail() override;
  int nGetVFrate() override;
  BOOL bSaveLastExecTime() override;
  BOOL bSetVerCurrentToReg(const CString& version) override;
  BOOL bGetMediaFileName(CString& path) override;
  BOOL bSetMediaFileName(const CString& path) override;
  BOOL bIsAlterChChangeKey() override;
  int nGetEntryRegistStatus() override;
  BOOL bGetBaseSetInfo(BASESETINFO* record) override;
  BOOL SaveCurBaseSet() override;
  void vGetPicture(int& brightness, int& contrast, int& saturation, int& hue, int& sharpness) override;
  BOOL bGetPictureControlAvail() override;
  BOOL bGetRavixBaseInfo(CString& address, int& port, CString& baseId) override;
  int nGetBasHistorySize() override;
  // 0 (registered) unless scripted.
  int nRegisterAuto(CWnd* owner, int waitMs, BASESETINFO* record, bool silent) override;
  // 1 (found) unless scripted.
  int nConnectPreProcess() override;

 private:
  int Int(const char* name, intptr_t fallback = 0);
  void Store(const char* setter, const char* getter, intptr_t value);

  std::vector<Channel> channels_;
  std::u16string address_;
  int port_ = 0;
  std::u16string baseId_;
  std::u16string mediaFile_;
  CWnd* setUpWindow_ = nullptr;
  WINDOWPLACEMENT placement_{};
  int picture_[5] = {15, 15, 15, 15, 7};
  bool tuner_ = false;
  int tunerBli_ = 0;
  std::u16string tunerText_;
};

class FakeWizardPort : public CTlxPcPanelWizardPort, public RecordingPortFake {
 public:
  // The connect dialog's window, answered while the dialog is shown; mode 5
  // shows it and mode 0 closes it, unless the call is scripted FALSE.
  void SetConnectDialog(CWnd* window);

  BOOL bShowConnectDialog(int mode, const RECT* anchor) override;
  BOOL bIsShowConnectDialog() override;
  CWnd* pGetConnectDlgHWnd() override;
  BOOL bIsShowWizard() override;
  void vMoveConnectDialog(const RECT* anchor) override;
  void vNotifyConnected() override;
  void vNotifyDisconnected() override;
  void vNotifyAutoDisconnected() override;

 private:
  CWnd* connectDialog_ = nullptr;
  bool shown_ = false;
};

class FakeRemoconPort : public CTlxPcPanelRemoconPort, public RecordingPortFake {
 public:
  // The remote window: bShowRcnWindow opens it at the point given (its
  // window then answers pGetRcnDlgHWnd), bCloseRcnWindow closes it; each
  // may be scripted to fail.
  void SetRemoteWindow(CWnd* window);
  // The custom-remote dialog while it runs (null: none).
  void SetCustomDialog(CWnd* window);
  // The name of the device on input 1 or 2; bGetVideoText fails for an
  // input without one.
  void SetVideoText(int input, const std::u16string& text);
  // The error value the capture members write (0 unless set).
  void SetCaptureError(int error);

  void vSetMainWindow(HWND window) override;
  POINT* bGetRcnDispPos() override;
  BOOL bIsRcnSet(int input) override;
  BOOL bShowRcnWindow(int input, const POINT& point) override;
  BOOL bCloseRcnWindow() override;
  const int& bGetRcnDlgDispFlag() override;
  const CWnd* pGetRcnDlgHWnd() override;
  BOOL bIsShowRcnCustomDlg() override;
  CWnd* pGetCustomRcnDlgHWnd() override;
  BOOL bDestroyRemoteWindow() override;
  BOOL bGetVideoText(int input, CString& text) override;
  void vNotifyDisconnected() override;
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) override;
  BOOL bOpenCapture(HWND window, UINT message, int* error, BOOL flag) override;
  BOOL bCloseCapture(int* error) override;
  BOOL bStartCapture(int* error) override;
  BOOL bCancelCapture(int* error) override;

 private:
  BOOL Capture(const char* name, int* error, std::vector<intptr_t> values = {});

  CWnd* remoteWindow_ = nullptr;
  CWnd* customDialog_ = nullptr;
  int shownFlag_ = 0;
  POINT position_{-1, -1};
  std::map<int, std::u16string> videoTexts_;
  int captureError_ = 0;
};

}  // namespace tlx::test
