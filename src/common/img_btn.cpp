/*
 * Owner-drawn image button that acts as a push button, check box or radio button according to its
 * original style. bSetBtnImg loads one image per state into m_pImg. DrawItem fills the background,
 * lets ChooseImgBtnLook pick an image and text colour from the pressed, hover, focus, check and
 * blink state, and draws the optional text. The check state lives in m_bCheck and changes only
 * through BM_SETCHECK, which clicks and the space key send through Toggle. A timer flips m_nBlink
 * while blinking is on.
 */
#include "common/tlx_pc_cmn_img_btn.h"

#include "common/image_blit.h"
#include "common/img_btn_look.h"
#include "mfc/keys.h"
#include "mfc/shell.h"

using namespace tlx::common;

namespace {

constexpr UINT_PTR kBlinkTimer = 11;
constexpr UINT kBlinkMs = 1500;

}  // namespace

const int CTlxPcCmnImgBtn::POS_RIGHT = 1;
const int CTlxPcCmnImgBtn::POS_OVER = 2;

IMPLEMENT_DYNAMIC(CTlxPcCmnImgBtn, CTlxPcCmnToolTipBtn)

BEGIN_MESSAGE_MAP(CTlxPcCmnImgBtn, CTlxPcCmnToolTipBtn)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_KILLFOCUS()
  ON_WM_KEYDOWN()
  ON_WM_TIMER()
  ON_MESSAGE(BM_SETCHECK, OnSetCheck)
  ON_MESSAGE(BM_GETCHECK, OnGetCheck)
  ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
END_MESSAGE_MAP()

CTlxPcCmnImgBtn::~CTlxPcCmnImgBtn() {
  // The timer is stopped and the images freed before the window object goes away.
  vKillTimer();
  vDeleteBmpObject();
}

BOOL CTlxPcCmnImgBtn::bSetBtnImg(UINT normal, UINT normalChecked, UINT pressed, UINT pressedChecked, UINT focus,
                                 UINT focusChecked, UINT disabled, UINT disabledChecked, UINT hover, UINT hoverChecked,
                                 UINT blink) {
  // Images from an earlier call are freed first, so none of them linger.
  vDeleteBmpObject();
  const UINT ids[IMG_COUNT] = {normal, normalChecked,   pressed, pressedChecked, focus, focusChecked,
                               disabled, disabledChecked, hover,   hoverChecked,   blink};
  BOOL all = TRUE;
  for (int i = 0; i < IMG_COUNT; ++i) {
    // A zero ID means no image for that state. Only the normal image is required.
    if (i != IMG_NORMAL && ids[i] == 0) continue;
    auto* image = new CImgBitmap;
    if (image->LoadBitmapW(ids[i])) {
      m_pImg[i] = image;
      continue;
    }
    delete image;
    // A failed normal image ends the call at once, leaving the slots not yet reached empty.
    if (i == IMG_NORMAL) return FALSE;
    // Any other failed image leaves its slot empty. Loading goes on, and the call reports FALSE at
    // the end.
    all = FALSE;
  }
  return all;
}

void CTlxPcCmnImgBtn::vDeleteBmpObject() {
  for (CImgBitmap*& image : m_pImg) {
    if (image == nullptr) continue;
    // The GDI object is deleted before the wrapper itself.
    image->DeleteObject();
    delete image;
    image = nullptr;
  }
}

BOOL CTlxPcCmnImgBtn::bGetImgSize(CSize* size) {
  BITMAP bm{};
  if (m_pImg[IMG_NORMAL] == nullptr || m_pImg[IMG_NORMAL]->GetBitmap(&bm) == 0) return FALSE;
  *size = CSize(bm.bmWidth, bm.bmHeight);
  return TRUE;
}

BOOL CTlxPcCmnImgBtn::bGetTxtSize(CSize* size) {
  CString text = GetWindowTextString();
  if (text.IsEmpty()) return FALSE;
  CClientDC dc(this);
  // The button's font is selected so that the measured size matches the drawn text.
  if (CFont* font = GetFont()) dc.SelectObject(font);
  *size = dc.GetTextExtent(text);
  return TRUE;
}

BOOL CTlxPcCmnImgBtn::bSetText(UINT stringId) {
  CString text;
  text.LoadString(stringId);
  if (text.IsEmpty()) return FALSE;
  SetWindowText(text);
  return TRUE;
}

