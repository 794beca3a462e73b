// Mouse watchers and the mouse poll. A watcher hears where the mouse is
// relative to the panel windows registered with it: inside one of them while
// it is visible, or outside all of them. The poll asks the window layer for
// the cursor position every 100 ms on the user-interface thread and, when it
// moved, tells every active watcher.
#pragma once

#include <atomic>
#include <vector>

#include "mfc/afxwin.h"

class CTlxPcPanelClock;

class CTlxPcPanelMouseWatch {
 public:
  CTlxPcPanelMouseWatch() = default;
  CTlxPcPanelMouseWatch(const CTlxPcPanelMouseWatch&) = delete;
  CTlxPcPanelMouseWatch& operator=(const CTlxPcPanelMouseWatch&) = delete;
  virtual ~CTlxPcPanelMouseWatch() = default;

  // The mouse is at (x, y) on the screen: OnMouseInside when the point lies
  // in the window rectangle of a registered window that is visible,
  // otherwise OnMouseOutside. The windows are read through the window layer's
  // queries, which any thread may call.
  virtual void OnMouseMove(int x, int y);
  virtual void vActivate();
  virtual void vDeactivate();
  // Any thread.
  virtual BOOL bIsActive() const;
  virtual void OnMouseInside(int x, int y) = 0;
  virtual void OnMouseOutside(int x, int y) = 0;

  // Adds a window whose area counts as inside. Windows are registered before
  // the watcher is used and stay registered while it lives.
  void vAddWindow(CWnd* window);

 private:
  std::atomic<BOOL> m_bActive{FALSE};
  std::vector<CWnd*> m_windows;
};

// The 100 ms poll of the watchers registered with it: a thread timer of the
// user-interface thread from the panel's clock. One poll runs in the process
// at a time; every member runs on the user-interface thread.
class CTlxPcPanelMousePoll {
 public:
  explicit CTlxPcPanelMousePoll(CTlxPcPanelClock& clock) : m_clock(clock) {}
  CTlxPcPanelMousePoll(const CTlxPcPanelMousePoll&) = delete;
  CTlxPcPanelMousePoll& operator=(const CTlxPcPanelMousePoll&) = delete;
  // Stops the poll.
  ~CTlxPcPanelMousePoll();

  // Watchers are told in the order they were added.
  void vAddWatcher(CTlxPcPanelMouseWatch* watcher);
  // Stops a running poll (this one or another), takes the cursor position as
  // the last one seen and starts the 100 ms timer; FALSE when the timer could
  // not be set.
  BOOL bStart();
  // Kills the timer when this poll runs.
  void vStop();

 private:
  static void OnTimer(HWND, UINT, UINT_PTR id, DWORD);
  // One tick: the cursor position, and when it moved since the last tick,
  // OnMouseMove of every active watcher.
  void vTick();

  CTlxPcPanelClock& m_clock;
  std::vector<CTlxPcPanelMouseWatch*> m_watchers;
  UINT_PTR m_nTimer = 0;
  POINT m_lastPos{0, 0};
};
