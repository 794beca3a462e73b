/*
 * Runs the control bar dialog. OnInitDialog loads each button's images and tooltips and lays out
 * both control groups. The controller's setters record values in m_state, then apply them to the
 * controls on the user-interface thread. The handlers turn clicks, menu commands, slider moves and
 * held volume buttons into posts to the main window, most of them after vExtendTimer so the panel
 * windows stay up. Layout comes from CtrlBarLayout and is redone on size, on show and in
 * vLayOutShown. Failures are recorded through vFail or bPostToMain with the bar's error class and
 * code.
 */
#include "panel/ctrl_bar_dlg.h"

#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_system.h"
#include "panel/collaborators.h"
#include "panel/ctrl_bar_ids.h"

using namespace ctrl_bar;

namespace {

constexpr UINT kTemplate = 20842;
// The bar's background, stretched across it.
constexpr UINT kBackground = 11029;
constexpr int kHelpLine = 1209;
// Passed to SetCmdInterval on both volume buttons in OnInitDialog.
constexpr int kVolumeRepeatMs = 200;

// A button's base images: normal, pressed, disabled and hover; the focus
// image is the normal one.
struct SImages {
  UINT normal;
  UINT pressed;
  UINT disabled;
  UINT hover;
};
constexpr SImages kConnectImages{11052, 11053, 11051, 11054};
constexpr SImages kConnectedImages{11056, 11057, 11055, 11058};
constexpr SImages kMuteImages{11068, 11069, 11067, 11070};
constexpr SImages kMutedImages{11072, 11073, 11072, 11074};

// FALSE when the button refuses its images; callers treat that as a failed image load.
BOOL SetImages(CTlxPcCmnImgTxtBtn& button, const SImages& images) {
  return button.bSetButtonBaseImg(images.normal, images.pressed, images.normal, images.disabled, images.hover);
}

// Bit 29 of a key message's lParam is the context code, which is set while ALT is held down.
constexpr LPARAM kAltHeld = 1 << 29;

// Null when there is no panel facade or the facade holds no wizard, so every caller must check
// before using it.
CTlxPcPanelWizardPort* Wizard() {
  CTlxPcPanelHost* panel = TlxPcPanelGetHost();
  return panel != nullptr ? panel->pGetWizard() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcPanelCtrlBarDlg, CTlxPcPanelOverlayDlg)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_SYSCOMMAND()
  ON_WM_HELPINFO()
  ON_COMMAND(kIdConnect, OnConnect)
  ON_COMMAND(kIdConnectDlg, OnConnectDlg)
  ON_COMMAND(kIdRemocon, OnRemocon)
  ON_COMMAND(kIdMultiSound, OnMultiSound)
  ON_COMMAND(kIdBitrate, OnBitrate)
  ON_COMMAND(kIdSetting, OnSetting)
  ON_COMMAND(kIdMute, OnMute)
  ON_COMMAND(kIdVolumeDownCommand, OnVolumeDownCommand)
  ON_COMMAND(kIdVolumeUpCommand, OnVolumeUpCommand)
  ON_COMMAND(kIdTopMost, OnTopMost)
  ON_COMMAND(kIdSupport, OnSupport)
  ON_COMMAND(kIdButtonMenu, OnButtonMenu)
  ON_MESSAGE(WM_TLXCMN_SENDCMD_PRESS, OnSendCmdPress)
  ON_MESSAGE(kWmSliderNotify, OnSliderNotify)
  ON_MESSAGE(kWmRestart, OnRestart)
END_MESSAGE_MAP()

CTlxPcPanelCtrlBarDlg::CTlxPcPanelCtrlBarDlg() : CTlxPcPanelOverlayDlg(kTemplate, 0, kHelpLine) {}

CTlxPcPanelCtrlBarDlg::~CTlxPcPanelCtrlBarDlg() = default;

// --- Life ---

BOOL CTlxPcPanelCtrlBarDlg::bCreateWindow(CWnd* movie) { return bCreateOverlay(movie); }

void CTlxPcPanelCtrlBarDlg::vDestroyWindow() {
  // Puts the cursor back and clears the hover picture before the window goes; without a window
  // there is nothing to restore.
  if (m_hWnd != nullptr) vShowGripHover(false);
  vDestroyOverlay();
}

void CTlxPcPanelCtrlBarDlg::DoDataExchange(CDataExchange* dx) {
  CTlxPcPanelOverlayDlg::DoDataExchange(dx);
  DDX_Control(dx, kIdConnect, m_btnConnect);
  DDX_Control(dx, kIdConnectDlg, m_btnConnectDlg);
  DDX_Control(dx, kIdRemocon, m_btnRemocon);
  DDX_Control(dx, kIdBitrate, m_btnBitrate);
  DDX_Control(dx, kIdMultiSound, m_btnMultiSound);
  DDX_Control(dx, kIdSetting, m_btnSetting);
  DDX_Control(dx, kIdMute, m_btnMute);
  DDX_Control(dx, kIdVolumeDown, m_btnVolumeDown);
  DDX_Control(dx, kIdVolumeUp, m_btnVolumeUp);
  DDX_Control(dx, kIdGrip, m_grip);
  DDX_Control(dx, kIdSlider, m_slider);
}

BOOL CTlxPcPanelCtrlBarDlg::OnInitDialog() {
  CTlxPcPanelOverlayDlg::OnInitDialog();
  const struct {
    CTlxPcCmnImgTxtBtn& button;
    SImages images;
    UINT tip;
  } buttons[] = {
      {m_btnConnect, kConnectImages, 22049},
      {m_btnConnectDlg, {11081, 11082, 11080, 11083}, 22060},
      {m_btnRemocon, {11035, 11036, 11034, 11037}, 22051},
      {m_btnBitrate, {11031, 11032, 11030, 11033}, 22052},
      {m_btnMultiSound, {11064, 11065, 11063, 11066}, 22053},
      {m_btnSetting, {11039, 11040, 11038, 11041}, 22054},
      {m_btnMute, kMuteImages, 22055},
      {m_btnVolumeDown, {11043, 11044, 11042, 11045}, 22057},
      {m_btnVolumeUp, {11047, 11048, 11046, 11049}, 22058},
  };
  // Starts from the two grip bitmaps. The loop below can only clear the flag, so bIsComplete
  // reports TRUE only if every image loaded.
  m_bImagesLoaded = m_gripNormal.LoadBitmap(11027) && m_gripHover.LoadBitmap(11028);
  for (const auto& b : buttons) {
    if (!SetImages(b.button, b.images)) m_bImagesLoaded = FALSE;
    // Tooltips are still set for a button whose images failed.
    b.button.bSetToolTipText(b.tip);
  }
  // Both volume buttons report presses through WM_TLXCMN_SENDCMD_PRESS with their own control id,
  // which OnSendCmdPress matches.
  m_btnVolumeDown.SetBtnResID(kIdVolumeDown).SetCmdInterval(kVolumeRepeatMs);
  m_btnVolumeUp.SetBtnResID(kIdVolumeUp).SetCmdInterval(kVolumeRepeatMs);
  m_grip.SetBitmap(&m_gripNormal);
  m_slider.BuildBackItem(11010, 11009);
  m_slider.BuildThumbItem(11012, 11011, 11013);
  m_slider.SetRange(0, kCtrlBarSliderMax);
  m_slider.SetPos(kCtrlBarSliderStart);
  // Slider moves arrive as kWmSliderNotify, handled by OnSliderNotify.
  m_slider.SetNotifyParent(TRUE, kWmSliderNotify);
  // The connect dialog's button starts hidden; vShowConnectDlgButton swaps it with the connect
  // button, which shares its place.
  m_btnConnectDlg.ShowWindow(SW_HIDE);
  vLayOutLeft();
  // m_lastClient lets OnSize tell whether the bar grew or shrank.
  GetClientRect(&m_lastClient);
  // true lays the right group out right to left, as for a bar that grew.
  vLayOutRight(m_lastClient.Width(), true);
  // FALSE from OnInitDialog means the dialog does not set the initial focus itself.
  return FALSE;
}

BOOL CTlxPcPanelCtrlBarDlg::bIsComplete() { return m_bImagesLoaded; }

// --- Operations ---

CTlxPcPanelCtrlBarDlg::SState CTlxPcPanelCtrlBarDlg::State() const {
  // Returns a copy taken under the lock, so callers on any thread see one consistent snapshot.
  std::lock_guard lock(m_stateLock);
  return m_state;
}

void CTlxPcPanelCtrlBarDlg::vShow(BOOL show) {
  // The apply step reads State() again instead of capturing `show`, so it acts on the latest value
  // set.
  vUpdate([&] { m_state.shown = show; }, [this] { vShowOverlay(State().shown); });
}

void CTlxPcPanelCtrlBarDlg::vPlace(const RECT& area) {
  // The bar covers the bottom 40 pixels of the area plus 2 beyond its left, right and bottom
  // edges; for area {100, 200, 740, 680} the window is {98, 640, 742, 682}, 644 by 42.
  vUpdate([&] { m_state.window = RECT{area.left - 2, area.bottom - 40, area.right + 2, area.bottom + 2}; },
          [this] {
            RECT window = State().window;
            vPlaceOnScreen(window);
            // The connect dialog follows the bar, so it stays over it after a resize.
            if (CTlxPcPanelWizardPort* wizard = Wizard()) wizard->vMoveConnectDialog(&window);
          });
}

void CTlxPcPanelCtrlBarDlg::vGetWindowRect(RECT& rect) { rect = State().window; }

void CTlxPcPanelCtrlBarDlg::vSetConnected(BOOL connected) {
  vUpdate([&] { m_state.connected = connected; }, [this] { vApplyConnected(); });
}

// Reads the recorded state, not an argument, so a later vSetConnected wins even if applied out of
// order.
void CTlxPcPanelCtrlBarDlg::vApplyConnected() {
  const BOOL connected = State().connected;
  // On failure the tooltip and redraw are skipped, and the recorded failure differs for the
  // connected and the disconnected images.
  if (!SetImages(m_btnConnect, connected ? kConnectedImages : kConnectImages)) {
    vFail(kClassBar, connected ? 282 : 273, kIdFailed);
    return;
  }
  m_btnConnect.bSetToolTipText(connected ? 22050 : 22049);
  m_btnConnect.Invalidate(FALSE);
}

void CTlxPcPanelCtrlBarDlg::vSetVolume(int volume, BOOL muted) {
  vUpdate(
      [&] {
        m_state.volume = volume;
        m_state.muted = muted;
      },
      [this] { vApplyVolume(); });
}

// Updates the mute button's images and tooltip first; on failure it returns before touching the
// slider.
void CTlxPcPanelCtrlBarDlg::vApplyVolume() {
  const SState state = State();
  if (!SetImages(m_btnMute, state.muted ? kMutedImages : kMuteImages)) {
    vFail(kClassBar, state.muted ? 307 : 298, kIdFailed);
    return;
  }
  m_btnMute.bSetToolTipText(state.muted ? 22056 : 22055);
  m_btnMute.Invalidate(FALSE);
  // m_nShownVolume starts at -1, so the first call always moves the slider; afterwards the slider
  // is moved only when the volume changed.
  if (state.volume == m_nShownVolume) return;
  m_nShownVolume = state.volume;
  // The conversion clamps the volume to the panel's range and divides by the step, so a volume
  // between two steps takes the lower position.
  m_slider.SetPos(nCtrlBarSliderOfVolume(state.volume));
  m_slider.Invalidate(FALSE);
}

void CTlxPcPanelCtrlBarDlg::vShowConnectDlgButton(BOOL show) {
  vUpdate([&] { m_state.connectDlgShown = show; }, [this] { vApplyConnectDlgButton(); });
}

void CTlxPcPanelCtrlBarDlg::vApplyConnectDlgButton() {
  const BOOL show = State().connectDlgShown;
  // The two buttons sit at the same place, so exactly one of them shows.
  m_btnConnect.ShowWindow(show ? SW_HIDE : SW_SHOW);
  m_btnConnectDlg.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CTlxPcPanelCtrlBarDlg::vEnableConnect(BOOL enable) { vApplyEnabled(kConnect, enable); }
void CTlxPcPanelCtrlBarDlg::vEnableRemocon(BOOL enable) { vApplyEnabled(kRemocon, enable); }
void CTlxPcPanelCtrlBarDlg::vEnableSetting(BOOL enable) { vApplyEnabled(kSetting, enable); }
void CTlxPcPanelCtrlBarDlg::vEnableBitrate(BOOL enable) { vApplyEnabled(kBitrate, enable); }
void CTlxPcPanelCtrlBarDlg::vEnableMultiSound(BOOL enable) { vApplyEnabled(kMultiSound, enable); }
void CTlxPcPanelCtrlBarDlg::vEnableVolume(BOOL enable) { vApplyEnabled(kVolume, enable); }
void CTlxPcPanelCtrlBarDlg::vEnableConnectDlgButton(BOOL enable) { vApplyEnabled(kConnectDlg, enable); }

// The state first; the controls follow it on the user-interface thread, the
// volume group redrawn at once.
void CTlxPcPanelCtrlBarDlg::vApplyEnabled(eGroup group, BOOL enable) {
  // The enabled flag is kept per group in m_state.enabled; `group` is captured by value because
  // the apply step may run after this call returns.
  vUpdate([&] { m_state.enabled[group] = enable; },
          [this, group] {
            // Reads the flag back from the state instead of using `enable`, so the latest call
            // wins.
            const BOOL on = bGroupEnabled(group);
            for (CWnd* button : GroupButtons(group)) {
              button->EnableWindow(on);
              if (group == kVolume) button->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            }
          });
}

// Rebuilt on each call; the volume group has three buttons and the rest have one.
std::vector<CWnd*> CTlxPcPanelCtrlBarDlg::GroupButtons(eGroup group) {
  switch (group) {
    case kConnect:
      return {&m_btnConnect};
    case kRemocon:
      return {&m_btnRemocon};
    case kSetting:
      return {&m_btnSetting};
    case kBitrate:
      return {&m_btnBitrate};
    case kMultiSound:
      return {&m_btnMultiSound};
    case kVolume:
      return {&m_btnMute, &m_btnVolumeDown, &m_btnVolumeUp};
    case kConnectDlg:
      return {&m_btnConnectDlg};
    // kGroups and any other value give no buttons, so enabling them changes nothing on screen.
    default:
      return {};
  }
}

BOOL CTlxPcPanelCtrlBarDlg::bGroupEnabled(eGroup group) const { return State().enabled[group]; }

void CTlxPcPanelCtrlBarDlg::vLayOutShown() {
  vOnGuiThread([this] {
    vLayOutLeft();
    CRect client;
    GetClientRect(&client);
    // false moves the right group left to right.
    vLayOutRight(client.Width(), false);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  });
}

void CTlxPcPanelCtrlBarDlg::vRedrawNow() {
  vOnGuiThread([this] { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); });
}

// --- Layout and painting ---

BOOL CTlxPcPanelCtrlBarDlg::bMainMaximised() const {
  // FALSE when there is no main window.
  CWnd* main = AfxGetMainWnd();
  return main != nullptr && IsZoomed(main->GetSafeHwnd());
}

void CTlxPcPanelCtrlBarDlg::vLayOutLeft() {
  // Width 0 because only the left group's fields are used here, and they do not depend on width.
  const SCtrlBarLayout layout = CtrlBarLayout(0, GetTVTunerEnabled(), bMainMaximised() != FALSE);
  vMoveCtrl(m_btnConnect, layout.connect, 0);
  // The connect dialog's button takes the connect button's place.
  vMoveCtrl(m_btnConnectDlg, layout.connect, 0);
  vMoveCtrl(m_btnRemocon, layout.remocon, 0);
  vMoveCtrl(m_btnBitrate, layout.bitrate, 0);
  vMoveCtrl(m_btnMultiSound, layout.multiSound, 0);
  m_btnMultiSound.ShowWindow(layout.multiSoundShown ? SW_SHOW : SW_HIDE);
  vMoveCtrl(m_btnSetting, layout.setting, 0);
}

// Moved right to left while the bar grows and left to right while it
// shrinks, so no control passes over another.
void CTlxPcPanelCtrlBarDlg::vLayOutRight(int width, bool grew) {
  // The layout depends on the tuner setting and the main window's maximised state as well as the
  // width.
  const SCtrlBarLayout layout = CtrlBarLayout(width, GetTVTunerEnabled(), bMainMaximised() != FALSE);
  const struct {
    CWnd& control;
    int x;
    int y;
    bool shown;
  } places[] = {
      {m_btnMute, layout.mute, 0, layout.muteShown},
      {m_btnVolumeDown, layout.volumeDown, 0, layout.volumeShown},
      {m_slider, layout.slider, kCtrlBarSliderY, layout.sliderShown},
      {m_btnVolumeUp, layout.volumeUp, 0, layout.volumeShown},
      {m_grip, layout.grip, kCtrlBarGripY, layout.gripShown},
  };
  // Example: with the five entries and grew true, n = 0 picks places[4] (the grip), then the
  // volume up button, slider, volume down and mute.
  const int count = static_cast<int>(std::size(places));
  for (int n = 0; n < count; ++n) {
    const auto& place = places[grew ? count - 1 - n : n];
    vMoveCtrl(place.control, place.x, place.y);
    place.control.ShowWindow(place.shown ? SW_SHOW : SW_HIDE);
  }
}

// The connect dialog stays open through a change of size (full screen and
// back, or the user sizing the player): vPlace moves it with the bar.
void CTlxPcPanelCtrlBarDlg::OnSize(UINT type, int cx, int cy) {
  CTlxPcPanelOverlayDlg::OnSize(type, cx, cy);
  // Until DDX has attached the controls there is nothing to lay out; a size message can arrive
  // before that.
  if (m_btnConnect.m_hWnd == nullptr) return;
  // Example: going from 600 to 800 pixels wide gives grew true.
  vLayOutRight(cx, cx > m_lastClient.Width());
  m_lastClient = CRect(0, 0, cx, cy);
}

void CTlxPcPanelCtrlBarDlg::OnShowWindow(BOOL show, UINT status) {
  CTlxPcPanelOverlayDlg::OnShowWindow(show, status);
  // Hiding needs no layout.
  if (!show || m_btnConnect.m_hWnd == nullptr) return;
  // Laid out again on each show, because the tuner setting or the maximised state may have changed
  // while hidden.
  vLayOutLeft();
  CRect client;
  GetClientRect(&client);
  vLayOutRight(client.Width(), false);
}

void CTlxPcPanelCtrlBarDlg::OnPaint() {
  CPaintDC dc(this);
  CBitmap strip;
  // The strip is loaded on every paint; if it cannot be loaded nothing is drawn.
  if (!strip.LoadBitmap(kBackground)) return;
  BITMAP size{};
  strip.GetBitmap(&size);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(&strip);
  // Stretched only across the width; the height stays the bitmap's own.
  dc.StretchBlt(0, 0, client.Width(), size.bmHeight, &memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
  // The strip is selected out before `strip` and `memory` are destroyed.
  memory.SelectObject(old);
}

// A maximised player fills the screen without its border.
void CTlxPcPanelCtrlBarDlg::OnWindowPosChanged(WINDOWPOS* pos) {
  CTlxPcPanelOverlayDlg::OnWindowPosChanged(pos);
  CWnd* main = AfxGetMainWnd();
  // Acts only while the main window is maximised.
  if (main == nullptr || !IsZoomed(main->GetSafeHwnd())) return;
  // 8 more than the screen each way, placed at -4, -4, so 4 pixels of border lie off each edge; at
  // 1920 by 1080 the frame becomes (-4, -4, 1924, 1084).
  const int width = GetSystemMetrics(SM_CXSCREEN) + 8;
  const int height = GetSystemMetrics(SM_CYSCREEN) + 8;
  CRect frame;
  main->GetWindowRect(&frame);
  // When the frame already has that rectangle it is left alone, so this message does not keep
  // moving it.
  if (frame == CRect(-4, -4, width - 4, height - 4)) return;
  main->SetWindowPos(nullptr, -4, -4, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- The size grip ---

void CTlxPcPanelCtrlBarDlg::OnMouseMove(UINT flags, CPoint point) {
  // The bar does not drag the player: only its grip sizes it.
  CDialog::OnMouseMove(flags, point);
  CRect client;
  GetClientRect(&client);
  // No grip hover while maximised, matching the hidden grip.
  const bool over = !bMainMaximised() && bCtrlBarOnSizeGrip(point.x, point.y, client.right, client.bottom);
  vShowGripHover(over);
  // Only a left-button drag that starts on the grip begins sizing.
  if (!over || (flags & MK_LBUTTON) == 0) return;
  ClientToScreen(&point);
  // WM_NCLBUTTONDOWN with HTBOTTOMRIGHT makes the system size the main window from its
  // bottom-right corner, and it expects screen coordinates.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, MAKELPARAM(point.x, point.y));
}

void CTlxPcPanelCtrlBarDlg::OnMouseLeave() {
  CTlxPcPanelOverlayDlg::OnMouseLeave();
  vShowGripHover(false);
}

void CTlxPcPanelCtrlBarDlg::vShowGripHover(bool over) {
  // Only a change of state acts, so the saved cursor is not overwritten by the sizing cursor.
  if (over == m_bGripHover) return;
  m_bGripHover = over;
  m_grip.SetBitmap(over ? &m_gripHover : &m_gripNormal);
  if (over) {
    // Asks for the mouse-leave notification that turns the hover off in OnMouseLeave.
    TrackMouseLeave();
    m_previousCursor = SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
  } else {
    // Restores the cursor saved when the hover began.
    SetCursor(m_previousCursor);
  }
}

// --- Keys ---

BOOL CTlxPcPanelCtrlBarDlg::PreTranslateMessage(MSG* msg) {
  // Sent to the bar while it has focus; it is posted to the frame and consumed so the bar's own
  // system menu never opens.
  if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_SPACE && (msg->lParam & kAltHeld) != 0) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_TLXAPP_SYSMENU, 0, 0);
    return TRUE;
  }
  return CTlxPcPanelOverlayDlg::PreTranslateMessage(msg);
}

// Alt+Space opens the frame's system menu, not the bar's own.
void CTlxPcPanelCtrlBarDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // The low four bits of a system command id are reserved by Windows, so they are masked before
  // comparing; an lParam of VK_SPACE marks ALT+Space.
  if ((id & 0xFFF0) == SC_KEYMENU && lParam == VK_SPACE) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_TLXAPP_SYSMENU, 0, 0);
    return;
  }
  CTlxPcPanelOverlayDlg::OnSysCommand(id, lParam);
}

