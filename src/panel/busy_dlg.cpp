/*
 * Is the busy dialog's window side: it carries out what its step machine asks and feeds the
 * machine every event. The controller's static completions get the dialog back from their user
 * pointer and pass each event to m_steps as one column. Calls the steps make on another thread are
 * posted to the window recorded in m_hRunWnd, and the user-interface thread then does the work.
 * The panel clock's timers are kept in a map shared by every dialog under one lock. That map takes
 * the clock's timer id back to the dialog and step timer that set it.
 */
#include "panel/busy_dlg.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "messages/tlx_pc_message.h"
#include "mfc/keys.h"
#include "mfc/shell.h"
#include "panel/collaborators.h"
#include "panel/hot_keys.h"
#include "panel/panel_draw.h"
#include "panel/tlx_pc_panel_if.h"
#include "win32/threads.h"

IMPLEMENT_DYNAMIC(CTlxPcPanelBusyDlg, CDialog)

namespace {

constexpr UINT kTemplate = 20840;
constexpr int kCancel = 21563;
constexpr int kProgressText = 21638;
// The splash: its picture and the version written on it.
constexpr UINT kSplash = 11075;
constexpr UINT kVersionPrefix = 20872;
constexpr UINT kVersionFace = 20950;
constexpr int kVersionX = 15;
constexpr int kVersionY = 135;
constexpr int kVersionHeight = 12;
// Written as a COLORREF, so its bytes are read in blue, green, red order.
constexpr COLORREF kVersionColour = 0xB4B4B4;

// The view's work handed to the user-interface thread.
constexpr UINT WM_TLXBUSY_SHOWCANCEL = WM_APP + 1;  // (show, 0)
// The poster allocates the string and OnQueuedText takes ownership of it and deletes it.
constexpr UINT WM_TLXBUSY_TEXT = WM_APP + 2;        // (0, std::u16string*), the receiver frees it
constexpr UINT WM_TLXBUSY_MESSAGE = WM_APP + 3;     // (message id, 0)
constexpr UINT WM_TLXBUSY_UPDATE = WM_APP + 4;      // (0, 0)

// The panel clock's timers of the busy dialogs, by the clock's id: the
// dialog and the step machine's id.
struct ClockTimer {
  CTlxPcPanelBusyDlg* dialog;
  UINT_PTR id;
};
// Taken by every access to g_timers: timers are set and killed from whichever thread runs the
// steps' effects, and fired from the clock.
std::mutex g_timersLock;
std::map<UINT_PTR, ClockTimer> g_timers;

// user is the dialog's own this, passed as the last field of the steps' callbacks in the
// constructor.
CTlxPcPanelBusyDlg& Of(void* user) { return *static_cast<CTlxPcPanelBusyDlg*>(user); }

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcPanelBusyDlg, CDialog)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_COMMAND(kCancel, OnCancelButton)
  ON_MESSAGE(WM_HOTKEY, OnHotKey)
  ON_MESSAGE(WM_TLXBUSY_SHOWCANCEL, OnQueuedShowCancel)
  ON_MESSAGE(WM_TLXBUSY_TEXT, OnQueuedText)
  ON_MESSAGE(WM_TLXBUSY_MESSAGE, OnQueuedMessage)
  ON_MESSAGE(WM_TLXBUSY_UPDATE, OnQueuedUpdate)
END_MESSAGE_MAP()

CTlxPcPanelBusyDlg::CTlxPcPanelBusyDlg(CTlxPcPanelBusyRequests& controller)
    : CDialog(kTemplate),
      m_steps(controller, *this,
              {&CTlxPcPanelBusyDlg::OnStartUpDone, &CTlxPcPanelBusyDlg::OnCleanupDone,
               &CTlxPcPanelBusyDlg::OnConnectDone, &CTlxPcPanelBusyDlg::OnDisconnectDone,
               &CTlxPcPanelBusyDlg::OnProgress, this}) {}

