/*
 * Builds the shared behaviour of a wizard page on top of the frame's page base: it places itself
 * in the frame, sets the frame's buttons when shown, and turns the map's answer for a button into
 * a page id or the cancel question. Text and image slots are static controls made on first use and
 * kept by id in m_slots, with the bitmaps they show kept in m_slotImages so they outlive the
 * control's use of them. vShowMovie starts the page timer, whose ticks poll the base station's
 * video input and drive vShowInputWarning, and bKillActive stops it again. OnPaint fills around
 * the image controls and the preview, so those areas are not painted over.
 */
#include "wizard/wizard_common_page.h"

#include "common/tlx_pc_cmn_app_messages.h"
#include "link/tlx_bcf_api.h"
#include "messages/tlx_pc_message.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/wizard_font_cache.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_layout.h"

namespace {

// SetWindowPos flags of the movie window in the preview: shown there, or
// hidden in place.
constexpr LPARAM kMovieShow = SWP_SHOWWINDOW;
// Hiding keeps the movie window's size and place, so showing it again only needs the preview
// rectangle sent with the message.
constexpr LPARAM kMovieHide = SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW;

// Image slots are centred, visible bitmap statics; pSlotControl adds WS_CHILD to every style it is
// given.
constexpr DWORD kImageStyle = WS_VISIBLE | SS_CENTERIMAGE | SS_BITMAP;
// F4 comes as WM_SYSKEYDOWN when Alt is held, which is how PreTranslateMessage tells Alt+F4 apart
// from F4 alone.
constexpr UINT kF4 = VK_F1 + 3;

// Only the two video inputs are watched for a missing picture; any other channel never raises the
// warning.
bool IsVideoInput(int channel) { return channel == BASESETINFO_INPUT_VIDEO1 || channel == BASESETINFO_INPUT_VIDEO2; }

}  // namespace

IMPLEMENT_DYNAMIC(CTlxPcWzdPageCmnDlg, CTlxPcWzdAbsPageDlg)

BEGIN_MESSAGE_MAP(CTlxPcWzdPageCmnDlg, CTlxPcWzdAbsPageDlg)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_NCHITTEST()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTlxPcWzdPageCmnDlg::CTlxPcWzdPageCmnDlg(const SWzdPageRow& row)
    : CTlxPcWzdAbsPageDlg(row.nPageId, row.nNext, row.nBack), m_nHelpId(row.nHelpId) {}

