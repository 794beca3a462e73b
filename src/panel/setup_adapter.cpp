// The settings port over CTlxPcSetUpIF.
#include <memory>

#include "panel/port_adapters.h"
#include "panel/ui_call.h"
#include "settings/tlx_pc_setup_if.h"

namespace {

// The registration and the check before a connection show the wait cursor
// and their messages over the main window's last pop-up: they run on the
// user-interface thread. One the panel's tear-down leaves unanswered answers
// a failure whose message counts as shown, so its caller stops quietly.
class CTlxPcPanelSetUpAdapter final : public CTlxPcPanelSetUpPort {
 public:
  // Each member forwards straight to the settings interface's single instance through S(), on
  // whichever thread calls it. The only exceptions are nRegisterAuto and nConnectPreProcess, which
  // are handed to the user-interface thread.
  BOOL bLoad() override { return S().bLoad(); }
  BOOL bSave() override { return S().bSave(); }
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) override { S().vGetLastErrorInfo(info); }
  BOOL bShowSetWindow(int status) override { return S().bShowSetWindow(status); }
  BOOL bGetSetUpDispFlag() override { return S().bGetSetUpDispFlag(); }
  CWnd* pGetSetUpDlgHWnd() override { return S().pGetSetUpDlgHWnd(); }
  int nGetSelectChannel() override { return S().nGetSelectChannel(); }
  void vSetSelectChannel(int index) override { S().vSetSelectChannel(index); }
  int nGetChannelCount() override { return S().nGetChannelCount(); }
  BOOL bGetChInfo(int index, int& secondNumber, int& number, CString& label) override {
    return S().bGetChInfo(index, secondNumber, number, label);
  }
  void vNotifyRemoteSettingsToBase() override { S().vNotifyRemoteSettingsToBase(); }
  int nGetAspect() override { return S().nGetAspect(); }
  int nGetColorSystem() override { return S().nGetColorSystem(); }
  BOOL bIsColorSystemChanged() override { return S().bIsColorSystemChanged(); }
  void vSetIsTopWindow(BOOL topMost) override { S().vSetIsTopWindow(topMost); }
  BOOL bGetIsTopWindow() override { return S().bGetIsTopWindow(); }
  BOOL bGetLastMainWindowPosInfo(WINDOWPLACEMENT* placement) override {
    return S().bGetLastMainWindowPosInfo(placement);
  }
  BOOL bSetLastMainWindowPosInfo(const WINDOWPLACEMENT* placement) override {
    return S().bSetLastMainWindowPosInfo(placement);
  }
  // The settings keep the remote window's point as a POINT.
  BOOL bGetLastRemoconWindowPoint(int& x, int& y) override {
    // The POINT starts from the caller's values. Only a TRUE read copies both coordinates back, so
    // on FALSE x and y keep what the caller passed in.
    POINT point{x, y};
    if (!S().bGetLastRemoconWindowPoint(&point)) return FALSE;
    x = point.x;
    y = point.y;
    return TRUE;
  }
  BOOL bSetLastRemoconWindowPoint(int x, int y) override {
    // The settings take the point by address, so the two ints are packed into a local POINT that
    // lives for the duration of the call.
    const POINT point{x, y};
    return S().bSetLastRemoconWindowPoint(&point);
  }
  void vGetLastVolumeInfo(int& volume) override { S().vGetLastVolumeInfo(volume); }
  BOOL bSetLastVolume(int volume) override { return S().bSetLastVolume(volume); }
  int nGetLastRate() override { return S().nGetLastRate(); }
  BOOL bSetLastRate(int code) override { return S().bSetLastRate(code); }
  void vSetAutoBitRate(BOOL on) override { S().vSetAutoBitRate(on); }
  BOOL bIsAutoBitRate() override { return S().bIsAutoBitRate(); }
  void vSetAutoBitrateAvail(BOOL available) override { S().vSetAutoBitrateAvail(available); }
  BOOL bGetAutoBitrateAvail() override { return S().bGetAutoBitrateAvail(); }
  void vSetASampleRate(int hz) override { S().vSetASampleRate(hz); }
  int nGetASampleRate() override { return S().nGetASampleRate(); }
  void vSetABitRate(int bitsPerSecond) override { S().vSetABitRate(bitsPerSecond); }
  int nGetABitRate() override { return S().nGetABitRate(); }
  void vSetVWidth(int width) override { S().vSetVWidth(width); }
  int nGetVWidth() override { return S().nGetVWidth(); }
  void vSetVHeight(int height) override { S().vSetVHeight(height); }
  int nGetVHeight() override { return S().nGetVHeight(); }
  void vSetUseAVC(BOOL use) override { S().vSetUseAVC(use); }
  BOOL bGetUseAVC() override { return S().bGetUseAVC(); }
  void vSetIsAVCAvail(BOOL available) override { S().vSetIsAVCAvail(available); }
  BOOL bGetIsAVCAvail() override { return S().bGetIsAVCAvail(); }
  int nGetVFrate() override { return S().nGetVFrate(); }
  BOOL bSaveLastExecTime() override { return S().bSaveLastExecTime(); }
  BOOL bSetVerCurrentToReg(const CString& version) override { return S().bSetVerCurrentToReg(version); }
  BOOL bGetMediaFileName(CString& path) override { return S().bGetMediaFileName(path); }
  BOOL bSetMediaFileName(const CString& path) override { return S().bSetMediaFileName(path); }
  BOOL bIsAlterChChangeKey() override { return S().bIsAlterChChangeKey(); }
  int nGetEntryRegistStatus() override { return S().nGetEntryRegistStatus(); }
  BOOL bGetBaseSetInfo(BASESETINFO* record) override { return S().bGetBaseSetInfo(record); }
  // Whatever SaveCurBaseSet returns is narrowed to exactly TRUE or FALSE, as the port's BOOL
  // expects.
  BOOL SaveCurBaseSet() override { return S().SaveCurBaseSet() ? TRUE : FALSE; }
  void vGetPicture(int& brightness, int& contrast, int& saturation, int& hue, int& sharpness) override {
    S().vGetPicture(brightness, contrast, saturation, hue, sharpness);
  }
  BOOL bGetPictureControlAvail() override { return S().bGetPictureControlAvail(); }
  BOOL bGetRavixBaseInfo(CString& address, int& port, CString& baseId) override {
    return S().bGetRavixBaseInfo(address, port, baseId);
  }
  int nGetBasHistorySize() override { return S().nGetBasHistorySize(); }

