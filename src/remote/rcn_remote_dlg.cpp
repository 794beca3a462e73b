/*
 * Holds what both remote windows share: it binds the dialog's controls, maps a dialog id to its
 * button, lays the controls out from the kind's rows and page, and paints the face, footer, title
 * and labels. Layout runs in this order: vLookupRows fills m_rows and m_labels for m_nKind. Then
 * vApplyLayout builds a state, which the derived window's vDescribe completes, computes m_layout
 * from it and applies it control by control, and finally calls vLaidOut. A tab click changes
 * m_nPage and redoes the layout. Send keys' clicks stop here.
 */
#include "remote/rcn_remote_dlg.h"

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/rcn_dlg_paint.h"

namespace {

using namespace rcn_dlg;

constexpr UINT kFaceBitmap = 20490;
constexpr UINT kFooterBitmap = 20504;
constexpr int kFooterX = 8;
constexpr COLORREF kLabelColour = 0x737373;

// The size of bitmap `id`; (0, 0) when it does not load.
SIZE BitmapSize(int id) {
  CImgBitmap image;
  BITMAP size{};
  // Ids of 0 or below are turned away before any load, so they give (0, 0) as well.
  if (id <= 0 || !image.LoadBitmapW(static_cast<UINT>(id)) || image.GetBitmap(&size) == 0) return SIZE{0, 0};
  return SIZE{size.bmWidth, size.bmHeight};
}

}  // namespace

