/*
 * Hides the cursor when a 5000 ms panel-clock timer fires while the mouse stays outside the
 * registered windows, and shows it again on moves, deactivation and destruction. g_timing names
 * the single hider whose timer runs, so starting one hider kills another's timer and the static
 * callback finds its owner.
 */
#include "panel/cursor_hider.h"

#include "panel/panel_clock.h"

namespace {

constexpr UINT kHideAfterMs = 5000;

// The hider whose timer runs; user-interface thread.
CTlxPcPanelCursorHider* g_timing = nullptr;

}  // namespace

CTlxPcPanelCursorHider::~CTlxPcPanelCursorHider() {
  vKillTimer();
  vShow();
}

void CTlxPcPanelCursorHider::vActivate() {
  CTlxPcPanelMouseWatch::vActivate();
  vStartTimer();
}

void CTlxPcPanelCursorHider::vDeactivate() {
  CTlxPcPanelMouseWatch::vDeactivate();
  vKillTimer();
  vShow();
}

void CTlxPcPanelCursorHider::OnMouseInside(int, int) {
  vKillTimer();
  vShow();
}

void CTlxPcPanelCursorHider::OnMouseOutside(int, int) {
  vStartTimer();
  vShow();
}

void CTlxPcPanelCursorHider::vStartTimer() {
  if (g_timing != nullptr && g_timing != this) g_timing->vKillTimer();
  m_nTimer = m_clock.SetTimer(m_nTimer, kHideAfterMs, &CTlxPcPanelCursorHider::OnHideTimer);
  g_timing = m_nTimer != 0 ? this : nullptr;
}

void CTlxPcPanelCursorHider::vKillTimer() {
  if (m_nTimer == 0) return;
  m_clock.KillTimer(m_nTimer);
  m_nTimer = 0;
  if (g_timing == this) g_timing = nullptr;
}

void CTlxPcPanelCursorHider::OnHideTimer(HWND, UINT, UINT_PTR id, DWORD) {
  // A stale tick from a killed or replaced timer matches no hider and does nothing.
  if (g_timing == nullptr || g_timing->m_nTimer != id) return;
  CTlxPcPanelCursorHider* hider = g_timing;
  hider->vKillTimer();
  hider->vHide();
}

void CTlxPcPanelCursorHider::vHide() {
  if (m_nHiddenSteps > 0) return;
  // ShowCursor returns the new display count, so steps repeat until it is below 0: from a count of
  // 1, two steps reach -1.
  do {
    ++m_nHiddenSteps;
  } while (ShowCursor(FALSE) >= 0);
}

void CTlxPcPanelCursorHider::vShow() {
  for (; m_nHiddenSteps > 0; --m_nHiddenSteps) ShowCursor(TRUE);
}
