/*
 * Paints the idle screen. vCreate makes a black brush and loads the idle bitmap with its size,
 * vPaint fills the client black and centres the bitmap under CImgBitmap's lock, and vDestroy frees
 * both and zeroes the size.
 */
#include "app/idle_picture.h"

#include "app/shell_ids.h"

void CTlxPcAppIdlePicture::vCreate() {
  m_brush.CreateSolidBrush(RGB(0, 0, 0));
  BITMAP bm{};
  if (m_bitmap.LoadBitmapW(kIdbIdlePicture) && m_bitmap.GetBitmap(&bm) != 0) {
    m_nWidth = bm.bmWidth;
    m_nHeight = bm.bmHeight;
  }
}

void CTlxPcAppIdlePicture::vDestroy() {
  m_brush.DeleteObject();
  m_bitmap.DeleteObject();
  m_nWidth = 0;
  m_nHeight = 0;
}

void CTlxPcAppIdlePicture::vPaint(CDC* dc, const CRect& client) {
  dc->FillRect(&client, &m_brush);
  CImgBitmap::Lock();
  if (CBitmap* bitmap = m_bitmap.GetBitmap()) {
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(bitmap);
    // A client smaller than the picture gives negative offsets, so the picture stays centred and
    // is cropped on both sides.
    dc->BitBlt(client.left + (client.Width() - m_nWidth) / 2, client.top + (client.Height() - m_nHeight) / 2, m_nWidth,
               m_nHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
  }
  CImgBitmap::Unlock();
}