void CTlxPcCmnImgBtn::vSetShowText(BOOL show, int position, int gap) {
  m_bShowText = show;
  m_nTextPos = position;
  m_nTextGap = gap;
}

void CTlxPcCmnImgBtn::vSetTextColor(COLORREF normal, COLORREF pressed, COLORREF focus, COLORREF disabled,
                                    COLORREF hover) {
  m_crText[0] = normal;
  // A colour of 0 means "same as normal", so black can be given for these states only by making
  // normal black too.
  m_crText[1] = pressed != 0 ? pressed : normal;
  m_crText[2] = focus != 0 ? focus : normal;
  m_crText[3] = disabled != 0 ? disabled : normal;
  m_crText[4] = hover != 0 ? hover : normal;
}

void CTlxPcCmnImgBtn::vSetBkgColor(COLORREF colour) { m_crBkg = colour; }

BOOL CTlxPcCmnImgBtn::bGetPreferredSize(CSize* size) {
  CSize image;
  if (!bGetImgSize(&image)) return FALSE;
  // Only text placed to the right widens the button; text drawn over the image does not.
  if (m_bShowText && m_nTextPos == POS_RIGHT) {
    CSize text;
    // When the text is missing, the whole preferred size fails.
    if (!bGetTxtSize(&text)) return FALSE;
    image.cx += m_nTextGap + text.cx;
  }
  *size = image;
  return TRUE;
}