  // The record describes the base station to register with and is only
  // read: it goes over as a copy, as the caller's may be gone once a
  // tear-down has ended the wait.
  int nRegisterAuto(CWnd* owner, int waitMs, BASESETINFO* record, bool silent) override {
    // A null record stays null, and base.get() then passes nullptr on. Otherwise the shared_ptr is
    // captured by value, so the copy lives as long as the queued work, even when bRun has already
    // returned FALSE to this caller.
    auto base = record != nullptr ? std::make_shared<BASESETINFO>(*record) : nullptr;
    // On the user-interface thread the lambda runs at once. From another thread it is queued and
    // waited for. If the hand-over is closed or was never opened, kPanelRegisterFailedShown comes
    // back, and the settings' own answer is dropped.
    return Ui().Call(kPanelRegisterFailedShown,
                     [=] { return S().nRegisterAuto(owner, waitMs, base.get(), silent); });
  }
  int nConnectPreProcess() override {
    // Same hand-over as registration: kPanelPreProcessFailed is the answer whenever the hand-over
    // leaves the call unanswered.
    return Ui().Call(kPanelPreProcessFailed, [] { return S().nConnectPreProcess(); });
  }

 private:
  // The instance pointer is dereferenced as it is. TlxPcPanelCreateSetUp hands the adapter out
  // only after pCreate returned non-null.
  static CTlxPcSetUpIF& S() { return *CTlxPcSetUpIF::pGetInstance(); }
  // The process-wide hand-over that TlxPcPanelCreateSetUp opens.
  static CTlxPcPanelUiCall& Ui() { return CTlxPcPanelUiCall::Instance(); }
};

}  // namespace

// Must run on the user-interface thread, since bOpen records the calling thread as that thread.
// The adapter object is made on the first call only; later calls reuse it and repeat the open and
// the create.
CTlxPcPanelSetUpPort* TlxPcPanelCreateSetUp() {
  // Never destroyed: the controller thread may still call it while the
  // process ends.
  static auto* adapter = new CTlxPcPanelSetUpAdapter();
  // The hand-over is opened first so that the thread is recorded before any settings exist. If the
  // open fails, pCreate is never called and nullptr is returned.
  if (!CTlxPcPanelUiCall::Instance().bOpen() || CTlxPcSetUpIF::pCreate() == nullptr) return nullptr;
  return adapter;
}

// Only the settings instance is deleted; the adapter object and the hand-over stay as they are.
BOOL TlxPcPanelDeleteSetUp() { return CTlxPcSetUpIF::bDelete(); }