// --- Buttons and commands ---

void CTlxPcPanelCtrlBarDlg::vCommandPost(UINT message, WPARAM wParam, LPARAM lParam, int line) {
  vExtendTimer();
  // The failure is recorded with the bar's class, the given line and the post-failed code.
  bPostToMain(message, wParam, lParam, kClassBar, line, kIdPostFailed);
}

void CTlxPcPanelCtrlBarDlg::OnConnect() {
  // The button's action follows the recorded connected state: disconnect while connected, connect
  // otherwise.
  const BOOL connected = State().connected;
  vCommandPost(connected ? WM_TLXAPP_DISCONNECT : WM_TLXAPP_CONNECT, 0, 0, connected ? 718 : 708);
}

void CTlxPcPanelCtrlBarDlg::OnConnectDlg() {
  vExtendTimer();
  if (CTlxPcPanelWizardPort* wizard = Wizard()) wizard->bShowConnectDialog(0, nullptr);
  // Runs even when there is no wizard, putting the connect button back in its place.
  vShowConnectDlgButton(FALSE);
}

void CTlxPcPanelCtrlBarDlg::OnRemocon() {
  CTlxPcPanelHost* panel = TlxPcPanelGetHost();
  CTlxPcPanelRemoconPort* remocon = panel != nullptr ? panel->pGetRemocon() : nullptr;
  // With no facade or no remote-control interface the window counts as hidden, so the post asks to
  // show it.
  const BOOL shown = remocon != nullptr && remocon->bGetRcnDlgDispFlag() != 0;
  // wParam toggles: FALSE hides a shown remote window and TRUE shows a hidden one.
  vCommandPost(WM_TLXAPP_SHOWREMOCON, shown ? FALSE : TRUE, 0, 738);
}

