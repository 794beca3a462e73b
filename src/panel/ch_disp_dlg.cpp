/*
 * The channel display's behaviour: each setter passes vUpdate a change to the shared SState and a
 * window step that reads it back through State(), so the lock only guards the copy. The picture
 * helpers show or hide bitmaps from that copy. vLayOut places and hides the controls from
 * ChDispLayout for the client width. OnPaint draws the left, middle and stretched right bitmaps
 * for the state, then the channel name. The caption buttons post system commands to the main
 * window rather than acting on this one.
 */
#include "panel/ch_disp_dlg.h"

#include <algorithm>

#include "common/tlx_pc_cmn_app_messages.h"
#include "panel/ch_disp_rules.h"
#include "panel/channel_panel_rules.h"
#include "panel/collaborators.h"

namespace {

constexpr UINT kTemplate = 11300;
constexpr int kHelpLine = 1019;

constexpr int kIdClose = 11349;
constexpr int kIdMaximize = 11350;
constexpr int kIdMinimize = 11351;
constexpr int kIdReception = 11363;
// These two controls are only bound so OnInitDialog can hide them.
constexpr int kIdUnused[2] = {11364, 11365};
constexpr int kIdTuner = 11366;
constexpr int kIdDigit[3] = {11421, 11422, 11423};

// The caption buttons' images: normal, pressed and hover (focus and
// disabled take the normal one), with their tooltips.
struct SLook {
  UINT normal;
  UINT pressed;
  UINT hover;
  UINT tip;
};
constexpr SLook kMinimizeLook{11308, 11309, 11310, 22047};
constexpr SLook kMaximizeLook{11305, 11306, 11307, 22046};
constexpr SLook kRestoreLook{11345, 11346, 11347, 22048};
constexpr SLook kCloseLook{11302, 11303, 11304, 22045};

BOOL SetLook(CTlxPcCmnImgTxtBtn& button, const SLook& look) {
  // Focus and disabled reuse the normal image; on failure the tooltip is left unset and FALSE lets
  // the caller mark the images as incomplete.
  if (!button.bSetButtonBaseImg(look.normal, look.pressed, look.normal, look.normal, look.hover)) return FALSE;
  button.bSetToolTipText(look.tip);
  return TRUE;
}

// The caption buttons' posts: class 1 with code 2.
constexpr int kClassButtons = 1;
constexpr int kIdPostFailed = 2;

// The name: white, in the face of string 20951, 10 points bold, in 126 to
// 226 on one line, vertically centred, cut with an ellipsis.
constexpr UINT kNameFace = 20951;
constexpr int kNameHeight = -13;
constexpr RECT kNameRect{126, 0, 226, kChDispHeight};

// Draws bitmap `id` at (x, 0) at most `width` wide, or stretched over
// `width` when `stretch` is set.
void DrawPart(CDC& dc, UINT id, int x, int width, bool stretch) {
  CBitmap bitmap;
  // Nothing is drawn for an empty or negative width or a bitmap that cannot be loaded.
  if (width <= 0 || !bitmap.LoadBitmap(id)) return;
  BITMAP size{};
  bitmap.GetBitmap(&size);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(&bitmap);
  if (stretch) {
    dc.StretchBlt(x, 0, width, size.bmHeight, &memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
  } else {
    // Unstretched, the copy is clipped to the narrower of `width` and the bitmap, so a narrow
    // middle part shows only the bitmap's left columns.
    dc.BitBlt(x, 0, std::min(width, static_cast<int>(size.bmWidth)), size.bmHeight, &memory, 0, 0, SRCCOPY);
  }
  // The old bitmap goes back into the memory DC before `bitmap` is destroyed, since a bitmap still
  // selected into a DC cannot be deleted.
  memory.SelectObject(old);
}

// Shows bitmap `id` in a picture, or hides the picture for id 0.
void ShowPicture(CStatic& picture, CBitmap& bitmap, UINT id) {
  // This only hides; showing again is left to the caller (vApplyDigits shows digits itself,
  // vLayOut sets the status pictures' visibility).
  if (id == 0 || !bitmap.LoadBitmap(id)) {
    picture.ShowWindow(SW_HIDE);
    return;
  }
  picture.SetBitmap(&bitmap);
}

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcPanelChDispDlg, CTlxPcPanelOverlayDlg)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_ACTIVATE()
  ON_COMMAND(kIdMinimize, OnMinimizeButton)
  ON_COMMAND(kIdMaximize, OnMaximizeButton)
  ON_COMMAND(kIdClose, OnCloseButton)
END_MESSAGE_MAP()

CTlxPcPanelChDispDlg::CTlxPcPanelChDispDlg() : CTlxPcPanelOverlayDlg(kTemplate, 0, kHelpLine) {}

CTlxPcPanelChDispDlg::~CTlxPcPanelChDispDlg() = default;

// --- Life ---

BOOL CTlxPcPanelChDispDlg::bCreateWindow(CWnd* movie) { return bCreateOverlay(movie); }

void CTlxPcPanelChDispDlg::vDestroyWindow() { vDestroyOverlay(); }

BOOL CTlxPcPanelChDispDlg::bIsComplete() { return m_bImagesLoaded; }

void CTlxPcPanelChDispDlg::DoDataExchange(CDataExchange* dx) {
  CTlxPcPanelOverlayDlg::DoDataExchange(dx);
  DDX_Control(dx, kIdMinimize, m_btnMinimize);
  DDX_Control(dx, kIdMaximize, m_btnMaximize);
  DDX_Control(dx, kIdClose, m_btnClose);
  DDX_Control(dx, kIdReception, m_reception);
  DDX_Control(dx, kIdUnused[0], m_statusUnused[0]);
  DDX_Control(dx, kIdUnused[1], m_statusUnused[1]);
  DDX_Control(dx, kIdTuner, m_tuner);
  for (int n = 0; n < 3; ++n) DDX_Control(dx, kIdDigit[n], m_digit[n]);
}

BOOL CTlxPcPanelChDispDlg::OnInitDialog() {
  CTlxPcPanelOverlayDlg::OnInitDialog();
  // Short-circuit: when the minimize look fails, the close button's look is never set.
  m_bImagesLoaded = SetLook(m_btnMinimize, kMinimizeLook) && SetLook(m_btnClose, kCloseLook);
  vApplyMaximised();
  // vApplyMaximised starts from -1 and always sets 0 or 1 on success, so -1 here means the
  // maximize or restore images failed.
  if (m_nMaximisedLook < 0) m_bImagesLoaded = FALSE;
  for (CStatic& unused : m_statusUnused) unused.ShowWindow(SW_HIDE);
  vApplyReception();
  vApplyTuner();
  vApplyDigits();
  CRect client;
  GetClientRect(&client);
  vLayOut(client.Width());
  // FALSE keeps the framework from setting focus to a control.
  return FALSE;
}

// --- Operations ---

CTlxPcPanelChDispDlg::SState CTlxPcPanelChDispDlg::State() const {
  // A copy is returned so callers on any thread read a consistent state without holding the lock.
  std::lock_guard lock(m_stateLock);
  return m_state;
}

void CTlxPcPanelChDispDlg::vShow(BOOL show) {
  vUpdate([&] { m_state.shown = show; }, [this] { vShowOverlay(State().shown); });
}

BOOL CTlxPcPanelChDispDlg::bIsVisible() { return State().shown; }

void CTlxPcPanelChDispDlg::vPlace(const RECT& area) {
  // For an area {100, 50, 740, 530} the window is {98, 48, 742, 48 + kChDispHeight}; only the
  // area's top sets the height, its bottom is ignored.
  vUpdate([&] { m_state.window = RECT{area.left - 2, area.top - 2, area.right + 2, area.top - 2 + kChDispHeight}; },
          [this] { vPlaceOnScreen(State().window); });
}

void CTlxPcPanelChDispDlg::vSetChannel(int kind, int number, const WCHAR* name) {
  vUpdate(
      [&] {
        m_state.state = kind;
        m_state.number = ChDispNumberText(kind, number);
        // The name is kept only for TV channels; other kinds clear it so OnPaint draws none.
        m_state.name = kind == kChDispTv && name != nullptr ? PanelJoinedName(name) : std::u16string();
      },
      [this] {
        vApplyDigits();
        Invalidate(FALSE);
      });
}

void CTlxPcPanelChDispDlg::vSetReception(BOOL on) {
  vUpdate(
      [&] {
        m_state.reception = on;
        // Losing reception drops the channel state, so vApplyDigits hides the digits and OnPaint
        // falls back to the default bitmaps.
        if (!on) m_state.state = kChDispNone;
      },
      [this] {
        vApplyReception();
        vApplyDigits();
        Invalidate(FALSE);
      });
}

void CTlxPcPanelChDispDlg::vSetTunerStatus(int value) {
  vUpdate([&] { m_state.tuner = value; },
          [this] {
            vApplyTuner();
            // Only the dialog's left part, from 0 to kChDispStripLeft, is repainted, without
            // erasing.
            const RECT left{0, 0, kChDispStripLeft, kChDispHeight};
            InvalidateRect(&left, FALSE);
          });
}

void CTlxPcPanelChDispDlg::vRedrawNow() {
  vOnGuiThread([this] { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); });
}

