/*
 * Carries the Win32 cursor, mouse capture, hot key and shell-open calls over to Qt, mostly on the
 * GUI thread. The cursor calls adjust shared counters, and ApplyCursor rebuilds Qt's override
 * cursor from them after each change. Capture becomes a widget mouse grab, and WM_CAPTURECHANGED
 * is sent to the window that loses it. An application-wide filter also ends the capture when a Qt
 * pop-up takes the mouse. Hot keys become window-wide QShortcuts that post WM_HOTKEY, and
 * ShellExecute opens files only for the open verb.
 */
#include "mfc/shell.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeySequence>
#include <QPointer>
#include <QProcess>
#include <QShortcut>
#include <QWidget>
#include <map>

#include "mfc/internal/message_pump.h"
#include "mfc/internal/window_table.h"
#include "mfc/keys.h"
#include "mfc/wnd.h"

using namespace tlx::mfc;

namespace {

Qt::CursorShape Shape(HCURSOR cursor) {
  // The handle is the integer that LoadCursor packed into it; only these two are recognised, and
  // every other value shows the arrow.
  switch (reinterpret_cast<uintptr_t>(cursor)) {
    case 32514:
      return Qt::WaitCursor;
    case 32642:
      return Qt::SizeFDiagCursor;
    default:
      return Qt::ArrowCursor;
  }
}

HCURSOR g_cursor = nullptr;
// ShowCursor's counter: the cursor is hidden while it is negative.
int g_showCount = 0;
// Nesting depth of wait-cursor calls.
int g_waiting = 0;
HWND g_capture = nullptr;

// The override cursor stack holds at most one entry of ours, rebuilt from the
// state on every change.
void ApplyCursor() {
  while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
  if (g_showCount < 0) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  } else if (g_waiting > 0) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (g_cursor != nullptr) {
    QGuiApplication::setOverrideCursor(QCursor(Shape(g_cursor)));
  }
}

ShellOpener g_opener;

std::map<std::pair<HWND, int>, QShortcut*> g_hotKeys;

int QtKey(UINT vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<int>(vk);
  // For example, VK_F3 maps to Key_F1 + 2, which is Key_F3. A result of 0 marks a key with no
  // mapping.
  if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  switch (vk) {
    case VK_RETURN:
      return Qt::Key_Return;
    case VK_ESCAPE:
      return Qt::Key_Escape;
    case VK_SPACE:
      return Qt::Key_Space;
    case VK_TAB:
      return Qt::Key_Tab;
    case VK_LEFT:
      return Qt::Key_Left;
    case VK_RIGHT:
      return Qt::Key_Right;
    case VK_UP:
      return Qt::Key_Up;
    case VK_DOWN:
      return Qt::Key_Down;
    default:
      return 0;
  }
}

}  // namespace

// No resource is loaded: the name pointer itself becomes the handle, and Shape reads it back as an
// integer.
HCURSOR LoadCursor(HINSTANCE, const WCHAR* name) { return reinterpret_cast<HCURSOR>(const_cast<WCHAR*>(name)); }

HCURSOR SetCursor(HCURSOR cursor) {
  AssertGuiThread();
  HCURSOR old = std::exchange(g_cursor, cursor);
  ApplyCursor();
  return old;
}

// The cursor belongs to the GUI thread; other threads get the position it
// last saw there.
BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  // Off the GUI thread the last recorded position is returned, and FALSE if none was recorded.
  if (!OnGuiThread()) return RecordedCursorPos(point) ? TRUE : FALSE;
  QPoint p = QCursor::pos();
  *point = POINT{p.x(), p.y()};
  // Recording here is what lets other threads answer.
  RecordCursorPos(*point);
  return TRUE;
}

int ShowCursor(BOOL show) {
  AssertGuiThread();
  // From 0, ShowCursor(FALSE) gives -1 and blanks the cursor; a following ShowCursor(TRUE) gives 0
  // and shows it again.
  g_showCount += show ? 1 : -1;
  ApplyCursor();
  return g_showCount;
}

void AfxBeginWaitCursor() {
  AssertGuiThread();
  ++g_waiting;
  ApplyCursor();
}

void AfxEndWaitCursor() {
  AssertGuiThread();
  // An unmatched end never drives the count below zero.
  if (g_waiting > 0) --g_waiting;
  ApplyCursor();
}

