/*
 * Owner-drawn list box whose rows are drawn from bitmaps, icons and a bold font instead of the
 * list box's own text. Each added row stores an empty string in the control and a pointer to a
 * CExtItem owned by m_items, so rows must be deleted or cleared through this class's DeleteString
 * and ResetContent to keep both in step. The Build calls load background bitmaps, colours, icon
 * families and mark icons, and the row height comes from the normal background, so BuildBackItem
 * should run before rows are added. Mouse, key and programmatic selection all set m_nCurSel and
 * call OnSelchange, which repaints only the old and new rows, while DrawItem chooses each row's
 * look from a RowState.
 */
#include "common/tlx_pc_cmn_img_list_box.h"

#include <algorithm>

#include "common/image_blit.h"
#include "common/img_list_box_look.h"
#include "common/tool_tip.h"
#include "common/ui_font.h"
#include "mfc/keys.h"

using namespace tlx::common;

namespace {

// Text id handed to the tooltip once the mark icons are built.
constexpr UINT kMarkTipId = 19116;
// Point size used when BuildTextColor is given 0.
constexpr UINT kDefaultPoints = 10;

// Fills the slots in the order the draw forms index them (0 selected, 1 normal, 2 hover), which is
// why callers pass selected first.
void LoadIcons(HICON (&icons)[3], UINT selected, UINT normal, UINT hover) {
  icons[0] = ::LoadIcon(nullptr, MAKEINTRESOURCEW(selected));
  icons[1] = ::LoadIcon(nullptr, MAKEINTRESOURCEW(normal));
  icons[2] = ::LoadIcon(nullptr, MAKEINTRESOURCEW(hover));
}

}  // namespace

// LBN_SELCHANGE is reflected in the _EX form; OnSelchange returns FALSE, so the parent still gets
// the notification.
BEGIN_MESSAGE_MAP(CTlxPcCmnImgListBox, CListBox)
  ON_CONTROL_REFLECT_EX(LBN_SELCHANGE, OnSelchange)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEWHEEL()
  ON_WM_MOUSELEAVE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTlxPcCmnImgListBox::~CTlxPcCmnImgListBox() {
  m_items.clear();
  if (m_ToolTip.m_hWnd != nullptr) m_ToolTip.DestroyWindow();
  m_font.DeleteObject();
  DestroyBackItem();
}

// rows is how many background copies PaintBackRows stacks; attributes holds the LBATTR_CLICKSELECT
// and LBATTR_HOVERSELECT bits that the mouse handlers check.
void CTlxPcCmnImgListBox::ConfigAttribs(int rows, UINT attributes) {
  m_nBackRows = rows;
  m_nAttribs = attributes;
}

void CTlxPcCmnImgListBox::BuildBackItem(UINT normal, UINT selected, UINT hover) {
  DestroyBackItem();
  m_nNormalId = normal;
  m_nSelectedId = selected;
  m_nHoverId = hover;
  // A zero id leaves that look without a background; DrawItem checks the id before blitting.
  if (normal != 0) m_bmpNormal.LoadBitmapW(normal);
  if (selected != 0) m_bmpSelected.LoadBitmapW(selected);
  if (hover != 0) m_bmpHover.LoadBitmapW(hover);
  BITMAP bm{};
  // If the normal bitmap is missing or failed to load, GetBitmap returns 0 and the row size
  // becomes 0 by 0, which turns off mouse selection.
  if (m_bmpNormal.GetBitmap(&bm) == 0) bm = BITMAP{};
  m_nItemWidth = bm.bmWidth;
  m_nItemHeight = bm.bmHeight;
}

void CTlxPcCmnImgListBox::DestroyBackItem() {
  m_bmpSelected.DeleteObject();
  m_bmpNormal.DeleteObject();
  m_bmpHover.DeleteObject();
}

void CTlxPcCmnImgListBox::BuildTextColor(COLORREF normal, COLORREF selected, COLORREF hover, UINT textX,
                                         UINT textWidth, UINT pointSize) {
  m_crNormal = normal;
  m_crSelected = selected;
  m_crHover = hover;
  m_nTextX = static_cast<int>(textX);
  m_nTextWidth = static_cast<int>(textWidth);
  MakeUiFont(m_font, static_cast<int>(pointSize != 0 ? pointSize : kDefaultPoints), FW_BOLD);
}