void CTlxPcPanelCtrlBarDlg::OnMultiSound() {
  // Posted without vExtendTimer, unlike the other buttons.
  bPostToMain(WM_TLXAPP_MULTISOUND, 0, 0, kClassBar, 756, kIdPostFailed);
}

void CTlxPcPanelCtrlBarDlg::OnBitrate() { vCommandPost(WM_TLXAPP_BITRATE, 0, 0, 776); }

void CTlxPcPanelCtrlBarDlg::OnSetting() { vCommandPost(WM_TLXAPP_SETTING, 0, 0, 799); }

void CTlxPcPanelCtrlBarDlg::OnMute() { vCommandPost(WM_TLXAPP_MUTE, 0, 0, 887); }

// The menu's volume commands press the bar's volume buttons once.
void CTlxPcPanelCtrlBarDlg::OnVolumeDownCommand() {
  vExtendTimer();
  // The menu command is posted to the bar itself as a press of the volume down button, so it takes
  // the same path through OnSendCmdPress as a click.
  if (!PostMessage(WM_TLXCMN_SENDCMD_PRESS, WM_TLXCMN_SENDCMD_PRESS, kIdVolumeDown)) {
    vFail(kClassBar, 867, kIdPostFailed);
  }
}

void CTlxPcPanelCtrlBarDlg::OnVolumeUpCommand() {
  vExtendTimer();
  if (!PostMessage(WM_TLXCMN_SENDCMD_PRESS, WM_TLXCMN_SENDCMD_PRESS, kIdVolumeUp)) {
    vFail(kClassBar, 850, kIdPostFailed);
  }
}