// After this, a clock firing for this dialog finds no entry and returns without touching the
// object.
CTlxPcPanelBusyDlg::~CTlxPcPanelBusyDlg() {
  std::lock_guard lock(g_timersLock);
  std::erase_if(g_timers, [this](const auto& entry) { return entry.second.dialog == this; });
}

int CTlxPcPanelBusyDlg::nRun(int mode, int transparency) {
  // Recorded before anything else, so bOnUiThread is right for every view call of this run.
  m_dwUiThread = GetCurrentThreadId();
  m_nTransparency = transparency;
  m_steps.vBegin(mode);
  const INT_PTR modal = DoModal();
  // The steps turn the modal result into the run's answer and drop any timer still running.
  return m_steps.nEnd(modal);
}

void CTlxPcPanelBusyDlg::OnStartUpDone(BOOL, int errorId, void* user) {
  // Each completion becomes the event of its column, carrying the error id; whatever the flag
  // says, only the error id is passed on.
  Of(user).m_steps.vDone(kBusyColumnStartUpDone, errorId);
}

void CTlxPcPanelBusyDlg::OnCleanupDone(BOOL, int errorId, void* user) {
  Of(user).m_steps.vDone(kBusyColumnCleanupDone, errorId);
}

void CTlxPcPanelBusyDlg::OnConnectDone(BOOL, int errorId, void* user) {
  Of(user).m_steps.vDone(kBusyColumnConnectDone, errorId);
}

void CTlxPcPanelBusyDlg::OnDisconnectDone(BOOL, int errorId, void* user) {
  Of(user).m_steps.vDone(kBusyColumnDisconnectDone, errorId);
}

void CTlxPcPanelBusyDlg::OnProgress(const WCHAR* text, void* user) { Of(user).m_steps.vProgress(text); }