void CTlxPcCmnImgListBox::BuildHXR1IconItem(UINT normal, UINT selected, UINT hover, UINT iconX) {
  LoadIcons(m_hHXR1Icon, selected, normal, hover);
  // Both icon families share m_nIconX, so whichever Build call runs later sets it for both.
  m_nIconX = static_cast<int>(iconX);
}

void CTlxPcCmnImgListBox::BuildHXR2IconItem(UINT normal, UINT selected, UINT hover, UINT iconX) {
  LoadIcons(m_hHXR2Icon, selected, normal, hover);
  m_nIconX = static_cast<int>(iconX);
}

void CTlxPcCmnImgListBox::BuildPrptyIconItem(UINT first, UINT second, UINT third, UINT fourth, UINT fifth,
                                             UINT markX) {
  const UINT ids[5] = {first, second, third, fourth, fifth};
  // Slot i holds the mark icon that DrawItem picks when look.markIcon is i + 1.
  for (int i = 0; i < 5; ++i) m_hPrptyIcon[i] = ::LoadIcon(nullptr, MAKEINTRESOURCEW(ids[i]));
  m_nMarkX = static_cast<int>(markX);
  bSetToolTipText(kMarkTipId);
}

BOOL CTlxPcCmnImgListBox::bSetToolTipText(UINT textId) { return SetToolTipText(m_ToolTip, this, textId); }

void CTlxPcCmnImgListBox::vRelayEvent(UINT message, WPARAM wParam, LPARAM lParam) {
  RelayToolTipEvent(m_ToolTip, this, message, wParam, lParam);
}

int CTlxPcCmnImgListBox::AddListItem() { return AddString(CString()); }

int CTlxPcCmnImgListBox::AddString(const CString& text) {
  // The text lives in the owned CExtItem, and the control's row keeps only an empty string plus a
  // pointer to that item in its item data. The height is set per row from the current background
  // height.
  m_items.push_back(std::make_unique<CExtItem>(text, 0, 0));
  int row = CListBox::AddString(CString());
  SetItemData(row, reinterpret_cast<DWORD_PTR>(m_items.back().get()));
  SetItemHeight(row, static_cast<UINT>(m_nItemHeight));
  return row;
}

CExtItem* CTlxPcCmnImgListBox::RowItem(int n) const {
  // Out-of-range rows give nullptr, which GetListItem and SetListItem turn into FALSE.
  if (n < 0 || n >= GetCount()) return nullptr;
  return reinterpret_cast<CExtItem*>(GetItemData(n));
}

BOOL CTlxPcCmnImgListBox::GetListItem(int n, CExtItem* out) {
  const CExtItem* item = RowItem(n);
  if (item == nullptr) return FALSE;
  *out = *item;
  return TRUE;
}

BOOL CTlxPcCmnImgListBox::SetListItem(int n, CExtItem* in) {
  CExtItem* item = RowItem(n);
  if (item == nullptr) return FALSE;
  *item = *in;
  return TRUE;
}

// Negative rows are rejected before the cast to UINT.
BOOL CTlxPcCmnImgListBox::DeleteListItem(int n) { return n >= 0 && DeleteString(static_cast<UINT>(n)) != LB_ERR; }

int CTlxPcCmnImgListBox::DeleteString(UINT index) {
  // The pointer is read before the row goes, because the item data is gone afterwards. The owned
  // item is erased only if the control removed the row; an out-of-range index gives nullptr and
  // LB_ERR, so nothing is erased.
  const CExtItem* item = RowItem(static_cast<int>(index));
  int left = CListBox::DeleteString(index);
  if (left != LB_ERR)
    std::erase_if(m_items, [item](const std::unique_ptr<CExtItem>& owned) { return owned.get() == item; });
  return left;
}

void CTlxPcCmnImgListBox::ResetContent() {
  // Rows are removed first, so no row is left pointing at a freed item.
  CListBox::ResetContent();
  m_items.clear();
}

int CTlxPcCmnImgListBox::GetCurSel() {
  // Brings m_nCurSel back in step with the control if the selection changed without going through
  // this class.
  int now = CListBox::GetCurSel();
  if (now != m_nCurSel) m_nCurSel = now;
  return m_nCurSel;
}

void CTlxPcCmnImgListBox::SetCurSel(int n) {
  m_nCurSel = n;
  CListBox::SetCurSel(n);
  // Called directly because a programmatic selection does not send LBN_SELCHANGE.
  OnSelchange();
}

