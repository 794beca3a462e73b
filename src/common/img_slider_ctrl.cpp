/*
 * Slider drawn from bitmaps: a track, a filled part running from the left up to the thumb, and a
 * thumb with normal, hover and pressed images. DefWindowProc swallows the trackbar's own mouse
 * handling. Instead, OnMouseMove turns x into a position through m_nPixelsPerUnit, and
 * TBM_GETTHUMBRECT is answered on the same scale so GetThumbRect agrees with it. BuildBackItem
 * should come before SetRange, because the scale is derived from the track width. Changes can be
 * reported to the parent with a message chosen in SetNotifyParent.
 */
#include "common/tlx_pc_cmn_img_slider_ctrl.h"

#include <algorithm>

#include "common/image_blit.h"
#include "common/slider_geometry.h"
#include "common/tool_tip.h"

using namespace tlx::common;

namespace {

// Text id given to the tooltip when the thumb is built.
constexpr UINT kVolumeTipId = 19115;

// Selects which thumb image DrawSlider uses.
enum ThumbState { kThumbNormal = 0, kThumbHover = 1, kThumbPressed = 2 };

void Empty(CImgBitmap& image) { image.DeleteObject(); }

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcCmnImgSliderCtrl, CSliderCtrl)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSELEAVE()
  ON_WM_MOUSEWHEEL()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(TBM_GETTHUMBRECT, OnGetThumbRect)
END_MESSAGE_MAP()

CTlxPcCmnImgSliderCtrl::~CTlxPcCmnImgSliderCtrl() {
  DestroyBackItem();
  DestroyThumbItem();
  if (m_ToolTip.m_hWnd != nullptr) m_ToolTip.DestroyWindow();
}

void CTlxPcCmnImgSliderCtrl::BuildBackItem(UINT track, UINT filled) {
  DestroyBackItem();
  m_nTrackId = track;
  m_nFilledId = filled;
  if (track != 0) m_bmpTrack.LoadBitmapW(track);
  if (filled != 0) m_bmpFilled.LoadBitmapW(filled);
  const CSize size = ImageSize(m_bmpTrack);
  m_nTrackWidth = size.cx;
  m_nTrackHeight = size.cy;
  // The window is moved to (0, 0) in its parent and sized to the track image, so it must already
  // exist.
  MoveWindow(0, 0, m_nTrackWidth, m_nTrackHeight, TRUE);
}

void CTlxPcCmnImgSliderCtrl::DestroyBackItem() {
  Empty(m_bmpFilled);
  Empty(m_bmpTrack);
}

void CTlxPcCmnImgSliderCtrl::BuildThumbItem(UINT normal, UINT pressed, UINT hover) {
  DestroyThumbItem();
  m_nThumbNormalId = normal;
  m_nThumbPressedId = pressed;
  m_nThumbHoverId = hover;
  if (normal != 0) m_bmpThumbNormal.LoadBitmapW(normal);
  if (pressed != 0) m_bmpThumbPressed.LoadBitmapW(pressed);
  if (hover != 0) m_bmpThumbHover.LoadBitmapW(hover);
  // The thumb size used for drawing and hit tests comes from the normal image.
  const CSize size = ImageSize(m_bmpThumbNormal);
  m_nThumbWidth = size.cx;
  m_nThumbHeight = size.cy;
  bSetToolTipText(kVolumeTipId);
}

void CTlxPcCmnImgSliderCtrl::DestroyThumbItem() {
  Empty(m_bmpThumbPressed);
  Empty(m_bmpThumbNormal);
  Empty(m_bmpThumbHover);
}

void CTlxPcCmnImgSliderCtrl::SetRange(int min, int max) {
  // The scale is computed from the track width, and the current scale is passed to the helper.
  m_nPixelsPerUnit = SliderPixelsPerUnit(m_nTrackWidth, min, max, m_nPixelsPerUnit);
  // Kept in order, so a range given backwards still holds every position.
  CSliderCtrl::SetRange(std::min(min, max), std::max(min, max), FALSE);
}

void CTlxPcCmnImgSliderCtrl::SetNotifyParent(BOOL enable, UINT message) {
  m_bNotify = enable;
  m_nNotifyMessage = message;
}

LRESULT CTlxPcCmnImgSliderCtrl::NotifyParent(UINT flags, CPoint point) {
  CWnd* parent = GetParent();
  // Returns 0 without sending when notification is off, no message is set or there is no parent.
  // Otherwise the flags go as wParam and the point is packed into lParam.
  if (!m_bNotify || m_nNotifyMessage == 0 || parent == nullptr) return 0;
  return parent->SendMessage(m_nNotifyMessage, flags, MAKELPARAM(point.x, point.y));
}

void CTlxPcCmnImgSliderCtrl::GetBitmapThumbRect(CRect* rect) {
  CRect thumb;
  // GetThumbRect sends TBM_GETTHUMBRECT, which OnGetThumbRect answers with this class's own
  // geometry.
  GetThumbRect(&thumb);
  *rect = SliderImageRect(thumb, m_nThumbWidth, m_nThumbHeight);
}

BOOL CTlxPcCmnImgSliderCtrl::IsCrossThumb(CPoint point) {
  CRect image;
  GetBitmapThumbRect(&image);
  // The bounds are inclusive on all four sides.
  return point.x >= image.left && point.x <= image.right && point.y >= image.top && point.y <= image.bottom;
}

