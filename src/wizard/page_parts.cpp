/*
 * Binds image buttons, choice lists and progress bars to controls of a page's template and styles
 * them the wizard's way, sets the page header from its row of the page map, and makes the page's
 * hidden base list. Each set-up function subclasses only a control not yet bound, so a second call
 * just restyles it. A button gets its images, tool tip and text before TlxPcWzdPlaceButton sizes
 * it to its content, so placing it by its right edge uses its final width.
 */
#include "wizard/page_parts.h"

#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/check_progress.h"
#include "wizard/page_graph.h"
#include "wizard/page_ids.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/wizard_common_page.h"
#include "wizard/wizard_font_cache.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_layout.h"

namespace {

// The choice lists: rows 338 pixels wide, the text in dark cyan, white on
// the selected and hovered rows, from x 6 to the scroll bar.
constexpr int kListWidth = 338;
constexpr COLORREF kRowText = 0x9E8800;
constexpr COLORREF kRowTextSelected = 0xFFFFFF;
// With a 17-pixel scroll bar the text spans 326 - 17 = 309 pixels from x 6, so it ends before the
// bar.
constexpr UINT kTextX = 6;
constexpr int kTextWidth = 326;

constexpr POINT kBarAt = {53, 396};

}  // namespace

BOOL TlxPcWzdSetUpPageButton(CWnd& page, CTlxPcCmnImgBtn& button, const SWzdPageButton& look) {
  // Subclassing a bound button a second time would fail, so an already bound one skips straight to
  // the styling.
  if (button.GetSafeHwnd() == nullptr && !button.SubclassDlgItem(look.nId, &page)) return FALSE;
  button.bSetBtnImg(look.nNormal, 0, look.nPressed, 0, 0, 0, look.nDisabled, 0, look.nHover, 0, look.nBlink);
  button.bSetToolTipText(look.nToolTip);
  if (look.nText != 0) TlxPcWzdSetButtonText(button, look.nText, look.nTextPos, look.nTextGap);
  TlxPcWzdPlaceButton(button, look.x, look.y, look.bRightEdge);
  return TRUE;
}

void TlxPcWzdSetButtonText(CTlxPcCmnImgBtn& button, UINT textId, int position, int gap) {
  // Without the font cache or a font of WZD_FONT_SIZE the button keeps its current font; its text
  // and colours are still set.
  if (CTlxPcWzdFontCache* fonts = CTlxPcWzdFontCache::pGetInstance()) {
    if (CFont* font = fonts->pGetFont(WZD_FONT_SIZE)) button.SetFont(font, FALSE);
  }
  button.bSetText(textId);
  button.vSetShowText(TRUE, position, gap);
  // Indexes 0 to 4 are read, so WZD_BUTTON_TEXT_COLOURS needs at least five entries.
  const COLORREF* c = WZD_BUTTON_TEXT_COLOURS;
  button.vSetTextColor(c[0], c[1], c[2], c[3], c[4]);
}

void TlxPcWzdPlaceButton(CTlxPcCmnImgBtn& button, int x, int y, BOOL rightEdge) {
  button.bSizeToContent();
  CRect rect;
  button.GetWindowRect(&rect);
  // For example, x 500 with a 120-pixel-wide button puts its left edge at 380.
  const int left = rightEdge ? x - rect.Width() : x;
  button.SetWindowPos(nullptr, left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TlxPcWzdSetRowHeader(CTlxPcWzdPageCmnDlg& page, BOOL alternative) {
  const SWzdPageRow* row = TlxPcWzdFindPageRow(static_cast<UINT>(page.nGetPageId()));
  if (row == nullptr) return;
  // A row whose alternative title is 0 shows its main title even when `alternative` is asked for.
  page.vSetHeader(alternative && row->nAltHeaderId != 0 ? row->nAltHeaderId : row->nHeaderId, row->nStep);
}

std::unique_ptr<CTlxPcWzdBaseListBox> TlxPcWzdMakeBaseList(CWnd& page, int flags) {
  CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
  CTlxPcSetUpDataManager* settings = wizard != nullptr ? wizard->pGetDataMng() : nullptr;
  if (settings == nullptr) return nullptr;
  auto list = std::make_unique<CTlxPcWzdBaseListBox>(*settings);
  // When binding fails, returning null lets the unique_ptr free the unbound list.
  if (!list->SubclassDlgItem(IDC_WZD_BASE_LIST, &page)) return nullptr;
  // A control the template leaves hidden would still show with its page
  // unless it is hidden once outright.
  list->ShowWindow(SW_HIDE);
  list->nInit(&page, flags);
  return list;
}

BOOL TlxPcWzdSetUpChoiceList(CWnd& page, CTlxPcCmnImgListBox& list, UINT id, int rows, int x, int y, int height) {
  if (list.GetSafeHwnd() == nullptr && !list.SubclassDlgItem(id, &page)) return FALSE;
  list.ConfigAttribs(rows, LBATTR_CLICKSELECT);
  list.BuildBackItem(IDB_WZD_LIST_ROW, IDB_WZD_LIST_ROW_SELECTED, IDB_WZD_LIST_ROW_SELECTED);
  list.BuildTextColor(kRowText, kRowTextSelected, kRowTextSelected, kTextX,
                      static_cast<UINT>(kTextWidth - GetSystemMetrics(SM_CXVSCROLL)), 0);
  list.SetWindowPos(nullptr, x, y, kListWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

int TlxPcWzdListSelection(CTlxPcCmnImgListBox& list) {
  if (list.GetSafeHwnd() == nullptr || list.GetCount() == 0) return -1;
  return list.GetCurSel() < 0 ? -1 : list.GetCurSel();
}

BOOL TlxPcWzdSetUpProgressBar(CWnd& page, CTlxPcCmnImgProgressCtrl& bar, UINT id) {
  if (bar.GetSafeHwnd() == nullptr && !bar.SubclassDlgItem(id, &page)) return FALSE;
  bar.bSetPrgBarImg(IDB_WZD_PROGRESS_BAR);
  bar.bSetPrgBkgImg(IDB_WZD_PROGRESS_BACK);
  bar.SetWindowPos(nullptr, kBarAt.x, kBarAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  bar.bSizeToContent();
  bar.SetRange(0, WZD_CHECK_STEPS);
  bar.SetStep(1);
  return TRUE;
}
