#include "app/shell_failure.h"

#include "app/application_app.h"
#include "app/shell_ids.h"
#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "mfc/afxwin.h"
#include "panel/tlx_pc_panel_if.h"
#include "win32/process.h"

namespace {

HWND MainWindow() {
  CWnd* main = AfxGetMainWnd();
  return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

// Posts to the main window; a refused post ends the process.
void vPostToMainOrExit(UINT message, WPARAM wParam) {
  if (!::PostMessage(MainWindow(), message, wParam, 0)) ExitProcess(static_cast<UINT>(-1));
}

}  // namespace

UINT nStartUpErrorMessage(int errorCode) {
  switch (errorCode) {
    case 4:
      return kIdsStartNoMemory;
    case 24:
      return kIdsStartPlaybackSetUp;
    case 25:
      return kIdsStartComponentMissing;
    default:
      return kIdsGenericError;
  }
}

void vPostClose() { vPostToMainOrExit(WM_SYSCOMMAND, SC_CLOSE); }

void vShowFailure(UINT message, const CTlxPcCmnErrInfo* record) {
  if (auto* app = dynamic_cast<CTlxPcApplicationApp*>(AfxGetApp())) app->vSetRunFailed();
  nTlxPcMessageBoxEx(message, MB_ICONEXCLAMATION, record, MainWindow());
}

void vShowAndClose(UINT message, const CTlxPcCmnErrInfo* record) {
  vShowFailure(message, record);
  vPostClose();
}

void vShowAndQuit(CTlxPcCmnErrInfo& record) {
  if (CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance()) panel->vGetLastErrorInfo(record);
  vShowFailure(kIdsGenericError, &record);
  vPostToMainOrExit(WM_TLXAPP_QUIT, 0);
}