BOOL CTlxPcPanelBusyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Set before the steps start, so posts from other threads made during the first effects reach
  // this window.
  m_hRunWnd = m_hWnd;
  const int mode = m_steps.nGetMode();
  if (mode != 0) {
    vSetProgressMessage(kBusyPleaseWait);
    // 100 leaves the window opaque; any other value makes it layered with that alpha.
    if (m_nTransparency != 100) {
      ModifyStyleEx(0, WS_EX_LAYERED);
      SetLayeredWindowAttributes(0, TlxPcPanelAlpha(m_nTransparency), LWA_ALPHA);
    }
  } else {
    // The splash: the picture alone, without a caption.
    ModifyStyle(WS_CAPTION, 0);
    CBitmap splash;
    BITMAP size{};
    // The window takes the picture's size only when the bitmap loads; otherwise it keeps the
    // template's size.
    if (splash.LoadBitmap(kSplash) && splash.GetBitmap(&size) != 0) {
      SetWindowPos(nullptr, 0, 0, size.bmWidth, size.bmHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
  }
  CenterWindow(AfxGetMainWnd());
  // The steps start only once the window exists, since their first effects show, hide and write
  // its controls.
  m_steps.vStart();
  ShowWindow(SW_SHOW);
  UpdateWindow();
  return TRUE;
}

// Empty, so the dialog's Enter does not end the run; only the steps' close does.
void CTlxPcPanelBusyDlg::OnOK() {}

void CTlxPcPanelBusyDlg::OnClose() {}

void CTlxPcPanelBusyDlg::OnDestroy() {
  // Hot keys are registered only by the start-up mode's start, so only mode 0 has any to remove.
  if (m_steps.nGetMode() == 0) {
    UnregisterHotKey(m_hWnd, kBusyHotKeyEnter);
    UnregisterHotKey(m_hWnd, kBusyHotKeyEscape);
  }
  // Cleared so posts made after the window goes are dropped rather than sent to a handle that no
  // longer belongs to it.
  m_hRunWnd = nullptr;
  CDialog::OnDestroy();
}

void CTlxPcPanelBusyDlg::OnPaint() {
  // Every mode other than 0 draws as a normal dialog.
  if (m_steps.nGetMode() != 0) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  TlxPcPanelDrawBitmap(&dc, kSplash, 0, 0);
  CString version;
  if (CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance()) panel->vGetVersion(version);
  CString text;
  text.LoadString(kVersionPrefix);
  text += TlxPcPanelSplashVersion(version);
  TlxPcPanelDrawFaceText(&dc, GetFont(), kVersionX, kVersionY, text, kVersionFace, kVersionHeight, kVersionColour);
}

BOOL CTlxPcPanelBusyDlg::PreTranslateMessage(MSG* msg) {
  // Alt+F4 is consumed here, so the window manager's close never reaches the dialog from the
  // keyboard.
  if (bPanelIsAltF4(*msg)) return TRUE;
  if (msg->message != WM_KEYDOWN) return FALSE;
  switch (msg->wParam) {
    case VK_TAB:
      // Tab goes through normal dialog handling so focus can still move.
      return FALSE;
    case VK_RETURN:
    case VK_SPACE: {
      CWnd* cancel = GetDlgItem(kCancel);
      // The cancel button acts only when it has the focus and can be seen and used; any other
      // Enter or Space is swallowed.
      if (cancel != nullptr && GetFocus() == cancel && cancel->IsWindowVisible() && cancel->IsWindowEnabled()) {
        OnCancelButton();
      }
      return TRUE;
    }
    default:
      // Every other key down, Escape among them, is consumed, so the dialog's own cancel handling
      // never sees it.
      return TRUE;
  }
}

void CTlxPcPanelBusyDlg::OnCancelButton() { m_steps.vCancel(); }

LRESULT CTlxPcPanelBusyDlg::OnHotKey(WPARAM id, LPARAM) {
  // Only the two ids this dialog registers count; in mode 0 the steps treat either as the splash
  // time ending.
  if (id == kBusyHotKeyEnter || id == kBusyHotKeyEscape) m_steps.vHotKey();
  return 0;
}

// --- The view ---

BOOL CTlxPcPanelBusyDlg::bOnUiThread() const { return GetCurrentThreadId() == m_dwUiThread; }

void CTlxPcPanelBusyDlg::vQueue(UINT message, WPARAM wParam, LPARAM lParam) {
  // Read once, so a window torn down between the check and the post is not read twice; with no run
  // on, the work is dropped.
  const HWND window = m_hRunWnd;
  if (window != nullptr) ::PostMessage(window, message, wParam, lParam);
}

void CTlxPcPanelBusyDlg::vShowCancel(BOOL show) {
  if (!bOnUiThread()) {
    vQueue(WM_TLXBUSY_SHOWCANCEL, show, 0);
    return;
  }
  vApplyShowCancel(show);
}

void CTlxPcPanelBusyDlg::vHideProgress() {
  if (CWnd* text = GetDlgItem(kProgressText)) text->ShowWindow(SW_HIDE);
}

void CTlxPcPanelBusyDlg::vSetProgressMessage(UINT id) {
  // Only the id crosses threads; OnQueuedMessage calls this again on the user-interface thread,
  // where the text is loaded.
  if (!bOnUiThread()) {
    vQueue(WM_TLXBUSY_MESSAGE, id, 0);
    return;
  }
  CString text;
  bTlxPcGetMessage(id, text);
  vApplyText(text);
}

void CTlxPcPanelBusyDlg::vSetProgressText(const std::u16string& text) {
  if (bOnUiThread()) {
    vApplyText(CString(text.c_str()));
    return;
  }
  const HWND window = m_hRunWnd;
  // A heap copy, because the caller's string may be gone when the message is handled.
  auto* copy = new std::u16string(text);
  if (window == nullptr ||
      !::PostMessage(window, WM_TLXBUSY_TEXT, 0, reinterpret_cast<LPARAM>(copy),
                     [](WPARAM, LPARAM record) { delete reinterpret_cast<std::u16string*>(record); })) {
    // With no window, or a post that fails, nothing will free the copy, so it is freed here.
    delete copy;
  }
}

void CTlxPcPanelBusyDlg::vUpdate() {
  if (!bOnUiThread()) {
    vQueue(WM_TLXBUSY_UPDATE, 0, 0);
    return;
  }
  UpdateWindow();
}

void CTlxPcPanelBusyDlg::vStartTimer(UINT_PTR id, UINT ms) {
  // The lock is held across SetTimer, so a firing that comes at once waits in OnClockTimer until
  // its entry is recorded.
  std::lock_guard lock(g_timersLock);
  const UINT_PTR clockId = TlxPcPanelGetCollaborators().pClock->SetTimer(0, ms, &CTlxPcPanelBusyDlg::OnClockTimer);
  // A clock id of 0 means no timer was set, and nothing is recorded.
  if (clockId != 0) g_timers[clockId] = {this, id};
}

void CTlxPcPanelBusyDlg::vKillTimer(UINT_PTR id) {
  std::lock_guard lock(g_timersLock);
  for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
    // Only this dialog's timer with the steps' id is killed; other dialogs' entries stay.
    if (it->second.dialog != this || it->second.id != id) continue;
    TlxPcPanelGetCollaborators().pClock->KillTimer(it->first);
    g_timers.erase(it);
    // Returns straight away, because erase has made the iterator invalid.
    return;
  }
}