LRESULT CTlxPcPanelCtrlBarDlg::OnSendCmdPress(WPARAM, LPARAM lParam) {
  // lParam carries the pressed button's id; any other id posts nothing.
  if (lParam == kIdVolumeDown) vCommandPost(WM_TLXAPP_SETVOLUME, 0, TLXAPP_VOLUME_DOWN, 828);
  if (lParam == kIdVolumeUp) vCommandPost(WM_TLXAPP_SETVOLUME, 0, TLXAPP_VOLUME_UP, 817);
  return 0;
}

LRESULT CTlxPcPanelCtrlBarDlg::OnSliderNotify(WPARAM, LPARAM) {
  // Sends the slider's position at the time of the notification, converted by TlxAppVolumeLevel.
  vCommandPost(WM_TLXAPP_SETVOLUME, 0, TlxAppVolumeLevel(m_slider.GetPos()), 1083);
  return 0;
}

void CTlxPcPanelCtrlBarDlg::OnTopMost() { vCommandPost(WM_TLXAPP_TOPMOST, 0, 0, 1183); }

void CTlxPcPanelCtrlBarDlg::OnSupport() {
  vExtendTimer();
  // Recorded under the support class with the general failure code, not the bar's post-failed
  // code.
  bPostToMain(WM_TLXAPP_OPENSUPPORT, 0, 0, kClassSupport, 1196, kIdFailed);
}

BOOL CTlxPcPanelCtrlBarDlg::OnHelpInfo(HELPINFO* info) {
  // Any help request counts as user activity before the default help handling.
  vExtendTimer();
  return CTlxPcPanelOverlayDlg::OnHelpInfo(info);
}
