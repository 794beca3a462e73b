// CTlxPcCmnImgSliderCtrl: a horizontal slider drawn from images: a track, a
// filled part that covers the track up to the thumb, and a thumb in three
// states (normal, pressed, hovered). Dragging, clicking and turning the wheel
// over it can be passed on to the parent as a message of the caller's
// choice.
//
// The thumb moves a whole number of pixels per unit of the range, at least
// one, and is centred under the pointer that set the position. A dialog
// template declares a trackbar; DDX_Control binds the class to it.
#pragma once

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "mfc/controls.h"

class CTlxPcCmnImgSliderCtrl : public CSliderCtrl {
 public:
  CTlxPcCmnImgSliderCtrl() = default;
  ~CTlxPcCmnImgSliderCtrl() override;

  // The track and filled-part images by id (0: none). The window moves to
  // the top-left corner of its parent with the track's size.
  void BuildBackItem(UINT track, UINT filled);
  void DestroyBackItem();
  // The thumb images by id (0: none); the normal one gives the thumb's size.
  // The tooltip becomes the slider's ("Volume").
  void BuildThumbItem(UINT normal, UINT pressed, UINT hover);
  void DestroyThumbItem();
  // Sets the range; the pixels per unit follow from the track's width.
  virtual void SetRange(int min, int max);
  // With `enable`, drags, clicks and wheel turns send `message` to the
  // parent with the mouse keys and the client point.
  void SetNotifyParent(BOOL enable, UINT message);
  // Sends the notification; its answer, 0 when notifying is off.
  LRESULT NotifyParent(UINT flags, CPoint point);
  // Where the thumb image is drawn: centred on the thumb rectangle.
  void GetBitmapThumbRect(CRect* rect);
  // The point is on the thumb image, edges included.
  BOOL IsCrossThumb(CPoint point);
  // Draws the track and filled part (while the track is to be drawn) and the
  // thumb in its state.
  void DrawSlider(CDC* dc);
  BOOL bSetToolTipText(UINT textId);
  void vRelayEvent(UINT message, WPARAM wParam, LPARAM lParam);

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnPaint() override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  // The thumb rectangle (TBM_GETTHUMBRECT): the slider places its thumb
  // itself, on its own pixels per unit.
  LRESULT OnGetThumbRect(WPARAM wParam, LPARAM lParam);

  CImgBitmap m_bmpFilled, m_bmpTrack;
  UINT m_nFilledId = 0, m_nTrackId = 0;
  int m_nTrackWidth = 0, m_nTrackHeight = 0;
  BOOL m_bTracking = FALSE;
  CImgBitmap m_bmpThumbPressed, m_bmpThumbNormal, m_bmpThumbHover;
  UINT m_nThumbPressedId = 0, m_nThumbNormalId = 0, m_nThumbHoverId = 0;
  int m_nThumbWidth = 0, m_nThumbHeight = 0;
  int m_nPixelsPerUnit = 1;
  BOOL m_bDrawTrack = TRUE;
  CToolTipCtrl m_ToolTip;
  int m_nThumbState = 0;     // 0 normal, 1 hover, 2 pressed
  int m_nRecordedState = 3;  // 3: none yet
  BOOL m_bNotify = FALSE;
  UINT m_nNotifyMessage = 0;
  int m_nRecordedX = 0, m_nRecordedY = 0;

  DECLARE_MESSAGE_MAP()
};
