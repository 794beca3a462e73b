// How the remote control's windows look: their keys' captions, their region
// bitmaps (the face, the footer, the label marks) copied as they are, and
// their texts in the region's face.
#pragma once

#include "common/tlx_pc_cmn_img_txt_btn.h"
#include "mfc/afxwin.h"

// How often a held send key presses again.
inline constexpr int kRcnKeyRepeatMs = 1000;

// A key's or a tab's caption font: the face of string 21087 at 9 points,
// bold.
void tlxRcnStyleCaption(CTlxPcCmnImgTxtBtn& control);
// A send key's caption: that font, in white.
void tlxRcnStyleKey(CTlxPcCmnImgTxtBtn& key);
// Region string `id`; empty for -1 or a string the region does not have.
CString tlxRcnText(int id);

// The text font of the remote windows: the dialog font's description with
// the face of string 21088, `height` (a cell height in pixels when positive,
// a character height when negative), of `weight` (bold unless given) and
// with clear-type quality.
void tlxRcnMakeTextFont(CFont& font, const CWnd& dialog, int height, int weight = FW_BOLD);
// Copies bitmap `id` of the resource chain at its own size with its top-left
// corner at (x, y); FALSE when it does not load.
BOOL tlxRcnDrawBitmap(CDC& dc, UINT id, int x, int y);
// Where a text stands: its left edge at x, or its middle.
enum class RcnTextAnchor { kLeft, kCentre };
// Draws `text` in `colour` on a transparent background with its top at y,
// in the text font of `height`.
void tlxRcnDrawText(CDC& dc, const CWnd& dialog, const CString& text, int height, COLORREF colour, int x, int y,
                    RcnTextAnchor anchor = RcnTextAnchor::kLeft);

// The font of the texts the custom remote window's dialogs paint: the text
// font at 10 points for the resolution of `dc`, regular.
void tlxRcnMakeDialogTextFont(CFont& font, CDC& dc, const CWnd& dialog);
// Draws `text` in that font, black on a transparent background, its left
// edge at x and its top at y.
void tlxRcnDrawDialogText(CDC& dc, const CWnd& dialog, const CString& text, int x, int y);
