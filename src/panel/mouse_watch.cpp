/*
 * Watchers sort a screen point against their windows, and the poll drives them. A 100 ms
 * panel-clock timer compares the cursor with the last position and, on a change, calls each active
 * watcher in the order added. g_running names the one running poll, so starting one stops another
 * and the static callback routes ticks.
 */
#include "panel/mouse_watch.h"

#include "panel/panel_clock.h"

namespace {

constexpr UINT kPollMs = 100;

// The poll whose timer runs; user-interface thread.
CTlxPcPanelMousePoll* g_running = nullptr;

}  // namespace

void CTlxPcPanelMouseWatch::OnMouseMove(int x, int y) {
  const POINT point{x, y};
  for (CWnd* window : m_windows) {
    HWND hwnd = window->GetSafeHwnd();
    CRect area;
    // The first visible window containing the point decides; hidden windows never count.
    if (IsWindowVisible(hwnd) && GetWindowRect(hwnd, &area) && area.PtInRect(point)) {
      OnMouseInside(x, y);
      return;
    }
  }
  OnMouseOutside(x, y);
}

void CTlxPcPanelMouseWatch::vActivate() { m_bActive = TRUE; }

void CTlxPcPanelMouseWatch::vDeactivate() { m_bActive = FALSE; }

BOOL CTlxPcPanelMouseWatch::bIsActive() const { return m_bActive; }

void CTlxPcPanelMouseWatch::vAddWindow(CWnd* window) { m_windows.push_back(window); }

CTlxPcPanelMousePoll::~CTlxPcPanelMousePoll() { vStop(); }

void CTlxPcPanelMousePoll::vAddWatcher(CTlxPcPanelMouseWatch* watcher) { m_watchers.push_back(watcher); }

BOOL CTlxPcPanelMousePoll::bStart() {
  if (g_running != nullptr) g_running->vStop();
  // The start position is the baseline, so a tick reports only later moves.
  GetCursorPos(&m_lastPos);
  m_nTimer = m_clock.SetTimer(0, kPollMs, &CTlxPcPanelMousePoll::OnTimer);
  if (m_nTimer == 0) return FALSE;
  g_running = this;
  return TRUE;
}

void CTlxPcPanelMousePoll::vStop() {
  if (g_running != this) return;
  m_clock.KillTimer(m_nTimer);
  m_nTimer = 0;
  g_running = nullptr;
}

void CTlxPcPanelMousePoll::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_running != nullptr && g_running->m_nTimer == id) g_running->vTick();
}

void CTlxPcPanelMousePoll::vTick() {
  POINT now;
  if (!GetCursorPos(&now) || (now.x == m_lastPos.x && now.y == m_lastPos.y)) return;
  m_lastPos = now;
  for (CTlxPcPanelMouseWatch* watcher : m_watchers) {
    if (watcher->bIsActive()) watcher->OnMouseMove(now.x, now.y);
  }
}
