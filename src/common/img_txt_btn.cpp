/*
 * Owner-drawn button built from layers: a colour-keyed base image per button state, up to three
 * sets of inside images, a caption of up to two lines and an optional rounded border. The setters
 * fill the image vectors, placements, font and colours under m_lock. DrawItem takes the same lock
 * and draws the base, inside images, caption and border in that order, so later layers cover
 * earlier ones. Each image set stores one image per state in the order the ids are passed, and the
 * state value from ImgTxtBtnState indexes into it.
 */
#include "common/tlx_pc_cmn_img_txt_btn.h"

#include <algorithm>

#include "common/image_blit.h"
#include "common/img_txt_btn_layout.h"
#include "common/ui_font.h"
#include "mfc/controls.h"

using namespace tlx::common;

namespace {

// Where a base image has this colour, the parent shows through.
constexpr COLORREF kKeyColour = RGB(255, 0, 255);
// Most inside image sets that can be placed and drawn.
constexpr int kInsideSets = 3;
// Most caption lines.
constexpr int kCaptionLines = 2;

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcCmnImgTxtBtn, CTlxPcCmnToolTipBtn)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTlxPcCmnImgTxtBtn::CTlxPcCmnImgTxtBtn() : m_crText{GetSysColor(COLOR_BTNFACE), 0, 0, 0, 0, 0, 0, 0, 0, 0} {}

CTlxPcCmnImgTxtBtn::~CTlxPcCmnImgTxtBtn() {
  std::lock_guard lock(m_lock);
  m_baseImg.clear();
  m_insideImg.clear();
  m_astrText.RemoveAll();
  m_font.DeleteObject();
}

// Lets callers take the same lock that the setters and DrawItem use.
void CTlxPcCmnImgTxtBtn::Lock() { m_lock.lock(); }

void CTlxPcCmnImgTxtBtn::Unlock() { m_lock.unlock(); }

bool CTlxPcCmnImgTxtBtn::LoadStates(std::vector<std::unique_ptr<CImgBitmap>>& images,
                                    const UINT (&ids)[BTNSTATE_COUNT]) {
  for (UINT id : ids) {
    auto image = std::make_unique<CImgBitmap>();
    // A zero id reuses the normal id for that state. When a load fails, the images already
    // appended stay in place, so callers must undo them.
    if (!image->LoadBitmapW(id != 0 ? id : ids[BTNSTATE_NORMAL])) return false;
    images.push_back(std::move(image));
  }
  return true;
}

BOOL CTlxPcCmnImgTxtBtn::bSetButtonBaseImg(UINT normal, UINT pressed, UINT focus, UINT disabled, UINT hover) {
  if (normal == 0) return FALSE;
  {
    std::lock_guard lock(m_lock);
    m_baseImg.clear();
    // Replaces all base images at once; if any load fails, none are kept.
    if (!LoadStates(m_baseImg, {normal, pressed, focus, disabled, hover})) {
      m_baseImg.clear();
      return FALSE;
    }
    m_baseImg[BTNSTATE_NORMAL]->GetBitmap(&m_bmNormal);
    // The button's rect and its window size follow the normal base image.
    m_rcBtn = CRect(0, 0, m_bmNormal.bmWidth, m_bmNormal.bmHeight);
  }
  // Resizing and invalidating happen after the lock is released; DrawItem takes the same lock.
  SetWindowPos(nullptr, 0, 0, m_bmNormal.bmWidth, m_bmNormal.bmHeight, SWP_NOMOVE);
  Invalidate(TRUE);
  return TRUE;
}

BOOL CTlxPcCmnImgTxtBtn::bSetButtonInsideImg(int set, UINT normal, UINT pressed, UINT focus, UINT disabled,
                                             UINT hover) {
  if (set < 0 || set >= kInsideSets) return FALSE;
  std::lock_guard lock(m_lock);
  // Set 0 starts over and later sets are appended, so the nth set added since then is drawn with
  // placement n, whatever set number was passed.
  if (set == 0) m_insideImg.clear();
  if (normal == 0) return TRUE;
  const size_t before = m_insideImg.size();
  if (LoadStates(m_insideImg, {normal, pressed, focus, disabled, hover})) return TRUE;
  // A failed load trims back to the sets held before this call.
  m_insideImg.resize(before);
  return FALSE;
}

// Updates the alignment, the position or both for one placement, rejecting any index outside 0 to
// count - 1.
BOOL CTlxPcCmnImgTxtBtn::Place(Placement* places, int count, int index, const UINT* align, const POINT* at) {
  if (index < 0 || index >= count) return FALSE;
  std::lock_guard lock(m_lock);
  if (align != nullptr) places[index].align = *align;
  if (at != nullptr) {
    places[index].x = at->x;
    places[index].y = at->y;
  }
  return TRUE;
}

BOOL CTlxPcCmnImgTxtBtn::bSetInsideBtmPosition(int set, UINT align) {
  return Place(m_inside, kInsideSets, set, &align, nullptr);
}

BOOL CTlxPcCmnImgTxtBtn::bSetInsideBtmPosition(int set, int x, int y) {
  const POINT at{x, y};
  return Place(m_inside, kInsideSets, set, nullptr, &at);
}

BOOL CTlxPcCmnImgTxtBtn::bSetButtonText(int line, const CString& text) {
  if (line < 0 || line >= kCaptionLines) return FALSE;
  std::lock_guard lock(m_lock);
  if (line == 0) m_astrText.RemoveAll();
  m_astrText.Add(text);
  return TRUE;
}

BOOL CTlxPcCmnImgTxtBtn::bSetTextPosition(int line, UINT align) {
  return Place(m_text, kCaptionLines, line, &align, nullptr);
}

