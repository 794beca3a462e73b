/*
 * Implements the user-level window calls over the window table. Lookups by name, enumeration, and
 * text and state queries read the table, while posts and sends go through the message pump. A send
 * on the GUI thread calls the window procedure directly. From another thread the send is queued,
 * and the caller blocks until the GUI thread answers, the window is destroyed or a timeout passes.
 */
#include "mfc/winuser.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

#include "mfc/internal/message_pump.h"
#include "mfc/internal/other_process_windows.h"
#include "mfc/internal/window_table.h"
#include "mfc/wnd.h"
#include "win32/synch.h"

using namespace tlx::mfc;

BOOL IsWindow(HWND hwnd) { return hwnd != nullptr && WindowExists(hwnd) ? TRUE : FALSE; }

namespace {

// A name argument as text; null stays null (it matches anything).
std::optional<QString> NameArg(const char* name) {
  if (name == nullptr) return std::nullopt;
  return QString::fromUtf8(name);
}
std::optional<QString> NameArg(const WCHAR* name) {
  if (name == nullptr) return std::nullopt;
  return FromWide(name);
}

template <typename Char>
HWND FindByNames(const Char* className, const Char* windowName) {
  std::optional<QString> cls = NameArg(className);
  std::optional<QString> title = NameArg(windowName);
  // Both names become optional QStrings, so an absent name is passed on as null rather than as
  // empty text.
  return FindTopLevelWindow(cls ? &*cls : nullptr, title ? &*title : nullptr);
}

}  // namespace

HWND FindWindowA(const char* className, const char* windowName) { return FindByNames(className, windowName); }
HWND FindWindowW(const WCHAR* className, const WCHAR* windowName) { return FindByNames(className, windowName); }

