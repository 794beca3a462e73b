// The remote-control port over CTlxPcRemoconIf.
#include <memory>

#include "panel/port_adapters.h"
#include "panel/ui_call.h"
#include "remote/tlx_pc_remocon_if.h"

namespace {

// The remote control is the user-interface thread's alone; of what the
// panel asks it, the video texts and the disconnection notice come from the
// controller thread too, and run on the user-interface thread. A video text
// the panel's tear-down leaves unanswered is none.
class CTlxPcPanelRemoconAdapter final : public CTlxPcPanelRemoconPort {
 public:
  void vSetMainWindow(HWND window) override { R().vSetMainWindow(window); }
  POINT* bGetRcnDispPos() override { return R().bGetRcnDispPos(); }
  BOOL bIsRcnSet(int input) override { return R().bIsRcnSet(input); }
  BOOL bShowRcnWindow(int input, const POINT& point) override { return R().bShowRcnWindow(input, point); }
  BOOL bCloseRcnWindow() override { return R().bCloseRcnWindow(); }
  const int& bGetRcnDlgDispFlag() override { return R().bGetRcnDlgDispFlag(); }
  const CWnd* pGetRcnDlgHWnd() override { return R().pGetRcnDlgHWnd(); }
  BOOL bIsShowRcnCustomDlg() override { return R().bIsShowRcnCustomDlg(); }
  CWnd* pGetCustomRcnDlgHWnd() override { return R().pGetCustomRcnDlgHWnd(); }
  BOOL bDestroyRemoteWindow() override { return R().bDestroyRemoteWindow(); }
  BOOL bGetVideoText(int input, CString& text) override {
    struct Answer {
      BOOL ok;
      CString text;
    };
    const Answer answer = CTlxPcPanelUiCall::Instance().Call(Answer{FALSE, text}, [input, text] {
      Answer got{FALSE, text};
      got.ok = R().bGetVideoText(input, got.text);
      return got;
    });
    text = answer.text;
    return answer.ok;
  }
  void vNotifyDisconnected() override {
    CTlxPcPanelUiCall::Instance().bRun([] { R().vNotifyDisconnected(); });
  }
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) override { R().vGetLastErrorInfo(info); }
  BOOL bOpenCapture(HWND window, UINT message, int* error, BOOL flag) override {
    return R().bOpenCapture(window, message, error, flag);
  }
  BOOL bCloseCapture(int* error) override { return R().bCloseCapture(error); }
  BOOL bStartCapture(int* error) override { return R().bStartCapture(error); }
  BOOL bCancelCapture(int* error) override { return R().bCancelCapture(error); }

 private:
  static CTlxPcRemoconIf& R() { return *CTlxPcRemoconIf::pGetInstance(); }
};

}  // namespace

CTlxPcPanelRemoconPort* TlxPcPanelCreateRemocon() {
  // Never destroyed: the controller thread may still call it while the
  // process ends.
  static auto* adapter = new CTlxPcPanelRemoconAdapter();
  if (!CTlxPcPanelUiCall::Instance().bOpen() || CTlxPcRemoconIf::pCreate() == nullptr) return nullptr;
  return adapter;
}

BOOL TlxPcPanelDeleteRemocon() { return CTlxPcRemoconIf::bDelete(); }
