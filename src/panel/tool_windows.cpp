#include "panel/tool_windows.h"

#include "mfc/afxwin.h"
#include "panel/panel_ports.h"

namespace {

// An untitled window is nobody's tool window: an empty title finds nothing.
void CloseTitled(UINT titleId) {
  CString title;
  if (!title.LoadString(titleId) || title.IsEmpty()) return;
  if (HWND window = FindWindowW(nullptr, title.GetString())) ::PostMessage(window, WM_CLOSE, 0, 0);
}

}  // namespace

BOOL TlxPcPanelCloseToolWindows(CTlxPcPanelRemoconPort& remocon) {
  CloseTitled(20947);
  if (!remocon.bDestroyRemoteWindow()) return FALSE;
  for (UINT titleId : {20958u, 20959u, 20957u}) CloseTitled(titleId);
  return TRUE;
}