namespace {

BOOL EnumList(const std::vector<HWND>& windows, WNDENUMPROC proc, LPARAM lParam) {
  for (HWND hwnd : windows) {
    // Enumeration stops at the first callback that returns FALSE and then reports FALSE. The list
    // is a snapshot taken before any callback runs.
    if (!proc(hwnd, lParam)) return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) { return EnumList(TopLevelWindows(), proc, lParam); }
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  return EnumList(DescendantWindows(parent), proc, lParam);
}

int GetClassNameW(HWND hwnd, WCHAR* name, int maxCount) {
  WindowState state;
  if (name == nullptr || maxCount <= 0 || !ReadWindowState(hwnd, &state)) return 0;
  // Counts UTF-16 units and leaves room for the terminator: maxCount 4 with the class "Button"
  // copies "But" and returns 3.
  int count = std::min<int>(state.className.size(), maxCount - 1);
  std::copy_n(reinterpret_cast<const WCHAR*>(state.className.utf16()), count, name);
  name[count] = 0;
  return count;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, MessageDisposer dispose) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Both failures set the same error: a handle unknown up front, and a message the queue refuses.
  if (!QueueWindowMessage(MSG{hwnd, message, wParam, lParam, 0, {0, 0}}, std::move(dispose), nullptr)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

namespace {

// Sends from another thread: queued ahead of posted messages, answered by the
// GUI thread or with 0 by the window's destruction.
bool SendAcross(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs,
                LRESULT* result) {
  *result = 0;
  if ((flags & SMTO_ABORTIFHUNG) && GuiThreadHung()) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  auto send = std::make_shared<PendingSend>();
  // The send is attached to the window before it is queued, so a destruction in between still
  // completes it.
  if (!AddPendingSend(hwnd, send) ||
      !QueueWindowMessage(MSG{hwnd, message, wParam, lParam, 0, {0, 0}}, {}, send)) {
    *result = 0;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // With SMTO_NOTIMEOUTIFNOTHUNG, a timeout ends the wait only if the GUI thread is hung;
  // otherwise another full wait begins.
  while (!send->Wait(timeoutMs, result)) {
    if ((flags & SMTO_NOTIMEOUTIFNOTHUNG) && !GuiThreadHung()) continue;
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  return true;
}

}  // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (OnGuiThread()) {
    CWnd* wnd = LookupWindow(hwnd);
    // An unknown handle answers 0 without calling anything.
    return wnd == nullptr ? 0 : AfxCallWndProc(wnd, hwnd, message, wParam, lParam);
  }
  LRESULT result = 0;
  // Waits with no limit; a failure leaves 0 as the result.
  SendAcross(hwnd, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return result;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           DWORD_PTR* result) {
  LRESULT answer = 0;
  bool handled;
  if (OnGuiThread()) {
    CWnd* wnd = LookupWindow(hwnd);
    handled = wnd != nullptr;
    if (handled) {
      answer = AfxCallWndProc(wnd, hwnd, message, wParam, lParam);
    } else {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
  } else {
    handled = SendAcross(hwnd, message, wParam, lParam, flags, timeoutMs, &answer);
  }
  if (result != nullptr) *result = static_cast<DWORD_PTR>(answer);
  // Returns 1 when the window answered, and 0 on an unknown handle or a timeout. *result is
  // written either way and holds 0 on failure.
  return handled ? 1 : 0;
}

// Does nothing and always reports FALSE.
BOOL TranslateMessage(const MSG* /*msg*/) { return FALSE; }

namespace {

template <typename Field>
BOOL StateFlag(HWND hwnd, Field field) {
  WindowState state;
  // FALSE for an unknown handle as well as for a cleared flag.
  return ReadWindowState(hwnd, &state) && field(state) ? TRUE : FALSE;
}

}  // namespace

BOOL IsWindowVisible(HWND hwnd) {
  // Visible only when every parent is visible too.
  WindowState state;
  // A parent missing from the table ends the walk as not visible.
  while (ReadWindowState(hwnd, &state)) {
    if (!state.visible) return FALSE;
    if (state.topLevel) return TRUE;
    hwnd = state.parent;
  }
  return FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  return StateFlag(hwnd, [](const WindowState& s) { return s.enabled; });
}
BOOL IsZoomed(HWND hwnd) {
  return StateFlag(hwnd, [](const WindowState& s) { return s.zoomed; });
}
BOOL IsIconic(HWND hwnd) {
  // When OtherProcessRequest takes the handle, its answer wins; otherwise the table's iconic flag
  // is read.
  if (LRESULT answer = 0; OtherProcessRequest(hwnd, kWindowRequestIsIconic, 0, &answer)) return answer != 0 ? TRUE : FALSE;
  return StateFlag(hwnd, [](const WindowState& s) { return s.iconic; });
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (rect == nullptr) return FALSE;
  return WindowScreenRect(hwnd, rect) ? TRUE : FALSE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  WindowState state;
  if (rect == nullptr || !ReadWindowState(hwnd, &state)) return FALSE;
  *rect = RECT{0, 0, state.client.right - state.client.left, state.client.bottom - state.client.top};
  return TRUE;
}

int GetWindowTextW(HWND hwnd, WCHAR* text, int maxCount) {
  WindowState state;
  if (text == nullptr || maxCount <= 0 || !ReadWindowState(hwnd, &state)) return 0;
  int count = std::min<int>(state.text.size(), maxCount - 1);
  std::copy_n(reinterpret_cast<const WCHAR*>(state.text.utf16()), count, text);
  text[count] = 0;
  return count;
}

int GetWindowTextA(HWND hwnd, char* text, int maxCount) {
  WindowState state;
  if (text == nullptr || maxCount <= 0 || !ReadWindowState(hwnd, &state)) return 0;
  QByteArray utf8 = state.text.toUtf8();
  int count = std::min<int>(utf8.size(), maxCount - 1);
  // Never cut a character in two.
  while (count > 0 && count < utf8.size() && (static_cast<unsigned char>(utf8[count]) & 0xC0) == 0x80) --count;
  std::copy_n(utf8.constData(), count, text);
  text[count] = 0;
  return count;
}

int GetWindowTextLengthW(HWND hwnd) {
  WindowState state;
  // The length is in UTF-16 units, not bytes.
  return ReadWindowState(hwnd, &state) ? static_cast<int>(state.text.size()) : 0;
}