// --- Pictures ---

void CTlxPcPanelChDispDlg::vApplyDigits() {
  const SState state = State();
  for (int n = 0; n < 3; ++n) {
    // ChDispNumberText gives "5", "C50" or "--"; a short text leaves '\0' for the missing digits,
    // which nChDispDigitBitmap maps to 0, hiding those pictures ("5" shows one digit, two hidden).
    const char16_t character = n < static_cast<int>(state.number.size()) ? state.number[n] : u'\0';
    const UINT id = state.state != kChDispNone ? nChDispDigitBitmap(character) : 0;
    ShowPicture(m_digit[n], m_digitBitmap[n], id);
    // ShowPicture never shows, so a digit hidden by an earlier shorter number is shown again here.
    if (id != 0) m_digit[n].ShowWindow(SW_SHOW);
  }
}

void CTlxPcPanelChDispDlg::vApplyReception() {
  ShowPicture(m_reception, m_receptionBitmap, nChDispReceptionBitmap(State().reception != FALSE));
}

void CTlxPcPanelChDispDlg::vApplyTuner() { ShowPicture(m_tuner, m_tunerBitmap, nChDispTunerBitmap(State().tuner)); }

BOOL CTlxPcPanelChDispDlg::bMainMaximised() const {
  CWnd* main = AfxGetMainWnd();
  return main != nullptr && IsZoomed(main->GetSafeHwnd());
}