void CTlxPcPanelBusyDlg::OnClockTimer(HWND, UINT, UINT_PTR clockId, DWORD) {
  ClockTimer timer;
  {
    std::lock_guard lock(g_timersLock);
    const auto it = g_timers.find(clockId);
    if (it == g_timers.end()) return;
    // The entry is copied and the lock released before calling in, because the steps' effects call
    // vKillTimer, which takes this lock again.
    timer = it->second;
  }
  timer.dialog->m_steps.vTimer(timer.id);
}

void CTlxPcPanelBusyDlg::vRegisterHotKeys() {
  // Registered for this window only, in mode 0; OnDestroy removes them.
  RegisterHotKey(m_hWnd, kBusyHotKeyEnter, 0, VK_RETURN);
  RegisterHotKey(m_hWnd, kBusyHotKeyEscape, 0, VK_ESCAPE);
}

// Posted even on the user-interface thread, so the close happens after the effects still running;
// the default cancel then ends the modal loop.
void CTlxPcPanelBusyDlg::vClose() { vQueue(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

// Blocks the calling thread for the given time through the panel's clock.
void CTlxPcPanelBusyDlg::vSleep(DWORD ms) { TlxPcPanelGetCollaborators().pClock->Sleep(ms); }

void CTlxPcPanelBusyDlg::vApplyShowCancel(BOOL show) {
  CWnd* cancel = GetDlgItem(kCancel);
  if (cancel == nullptr) return;
  // Enabled and shown together, so a hidden cancel button can never be activated by the keyboard
  // either.
  cancel->EnableWindow(show);
  cancel->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CTlxPcPanelBusyDlg::vApplyText(const CString& text) {
  if (CWnd* control = GetDlgItem(kProgressText)) control->SetWindowText(text);
}

LRESULT CTlxPcPanelBusyDlg::OnQueuedShowCancel(WPARAM show, LPARAM) {
  vApplyShowCancel(static_cast<BOOL>(show));
  return 0;
}

LRESULT CTlxPcPanelBusyDlg::OnQueuedText(WPARAM, LPARAM text) {
  // Takes ownership of the string posted by vSetProgressText, so it is freed once the text is
  // applied.
  const std::unique_ptr<std::u16string> owned(reinterpret_cast<std::u16string*>(text));
  vApplyText(CString(owned->c_str()));
  return 0;
}

LRESULT CTlxPcPanelBusyDlg::OnQueuedMessage(WPARAM id, LPARAM) {
  // Now on the user-interface thread, so this loads and shows the text instead of posting it
  // again.
  vSetProgressMessage(static_cast<UINT>(id));
  return 0;
}

LRESULT CTlxPcPanelBusyDlg::OnQueuedUpdate(WPARAM, LPARAM) {
  UpdateWindow();
  return 0;
}
