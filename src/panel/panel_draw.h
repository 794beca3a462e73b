// Drawing that the panel's windows share: a bitmap of the resources at its
// own size, a text in a face of the resources in bold, and the opacity of a
// window's transparency.
#pragma once

#include "mfc/afxwin.h"

// Draws bitmap `id` at its own size at (x, y); FALSE when there is none.
BOOL TlxPcPanelDrawBitmap(CDC* dc, UINT id, int x, int y);
// Makes `drawn` as `font` (the stock GUI font when null) with the face of
// string `faceId`, `height` and weight 700.
void TlxPcPanelMakeFaceFont(CFont& drawn, CFont* font, UINT faceId, int height);
// Draws `text` at (x, y) in the font TlxPcPanelMakeFaceFont makes, in
// `colour` over what is there.
void TlxPcPanelDrawFaceText(CDC* dc, CFont* font, int x, int y, const CString& text, UINT faceId, int height,
                            COLORREF colour);
// The same inside `rect`, laid out by the DrawText `format`.
void TlxPcPanelDrawFaceTextIn(CDC* dc, CFont* font, const RECT& rect, UINT format, const CString& text, UINT faceId,
                              int height, COLORREF colour);
// The alpha of a transparency in percent (0 to 100; others are clamped).
BYTE TlxPcPanelAlpha(int percent);