CTlxPcWzdPageCmnDlg::~CTlxPcWzdPageCmnDlg() {
  // The slots' controls are children of the page's window: it goes first.
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

// Both notifications are empty here, so a page that does not override them ignores connection
// changes.
void CTlxPcWzdPageCmnDlg::vNotifyConnected() {}
void CTlxPcWzdPageCmnDlg::vNotifyAutoDisconnected() {}

BOOL CTlxPcWzdPageCmnDlg::OnInitDialog() {
  CTlxPcWzdAbsPageDlg::OnInitDialog();
  // The page is moved to its fixed place in the frame's client area under the title band, without
  // taking the focus or changing the z-order.
  SetWindowPos(nullptr, WZD_PAGE_AT.x, WZD_PAGE_AT.y, WZD_PAGE_SIZE.cx, WZD_PAGE_SIZE.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // TRUE leaves the default focus handling to the dialog; vSetActive sets the focus itself when
  // the page is shown.
  return TRUE;
}

// --- Navigation ---

void CTlxPcWzdPageCmnDlg::vSetActive() {
  // Once a frame is set, Next blinks only while m_bVisited is still FALSE; vShowButton in the
  // frame stops any other blinking button first.
  SetFocus();
  if (m_pFrame == nullptr) return;
  m_pFrame->vSetTitleImage(TRUE);
  m_pFrame->vSetStatusText(FALSE, 0);
  m_pFrame->vShowButton(IDC_WZD_BACK, TRUE, TRUE, FALSE);
  m_pFrame->vShowButton(IDC_WZD_NEXT, TRUE, TRUE, !m_bVisited);
  m_pFrame->vShowButton(IDC_WZD_SECOND, FALSE, FALSE, FALSE);
  m_pFrame->vShowButton(IDC_WZD_CANCEL, TRUE, TRUE, FALSE);
  m_pFrame->vShowButton(IDC_WZD_HELP, TRUE, TRUE, FALSE);
}

// The frame calls this for every button, including Help, where the answer is a help topic. The
// returned value is WZD_STAY, WZD_FINISH, WZD_FINISH_CANCELLED, a page id, or what the rule gives
// for Help.
int CTlxPcWzdPageCmnDlg::nGetNextPage(UINT buttonId) {
  SWzdAnswer answer;
  SWzdPageTargets targets{m_nNextId, m_nBackId, m_nHelpId};
  // Without a frame there is no wizard record to read, so only the common answer applies, and a
  // hidden page answers the default SWzdAnswer.
  if (m_pFrame == nullptr) {
    answer = IsWindowVisible() ? TlxPcWzdCommonAnswer(buttonId, targets) : SWzdAnswer{};
  } else {
    answer = TlxPcWzdPageAnswer(static_cast<UINT>(m_nPageId), buttonId, IsWindowVisible(),
                                SWzdRuleState{*m_pFrame->pGetWizardInfo(), targets, m_input});
  }
  // The targets are written back after the rule runs, so the page keeps whatever next, back and
  // help targets it ends up with for the next call.
  m_nNextId = targets.nNext;
  m_nBackId = targets.nBack;
  m_nHelpId = targets.nHelpId;
  if (answer.eKind == SWzdAnswer::kValue) return answer.nValue;
  // Only No stays: a box nobody answered reads as No.
  return nMessageBox(IDS_WZD_CANCEL_QUESTION, MB_YESNO | MB_ICONQUESTION, m_hWnd) == IDNO ? WZD_STAY
                                                                                          : WZD_FINISH_CANCELLED;
}

// Stopping the timer here ends the input polling as soon as the page is left; the page never
// refuses to be left.
BOOL CTlxPcWzdPageCmnDlg::bKillActive() {
  if (m_nTimerId != 0) {
    KillTimer(m_nTimerId);
    m_nTimerId = 0;
  }
  return TRUE;
}

int CTlxPcWzdPageCmnDlg::nMessageBox(UINT stringId, UINT type, HWND parent) {
  // A disabled Help button is left as it is, so it is never set blinking.
  if (m_pFrame != nullptr && m_pFrame->bIsButtonEnabled(IDC_WZD_HELP)) {
    m_pFrame->vShowButton(IDC_WZD_HELP, TRUE, TRUE, TRUE);
  }
  return nTlxPcMessageBox(stringId, type, parent);
}

// --- Slots ---

CTlxPcCmnTransparentStatic* CTlxPcWzdPageCmnDlg::pSlotControl(UINT id, const RECT& rect, DWORD style,
                                                              const CString& text) {
  // operator[] adds an empty entry for a new id; the failure path below removes it again, so
  // m_slots.count still reports the control as not made.
  std::unique_ptr<CTlxPcCmnTransparentStatic>& control = m_slots[id];
  if (control != nullptr) return control.get();
  auto made = std::make_unique<CTlxPcCmnTransparentStatic>();
  // Position and size come from the rectangle, e.g. {10, 20, 110, 50} gives x 10, y 20, width 100,
  // height 30, with the page as parent and `id` as control id.
  if (!made->CreateEx(0, u"Static", text, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                      rect.bottom - rect.top, m_hWnd, id)) {
    m_slots.erase(id);
    return nullptr;
  }
  control = std::move(made);
  return control.get();
}

void CTlxPcWzdPageCmnDlg::vSetText(UINT slot, UINT stringId, DWORD style, COLORREF colour, int size) {
  const std::optional<SWzdTextLook> look = TlxPcWzdTextLook(slot, style, colour, size);
  // An unknown slot or a page without a window changes nothing.
  if (!look || GetSafeHwnd() == nullptr) return;
  CString text;
  text.LoadString(stringId);
  // `made` is true when pSlotControl is about to create the control with this text and rectangle,
  // so only a control that already existed needs its text and place updated.
  const bool made = m_slots.count(slot) == 0;
  CTlxPcCmnTransparentStatic* control = pSlotControl(slot, look->rect, look->dwStyle, text);
  if (control == nullptr) return;
  if (!made) {
    control->SetWindowText(text);
    control->MoveWindow(&look->rect);
  }
  // Without a cache, or when the font cannot be made, the control keeps the font it had.
  if (CTlxPcWzdFontCache* fonts = CTlxPcWzdFontCache::pGetInstance()) {
    if (CFont* font = fonts->pGetFont(look->nSize)) control->SetFont(font);
  }
  control->vSetTextColor(look->colour);
}

std::unique_ptr<CImgBitmap> CTlxPcWzdPageCmnDlg::pLoadBitmap(UINT bitmapId) {
  auto image = std::make_unique<CImgBitmap>();
  // A failed load gives null, which vSetImageAt turns into an empty control.
  if (!image->LoadBitmapW(bitmapId)) return nullptr;
  return image;
}

void CTlxPcWzdPageCmnDlg::vSetImage(UINT slot, UINT bitmapId) {
  if (const std::optional<RECT> rect = TlxPcWzdImageSlot(slot)) vSetImageAt(slot, *rect, bitmapId);
}

void CTlxPcWzdPageCmnDlg::vSetImageAt(UINT controlId, const RECT& rect, UINT bitmapId) {
  if (GetSafeHwnd() == nullptr) return;
  // The bitmap is loaded before the control exists, so a load failure still leaves a control in
  // place that shows nothing.
  std::unique_ptr<CImgBitmap> image = pLoadBitmap(bitmapId);
  const bool made = m_slots.count(controlId) == 0;
  CTlxPcCmnTransparentStatic* control = pSlotControl(controlId, rect, kImageStyle, CString());
  if (control == nullptr) return;
  // An existing control is moved to the new rectangle; a new one was created there already.
  if (!made) control->MoveWindow(&rect);
  // The bitmap is handed to the control under CImgBitmap's lock, as vDrawImage in the frame does
  // when it draws one.
  CImgBitmap::Lock();
  control->SetBitmap(image != nullptr ? image->GetBitmap() : nullptr);
  CImgBitmap::Unlock();
  // The image shown before goes now that the control no longer shows it.
  if (image != nullptr) {
    // Replacing the map entry frees the previous image only after the control shows the new one.
    m_slotImages[controlId] = std::move(image);
  } else {
    m_slotImages.erase(controlId);
  }
}

void CTlxPcWzdPageCmnDlg::vSetHeader(UINT titleId, int step) {
  // The band, the title and the step image are three separate controls; the step image uses its
  // own control id and fixed rectangle rather than an image slot.
  vSetImage(IDC_WZD_SLOT_HEADER_BAND, WZD_HEADER_BAND_IMAGE);
  vSetText(IDC_WZD_SLOT_HEADER_TITLE, titleId, WS_VISIBLE, WZD_HEADER_TITLE_COLOUR, WZD_FONT_SIZE);
  vSetImageAt(IDC_WZD_STEP_IMAGE, WZD_STEP_IMAGE, TlxPcWzdStepImage(step));
}

void CTlxPcWzdPageCmnDlg::vSetChannelLabel(int channelIndex) {
  // A label id of 0 leaves the label slot as it was, so an earlier label stays on screen.
  const UINT label = TlxPcWzdChannelLabel(channelIndex);
  if (label != 0) vSetText(IDC_WZD_SLOT_CHANNEL_LABEL, label, WS_VISIBLE, 0, 0);
}

// --- The preview and the input warning ---

void CTlxPcWzdPageCmnDlg::vShowMovie(BOOL show, BOOL select, int input) {
  // The flag is set before anything else, so OnTimer and OnPaint follow it even when there is no
  // main window.
  m_bMovieShown = show;
  CWnd* main = AfxGetMainWnd();
  RECT preview = WZD_PREVIEW;
  if (!show) {
    // The preview rectangle travels by address with SendMessage, which returns only after the main
    // window has handled it.
    if (main != nullptr) main->SendMessage(WM_TLXAPP_MOVEMOVIE, reinterpret_cast<WPARAM>(&preview), kMovieHide);
    return;
  }
  if (main != nullptr) {
    // The page becomes the movie window's parent before the move, so the preview rectangle is read
    // in the page's client coordinates.
    main->SendMessage(WM_TLXAPP_SETMOVIEPARENT, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)), 0);
    main->SendMessage(WM_TLXAPP_MOVEMOVIE, reinterpret_cast<WPARAM>(&preview), kMovieShow);
    main->SendMessage(WM_TLXAPP_ENABLEMOVIE, FALSE, 0);
    // Posted rather than sent, so the input is selected after the current messages are handled.
    if (select) main->PostMessage(WM_TLXAPP_SETCHINDEX, 0, static_cast<LPARAM>(input));
  }
  // SetTimer with the same id on the same window replaces a running timer, so showing the movie
  // twice leaves one timer.
  m_nTimerId = SetTimer(WZD_PAGE_TIMER, WZD_PAGE_TIMER_MS, nullptr);
  // Each showing starts without the warning; the next timer tick shows it again if the input still
  // has no picture.
  vShowInputWarning(FALSE);
}

