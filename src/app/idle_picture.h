// What the view and the movie window show while nothing plays: the idle
// picture centred on black.
#pragma once

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "mfc/afxwin.h"

class CTlxPcAppIdlePicture {
 public:
  // The black brush and the idle picture with its size; without the picture
  // there is black alone.
  void vCreate();
  void vDestroy();
  // Fills `client` black and copies the picture to its centre.
  void vPaint(CDC* dc, const CRect& client);

 private:
  CBrush m_brush;
  CImgBitmap m_bitmap;
  int m_nWidth = 0;
  int m_nHeight = 0;
};
