// CTlxPcPanelBaseDlg: what the panel windows that lie over the picture (the
// channel display, the control bar and the channel panel) share. Each is a
// modeless dialog owned by the movie window that
// - is created hidden (the controller shows it) and paints itself: the
//   erase step does nothing and its background bitmap, when it has one, is
//   painted at 0, 0;
// - keeps itself below the player's dialogs after every position change:
//   after the connect dialog while that is shown, else while the settings
//   window is open after the custom-remote dialog when that is shown or else
//   after the settings window, and then after the remote window while that is
//   shown;
// - closes its list menu and makes the main window active when it is hidden
//   while the menu is open;
// - hands keys to the panel: the context-menu key activates the main window
//   and posts it WM_TLXAPP_CONTEXTMENU, Alt+F4 posts SC_CLOSE to the main
//   window (the player closes, not the panel window), every other key message
//   goes to the panel's hot-key handler first;
// - drags the player with the left button and posts WM_TLXAPP_OPENSUPPORT for
//   help;
// - stops the player with one message when something fails.
// The panel and the interfaces it asks come from the collaborator table
// (panel/collaborators.h). User-interface thread.
#pragma once

#include "common/tlx_pc_cmn_err_info.h"
#include "mfc/afxwin.h"

class CTlxPcPanelBaseDlg : public CDialog {
  DECLARE_DYNAMIC(CTlxPcPanelBaseDlg)

 public:
  // The window of dialog template `templateId`; `backgroundId` the bitmap
  // painted at 0, 0 (0: none); `helpLine` the line of the record written when
  // the help request cannot be posted.
  CTlxPcPanelBaseDlg(UINT templateId, UINT backgroundId, int helpLine);

  // Creates the window hidden, owned by the movie window.
  BOOL bCreateWindow(CWnd* movie);
  // The window's opacity in percent (alpha percent*255/100). A child window
  // has none of its own: nothing happens for one.
  void vSetTransparency(int percent);

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // Shows message 20942 with the window's error record, then posts
  // WM_TLXAPP_QUIT to the main window; when that post fails the process ends
  // with exit code -1.
  void vFailurePath();
  // Shows `popup` at the screen point, owned by this window, as the list
  // menu: hiding the window while it is open closes it. TRUE when it was
  // shown; a chosen command reaches the window as WM_COMMAND.
  BOOL bTrackListMenu(CMenu* popup, int x, int y);
  // Moves a child control to (x, y) keeping its client size.
  static void vMoveCtrl(CWnd& control, int x, int y);
  // Draws bitmap `id` at its own size at (x, y); FALSE when there is none.
  static BOOL bDrawBitmap(CDC* dc, UINT id, int x, int y);
  // Draws `text` at (x, y) in the window's font with the face of string
  // `faceId`, the height and weight 700, in `colour` over what is there.
  void vDrawText(CDC* dc, int x, int y, const CString& text, UINT faceId, int height, COLORREF colour);
  // As above, laid out in `rect` as DrawText's `format` says.
  void vDrawText(CDC* dc, const RECT& rect, UINT format, const CString& text, UINT faceId, int height,
                 COLORREF colour);

  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  void OnWindowPosChanged(WINDOWPOS* pos) override;
  void OnShowWindow(BOOL show, UINT status) override;
  BOOL OnHelpInfo(HELPINFO* info) override;
  void OnMouseMove(UINT flags, CPoint point) override;

  CWnd* m_pOwnerWnd = nullptr;  // the movie window; not owned
  CTlxPcCmnErrInfo m_errInfo;
  UINT m_nBackgroundId;

 private:
  // The z-order step that keeps the window below the player's dialogs.
  void vStayBelowDialogs();

  const int m_nHelpLine;
  BOOL m_bListMenuOpen = FALSE;
  // Set while the z-order step places the window, whose own position change
  // must not start it again.
  BOOL m_bStayingBelow = FALSE;

  DECLARE_MESSAGE_MAP()
};