void CTlxPcPanelChDispDlg::vApplyMaximised() {
  const int look = bMainMaximised() ? 1 : 0;
  // The images are reloaded only when the look changes; the first call always loads, since -1
  // matches neither 0 nor 1.
  if (look == m_nMaximisedLook) return;
  // On failure m_nMaximisedLook keeps its old value, so the next call tries again.
  if (!SetLook(m_btnMaximize, look == 1 ? kRestoreLook : kMaximizeLook)) return;
  m_nMaximisedLook = look;
  m_btnMaximize.Invalidate(FALSE);
}

// --- Layout and painting ---

void CTlxPcPanelChDispDlg::OnSize(UINT type, int cx, int cy) {
  CTlxPcPanelOverlayDlg::OnSize(type, cx, cy);
  // OnSize can arrive during creation before DoDataExchange has bound the controls; then there is
  // nothing to move.
  if (m_btnClose.m_hWnd != nullptr) vLayOut(cx);
}

void CTlxPcPanelChDispDlg::vLayOut(int width) {
  const SChDispLayout layout = ChDispLayout(width);
  m_bNameVisible = layout.nameVisible;
  const RECT middle{kChDispMiddleLeft, 0, kChDispStripLeft, kChDispHeight};
  InvalidateRect(&middle, FALSE);
  m_reception.ShowWindow(layout.receptionVisible ? SW_SHOW : SW_HIDE);
  m_tuner.ShowWindow(layout.tunerVisible ? SW_SHOW : SW_HIDE);
  for (int n = 0; n < 3; ++n) vMoveCtrl(m_digit[n], kChDispDigitX[n], kChDispDigitY);
  // Right to left while growing and left to right while shrinking, so no
  // control passes over another.
  const struct {
    CWnd& control;
    int x;
  } places[] = {{m_tuner, layout.tuner},
                {m_reception, layout.reception},
                {m_btnMinimize, layout.minimize},
                {m_btnMaximize, layout.maximize},
                {m_btnClose, layout.close}};
  CRect now;
  m_btnClose.GetWindowRect(&now);
  ScreenToClient(&now);
  // Compares the close button's new x with where it is now: width 400 puts it at 371, and from 300
  // that counts as growing, so the close button moves first and the tuner last.
  const bool grew = layout.close > now.left;
  const int count = static_cast<int>(std::size(places));
  for (int n = 0; n < count; ++n) {
    const auto& place = places[grew ? count - 1 - n : n];
    vMoveCtrl(place.control, place.x, 0);
  }
  const int before = m_nMaximisedLook;
  vApplyMaximised();
  // Switching to the restore look repaints the whole bar; switching back repaints only the button.
  if (m_nMaximisedLook != before && m_nMaximisedLook == 1) Invalidate(FALSE);
}

void CTlxPcPanelChDispDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const SState state = State();
  const SChDispLayout layout = ChDispLayout(client.Width());
  // Example: at width 250 the middle part is clamp(53, 0, kChDispStripLeft - kChDispMiddleLeft)
  // wide, and the stretched strip starts right after it and runs to the client's right edge.
  DrawPart(dc, nChDispLeftBitmap(state.state), 0, kChDispMiddleLeft, false);
  DrawPart(dc, nChDispMiddleBitmap(state.state), kChDispMiddleLeft, layout.middleWidth, false);
  DrawPart(dc, 11301, layout.stripLeft, client.Width() - layout.stripLeft, true);
  // The name shows only for a TV channel, at a width where ChDispLayout keeps it clear of the
  // minimize button (width - 83 > kChDispStripLeft), and when it is not empty.
  if (state.state != kChDispTv || !m_bNameVisible || state.name.empty()) return;
  vDrawText(&dc, kNameRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX,
            CString(state.name.c_str()), kNameFace, kNameHeight, RGB(0xFF, 0xFF, 0xFF));
}

// --- Buttons and messages ---

void CTlxPcPanelChDispDlg::OnMinimizeButton() {
  bPostToMain(WM_SYSCOMMAND, SC_MINIMIZE, 0, kClassButtons, 587, kIdPostFailed);
}

void CTlxPcPanelChDispDlg::OnMaximizeButton() {
  // The main window's current state picks restore or maximize, matching the look vApplyMaximised
  // gave the button.
  if (bMainMaximised()) {
    bPostToMain(WM_SYSCOMMAND, SC_RESTORE, 0, kClassButtons, 567, kIdPostFailed);
  } else {
    bPostToMain(WM_SYSCOMMAND, SC_MAXIMIZE, 0, kClassButtons, 575, kIdPostFailed);
  }
}

void CTlxPcPanelChDispDlg::OnCloseButton() {
  bPostToMain(WM_SYSCOMMAND, SC_CLOSE, 0, kClassButtons, 600, kIdPostFailed);
}

void CTlxPcPanelChDispDlg::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CTlxPcPanelOverlayDlg::OnActivate(state, other, minimized);
  vExtendTimer();
}
