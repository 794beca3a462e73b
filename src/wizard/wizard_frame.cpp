/*
 * Implements the wizard frame as a base that keeps pages by id and switches between them, and a
 * concrete dialog with six image buttons, painted bands and the main window's part. Each button
 * goes through vNavigate, which asks the current page's nGetNextPage and then stays, finishes or
 * changes to the page of the returned id. bChangePage makes a page's window on its first visit,
 * asks the active page to let go, then shows the new one. The frame owns the font cache for its
 * lifetime, a timer keeps the main window alive, and moving the frame drags the main window along.
 * On destruction the movie window goes back to the main window and every page window that lets go
 * is destroyed.
 */
#include "wizard/wizard_frame.h"

#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_help.h"
#include "wizard/wizard_font_cache.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_layout.h"
#include "wizard/wizard_page.h"

namespace {

// The movie window's place when it fills the view again.
constexpr LPARAM kMoviePlaceFlags = SWP_SHOWWINDOW;

void SendToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(message, wParam, lParam);
}

}  // namespace

// --- CTlxPcWzdAbsFrameDlg ---

IMPLEMENT_DYNAMIC(CTlxPcWzdAbsFrameDlg, CDialog)

CTlxPcWzdAbsFrameDlg::CTlxPcWzdAbsFrameDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CTlxPcWzdAbsFrameDlg::~CTlxPcWzdAbsFrameDlg() = default;

// The base ignores the blink flag; missing buttons are skipped.
void CTlxPcWzdAbsFrameDlg::vShowButton(UINT id, BOOL show, BOOL enable, BOOL) {
  CWnd* button = GetDlgItem(static_cast<int>(id));
  if (button == nullptr) return;
  button->ShowWindow(show ? SW_SHOW : SW_HIDE);
  button->EnableWindow(enable);
}

BOOL CTlxPcWzdAbsFrameDlg::bAddWizardPage(CTlxPcWzdAbsPageDlg* page) {
  if (page == nullptr) return FALSE;
  // emplace keeps the first page of an id, so a duplicate returns FALSE and leaves the map
  // unchanged.
  return m_pages.emplace(static_cast<UINT>(page->nGetPageId()), page).second ? TRUE : FALSE;
}

BOOL CTlxPcWzdAbsFrameDlg::bSelectPage(UINT id) {
  // Only the id is recorded here; the page is first shown by bChangePage, e.g. from OnInitDialog.
  if (pGetPage(id) == nullptr) return FALSE;
  m_nCurrentId = static_cast<int>(id);
  return TRUE;
}

CTlxPcWzdAbsPageDlg* CTlxPcWzdAbsFrameDlg::pGetPage(UINT id) const {
  const auto found = m_pages.find(id);
  return found == m_pages.end() ? nullptr : found->second;
}

CTlxPcWzdAbsPageDlg* CTlxPcWzdAbsFrameDlg::pGetActivePage() const {
  for (const auto& [id, page] : m_pages) {
    // Pages are searched in id order, one by one.
    if (page->bIsActive()) return page;
  }
  return nullptr;
}

BOOL CTlxPcWzdAbsFrameDlg::bIsButtonEnabled(UINT id) const {
  const CWnd* button = GetDlgItem(static_cast<int>(id));
  return button != nullptr && button->IsWindowEnabled();
}

BOOL CTlxPcWzdAbsFrameDlg::bChangePage(CTlxPcWzdAbsPageDlg* page) {
  if (page == nullptr) return FALSE;
  if (page->GetSafeHwnd() == nullptr) {
    // The page's id doubles as its dialog template id.
    if (!page->Create(static_cast<UINT>(page->nGetPageId()), this)) return FALSE;
    page->vSetCreated(TRUE);
    // The frame is handed over as the derived frame type; a different frame class would give the
    // page a null frame.
    page->vSetFrame(dynamic_cast<CTlxPcWzdFrameDlg*>(this));
    // The page is created and given its frame before bInitPage, so its start can already use both.
    if (!page->bInitPage()) {
      // A page that refused its start is made afresh on the next visit.
      page->DestroyWindow();
      page->vSetCreated(FALSE);
      return FALSE;
    }
  }
  if (CTlxPcWzdAbsPageDlg* active = pGetActivePage()) {
    // The old page is asked before anything changes, so a refusal leaves it shown and current.
    if (!active->bKillActive()) return FALSE;
    active->ShowWindow(SW_HIDE);
    active->vDeactivated();
  }
  m_nCurrentId = page->nGetPageId();
  // vSetActive runs before the page is shown, so the frame's buttons and title change together
  // with the page.
  page->vSetActive();
  page->EnableWindow(TRUE);
  page->ShowWindow(SW_SHOW);
  page->Invalidate(TRUE);
  page->UpdateWindow();
  page->vActivated();
  return TRUE;
}