BEGIN_MESSAGE_MAP(RcnRemoteDialog, RcnFloatingDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

RcnRemoteDialog::RcnRemoteDialog() : RcnFloatingDialog(kTemplate, kCloseKey, true) {
  // -1 in every field marks a row as unused. OnPaint stops at the first label row whose kind is
  // -1, so both buffers read as empty until vLookupRows fills them.
  for (RcnButtonRow& row : m_rows) row = RcnButtonRow{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  for (RcnLabelRow& row : m_labels) row = RcnLabelRow{-1, -1, -1, -1, -1, -1, -1};
}

RcnRemoteDialog::~RcnRemoteDialog() = default;

void RcnRemoteDialog::DoDataExchange(CDataExchange* dx) {
  RcnFloatingDialog::DoDataExchange(dx);
  DDX_Control(dx, kCloseKey, m_close);
  DDX_Control(dx, kSwapKey, m_swap);
  DDX_Control(dx, kKindKey, m_kindKey);
  DDX_Control(dx, kDubKey, m_dubKey);
  for (int n = 0; n < kFunctionKeyCount; ++n) DDX_Control(dx, kFunctionKeys + n, m_functionKeys[n]);
  DDX_Control(dx, kPowerKey, m_power);
  for (int n = 0; n < kTabCount; ++n) DDX_Control(dx, kTabs + n, m_tabs[n]);
  for (int n = 0; n < kPageKeyCount; ++n) DDX_Control(dx, kEveryPageKeys + n, m_everyPageKeys[n]);
  for (int n = 0; n < kPageKeyCount; ++n) DDX_Control(dx, kPageKeys + n, m_pageKeys[n]);
}

// The single keys are checked first, then each id range, indexed from the range's first id; for
// example kTabs + 2 gives m_tabs[2].
CTlxPcCmnImgTxtBtn* RcnRemoteDialog::pControl(int id) {
  if (id == kCloseKey) return &m_close;
  if (id == kSwapKey) return &m_swap;
  if (id == kKindKey) return &m_kindKey;
  if (id == kDubKey) return &m_dubKey;
  if (id == kPowerKey) return &m_power;
  if (id >= kFunctionKeys && id < kFunctionKeys + kFunctionKeyCount) return &m_functionKeys[id - kFunctionKeys];
  if (bIsTab(id)) return &m_tabs[id - kTabs];
  if (id >= kEveryPageKeys && id < kEveryPageKeys + kPageKeyCount) return &m_everyPageKeys[id - kEveryPageKeys];
  if (id >= kPageKeys && id < kPageKeys + kPageKeyCount) return &m_pageKeys[id - kPageKeys];
  return nullptr;
}

void RcnRemoteDialog::vSetFonts() {
  // Walks every id from kCloseKey up to the last page key. Ids in gaps give null and are skipped,
  // and an id outside this span is never styled.
  for (int id = kCloseKey; id < kPageKeys + kPageKeyCount; ++id) {
    CTlxPcCmnImgTxtBtn* control = pControl(id);
    if (control == nullptr) continue;
    if (bIsSendKey(id)) {
      tlxRcnStyleKey(*control);
    } else if (bIsTab(id)) {
      tlxRcnStyleCaption(*control);
    }
  }
}

void RcnRemoteDialog::vLookupRows() { tlxRcnLayoutLookup(m_nKind, m_rows, m_labels); }

void RcnRemoteDialog::vApplyLayout() {
  RcnDlgState state;
  state.kind = m_nKind;
  state.page = m_nPage;
  state.tabCount = m_nTabCount;
  state.rows = &m_rows;
  vDescribe(state);
  // BitmapSize gives the layout each bitmap's size, and (0, 0) for one that fails to load.
  m_layout = tlxRcnDialogLayout(state, BitmapSize);
  for (const RcnControlPlace& place : m_layout.controls) {
    CTlxPcCmnImgTxtBtn* control = pControl(place.control);
    if (control == nullptr) continue;
    const bool table = bIsTableKey(place.control);
    // A hidden table key or tab has its caption emptied, so none of the previous layout's text
    // stays on it.
    if (!place.visible) {
      control->ShowWindow(SW_HIDE);
      if (table || bIsTab(place.control)) control->bSetButtonText(0, CString());
      continue;
    }
    control->bSetButtonBaseImg(static_cast<UINT>(place.normalImage), static_cast<UINT>(place.pressedImage), 0, 0, 0);
    control->MoveWindow(&place.rect);
    if (bIsTab(place.control)) {
      const COLORREF colour = place.textColour;
      // The selected tab shows colour 0 while pressed; every other tab keeps its own colour when
      // pressed.
      const COLORREF pressed = colour == kRcnSelectedTabColour ? 0 : colour;
      control->SetTextColor(colour, 0, pressed, 0, 0, 0, 0, 0, 0, 0);
      control->bSetButtonText(0, tlxRcnText(place.captionId));
    } else if (table) {
      control->bSetButtonText(0, strCaption(place));
    }
    if (bIsSendKey(place.control)) {
      // This cast holds only while bIsSendKey accepts just the ids whose control is a
      // CTlxPcCmnImgSendCmdBtn member.
      static_cast<CTlxPcCmnImgSendCmdBtn*>(control)->SetBtnResID(place.identifier).SetCmdInterval(kRcnKeyRepeatMs);
      const BOOL border = bBordered(place) ? TRUE : FALSE;
      // The border is changed only when it differs from the wanted one.
      if (control->bGetBorderVisible() != border) control->vSetBorderVisible(border);
    }
    control->ShowWindow(SW_SHOW);
  }
  // Runs after every control is placed, so a derived window sees the finished m_layout.
  vLaidOut();
}

void RcnRemoteDialog::vSelectPage(int page) {
  // Selecting the page already shown does nothing, so a second click on the same tab causes no
  // layout or repaint.
  if (page == m_nPage) return;
  m_nPage = page;
  vApplyLayout();
  vRepaint(tlxRcnPageArea(m_nKind));
}

BOOL RcnRemoteDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (bIsTab(id)) {
    // Tabs map to pages counted from 1: kTabs gives page 1 and kTabs + 3 gives page 4.
    vSelectPage(id - kTabs + 1);
    return TRUE;
  }
  // Returning TRUE keeps a send key's click away from the base class.
  if (bIsSendKey(id)) return TRUE;
  return RcnFloatingDialog::OnCommand(wParam, lParam);
}

void RcnRemoteDialog::OnPaint() {
  CPaintDC dc(this);
  tlxRcnDrawBitmap(dc, kFaceBitmap, 0, 0);
  const int footer = tlxRcnKindFooterY(m_nKind);
  // A footer position of -1 means the kind has no footer.
  if (footer != -1) tlxRcnDrawBitmap(dc, kFooterBitmap, kFooterX, footer);
  vPaintTitle(dc);
  for (const RcnLabelRow& row : m_labels) {
    // The first row with kind -1 ends the labels, as set up by the constructor.
    if (row.kind == -1) break;
    // A label shows only on its own page or, with kRcnEveryPage, on every page.
    if (row.page != m_nPage && row.page != kRcnEveryPage) continue;
    // A row with a caption id draws its text in the grey label colour at its x, y; any other row
    // draws its bitmap there.
    if (row.captionId != -1) {
      tlxRcnDrawText(dc, *this, tlxRcnText(row.captionId), row.fontHeight, kLabelColour, row.x, row.y);
    } else {
      tlxRcnDrawBitmap(dc, static_cast<UINT>(row.bitmapId), row.x, row.y);
    }
  }
}