void CTlxPcCmnImgListBox::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  mis->itemWidth = static_cast<UINT>(m_nItemWidth);
  mis->itemHeight = static_cast<UINT>(m_nItemHeight);
}

void CTlxPcCmnImgListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
  const auto* item = reinterpret_cast<const CExtItem*>(dis->itemData);
  // Also returns for the itemID of -1 that an empty list box uses when it draws focus.
  if (item == nullptr || static_cast<int>(dis->itemID) < 0) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  const int left = dis->rcItem.left;
  const int top = dis->rcItem.top;
  // RowState gathers what RowNormalDraw and RowSelectedDraw use to choose a look: draw action,
  // selection, what caused the change, whether the row has a mark, and the last mouse x against
  // the mark column.
  RowState row;
  row.action = dis->itemAction;
  row.selected = (dis->itemState & ODS_SELECTED) != 0;
  row.source = m_nSource;
  row.hasMark = item->m_nPrptyMark != 0;
  row.lastMouseX = m_nLastX;
  row.markX = m_nMarkX;

  auto draw = [&](const RowDraw& look) {
    struct Form {
      CImgBitmap* background;
      UINT backgroundId;
      COLORREF colour;
      int icon;  // index into the family icons
    };
    const Form forms[] = {{&m_bmpNormal, m_nNormalId, m_crNormal, 1},
                          {&m_bmpSelected, m_nSelectedId, m_crSelected, 0},
                          {&m_bmpHover, m_nHoverId, m_crHover, 2}};
    // look.look 0 picks the normal form, 1 the selected and 2 the hover form; each form's icon
    // index matches the slot order set by LoadIcons.
    const Form& form = forms[static_cast<int>(look.look)];
    if (form.backgroundId != 0) {
      const CSize size = ImageSize(*form.background);
      BlitImage(dc, *form.background, left, top, size.cx, size.cy);
    }
    // Text goes into a band one row high: with row left 0, m_nTextX 40 and m_nTextWidth 120, it
    // spans columns 40 to 160.
    CRect text(left + m_nTextX, top, left + m_nTextX + m_nTextWidth, top + m_nItemHeight);
    CFont* oldFont = m_font.created ? dc->SelectObject(&m_font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(form.colour);
    dc->DrawText(item->m_strText, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    if (m_font.created) dc->SelectObject(oldFont);
    // m_nIconType 2 uses the first family and 3 the second; any other value draws no family icon.
    HICON family = item->m_nIconType == 2   ? m_hHXR1Icon[form.icon]
                   : item->m_nIconType == 3 ? m_hHXR2Icon[form.icon]
                                            : nullptr;
    if (family != nullptr) dc->DrawIcon(left + m_nIconX, top, family);
    // look.markIcon counts from 1, so a value of 1 picks the first of the five mark icons.
    HICON mark = m_hPrptyIcon[look.markIcon - 1];
    if (row.hasMark && mark != nullptr) dc->DrawIcon(left + m_nMarkX, top, mark);
  };
  // Either, both or neither look can be drawn; the selected one is drawn second, so it lands over
  // the normal one.
  if (auto normal = RowNormalDraw(row)) draw(*normal);
  if (auto selected = RowSelectedDraw(row)) draw(*selected);
}

void CTlxPcCmnImgListBox::PreSubclassWindow() {
  m_nCurSel = -1;
  CListBox::PreSubclassWindow();
}

BOOL CTlxPcCmnImgListBox::OnSelchange() {
  // Nothing is repainted when the selection did not move, unless a click caused it, so clicking
  // the already selected row still repaints it.
  if (m_nPrevSel == m_nCurSel && m_nSource != kSourceClick) return FALSE;
  // Both the old and the new row are invalidated without erasing; -1 and rows the control rejects
  // are skipped.
  for (int row : {m_nPrevSel, m_nCurSel}) {
    CRect rect;
    if (row >= 0 && GetItemRect(row, &rect) != LB_ERR) InvalidateRect(&rect, FALSE);
  }
  // Recording the row here is what lets the next call see a change.
  m_nPrevSel = m_nCurSel;
  return FALSE;
}

void CTlxPcCmnImgListBox::OnLButtonDown(UINT flags, CPoint point) {
  // Without a row height (no background) the mouse selects nothing.
  if (!(m_nAttribs & LBATTR_CLICKSELECT) || MouseRow(point.y, m_nItemHeight, GetCount()) < 0) return;
  // Marks the change as a click, so OnSelchange repaints even an unchanged row.
  m_nSource = kSourceClick;
  BOOL outside = FALSE;
  m_nCurSel = static_cast<int>(ItemFromPoint(point, outside));
  OnSelchange();
  CListBox::OnLButtonDown(flags, point);
}

void CTlxPcCmnImgListBox::OnMouseMove(UINT, CPoint point) {
  // Hover selection needs a row height because the code below divides by it.
  if (!(m_nAttribs & LBATTR_HOVERSELECT) || m_nItemHeight <= 0) return;
  // A point below the last row counts as leaving the list.
  if (MouseRow(point.y, m_nItemHeight, GetCount()) < 0) {
    OnMouseLeave();
    return;
  }
  // Only the first move after a leave sets up tracking; OnMouseLeave clears the flag.
  if (!m_bTracking) {
    TrackMouseLeave();
    m_bTracking = TRUE;
  } else if (point.y / m_nItemHeight == m_nLastY / m_nItemHeight &&
             (m_nMarkX == 0 || point.x / m_nMarkX == m_nLastX / m_nMarkX)) {
    return;  // the same row, and the same side of the mark
  }
  // Reaching here means the row or the mark band changed. With row height 30 and mark x 200, a
  // move from (50, 10) to (120, 25) returned above, while (210, 25) gets here because 210 / 200 is
  // 1 and 50 / 200 is 0. A mark x of 0 skips the x test.
  m_nLastX = point.x;
  m_nLastY = point.y;
  m_nSource = kSourceMouse;
  // Left of the mark the tooltip is closed; on or right of the mark the move is relayed, so the
  // mark's tip can show.
  if (point.x < m_nMarkX) {
    if (m_ToolTip.m_hWnd != nullptr) m_ToolTip.Pop();
  } else {
    vRelayEvent(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
  }
  BOOL outside = FALSE;
  m_nCurSel = static_cast<int>(ItemFromPoint(point, outside));
  // Hover also moves the control's selection, so GetCurSel reports the hovered row.
  CListBox::SetCurSel(m_nCurSel);
  OnSelchange();
}

void CTlxPcCmnImgListBox::OnMouseLeave() {
  m_bTracking = FALSE;
  if (!(m_nAttribs & LBATTR_HOVERSELECT)) return;
  // Leaving clears the hover selection and repaints the row that had it.
  m_nCurSel = -1;
  CListBox::SetCurSel(-1);
  OnSelchange();
  if (m_ToolTip.m_hWnd != nullptr) m_ToolTip.Pop();
}

BOOL CTlxPcCmnImgListBox::OnMouseWheel(UINT flags, short delta, CPoint point) {
  CListBox::OnMouseWheel(flags, delta, point);
  return FALSE;
}

int CTlxPcCmnImgListBox::VKeyToItem(UINT key, UINT caret) {
  int index = static_cast<int>(caret);
  // Up acts only when the caret is past the first row, and down while the caret is below the
  // count; the caret index itself becomes the selection.
  if ((key == VK_UP && index > 0) || (key == VK_DOWN && index < GetCount())) {
    m_nCurSel = index;
    CListBox::SetCurSel(index);
    OnSelchange();
  }
  // -1 tells the list box to carry out its default handling of the key.
  return -1;
}

void CTlxPcCmnImgListBox::PaintBackRows(CDC* dc) {
  const CSize size = ImageSize(m_bmpNormal);
  // Stacks copies of the normal background from the top: with row height 30 and 5 rows, copies go
  // at y 0, 30, 60, 90 and 120.
  for (int row = 0; row < m_nBackRows; ++row) BlitImage(dc, m_bmpNormal, 0, row * m_nItemHeight, size.cx, size.cy);
}

BOOL CTlxPcCmnImgListBox::OnEraseBkgnd(CDC* dc) {
  // Once there are more rows than background copies, the default erase is used; otherwise the
  // copies are painted and TRUE stops the default erase.
  if (GetCount() > m_nBackRows) return CListBox::OnEraseBkgnd(dc);
  PaintBackRows(dc);
  return TRUE;
}

void CTlxPcCmnImgListBox::OnPaint() {
  CListBox::OnPaint();
  // An empty list gets the background copies drawn over the default paint; when rows exist,
  // OnEraseBkgnd and DrawItem cover it.
  if (GetCount() != 0) return;
  CClientDC dc(this);
  PaintBackRows(&dc);
}
