// What the pages set up alike: the image buttons they make on their
// templates' buttons (images, tool tip, text in the wizard font and the
// frame's text colours, sized to what they show and placed where the page
// puts them), and the header of the page's row of the map.
//
// User-interface thread.
#pragma once

#include "common/tlx_pc_cmn_img_btn.h"
#include "common/tlx_pc_cmn_img_list_box.h"
#include "common/tlx_pc_cmn_img_progress_ctrl.h"
#include <memory>

#include "mfc/afxwin.h"
#include "wizard/base_list_box.h"

class CTlxPcWzdPageCmnDlg;

struct SWzdPageButton {
  UINT nId;
  // Normal, pressed, disabled, hover and blink images (0: none).
  UINT nNormal;
  UINT nPressed;
  UINT nDisabled;
  UINT nHover;
  UINT nBlink;
  UINT nText;       // 0: no text
  int nTextPos;     // CTlxPcCmnImgBtn::POS_RIGHT or POS_OVER
  int nTextGap;
  UINT nToolTip;
  // Where it goes: its left edge at x, or with `bRightEdge` its right edge,
  // and its top at y.
  int x;
  int y;
  BOOL bRightEdge;
};

// Binds `button` to the page's control and sets it up as `look` says.
// FALSE when the page has no such control.
BOOL TlxPcWzdSetUpPageButton(CWnd& page, CTlxPcCmnImgBtn& button, const SWzdPageButton& look);
// The button's text: string `textId` at `position` with `gap`, in the
// wizard font and the frame's text colours.
void TlxPcWzdSetButtonText(CTlxPcCmnImgBtn& button, UINT textId, int position, int gap);
// Sizes the button to what it shows and puts its left edge (or, with
// `rightEdge`, its right edge) at x and its top at y.
void TlxPcWzdPlaceButton(CTlxPcCmnImgBtn& button, int x, int y, BOOL rightEdge);

// The header of the page's row of the map: its title (`alternative`: the
// title the row offers in its place) and step.
void TlxPcWzdSetRowHeader(CTlxPcWzdPageCmnDlg& page, BOOL alternative = FALSE);

// The page's hidden base list on its template's control, filled as `flags`
// ask (WZD_BASELIST_LOAD_HISTORY, WZD_BASELIST_ADD_FOUND); null when the
// page has no such control or no settings.
std::unique_ptr<CTlxPcWzdBaseListBox> TlxPcWzdMakeBaseList(CWnd& page, int flags);

// Binds `list` to the page's control `id` with `rows` rows of 338 pixels'
// width, the wizard's row images and text colours, at (x, y) and `height`
// pixels high. FALSE when the page has no such control.
BOOL TlxPcWzdSetUpChoiceList(CWnd& page, CTlxPcCmnImgListBox& list, UINT id, int rows, int x, int y, int height);

// The selected row of `list`, -1 for an empty list or no selection.
int TlxPcWzdListSelection(CTlxPcCmnImgListBox& list);

// Binds `bar` to the page's control `id` as the wizard's progress bars look:
// the bar and background images, sized to the background, at (53, 396),
// WZD_CHECK_STEPS steps of 1. FALSE when the page has no such control.
BOOL TlxPcWzdSetUpProgressBar(CWnd& page, CTlxPcCmnImgProgressCtrl& bar, UINT id);
