/*
 * Gives the panel windows shared GDI helpers: blitting a resource bitmap at its natural size,
 * building a bold font whose face name comes from a string resource, drawing text in that font,
 * and turning a transparency percent into an alpha byte. The text helpers build a fresh CFont on
 * every call and put the DC's previous font back afterwards, but they leave the text colour and
 * background mode as they set them.
 */
#include "panel/panel_draw.h"

#include <algorithm>

BOOL TlxPcPanelDrawBitmap(CDC* dc, UINT id, int x, int y) {
  CBitmap bitmap;
  // A missing resource returns FALSE before any memory DC is made.
  if (!bitmap.LoadBitmap(id)) return FALSE;
  BITMAP size{};
  bitmap.GetBitmap(&size);
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* old = memory.SelectObject(&bitmap);
  dc->BitBlt(x, y, size.bmWidth, size.bmHeight, &memory, 0, 0, SRCCOPY);
  // The old bitmap is selected back so the local CBitmap can be freed when it leaves scope.
  memory.SelectObject(old);
  return TRUE;
}

void TlxPcPanelMakeFaceFont(CFont& drawn, CFont* font, UINT faceId, int height) {
  LOGFONT lf{};
  if (font == nullptr) font = static_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT));
  // The given font, or the stock GUI font, supplies every LOGFONT field except face, height and
  // weight.
  font->GetLogFont(&lf);
  CString face;
  face.LoadString(faceId);
  std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), 0);
  // The face is cut to LF_FACESIZE - 1 characters, so a 40-character name keeps 31, and the zero
  // fill above supplies the terminator.
  std::copy_n(face.GetString(), std::min(face.GetLength(), LF_FACESIZE - 1), lf.lfFaceName);
  lf.lfHeight = height;
  lf.lfWeight = FW_BOLD;
  drawn.CreateFontIndirect(&lf);
}

namespace {

// Runs `draw` with the face font selected, the colour set and a transparent
// background, and puts the DC's font back.
template <typename Draw>
void WithFaceFont(CDC* dc, CFont* font, UINT faceId, int height, COLORREF colour, Draw draw) {
  CFont drawn;
  TlxPcPanelMakeFaceFont(drawn, font, faceId, height);
  CFont* old = dc->SelectObject(&drawn);
  dc->SetTextColor(colour);
  dc->SetBkMode(TRANSPARENT);
  draw();
  dc->SelectObject(old);
}

}  // namespace

void TlxPcPanelDrawFaceText(CDC* dc, CFont* font, int x, int y, const CString& text, UINT faceId, int height,
                            COLORREF colour) {
  WithFaceFont(dc, font, faceId, height, colour, [&] { dc->TextOut(x, y, text); });
}

void TlxPcPanelDrawFaceTextIn(CDC* dc, CFont* font, const RECT& rect, UINT format, const CString& text, UINT faceId,
                              int height, COLORREF colour) {
  WithFaceFont(dc, font, faceId, height, colour, [&] {
    RECT area = rect;
    dc->DrawText(text, &area, format);
  });
}

// The percent is clamped before scaling. For example, 50 gives 50*255/100 = 127 by integer
// division, and 150 gives 255.
BYTE TlxPcPanelAlpha(int percent) { return static_cast<BYTE>(std::clamp(percent, 0, 100) * 255 / 100); }
