#include "panel/failure_path.h"

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "mfc/afxwin.h"
#include "win32/process.h"

namespace {

// The generic error box: "An error occurred; the player closes."
constexpr UINT kErrorMessageId = 20942;

}  // namespace

void TlxPcPanelFailurePath(const CTlxPcCmnErrInfo& record) {
  nTlxPcMessageBoxEx(kErrorMessageId, MB_ICONEXCLAMATION, &record, nullptr);
  CWnd* main = AfxGetMainWnd();
  if (main == nullptr || !main->PostMessage(WM_TLXAPP_QUIT, 0, 0)) ExitProcess(static_cast<UINT>(-1));
}