BOOL CTlxPcCmnImgBtn::bSizeToContent() {
  CSize size;
  if (!bGetPreferredSize(&size)) return FALSE;
  // Only the size changes: position, z-order, redraw and activation are left alone.
  return SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void CTlxPcCmnImgBtn::vBlinkButton(BOOL on) {
  if (on) {
    vSetTimer();
  } else {
    vKillTimer();
  }
}

// SetTimer returns 0 on failure, and vKillTimer then treats the button as having no timer.
void CTlxPcCmnImgBtn::vSetTimer() { m_nTimerId = SetTimer(kBlinkTimer, kBlinkMs, nullptr); }

void CTlxPcCmnImgBtn::vKillTimer() {
  if (m_nTimerId == 0) return;
  KillTimer(m_nTimerId);
  m_nTimerId = 0;
  // The blink phase goes back to 0, so the next paint shows the steady look.
  m_nBlink = 0;
}

void CTlxPcCmnImgBtn::OnMouseOver(BOOL over) {
  CTlxPcCmnToolTipBtn::OnMouseOver(over);
  // Repaints so that the hover image or colour shows.
  Invalidate(TRUE);
}

void CTlxPcCmnImgBtn::TakeStyle(DWORD style) {
  m_nKind = ImgBtnKindOfStyle(style);
  // The kind is read from the original style before BS_RADIOBUTTON is cleared and BS_OWNERDRAW
  // set, so that Windows calls DrawItem.
  ModifyStyle(BS_RADIOBUTTON, BS_OWNERDRAW);
}

void CTlxPcCmnImgBtn::PreSubclassWindow() {
  // The style is taken before the base class runs its own subclassing.
  TakeStyle(GetStyle());
  CTlxPcCmnToolTipBtn::PreSubclassWindow();
}

void CTlxPcCmnImgBtn::DrawItem(LPDRAWITEMSTRUCT dis) {
  ImgBtnState state;
  state.disabled = (dis->itemState & ODS_DISABLED) != 0;
  state.pressed = (dis->itemState & ODS_SELECTED) != 0;
  state.hover = m_bHover != FALSE;
  state.focus = (dis->itemState & ODS_FOCUS) != 0;
  state.checked = m_bCheck != FALSE;
  state.blinkPhase = m_nBlink;
  bool loaded[IMG_COUNT];
  // An image counts as loaded only when it actually holds a bitmap.
  for (int i = 0; i < IMG_COUNT; ++i) loaded[i] = m_pImg[i] != nullptr && m_pImg[i]->GetBitmap() != nullptr;
  ImgBtnLook look = ChooseImgBtnLook(state, loaded);

  CDC* dc = CDC::FromHandle(dis->hDC);
  CRect item(dis->rcItem);
  // Without an image for the state (a button without a normal image) only
  // the background and the text are drawn.
  dc->FillSolidRect(&item, m_crBkg);
  // The image's part that the item covers, at the item's top-left corner.
  if (look.image >= 0) BlitImage(dc, *m_pImg[look.image], item.left, item.top, item.Width(), item.Height());

  CString text = GetWindowTextString();
  if (!m_bShowText || text.IsEmpty()) return;
  dc->SetBkMode(TRANSPARENT);
  // look.colour indexes m_crText, whose five entries were set by vSetTextColor.
  dc->SetTextColor(m_crText[static_cast<int>(look.colour)]);
  CFont* font = GetFont();
  CFont* oldFont = font != nullptr ? dc->SelectObject(font) : nullptr;
  if (m_nTextPos == POS_RIGHT) {
    CSize image;
    bGetImgSize(&image);
    // The text starts one gap to the right of the normal image's width.
    CRect area(item.left + image.cx + m_nTextGap, item.top, item.right, item.bottom);
    dc->DrawText(text, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  } else {
    dc->DrawText(text, &item, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (font != nullptr) dc->SelectObject(oldFont);
}

void CTlxPcCmnImgBtn::OnLButtonDown(UINT flags, CPoint point) {
  m_bPressed = TRUE;
  CTlxPcCmnToolTipBtn::OnLButtonDown(flags, point);
}

void CTlxPcCmnImgBtn::OnLButtonUp(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // The state changes only when the mouse is released inside the button.
  if (client.PtInRect(point)) Toggle();
  m_bPressed = FALSE;
  CTlxPcCmnToolTipBtn::OnLButtonUp(flags, point);
}

void CTlxPcCmnImgBtn::Toggle() {
  // A check box flips; a radio button only ever sets itself, and the group clears the others.
  if (m_nKind == kKindCheckBox) SendMessage(BM_SETCHECK, m_bCheck ? BST_UNCHECKED : BST_CHECKED);
  if (m_nKind == kKindRadio) SendMessage(BM_SETCHECK, BST_CHECKED);
}

void CTlxPcCmnImgBtn::OnKillFocus(CWnd* newWnd) {
  // Releasing the capture here keeps a press from staying active after focus has moved away.
  if (::GetCapture() == m_hWnd) {
    ::ReleaseCapture();
    m_bPressed = FALSE;
  }
  CTlxPcCmnToolTipBtn::OnKillFocus(newWnd);
}

void CTlxPcCmnImgBtn::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
  if (ch == VK_SPACE) Toggle();
  CTlxPcCmnToolTipBtn::OnKeyDown(ch, repeat, flags);
}

void CTlxPcCmnImgBtn::OnTimer(UINT_PTR id) {
  // Any timer other than the running blink timer is ignored.
  if (id == 0 || id != m_nTimerId) return;
  // The phase alternates between 1 and 0 every 1500 ms.
  m_nBlink = m_nBlink <= 0 ? 1 : 0;
  // RDW_UPDATENOW paints at once instead of waiting for the next paint message.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

LRESULT CTlxPcCmnImgBtn::OnSetCheck(WPARAM wParam, LPARAM) {
  m_bCheck = wParam != 0;
  if (m_nKind == kKindRadio && m_bCheck) {
    // The others of the group, walked backwards from this one, are cleared.
    if (CWnd* parent = GetParent()) {
      // Passing TRUE walks back through the group item by item. The walk stops when it wraps round
      // to this button, or when there is no next item.
      for (CWnd* other = parent->GetNextDlgGroupItem(this, TRUE); other != nullptr && other != this;
           other = parent->GetNextDlgGroupItem(other, TRUE)) {
        // The clears are posted, so the other buttons update after this handler returns.
        other->PostMessage(BM_SETCHECK, BST_UNCHECKED);
      }
    }
  }
  // A push button never keeps a check, whatever was asked for.
  if (m_nKind == kKindPush) m_bCheck = FALSE;
  Invalidate(TRUE);
  return 0;
}

LRESULT CTlxPcCmnImgBtn::OnGetCheck(WPARAM, LPARAM) { return m_bCheck ? BST_CHECKED : BST_UNCHECKED; }

LRESULT CTlxPcCmnImgBtn::OnSetStyle(WPARAM wParam, LPARAM) {
  TakeStyle(static_cast<DWORD>(wParam));
  return 0;
}
