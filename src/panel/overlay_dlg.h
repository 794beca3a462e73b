// CTlxPcPanelOverlayDlg: what the three windows over the picture (the channel
// display, the control bar and the channel panel) add to the panel windows'
// base.
//
// Where they live: each is made from its template with the movie window as
// owner, then becomes a child window of the movie window's top-level window
// (the main frame), above its other children. So it stays on the picture
// under any window manager, paints above the video, moves with the frame at
// once and shows in a grab of the frame. Its place is given in screen
// coordinates and converted into the frame's client coordinates, which may
// reach into the frame's border band.
//
// Threads: the controller calls the windows' operations on its own thread.
// An operation keeps what a caller reads back under the window's lock,
// answers at once and hands its work on the widgets to the user-interface
// thread, where it runs in call order; called on the user-interface thread
// it runs the work there and then. The work reads the window's state when it
// runs, so the widgets end showing the last state set whichever thread set
// it.
#pragma once

#include <functional>
#include <mutex>

#include "panel/panel_base_dlg.h"

class CTlxPcPanelOverlayDlg : public CTlxPcPanelBaseDlg {
 public:
  using CTlxPcPanelBaseDlg::CTlxPcPanelBaseDlg;

 protected:
  // Makes the window hidden, owned by `movie`, then a child of the movie
  // window's top-level window above its other children; FALSE, with no
  // window left, when it cannot be made or bIsComplete says no. User-
  // interface thread.
  BOOL bCreateOverlay(CWnd* movie);
  // Whether the window made has every picture it needs.
  virtual BOOL bIsComplete() { return TRUE; }
  void vDestroyOverlay();
  // Runs `work` on the user-interface thread: at once there, else queued
  // after the work queued before. Work still queued when the window goes is
  // dropped.
  void vOnGuiThread(std::function<void()> work);
  // Changes the state under the window's lock, then brings the widgets in
  // line with it on the user-interface thread.
  template <typename Change>
  void vUpdate(Change&& change, std::function<void()> apply) {
    {
      std::lock_guard lock(m_stateLock);
      change();
    }
    vOnGuiThread(std::move(apply));
  }
  bool bOnGuiThread() const;
  // Places the window over `screen` (screen coordinates) without changing
  // the z-order or activating it. User-interface thread.
  void vPlaceOnScreen(const RECT& screen);
  // Shows the window without activating it, above the frame's other
  // children, or hides it. User-interface thread.
  void vShowOverlay(BOOL show);
  // Posts `message` to the main window; when that fails writes (1,
  // errorClass, line, errorId) and takes the failure path. User-interface
  // thread.
  BOOL bPostToMain(UINT message, WPARAM wParam, LPARAM lParam, int errorClass, int line, int errorId);
  // Asks the panel to keep its windows longer (the idle timers restart).
  static void vExtendTimer();
  // The panel's last error taken as the window's, then the failure path.
  void vFailWithPanelError();
  // Writes (1, errorClass, line, errorId) and takes the failure path.
  void vFail(int errorClass, int line, int errorId);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Guards what the operations keep for their callers.
  mutable std::mutex m_stateLock;

 private:
  DWORD m_nGuiThread = 0;
};
