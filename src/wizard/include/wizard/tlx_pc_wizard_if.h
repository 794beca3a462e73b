// CTlxPcWizardIF: the wizard library as the panel and the shell reach it.
// The panel creates the one instance at its start-up (pCreate) and deletes
// it at shut-down (bDelete). The instance owns the connect dialog (the list
// of known and discovered base stations above the panel's connect button)
// and, while it runs, the modal wizard frame with its pages; it decides at
// start-up whether the player plays its media file, connects at once, shows
// the connect dialog or leads a first-time user into the wizard; and it hands
// the panel's connection notices to the page on screen.
//
// Threads: pCreate makes the instance on the user-interface thread, and
// every member runs there, except these, which any thread may call:
// bIsShowWizard, bIsConnecting and bIsShowConnectDialog read their flags;
// vNotifyConnected, vNotifyDisconnected and vNotifyAutoDisconnected change
// the connected flag at once and, from another thread, hand the page's
// notice to the user-interface thread in call order (a notice that finds no
// wizard there is dropped).
#pragma once

#include <atomic>
#include <memory>

#include "mfc/afxwin.h"
#include "win32/types.h"

class CTlxPcCmnErrInfo;
class CTlxPcSetUpDataManager;
class CTlxPcWzdConnectDlgPort;
class CTlxPcWzdFrameDlg;
class CTlxPcWzdNotifyRelay;

class CTlxPcWizardIF {
 public:
  // The instance; null before pCreate and after bDelete.
  static CTlxPcWizardIF* m_pSelf;

  // --- Lifetime ---

  // The instance, made on first use (null when it cannot be made).
  static CTlxPcWizardIF* pCreate();
  static CTlxPcWizardIF* pGetInstance();
  // Destroys the connect dialog when there is one, then the instance. TRUE.
  static BOOL bDelete();

  // --- The wizard ---

  // Runs the wizard modally over the connect dialog or another `parent`:
  // the main window is restored and made 800 x 600 around its centre, the
  // frame runs with its 25 pages from the first, and once it ends the main
  // window is told to redraw (and `parent`, when it is still there). TRUE
  // once it has closed.
  BOOL bShowWizard(CWnd* parent);
  // TRUE while the wizard frame exists. Any thread.
  BOOL bIsShowWizard() const;
  // What the connect dialog's wizard button does: the dialog's discovery
  // stops, the wizard runs over it and the dialog is hidden; afterwards the
  // main window is asked to close the dialog (connected), to open it again
  // (the history has base stations), or the dialog shows again; a dialog
  // closed meanwhile is left alone. Nothing happens without a connect
  // dialog. TRUE.
  BOOL bLaunchWizard();

  // --- The connect dialog ---

  // Mode 5 opens the connect dialog above `anchor` (a rectangle in screen
  // coordinates) after the start-up decision: the stored media file plays,
  // or the player connects at once, or the dialog shows (and, with an empty
  // history, the wizard runs over it). FALSE when a dialog exists already,
  // or when the dialog could not be made: then nothing shows and a later
  // call may try again. Mode 0 closes the dialog (TRUE, also without one),
  // ending first, as a cancel would, the wizard or the properties dialog
  // that runs over it; any other mode does nothing (TRUE).
  BOOL bShowConnectDialog(int mode, const RECT* anchor);
  // Places the dialog above `anchor` (null: the last one), as high as its
  // list needs and the room above the anchor allows, wholly on the screen.
  // Nothing without a dialog.
  void vMoveConnectDialog(const RECT* anchor);
  // The connect dialog, or null.
  CWnd* pGetConnectDlgHWnd();
  // The connect dialog says whether its window is up. bIsShowConnectDialog
  // may be called from any thread.
  void vSetShowConnectDialog(BOOL shown);
  BOOL bIsShowConnectDialog() const;

  // --- Connection notices of the panel ---

  // The player is connected: the flag is set and the page on screen told.
  void vNotifyConnected();
  // The player is disconnected: the flag is cleared.
  void vNotifyDisconnected();
  // The connection ended without the user asking: the page on screen is
  // told; the flag stays.
  void vNotifyAutoDisconnected();
  // TRUE from the panel's notice of a running stream until its notice of a
  // disconnection. Any thread.
  BOOL bIsConnecting() const;

  // --- Settings and errors ---

  // The settings model of the settings interface; null when there is no
  // settings interface.
  CTlxPcSetUpDataManager* pGetDataMng();
  // Remembers the record (not owned) whose fields vGetLastErrorInfo hands out.
  void pSetLastErrorInfo(CTlxPcCmnErrInfo* info);
  // The remembered record's fields into `info`; `info` stays as it is when
  // none is remembered.
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info);
  // 0: the interface keeps no error code of its own.
  int nGetLastErrorCode();

 protected:
  CTlxPcWizardIF();
  ~CTlxPcWizardIF();

 private:
  // The instance owns its windows: it is neither copied nor assigned.
  CTlxPcWizardIF(const CTlxPcWizardIF&) = delete;
  CTlxPcWizardIF& operator=(const CTlxPcWizardIF&) = delete;

  friend class CTlxPcWzdNotifyRelay;
  // What the relay brings to the user-interface thread: the page on screen
  // gets the notice, when a wizard runs.
  void vDeliverConnected();
  void vDeliverAutoDisconnected();
  // Ends the wizard that runs over the connect dialog, then closes and
  // forgets the dialog.
  void vDestroyConnectDialog();
  void vAssertUiThread() const;

  CTlxPcWzdFrameDlg* m_pFrame = nullptr;
  // The window the running wizard is over (a handle: it may go first).
  HWND m_hWizardParent = nullptr;
  std::atomic<bool> m_bWizardShown{false};
  CTlxPcCmnErrInfo* m_pLastErrInfo = nullptr;
  std::atomic<int> m_bShowConnectDlg{0};
  std::unique_ptr<CTlxPcWzdConnectDlgPort> m_pConnectDlg;
  // The connect dialog's window rectangle as last placed (its bottom is the
  // anchor's top unless the screen's edge moved it), and the anchor (screen
  // coordinates).
  RECT m_rcConnectDlg = {0, 0, 0, 0};
  std::atomic<int> m_bConnected{0};
  RECT m_rcAnchor = {0, 0, 0, 0};
  std::unique_ptr<CTlxPcWzdNotifyRelay> m_pRelay;
  DWORD m_dwUiThread = 0;
};
