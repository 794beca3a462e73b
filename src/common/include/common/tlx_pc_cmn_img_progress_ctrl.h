// CTlxPcCmnImgProgressCtrl: a progress bar drawn from images: a background
// stretched over the control and a bar image tiled over the filled part,
// filled from the left or, with PBS_VERTICAL, from the bottom. The standard
// progress messages (PBM_SETRANGE, PBM_SETPOS, PBM_STEPIT, ...) work on it.
// A dialog template declares a progress bar; DDX_Control binds the class to
// it.
#pragma once

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "mfc/controls.h"

class CTlxPcCmnImgProgressCtrl : public CProgressCtrl {
  DECLARE_DYNAMIC(CTlxPcCmnImgProgressCtrl)

 public:
  CTlxPcCmnImgProgressCtrl() = default;
  ~CTlxPcCmnImgProgressCtrl() override;

  // The bar and background images by id; FALSE (and no image) when the image
  // does not load.
  BOOL bSetPrgBarImg(UINT id);
  BOOL bSetPrgBkgImg(UINT id);
  // The bar's margins inside the control (left, top, right, bottom); FALSE
  // when one is negative.
  BOOL bSetPrgBarMargin(CRect margins);
  // The background image's size; FALSE without one.
  BOOL bGetPreferredSize(CSize* size);
  BOOL bSizeToContent();
  // The background: the image stretched over the client area, white without
  // one.
  void vPaintPrgBkg(CDC* dc);
  // The bar image tiled over the filled part of the range from `lower` to
  // `upper` at `pos`.
  void vPaintPrgBar(CDC* dc, BOOL vertical, int pos, int upper, int lower);

 protected:
  void OnPaint() override;

  CImgBitmap* m_pBarImg = nullptr;
  CImgBitmap* m_pBkgImg = nullptr;
  int m_nBarWidth = 0, m_nBarHeight = 0;
  int m_nBkgWidth = 0, m_nBkgHeight = 0;
  CRect m_rcMargin;

  DECLARE_MESSAGE_MAP()
};
