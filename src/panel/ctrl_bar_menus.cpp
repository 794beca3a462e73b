// The control bar's menus (the player's context menu and the bar's button
// menu) and the restarts it handles.
#include "common/tlx_pc_cmn_system.h"
#include "messages/tlx_pc_message.h"
#include "panel/collaborators.h"
#include "panel/ctrl_bar_dlg.h"
#include "panel/ctrl_bar_ids.h"

using namespace ctrl_bar;

// --- Menus ---

BOOL CTlxPcPanelCtrlBarDlg::bShowContextMenu(const POINT& point) {
  CMenu menu;
  if (!menu.LoadMenu(kContextMenu)) return FALSE;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return FALSE;
  CTlxPcPanelHost* panel = TlxPcPanelGetHost();
  const BOOL topMost = panel != nullptr && panel->bGetTopMostWindowStatus();
  popup->CheckMenuItem(kIdTopMost, MF_BYCOMMAND | (topMost ? MF_CHECKED : MF_UNCHECKED));
  const struct {
    UINT id;
    eGroup group;
  } items[] = {{kIdConnect, kConnect},   {kIdRemocon, kRemocon},    {kIdSetting, kSetting},
               {kIdBitrate, kBitrate},   {kIdMultiSound, kMultiSound}, {kIdVolumeUpCommand, kVolume},
               {kIdVolumeDownCommand, kVolume}, {kIdMute, kVolume}};
  for (const auto& item : items) {
    if (!bGroupEnabled(item.group)) popup->EnableMenuItem(item.id, MF_BYCOMMAND | MF_GRAYED);
  }
  if (!GetTVTunerEnabled()) popup->DeleteMenu(kIdMultiSound, MF_BYCOMMAND);
  return popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// The bar's buttons as a menu, kept in the bar: an item per button in the
// bar's order, grayed while its button is disabled, less one item from the
// top for each button the bar shows. The bar never shows it: the context
// menu offers every command of the buttons a narrow bar hides.
void CTlxPcPanelCtrlBarDlg::OnButtonMenu() {
  vExtendTimer();
  m_buttonMenu.DestroyMenu();
  if (!m_buttonMenu.LoadMenu(kButtonMenu)) {
    vFail(kClassSupport, 1279, kIdFailed);
    return;
  }
  CMenu* popup = m_buttonMenu.GetSubMenu(0);
  if (popup == nullptr) {
    vFail(kClassSupport, 1294, kIdFailed);
    return;
  }
  const bool tuner = GetTVTunerEnabled();
  if (!tuner) popup->DeleteMenu(kIdMultiSound, MF_BYCOMMAND);
  const CWnd* order[] = {&m_btnConnect, &m_btnRemocon, &m_btnBitrate, &m_btnMultiSound,
                         &m_btnSetting, &m_btnMute,    &m_btnVolumeUp, &m_btnVolumeDown};
  int position = 0;
  int visible = 0;
  for (const CWnd* button : order) {
    if (button == &m_btnMultiSound && !tuner) continue;
    if (!button->IsWindowEnabled()) popup->EnableMenuItem(position, MF_BYPOSITION | MF_GRAYED);
    if (button->IsWindowVisible()) ++visible;
    ++position;
  }
  while (visible-- > 0) popup->RemoveMenu(0, MF_BYPOSITION);
}

// --- Restarts ---

BOOL CTlxPcPanelCtrlBarDlg::bRequestRestart(int kind) {
  vOnGuiThread([this, kind] { vRunRestartRequest(kind); });
  return TRUE;
}

void CTlxPcPanelCtrlBarDlg::vCloseWindowTitled(UINT titleId) {
  CString title;
  if (!title.LoadString(titleId) || title.IsEmpty()) return;
  if (HWND window = FindWindowW(nullptr, title.GetString())) ::PostMessage(window, WM_CLOSE, 0, 0);
}

// The tool windows go first; the remote control closes its own dialogs and,
// when it agrees, the others close too and the restart follows.
void CTlxPcPanelCtrlBarDlg::vRunRestartRequest(int kind) {
  vCloseWindowTitled(20947);
  CTlxPcPanelHost* panel = TlxPcPanelGetHost();
  CTlxPcPanelRemoconPort* remocon = panel != nullptr ? panel->pGetRemocon() : nullptr;
  if (remocon == nullptr || !remocon->bDestroyRemoteWindow()) return;
  for (UINT title : {20958u, 20959u, 20957u}) vCloseWindowTitled(title);
  if (!PostMessage(kWmRestart, static_cast<WPARAM>(kind), 0)) vFail(kClassBar, 482, kIdFailed);
}

// Kinds 0 and 1: the connection was lost (0) or the home network's
// connection type changed (1); the player disconnects and says so. Kind 2:
// the player reconnects.
LRESULT CTlxPcPanelCtrlBarDlg::OnRestart(WPARAM wParam, LPARAM) {
  constexpr UINT kLostMessage = 20892;
  constexpr UINT kTypeChangedMessage = 20876;
  CTlxPcPanelHost* panel = TlxPcPanelGetHost();
  if (panel == nullptr) return 0;
  if (!panel->bCloseRemocon()) {
    vFailWithPanelError();
    return 0;
  }
  const int kind = static_cast<int>(wParam);
  CTlxPcCmnErrInfo record;
  if (kind == 0 || kind == 1) {
    const int result = panel->nRunBusy(3);
    panel->vGetLastErrorInfo(record);
    CTlxPcPanelWizardPort* wizard = panel->pGetWizard();
    HWND owner = nullptr;
    if (wizard != nullptr && wizard->bIsShowWizard()) {
      CWnd* main = AfxGetMainWnd();
      CWnd* popup = main != nullptr ? main->GetLastActivePopup() : nullptr;
      owner = popup != nullptr ? popup->GetSafeHwnd() : nullptr;
    }
    nTlxPcMessageBoxEx(kind == 0 ? kLostMessage : kTypeChangedMessage, MB_ICONEXCLAMATION,
                       result != 0 ? &record : nullptr, owner);
    if (wizard != nullptr) wizard->vNotifyAutoDisconnected();
  } else if (kind == 2 && panel->nRunBusy(4) != 0) {
    panel->vGetLastErrorInfo(record);
    nTlxPcMessageBoxEx(kLostMessage, MB_ICONEXCLAMATION, &record, nullptr);
  }
  return 0;
}