namespace {

// Nobody holds the capture any more; the window that had it learns it lost
// it, to `gaining` (null: released, or a pop-up of no window of ours).
void LoseCapture(HWND gaining) {
  // The old holder is read before g_capture is cleared, because GetCapture reads g_capture.
  HWND old = GetCapture();
  if (CWnd* wnd = CWnd::FromHandle(g_capture); wnd != nullptr && wnd->GetWidget() != nullptr) {
    wnd->GetWidget()->releaseMouse();
  }
  g_capture = nullptr;
  // The message is sent after the state is cleared, so its handler already sees no capture.
  if (old != nullptr) ::SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(gaining));
}

// A pop-up of Qt's own (a menu, a combo box's list) takes the mouse as it
// shows: the window holding the capture loses it, unless it is inside the
// pop-up.
class PopupWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter sits on the application and sees every object's events; only a widget being shown
    // while a capture is held matters here.
    if (event->type() != QEvent::Show || g_capture == nullptr || !watched->isWidgetType()) return false;
    auto* popup = static_cast<QWidget*>(watched);
    if (popup->windowType() != Qt::Popup) return false;
    CWnd* holder = CWnd::FromHandle(g_capture);
    QWidget* held = holder == nullptr ? nullptr : holder->GetWidget();
    // A capture held by the pop-up or by a widget inside it stays put.
    if (held != nullptr && (held == popup || popup->isAncestorOf(held))) return false;
    CWnd* owner = WindowOfWidget(popup);
    LoseCapture(owner == nullptr ? nullptr : owner->m_hWnd);
    return false;
  }
};

void WatchPopups() {
  static QPointer<PopupWatch> watch;
  if (watch != nullptr) return;
  watch = new PopupWatch(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(watch);
}

}  // namespace

// The window that had the capture learns it lost it, and to whom, once the
// capture has moved.
HWND SetCapture(HWND hwnd) {
  AssertGuiThread();
  HWND old = GetCapture();
  // A handle with no widget changes nothing and just returns the current holder.
  if (CWnd* wnd = CWnd::FromHandle(hwnd); wnd != nullptr && wnd->GetWidget() != nullptr) {
    WatchPopups();
    wnd->GetWidget()->grabMouse();
    g_capture = hwnd;
    // Re-capturing the same window sends no message.
    if (old != nullptr && old != hwnd) ::SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  return old;
}

BOOL ReleaseCapture() {
  AssertGuiThread();
  LoseCapture(nullptr);
  return TRUE;
}

// A handle whose window has died reads as no capture.
HWND GetCapture() { return IsWindow(g_capture) ? g_capture : nullptr; }

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
  AssertGuiThread();
  CWnd* wnd = CWnd::FromHandle(hwnd);
  int key = QtKey(virtualKey);
  // A duplicate (hwnd, id) pair, a window without a widget or an unmapped key is refused.
  if (wnd == nullptr || wnd->GetWidget() == nullptr || key == 0 || g_hotKeys.count({hwnd, id})) return FALSE;
  int combined = key;
  if (modifiers & MOD_ALT) combined |= Qt::AltModifier;
  if (modifiers & MOD_CONTROL) combined |= Qt::ControlModifier;
  if (modifiers & MOD_SHIFT) combined |= Qt::ShiftModifier;
  // The shortcut is parented to the top-level window; WindowShortcut makes it fire while focus is
  // anywhere in that window.
  auto* shortcut = new QShortcut(QKeySequence(combined), wnd->GetWidget()->window());
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, shortcut, [hwnd, id, modifiers, virtualKey] {
    // As in WM_HOTKEY, the modifiers go in the low word and the virtual key in the high word.
    PostMessage(hwnd, WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(modifiers, virtualKey));
  });
  g_hotKeys[{hwnd, id}] = shortcut;
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  AssertGuiThread();
  auto it = g_hotKeys.find({hwnd, id});
  if (it == g_hotKeys.end()) return FALSE;
  delete it->second;
  g_hotKeys.erase(it);
  return TRUE;
}

void tlx::mfc::SetShellOpener(ShellOpener opener) { g_opener = std::move(opener); }

INT_PTR ShellExecute(HWND, const WCHAR* verb, const WCHAR* file, const WCHAR*, const WCHAR*, int) {
  // A null verb counts as open.
  if (file == nullptr || (verb != nullptr && FromWide(verb).compare("open", Qt::CaseInsensitive) != 0)) {
    return SE_ERR_NOASSOC;
  }
  QString target = FromWide(file);
  // Text without a scheme is taken as a local file path.
  QUrl url = QUrl::fromUserInput(target, QString(), QUrl::AssumeLocalFile);
  if (!url.isValid()) return SE_ERR_NOASSOC;
  bool opened = g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
  // Any value above 32 reports success to ShellExecute callers.
  return opened ? 42 : SE_ERR_NOASSOC;
}

bool tlx::mfc::StartDetachedProgram(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

