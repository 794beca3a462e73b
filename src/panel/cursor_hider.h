// CTlxPcPanelCursorHider: hides the mouse cursor after 5 seconds without
// movement outside the panel windows, while it is active (the panel activates
// it while the player fills the screen). A move shows the cursor again and
// starts the 5 seconds anew; over a visible panel window the cursor stays.
//
// Everything runs on the user-interface thread, where the window layer keeps
// the cursor; callers on other threads queue their calls there. The hide
// timer is a thread timer of the panel's clock. One hider runs its timer in
// the process at a time.
#pragma once

#include "panel/mouse_watch.h"

class CTlxPcPanelCursorHider : public CTlxPcPanelMouseWatch {
 public:
  explicit CTlxPcPanelCursorHider(CTlxPcPanelClock& clock) : m_clock(clock) {}
  // Kills the timer and shows the cursor when this hider hid it.
  ~CTlxPcPanelCursorHider() override;

  // Active, and the 5 seconds start.
  void vActivate() override;
  // Inactive: the timer is killed and the cursor shown.
  void vDeactivate() override;
  // Over a panel window: the timer is killed and the cursor shown.
  void OnMouseInside(int x, int y) override;
  // Elsewhere: the cursor shown and the 5 seconds start anew.
  void OnMouseOutside(int x, int y) override;

 private:
  static void OnHideTimer(HWND, UINT, UINT_PTR id, DWORD);
  // (Re)starts the 5000 ms hide timer.
  void vStartTimer();
  void vKillTimer();
  // Takes the cursor's display count below 0, remembering how far it went.
  void vHide();
  // Gives back what vHide took, so the count is where it was before.
  void vShow();

  CTlxPcPanelClock& m_clock;
  UINT_PTR m_nTimer = 0;
  // ShowCursor(FALSE) calls that vHide made and vShow has not undone.
  int m_nHiddenSteps = 0;
};