// --- CTlxPcWzdFrameDlg ---

IMPLEMENT_DYNAMIC(CTlxPcWzdFrameDlg, CTlxPcWzdAbsFrameDlg)

BEGIN_MESSAGE_MAP(CTlxPcWzdFrameDlg, CTlxPcWzdAbsFrameDlg)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_NCHITTEST()
  ON_WM_TIMER()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_DESTROY()
  ON_COMMAND(IDC_WZD_CLOSE, OnClose)
  ON_COMMAND(IDC_WZD_HELP, OnHelp)
  ON_COMMAND(IDC_WZD_BACK, OnBack)
  ON_COMMAND(IDC_WZD_NEXT, OnNext)
  ON_COMMAND(IDC_WZD_SECOND, OnSecond)
  ON_COMMAND(IDC_WZD_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CTlxPcWzdFrameDlg::CTlxPcWzdFrameDlg(CWnd* parent)
    : CTlxPcWzdAbsFrameDlg(IDD_TLXPC_WZD_FRAME, parent), m_pFonts(std::make_unique<CTlxPcWzdFontCache>()) {
  // The title and rule images are loaded once here and reused on every paint.
  m_imgTitle.LoadBitmapW(IDB_WZD_TITLE);
  m_imgRule.LoadBitmapW(IDB_WZD_RULE);
}

CTlxPcWzdFrameDlg::~CTlxPcWzdFrameDlg() {
  // The buttons show the cache's font: they go first.
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

void CTlxPcWzdFrameDlg::DoDataExchange(CDataExchange* dx) {
  CTlxPcWzdAbsFrameDlg::DoDataExchange(dx);
  const auto buttons = TlxPcWzdFrameButtons();
  // m_buttons[i] is bound to the control id of entry i in the layout's button table, the order the
  // other button loops rely on.
  for (size_t i = 0; i < buttons.size(); ++i) DDX_Control(dx, static_cast<int>(buttons[i].nId), m_buttons[i]);
}

BOOL CTlxPcWzdFrameDlg::OnInitDialog() {
  CTlxPcWzdAbsFrameDlg::OnInitDialog();
  // The current page must have been selected before the modal run starts, or there is nothing to
  // show.
  bChangePage(pGetCurrentPage());
  SetWindowPos(nullptr, 0, 0, WZD_FRAME_WIDTH, WZD_FRAME_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow(AfxGetMainWnd());
  vSetUpButtons();
  m_nTimerId = SetTimer(WZD_FRAME_TIMER, WZD_FRAME_TIMER_MS, nullptr);
  // The page on screen has the focus.
  return FALSE;
}

void CTlxPcWzdFrameDlg::vSetUpButtons() {
  const auto buttons = TlxPcWzdFrameButtons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    const SWzdFrameButton& b = buttons[i];
    CTlxPcCmnImgBtn& button = m_buttons[i];
    // Table entries without a bound control are skipped.
    if (button.GetSafeHwnd() == nullptr) continue;
    button.bSetBtnImg(b.nNormal, 0, b.nPressed, 0, 0, 0, b.nDisabled, 0, b.nHover, 0, b.nBlink);
    button.bSetToolTipText(b.nToolTip);
    if (b.nText != 0) {
      button.SetFont(m_pFonts->pGetFont(WZD_FONT_SIZE), FALSE);
      button.bSetText(b.nText);
      button.vSetShowText(TRUE, CTlxPcCmnImgBtn::POS_RIGHT, WZD_BUTTON_TEXT_GAP);
      const COLORREF* c = WZD_BUTTON_TEXT_COLOURS;
      button.vSetTextColor(c[0], c[1], c[2], c[3], c[4]);
    }
    // The button is moved to its place first and then sized to its images and text.
    button.SetWindowPos(nullptr, b.at.x, b.at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    button.bSizeToContent();
  }
}

CTlxPcCmnImgBtn* CTlxPcWzdFrameDlg::pGetButton(UINT id) {
  const auto buttons = TlxPcWzdFrameButtons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    // A known id with an unmade control also gives null.
    if (buttons[i].nId == id) return m_buttons[i].GetSafeHwnd() != nullptr ? &m_buttons[i] : nullptr;
  }
  return nullptr;
}

void CTlxPcWzdFrameDlg::vShowButton(UINT id, BOOL show, BOOL enable, BOOL blink) {
  CTlxPcCmnImgBtn* button = pGetButton(id);
  if (button != nullptr) {
    // Blinking stops on every button before the chosen one starts, so at most one blinks; a FALSE
    // blink only stops this button.
    if (blink) vStopBlinking();
    button->vBlinkButton(blink);
  }
  CTlxPcWzdAbsFrameDlg::vShowButton(id, show, enable, blink);
}

void CTlxPcWzdFrameDlg::vStopBlinking() {
  for (CTlxPcCmnImgBtn& button : m_buttons) {
    if (button.GetSafeHwnd() != nullptr) button.vBlinkButton(FALSE);
  }
}

BOOL CTlxPcWzdFrameDlg::bFinishWizard() {
  // A refusal leaves the wizard running and returns FALSE.
  if (CTlxPcWzdAbsPageDlg* active = pGetActivePage(); active != nullptr && !active->bKillActive()) return FALSE;
  vEndWizard();
  return TRUE;
}

void CTlxPcWzdFrameDlg::vEndWizard() {
  if (m_nTimerId != 0) {
    KillTimer(m_nTimerId);
    m_nTimerId = 0;
  }
  // Control values are read into the dialog's members before the main window is told and the modal
  // run ends.
  UpdateData(TRUE);
  SendToMainWindow(WM_TLXAPP_UPDATEREMOCON, 0, 0);
  EndDialog(0);
}

void CTlxPcWzdFrameDlg::vSetTitleImage(BOOL show) {
  m_bTitleImage = show;
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

void CTlxPcWzdFrameDlg::vSetStatusText(BOOL show, UINT stringId) {
  m_bStatusText = show;
  m_strStatus.Empty();
  if (show) m_strStatus.LoadString(stringId);
  // Only the bottom band is invalidated, so the page area is not repainted.
  if (GetSafeHwnd() != nullptr) InvalidateRect(&WZD_BOTTOM_BAND, TRUE);
}

// --- Navigation ---

void CTlxPcWzdFrameDlg::vNavigate(UINT button) {
  CTlxPcWzdAbsPageDlg* page = pGetCurrentPage();
  if (page == nullptr) return;
  const int answer = page->nGetNextPage(button);
  // WZD_STAY also covers a No to the cancel question.
  if (answer == WZD_STAY) return;
  if (answer == WZD_FINISH || answer == WZD_FINISH_CANCELLED) {
    // A finish and a confirmed cancel both end the wizard the same way, unless the active page
    // refuses to be left.
    bFinishWizard();
    return;
  }
  // An id the map does not hold changes nothing.
  if (CTlxPcWzdAbsPageDlg* target = pGetPage(static_cast<UINT>(answer))) bChangePage(target);
}

void CTlxPcWzdFrameDlg::OnClose() { vNavigate(IDC_WZD_CANCEL); }
void CTlxPcWzdFrameDlg::OnBack() { vNavigate(IDC_WZD_BACK); }
void CTlxPcWzdFrameDlg::OnNext() { vNavigate(IDC_WZD_NEXT); }
void CTlxPcWzdFrameDlg::OnSecond() { vNavigate(IDC_WZD_SECOND); }
void CTlxPcWzdFrameDlg::OnCancelButton() { vNavigate(IDC_WZD_CANCEL); }
// Escape and Alt+F4 reach here from a page's PreTranslateMessage, using the frame-level cancel id
// rather than the Cancel button's.
void CTlxPcWzdFrameDlg::OnCancel() { vNavigate(IDC_WZD_FRAME_CANCEL); }

void CTlxPcWzdFrameDlg::OnHelp() {
  vStopBlinking();
  CTlxPcWzdAbsPageDlg* page = pGetCurrentPage();
  if (page == nullptr) return;
  // Help uses the same page call as navigation; the answer is read as a topic, not as a page id.
  const int topic = page->nGetNextPage(IDC_WZD_HELP);
  // A page that is not on screen answers no topic.
  if (topic > 0) TlxPcCmnHtmlHelpContext(static_cast<UINT>(topic));
}

BOOL CTlxPcWzdFrameDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE)) return TRUE;
  return CTlxPcWzdAbsFrameDlg::PreTranslateMessage(msg);
}

