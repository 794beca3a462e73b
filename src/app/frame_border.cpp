// The main frame's border: the band around the client area painted from the
// border pictures over black, in place of the window system's frame.
#include "app/border_plan.h"
#include "app/main_frame.h"
#include "app/shell_ids.h"
#include "panel/tlx_pc_panel_if.h"

void CMainFrame::vPaintBorder() {
  CWindowDC dc(this);
  if (dc.painter() == nullptr) return;
  CRect window;
  GetWindowRect(&window);
  CBitmap corner;
  BITMAP cornerSize{};
  if (corner.LoadBitmap(kBorderTopLeft)) corner.GetBitmap(&cornerSize);
  const STLXAPP_BORDER_PLAN plan =
      BorderPlan(window.Width(), window.Height(), GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME),
                 SIZE{cornerSize.bmWidth, cornerSize.bmHeight});
  for (const RECT& fill : plan.fills) dc.FillRect(&fill, &m_brush);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  for (const STLXAPP_BORDER_COPY& copy : plan.copies) {
    CBitmap picture;
    BITMAP size{};
    if (!picture.LoadBitmap(copy.id) || picture.GetBitmap(&size) == 0) continue;
    CBitmap* old = memory.SelectObject(&picture);
    dc.StretchBlt(copy.x, copy.y, copy.width == kOwnSize ? size.bmWidth : copy.width,
                  copy.height == kOwnSize ? size.bmHeight : copy.height, &memory, 0, 0, size.bmWidth,
                  size.bmHeight, SRCCOPY);
    memory.SelectObject(old);
  }
}

void CMainFrame::OnNcPaint() { vPaintBorder(); }

// Activation leaves the border as it is.
BOOL CMainFrame::OnNcActivate(BOOL /*active*/) { return TRUE; }

// The redraw repaints the frame, the border (WM_NCPAINT) first.
LRESULT CMainFrame::OnRedraw(WPARAM, LPARAM) {
  RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  if (CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance()) vCheck(panel->bNotifyRedrawWindow());
  return 0;
}