void CTlxPcWzdPageCmnDlg::vShowInputWarning(BOOL show) {
  if (GetSafeHwnd() == nullptr) return;
  if (show) {
    // The text control is made on the first warning and later only shown again, so the string is
    // loaded once.
    const auto text = m_slots.find(IDC_WZD_SLOT_INPUT_WARNING);
    if (text == m_slots.end()) {
      vSetText(IDC_WZD_SLOT_INPUT_WARNING, IDS_WZD_INPUT_WARNING, WS_VISIBLE, 0, 0);
    } else {
      text->second->ShowWindow(SW_SHOW);
    }
    // Strip controls that are missing are made with their image; existing hidden ones are only
    // shown.
    for (const SWzdWarningStrip& strip : WZD_WARNING_STRIPS) {
      const auto control = m_slots.find(strip.nControl);
      if (control == m_slots.end()) {
        vSetImageAt(strip.nControl, strip.rect, strip.nImage);
      } else if (!control->second->IsWindowVisible()) {
        control->second->ShowWindow(SW_SHOW);
      }
    }
    return;
  }
  if (const auto text = m_slots.find(IDC_WZD_SLOT_INPUT_WARNING); text != m_slots.end()) {
    text->second->ShowWindow(SW_HIDE);
  }
  for (const SWzdWarningStrip& strip : WZD_WARNING_STRIPS) {
    if (const auto control = m_slots.find(strip.nControl); control != m_slots.end()) {
      control->second->ShowWindow(SW_HIDE);
    }
    // Each strip's rectangle is invalidated even when its control was never made, and UpdateWindow
    // then repaints at once, so the red frame leaves no trace.
    InvalidateRect(&strip.rect, TRUE);
  }
  UpdateWindow();
}

