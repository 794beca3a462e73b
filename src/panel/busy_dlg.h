// CTlxPcPanelBusyDlg: the modal dialog the panel shows while its controller
// works (template 20840): the start-up splash with the version in mode 0, a
// progress text and, while connecting or waiting, a cancel button otherwise.
// What it does is its step machine's (panel/busy_steps.h); the dialog draws.
//
// One object per panel, from the panel's creation to the very end of its
// tear-down, so a completion or a progress text that comes late always
// finds it (in step 0, where it does nothing). Each run makes the window
// anew on the user-interface thread.
//
// The run ends only through its own close: Enter and Space act only on the
// focused, visible and enabled cancel button, every other key is swallowed
// (Alt+F4 too) and a close from the window manager is ignored. In mode 0
// Enter and Escape, shortcuts of the dialog alone, end the splash time.
// Callbacks on other threads hand their window work to the user-interface
// thread in call order.
#pragma once

#include <atomic>

#include "mfc/afxwin.h"
#include "panel/busy_steps.h"
#include "panel/panel_windows.h"

class CTlxPcPanelBusyDlg : public CDialog, public CTlxPcPanelBusyIf, private CTlxPcPanelBusyView {
  DECLARE_DYNAMIC(CTlxPcPanelBusyDlg)

 public:
  explicit CTlxPcPanelBusyDlg(CTlxPcPanelBusyRequests& controller);
  ~CTlxPcPanelBusyDlg() override;
  CTlxPcPanelBusyDlg(const CTlxPcPanelBusyDlg&) = delete;
  CTlxPcPanelBusyDlg& operator=(const CTlxPcPanelBusyDlg&) = delete;

  // User-interface thread.
  int nRun(int mode, int transparency) override;

  // The controller's callbacks; `user` is the dialog.
  static void OnStartUpDone(BOOL ok, int errorId, void* user);
  static void OnCleanupDone(BOOL ok, int errorId, void* user);
  static void OnConnectDone(BOOL ok, int errorId, void* user);
  static void OnDisconnectDone(BOOL ok, int errorId, void* user);
  static void OnProgress(const WCHAR* text, void* user);

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  // A run ends with the steps' close only.
  void OnOK() override;
  void OnClose() override;
  void OnDestroy() override;
  void OnPaint() override;

 private:
  // --- What the steps ask of the window ---
  void vShowCancel(BOOL show) override;
  void vHideProgress() override;
  void vSetProgressMessage(UINT id) override;
  void vSetProgressText(const std::u16string& text) override;
  void vUpdate() override;
  void vStartTimer(UINT_PTR id, UINT ms) override;
  void vKillTimer(UINT_PTR id) override;
  void vRegisterHotKeys() override;
  void vClose() override;
  void vSleep(DWORD ms) override;

  // The window work of the view on the user-interface thread.
  void vApplyShowCancel(BOOL show);
  void vApplyText(const CString& text);
  // Off the user-interface thread: the work posted to the running window
  // (dropped when no run is on). TRUE when the caller is on that thread and
  // does the work itself.
  BOOL bOnUiThread() const;
  void vQueue(UINT message, WPARAM wParam, LPARAM lParam);

  void OnCancelButton();
  LRESULT OnHotKey(WPARAM id, LPARAM);
  LRESULT OnQueuedShowCancel(WPARAM show, LPARAM);
  LRESULT OnQueuedText(WPARAM, LPARAM text);
  LRESULT OnQueuedMessage(WPARAM id, LPARAM);
  LRESULT OnQueuedUpdate(WPARAM, LPARAM);
  // The panel clock's timers reach the dialog that set them.
  static void OnClockTimer(HWND, UINT, UINT_PTR clockId, DWORD);

  CTlxPcPanelBusySteps m_steps;
  int m_nTransparency = 100;
  DWORD m_dwUiThread = 0;
  // The window of the run in progress, for posts from other threads.
  std::atomic<HWND> m_hRunWnd{nullptr};

  DECLARE_MESSAGE_MAP()
};