BOOL CTlxPcCmnImgTxtBtn::bSetTextPosition(int line, int x, int y) {
  const POINT at{x, y};
  return Place(m_text, kCaptionLines, line, nullptr, &at);
}

BOOL CTlxPcCmnImgTxtBtn::bSetTextPosition(int line, UINT align, int x, int y) {
  const POINT at{x, y};
  return Place(m_text, kCaptionLines, line, &align, &at);
}

CTlxPcCmnImgTxtBtn& CTlxPcCmnImgTxtBtn::SetTextFont(CString, int pointSize, BOOL bold) {
  std::lock_guard lock(m_lock);
  MakeUiFont(m_font, pointSize, bold ? FW_BOLD : FW_NORMAL);
  return *this;
}

CTlxPcCmnImgTxtBtn& CTlxPcCmnImgTxtBtn::SetTextColor(const COLORREF& normal0, const COLORREF& normal1,
                                                     const COLORREF& pressed0, const COLORREF& pressed1,
                                                     const COLORREF& focus0, const COLORREF& focus1,
                                                     const COLORREF& disabled0, const COLORREF& disabled1,
                                                     const COLORREF& hover0, const COLORREF& hover1) {
  std::lock_guard lock(m_lock);
  const COLORREF given[10] = {normal0, normal1, pressed0, pressed1, focus0, focus1, disabled0, disabled1, hover0, hover1};
  // Entries are ordered state * 2 + line. A zero means unset and falls back to the normal colour
  // for the same line, so a pressed1 of 0 becomes normal1.
  for (int i = 0; i < 10; ++i) m_crText[i] = given[i] != 0 ? given[i] : given[i % 2];
  return *this;
}

CRect* CTlxPcCmnImgTxtBtn::pGetBtnRect() { return &m_rcBtn; }

void CTlxPcCmnImgTxtBtn::vSetBorderData(COLORREF colour, int width) {
  {
    std::lock_guard lock(m_lock);
    m_crBorder = colour;
    m_nBorderWidth = width;
  }
  Invalidate(TRUE);
}

void CTlxPcCmnImgTxtBtn::vSetBorderVisible(BOOL visible) {
  {
    std::lock_guard lock(m_lock);
    m_bBorderVisible = visible;
  }
  Invalidate(TRUE);
}

BOOL CTlxPcCmnImgTxtBtn::bGetBorderVisible() { return m_bBorderVisible; }

// Hover changes repaint without erasing.
void CTlxPcCmnImgTxtBtn::OnMouseOver(BOOL) { Invalidate(FALSE); }

// The default erase is skipped; DrawItem paints the face.
BOOL CTlxPcCmnImgTxtBtn::OnEraseBkgnd(CDC*) { return TRUE; }

void CTlxPcCmnImgTxtBtn::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (dis->CtlType != ODT_BUTTON) return;
  std::lock_guard lock(m_lock);
  if (m_baseImg.empty()) return;
  // m_bHover lets the hover image be chosen along with the item state.
  const int state = ImgTxtBtnState(dis->itemState, m_bHover != FALSE);
  CDC* dc = CDC::FromHandle(dis->hDC);
  // Pixels of kKeyColour are left out, so the parent shows through them.
  BlitImageKeyed(dc, *m_baseImg[static_cast<size_t>(state)], 0, 0, m_bmNormal.bmWidth, m_bmNormal.bmHeight,
                 kKeyColour);
  DrawInside(dc, state);
  DrawCaption(dc, state);
  if (m_bBorderVisible) DrawBorder(dc);
}

void CTlxPcCmnImgTxtBtn::DrawInside(CDC* dc, int state) {
  const SIZE base{m_bmNormal.bmWidth, m_bmNormal.bmHeight};
  POINT place{0, 0};
  // Only whole sets are drawn, and no more than there are places for.
  const size_t sets = std::min<size_t>(m_insideImg.size() / BTNSTATE_COUNT, kInsideSets);
  for (size_t n = 0; n < sets; ++n) {
    const CImgBitmap& image = *m_insideImg[n * BTNSTATE_COUNT + static_cast<size_t>(state)];
    const CSize size = ImageSize(image);
    // Each position is worked out from the set's placement, the base and image sizes, and the
    // previous set's position.
    place = InsideImagePosition(m_inside[n].align, m_inside[n].x, m_inside[n].y, base, size, place);
    BlitImage(dc, image, place.x, place.y, size.cx, size.cy);
  }
}

void CTlxPcCmnImgTxtBtn::DrawCaption(CDC* dc, int state) {
  if (m_astrText.GetSize() == 0) return;
  CString text;
  // All lines are joined, and vDrawText gets the line count; the first line's placement is used
  // for the whole caption.
  for (const CString& line : m_astrText.items()) text += line;
  CRect client;
  GetClientRect(&client);
  RECT area = CaptionRect(client, m_text[0].x, m_text[0].y);
  CFont* oldFont = m_font.created ? dc->SelectObject(&m_font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // Only the first-line colour of each state pair is read here.
  const COLORREF oldColour = dc->SetTextColor(m_crText[state * 2]);
  CTlxPcCmnDrawText::vDrawText(dc, text, &area, m_text[0].align, static_cast<UINT>(m_astrText.GetSize()));
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  if (m_font.created) dc->SelectObject(oldFont);
}

void CTlxPcCmnImgTxtBtn::DrawBorder(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CRgn region;
  // The border width also sets the rounding: a width of 4 gives 4 by 4 corner ellipses and a frame
  // 4 pixels thick on each side.
  region.CreateRoundRectRgn(client.left, client.top, client.right, client.bottom, m_nBorderWidth, m_nBorderWidth);
  CBrush brush(m_crBorder);
  dc->FrameRgn(&region, &brush, m_nBorderWidth, m_nBorderWidth);
}