void CTlxPcCmnImgSliderCtrl::DrawSlider(CDC* dc) {
  CRect image;
  GetBitmapThumbRect(&image);
  CRect client;
  GetClientRect(&client);
  // The filled image is drawn up to the thumb image's left edge, so its width follows the
  // position.
  if (m_bDrawTrack && m_nTrackId != 0 && m_nFilledId != 0) {
    BlitImage(dc, m_bmpTrack, client.left, 0, m_nTrackWidth, m_nTrackHeight);
    BlitImage(dc, m_bmpFilled, client.left, 0, image.left - client.left, m_nTrackHeight);
  }
  // No thumb is drawn unless all three thumb images are set.
  if (m_nThumbNormalId == 0 || m_nThumbPressedId == 0 || m_nThumbHoverId == 0) return;
  const CImgBitmap& thumb = m_nThumbState == kThumbHover     ? m_bmpThumbHover
                            : m_nThumbState == kThumbPressed ? m_bmpThumbPressed
                                                             : m_bmpThumbNormal;
  BlitImage(dc, thumb, image.left, 0, m_nThumbWidth, m_nThumbHeight);
}

BOOL CTlxPcCmnImgSliderCtrl::bSetToolTipText(UINT textId) { return SetToolTipText(m_ToolTip, this, textId); }

void CTlxPcCmnImgSliderCtrl::vRelayEvent(UINT message, WPARAM wParam, LPARAM lParam) {
  RelayToolTipEvent(m_ToolTip, this, message, wParam, lParam);
}

LRESULT CTlxPcCmnImgSliderCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The slider follows the mouse itself: the trackbar's own handling of it
  // would move the position again, on the trackbar's geometry.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_LBUTTONUP ||
      message == WM_MOUSEMOVE) {
    return 0;
  }
  return CSliderCtrl::DefWindowProc(message, wParam, lParam);
}

LRESULT CTlxPcCmnImgSliderCtrl::OnGetThumbRect(WPARAM, LPARAM lParam) {
  // A null rect pointer is ignored.
  if (lParam == 0) return 0;
  CRect client;
  GetClientRect(&client);
  *reinterpret_cast<RECT*>(lParam) =
      SliderThumbRect(GetPos(), GetRangeMin(), m_nPixelsPerUnit, m_nThumbWidth, client.Width(), client.Height());
  return 0;
}

void CTlxPcCmnImgSliderCtrl::OnPaint() {
  CSliderCtrl::OnPaint();
  // After the default paint, the whole slider, track included, is drawn over it.
  m_bDrawTrack = TRUE;
  CClientDC dc(this);
  DrawSlider(&dc);
}

void CTlxPcCmnImgSliderCtrl::OnMouseMove(UINT flags, CPoint point) {
  // The first move after a leave starts tracking and passes the move to the tooltip.
  if (!m_bTracking) {
    TrackMouseLeave();
    m_bTracking = TRUE;
    vRelayEvent(WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y));
  }
  m_nThumbState = (flags & MK_LBUTTON) ? kThumbPressed : kThumbHover;
  // Work is done only when x enters another unit cell or the thumb state changes. With 4 pixels
  // per unit and x recorded at 9, a move to 11 (cell 2 in both cases) with the same state returns,
  // while a move to 12 (cell 3) records the new point.
  if (point.x / m_nPixelsPerUnit != m_nRecordedX / m_nPixelsPerUnit) {
    m_nRecordedX = point.x;
    m_nRecordedY = point.y;
    m_nRecordedState = m_nThumbState;
  } else if (m_nThumbState == m_nRecordedState) {
    return;
  }
  // Dragging with the button down sets the position from x and tells the parent.
  if (m_nThumbState == kThumbPressed) {
    SetPos(SliderPositionFromX(point.x, m_nPixelsPerUnit, GetRangeMin(), GetRangeMax()));
    NotifyParent(flags, point);
    m_bDrawTrack = TRUE;
  } else {
    m_bDrawTrack = FALSE;  // only the thumb changes
  }
  {
    CClientDC dc(this);
    DrawSlider(&dc);
  }
  bSetToolTipText(kVolumeTipId);
  Default();
}

void CTlxPcCmnImgSliderCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // WM_LBUTTONDOWN's flags include MK_LBUTTON, so the move logic treats this as a press and jumps
  // the thumb to the point; the parent is then notified once more.
  OnMouseMove(flags, point);
  NotifyParent(flags, point);
}

void CTlxPcCmnImgSliderCtrl::OnMouseLeave() {
  m_bTracking = FALSE;
  m_nThumbState = kThumbNormal;
  m_bDrawTrack = TRUE;
  {
    CClientDC dc(this);
    DrawSlider(&dc);
  }
  if (m_ToolTip.m_hWnd != nullptr) m_ToolTip.Pop();
}

BOOL CTlxPcCmnImgSliderCtrl::OnMouseWheel(UINT flags, short, CPoint point) {
  // The wheel only notifies the parent; the position does not change here.
  NotifyParent(flags, point);
  return FALSE;
}

BOOL CTlxPcCmnImgSliderCtrl::OnEraseBkgnd(CDC* dc) {
  // Only the track is painted, and TRUE is returned so the default erase never runs.
  if (m_nTrackId != 0 && m_nFilledId != 0) {
    CRect client;
    GetClientRect(&client);
    BlitImage(dc, m_bmpTrack, client.left, 0, m_nTrackWidth, m_nTrackHeight);
  }
  return TRUE;
}
