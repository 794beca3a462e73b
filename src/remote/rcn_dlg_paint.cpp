/*
 * Shared drawing helpers for the remote windows: styling key captions, loading string resources,
 * building fonts whose face is a string resource, blitting resource bitmaps and drawing single
 * texts. Each helper that draws restores the device context's font, background mode and colour it
 * changed. The fonts are built per call and freed when the CFont goes out of scope.
 */
#include "remote/rcn_dlg_paint.h"

#include <algorithm>

#include "win32/muldiv.h"

namespace {

// The face of the remote windows' texts, and of their keys' captions.
constexpr UINT kTextFaceId = 21088;
// The key captions are drawn 9-point and white in the face kKeyFaceId.
constexpr UINT kKeyFaceId = 21087;
constexpr int kKeyPoints = 9;
constexpr COLORREF kKeyTextColour = 0xFFFFFF;
constexpr int kDialogTextPoints = 10;

// Draws `text` in `font` and `colour` on a transparent background with its
// top at y, its left edge at x or its middle there.
void DrawIn(CDC& dc, CFont& font, const CString& text, COLORREF colour, int x, int y, RcnTextAnchor anchor) {
  CFont* old = dc.SelectObject(&font);
  const int mode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc.SetTextColor(colour);
  // Centring measures the text in the selected font: a width of 40 moves x left by 20.
  if (anchor == RcnTextAnchor::kCentre) x -= dc.GetTextExtent(text).cx / 2;
  dc.TextOut(x, y, text);
  // Restored in reverse order, so the DC is left as it was found.
  dc.SetTextColor(oldColour);
  dc.SetBkMode(mode);
  dc.SelectObject(old);
}

}  // namespace

void tlxRcnStyleCaption(CTlxPcCmnImgTxtBtn& control) {
  control.SetTextFont(tlxRcnText(kKeyFaceId), kKeyPoints, TRUE);
}

void tlxRcnStyleKey(CTlxPcCmnImgTxtBtn& key) {
  tlxRcnStyleCaption(key);
  key.SetTextColor(kKeyTextColour, 0, kKeyTextColour, 0, 0, 0, 0, 0, 0, 0);
}

CString tlxRcnText(int id) {
  CString text;
  // Ids of 0 or below, such as a -1 caption id, give an empty string without a load.
  if (id > 0) text.LoadString(static_cast<UINT>(id));
  return text;
}

void tlxRcnMakeTextFont(CFont& font, const CWnd& dialog, int height, int weight) {
  LOGFONT lf{};
  // Starts from the dialog's font, or from a zeroed LOGFONT when it has none.
  if (CFont* dialogFont = dialog.GetFont()) dialogFont->GetLogFont(&lf);
  const CString face = tlxRcnText(kTextFaceId);
  std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), 0);
  // The face is truncated to LF_FACESIZE - 1 characters, so the zero fill before it leaves a
  // terminator.
  std::copy_n(face.GetString(), std::min(face.GetLength(), LF_FACESIZE - 1), lf.lfFaceName);
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfQuality = CLEARTYPE_QUALITY;
  // Freed first, so the same CFont can be rebuilt.
  font.DeleteObject();
  font.CreateFontIndirect(&lf);
}

BOOL tlxRcnDrawBitmap(CDC& dc, UINT id, int x, int y) {
  CBitmap bitmap;
  // A bitmap that does not load draws nothing and returns FALSE.
  if (!bitmap.LoadBitmap(id)) return FALSE;
  BITMAP size{};
  bitmap.GetBitmap(&size);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(&bitmap);
  // Copied at the bitmap's own size, without stretching.
  dc.BitBlt(x, y, size.bmWidth, size.bmHeight, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  return TRUE;
}

void tlxRcnDrawText(CDC& dc, const CWnd& dialog, const CString& text, int height, COLORREF colour, int x, int y,
                    RcnTextAnchor anchor) {
  CFont font;
  tlxRcnMakeTextFont(font, dialog, height);
  DrawIn(dc, font, text, colour, x, y, anchor);
}

void tlxRcnMakeDialogTextFont(CFont& font, CDC& dc, const CWnd& dialog) {
  // Converts points to pixels: at 96 dpi, -MulDiv(10, 96, 72) = -13, and a negative height asks
  // for the character height.
  tlxRcnMakeTextFont(font, dialog, -MulDiv(kDialogTextPoints, dc.GetDeviceCaps(LOGPIXELSY), 72), FW_NORMAL);
}

void tlxRcnDrawDialogText(CDC& dc, const CWnd& dialog, const CString& text, int x, int y) {
  CFont font;
  tlxRcnMakeDialogTextFont(font, dc, dialog);
  // Black and left-anchored, at the weight FW_NORMAL.
  DrawIn(dc, font, text, RGB(0, 0, 0), x, y, RcnTextAnchor::kLeft);
}