// --- Messages ---

void CTlxPcWzdFrameDlg::vDrawImage(CDC* dc, const CImgBitmap& image, POINT at, SIZE size) {
  // The lock is held for the whole blit, including the check for a missing bitmap, which draws
  // nothing.
  CImgBitmap::Lock();
  if (CBitmap* bitmap = image.GetBitmap()) {
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* old = memory.SelectObject(bitmap);
    dc->BitBlt(at.x, at.y, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
    // The old bitmap is selected back before the memory DC is destroyed at the end of the block.
    memory.SelectObject(old);
  }
  CImgBitmap::Unlock();
}

void CTlxPcWzdFrameDlg::OnPaint() {
  CPaintDC dc(this);
  dc.FillSolidRect(&WZD_TOP_BAND, 0xFFFFFF);
  dc.FillSolidRect(&WZD_BOTTOM_BAND, 0xFFFFFF);
  // The title image is drawn only while the current page wants it; vSetTitleImage repaints the
  // frame.
  if (m_bTitleImage) vDrawImage(&dc, m_imgTitle, WZD_TITLE_AT, WZD_TITLE_SIZE);
  if (m_bStatusText) {
    CFont* font = m_pFonts->pGetFont(WZD_FONT_SIZE);
    CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
    // The status text is drawn transparently over the white band filled above.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(WZD_STATUS_COLOUR);
    CRect status(WZD_STATUS_TEXT);
    dc.DrawText(m_strStatus, &status, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (old != nullptr) dc.SelectObject(old);
  }
  for (const POINT at : WZD_RULE_AT) vDrawImage(&dc, m_imgRule, at, WZD_RULE_SIZE);
  CPen black(PS_SOLID, 1, 0x000000);
  CPen* old = dc.SelectObject(&black);
  // A one-pixel black outline runs round the whole frame from (0, 0) to (WZD_FRAME_WIDTH - 1,
  // WZD_FRAME_HEIGHT - 1).
  dc.MoveTo(0, 0);
  dc.LineTo(WZD_FRAME_WIDTH - 1, 0);
  dc.LineTo(WZD_FRAME_WIDTH - 1, WZD_FRAME_HEIGHT - 1);
  dc.LineTo(0, WZD_FRAME_HEIGHT - 1);
  dc.LineTo(0, 0);
  dc.SelectObject(old);
}

BOOL CTlxPcWzdFrameDlg::OnEraseBkgnd(CDC*) { return FALSE; }

LRESULT CTlxPcWzdFrameDlg::OnNcHitTest(CPoint point) {
  CPoint client = point;
  ScreenToClient(&client);
  // Every point inside the frame counts as caption, so dragging anywhere moves the window; pages
  // pass their hit tests through to here.
  if (client.x >= 0 && client.x < WZD_FRAME_WIDTH && client.y >= 0 && client.y < WZD_FRAME_HEIGHT) return HTCAPTION;
  return CTlxPcWzdAbsFrameDlg::OnNcHitTest(point);
}

void CTlxPcWzdFrameDlg::OnTimer(UINT_PTR id) {
  CTlxPcWzdAbsFrameDlg::OnTimer(id);
  // Each tick posts a keep-alive to the main window, for as long as the timer runs.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_TLXAPP_EXTENDTIMER, 0, 0);
}

void CTlxPcWzdFrameDlg::OnWindowPosChanged(WINDOWPOS* pos) {
  CTlxPcWzdAbsFrameDlg::OnWindowPosChanged(pos);
  CWnd* main = AfxGetMainWnd();
  // The main window is not moved when it is this window, while the frame is hidden, or while the
  // main window is maximised.
  if (main == nullptr || main == this || !IsWindowVisible() || IsZoomed(main->GetSafeHwnd())) return;
  CRect frame;
  CRect window;
  GetWindowRect(&frame);
  main->GetWindowRect(&window);
  // Centres the main window under the frame: with an 800-wide frame at left 300 and a 1000-wide
  // main window, x is 300 + (800 - 1000) / 2 = 200.
  main->SetWindowPos(nullptr, frame.left + (WZD_FRAME_WIDTH - window.Width()) / 2,
                     frame.top + (WZD_FRAME_HEIGHT - window.Height()) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTlxPcWzdFrameDlg::OnDestroy() {
  // The movie window goes back to the main window's view.
  SendToMainWindow(WM_TLXAPP_SETMOVIEPARENT, 0, 0);
  SendToMainWindow(WM_TLXAPP_MOVEMOVIE, 0, kMoviePlaceFlags);
  SendToMainWindow(WM_TLXAPP_ENABLEMOVIE, TRUE, 0);
  for (const auto& [id, page] : m_pages) {
    // Pages never made, and pages whose bKillActive returns FALSE, are skipped and keep their
    // state.
    if (!page->bIsCreated() || !page->bKillActive()) continue;
    page->vExitPage();
    page->DestroyWindow();
    // A destroyed page is marked not created, so bChangePage makes its window again when it is
    // next shown.
    page->vSetCreated(FALSE);
  }
  CTlxPcWzdAbsFrameDlg::OnDestroy();
}
