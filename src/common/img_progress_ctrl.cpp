/*
 * Progress control drawn from two bitmaps: a background stretched over the client area and a bar
 * image tiled over the filled part. bSetPrgBarImg and bSetPrgBkgImg load the images onto the heap,
 * and the control holds them until they are replaced or the control is destroyed. OnPaint uses the
 * default drawing while no bar image is set; otherwise it paints the background and then the bar
 * into an off-screen bitmap and copies that to the screen once.
 */
#include "common/tlx_pc_cmn_img_progress_ctrl.h"

#include "common/image_blit.h"
#include "common/progress_geometry.h"

using namespace tlx::common;

namespace {

// Fill colour for the background when no background image is set.
constexpr COLORREF kWhite = 0xFFFFFF;

// Replaces `image` with a fresh load of `id` and records its size; FALSE
// (and no image) when it does not load.
BOOL LoadSized(CImgBitmap*& image, UINT id, int& width, int& height) {
  // The old image is freed first, so a failed load leaves no image rather than the previous one;
  // width and height keep their old values in that case.
  delete image;
  image = new CImgBitmap;
  const CSize size = image->LoadBitmapW(id) ? ImageSize(*image) : CSize();
  if (size.cx <= 0 || size.cy <= 0) {
    delete image;
    image = nullptr;
    return FALSE;
  }
  width = size.cx;
  height = size.cy;
  return TRUE;
}

}  // namespace

IMPLEMENT_DYNAMIC(CTlxPcCmnImgProgressCtrl, CProgressCtrl)

BEGIN_MESSAGE_MAP(CTlxPcCmnImgProgressCtrl, CProgressCtrl)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CTlxPcCmnImgProgressCtrl::~CTlxPcCmnImgProgressCtrl() {
  delete m_pBarImg;
  delete m_pBkgImg;
}

BOOL CTlxPcCmnImgProgressCtrl::bSetPrgBarImg(UINT id) { return LoadSized(m_pBarImg, id, m_nBarWidth, m_nBarHeight); }

BOOL CTlxPcCmnImgProgressCtrl::bSetPrgBkgImg(UINT id) { return LoadSized(m_pBkgImg, id, m_nBkgWidth, m_nBkgHeight); }

BOOL CTlxPcCmnImgProgressCtrl::bSetPrgBarMargin(CRect margins) {
  // Any negative side rejects the whole margin, and the old one is kept.
  if (margins.left < 0 || margins.top < 0 || margins.right < 0 || margins.bottom < 0) return FALSE;
  m_rcMargin = margins;
  return TRUE;
}

BOOL CTlxPcCmnImgProgressCtrl::bGetPreferredSize(CSize* size) {
  // The preferred size is the background image's size; without a background image there is none.
  if (m_pBkgImg == nullptr) return FALSE;
  *size = CSize(m_nBkgWidth, m_nBkgHeight);
  return TRUE;
}

BOOL CTlxPcCmnImgProgressCtrl::bSizeToContent() {
  CSize size;
  if (!bGetPreferredSize(&size)) return FALSE;
  // Only the size changes; position, z-order and activation are kept, and no redraw is requested.
  return SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void CTlxPcCmnImgProgressCtrl::vPaintPrgBkg(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (m_pBkgImg == nullptr) {
    dc->FillSolidRect(&client, kWhite);
    return;
  }
  StretchImage(dc, *m_pBkgImg, client);
}

void CTlxPcCmnImgProgressCtrl::vPaintPrgBar(CDC* dc, BOOL vertical, int pos, int upper, int lower) {
  if (m_pBarImg == nullptr || m_nBarWidth <= 0 || m_nBarHeight <= 0) return;
  CRect client;
  GetClientRect(&client);
  // The fill comes from the client area minus the margins and from pos within the range; note that
  // the helper takes lower before upper.
  const CRect fill(ProgressFillRect(client, m_rcMargin, vertical != FALSE, pos, lower, upper));
  // Tiles from the area's top-left corner; the last column and row are cut.
  for (int y = fill.top; y < fill.bottom; y += m_nBarHeight) {
    for (int x = fill.left; x < fill.right; x += m_nBarWidth) {
      // Each blit is given the space left to the edge: with an 8 by 6 tile and a fill 20 wide, x
      // runs 0, 8 and 16 from the left with widths 20, 12 and 4.
      BlitImage(dc, *m_pBarImg, x, y, fill.right - x, fill.bottom - y);
    }
  }
}

void CTlxPcCmnImgProgressCtrl::OnPaint() {
  if (m_pBarImg == nullptr) {
    CProgressCtrl::OnPaint();
    return;
  }
  CPaintDC dc(this);
  const int pos = GetPos();
  int lower = 0;
  int upper = 0;
  GetRange(lower, upper);
  CRect client;
  GetClientRect(&client);
  // Drawn off-screen, then shown in one copy.
  CBitmap picture;
  picture.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(&picture);
  vPaintPrgBkg(&memory);
  // The arguments follow vPaintPrgBar's order of pos, upper, lower.
  vPaintPrgBar(&memory, (GetStyle() & PBS_VERTICAL) != 0, pos, upper, lower);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The memory DC's original bitmap is put back before picture and memory are destroyed.
  memory.SelectObject(old);
}