void CTlxPcWzdPageCmnDlg::OnTimer(UINT_PTR id) {
  if (id != WZD_PAGE_TIMER) {
    // Other timers go on to the base page class.
    CTlxPcWzdAbsPageDlg::OnTimer(id);
    return;
  }
  // The warning is about the picture in the preview: nothing while it is
  // hidden.
  if (!m_bMovieShown) return;
  CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
  CTlxPcSetUpDataManager* settings = wizard != nullptr ? wizard->pGetDataMng() : nullptr;
  // Polling needs the wizard interface, its settings manager and a live connection; without any of
  // them the warning is left as it is.
  if (wizard == nullptr || settings == nullptr || !wizard->bIsConnecting()) return;
  if (!IsVideoInput(settings->nGetSelectChannel())) return;
  // The base station's answer is waited for here, within the link library's
  // own time-out.
  vShowInputWarning(TlxBcfApi().tlxTvMgr_GetVideoIn() == 0);
}

// --- Painting, mouse and keys ---

void CTlxPcWzdPageCmnDlg::OnPaint() {
  // Only controls that show an image are clipped out; the page is filled white around them, and
  // around the preview while the movie is shown.
  CPaintDC dc(this);
  for (const auto& [id, image] : m_slotImages) {
    const auto control = m_slots.find(id);
    if (control == m_slots.end()) continue;
    CRect rect;
    control->second->GetWindowRect(&rect);
    ScreenToClient(&rect);
    dc.ExcludeClipRect(&rect);
  }
  if (m_bMovieShown) dc.ExcludeClipRect(&WZD_PREVIEW);
  CRect client;
  GetClientRect(&client);
  // OnEraseBkgnd does no erasing, so this fill is the only background the client area gets.
  dc.FillSolidRect(&client, 0xFFFFFF);
  CPen black(PS_SOLID, 1, 0x000000);
  CPen* old = dc.SelectObject(&black);
  // One-pixel black lines on the left and right edges; the top and bottom are left to the frame's
  // bands.
  dc.MoveTo(0, 0);
  dc.LineTo(0, client.bottom);
  dc.MoveTo(client.right - 1, 0);
  dc.LineTo(client.right - 1, client.bottom);
  dc.SelectObject(old);
}

// Returning FALSE skips erasing; OnPaint covers the whole client area.
BOOL CTlxPcWzdPageCmnDlg::OnEraseBkgnd(CDC*) { return FALSE; }

LRESULT CTlxPcWzdPageCmnDlg::OnNcHitTest(CPoint point) {
  CRect window;
  GetWindowRect(&window);
  // The frame's answer applies: the whole wizard drags.
  if (window.PtInRect(point)) return HTTRANSPARENT;
  return CTlxPcWzdAbsPageDlg::OnNcHitTest(point);
}

BOOL CTlxPcWzdPageCmnDlg::PreTranslateMessage(MSG* msg) {
  // Returning TRUE drops the key, so Enter and Space never reach the page's controls.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE)) return TRUE;
  if ((msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) ||
      (msg->message == WM_SYSKEYDOWN && msg->wParam == kF4)) {
    // The frame's OnCancel asks this page again through nGetNextPage with the frame's own cancel
    // id.
    if (m_pFrame != nullptr) m_pFrame->OnCancel();
    return TRUE;
  }
  return CTlxPcWzdAbsPageDlg::PreTranslateMessage(msg);
}

void CTlxPcWzdPageCmnDlg::OnDestroy() {
  CTlxPcWzdAbsPageDlg::OnDestroy();
  // The blinking is stopped after the base class has handled the destruction.
  if (m_pFrame != nullptr) m_pFrame->vStopBlinking();
}
