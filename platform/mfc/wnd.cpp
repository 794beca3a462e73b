/*
 * Implements the base window. CreateEx builds a Qt widget, registers a handle in the window table,
 * installs a bridge as the widget's event filter and sends WM_CREATE. DestroyWindow sends
 * WM_DESTROY, destroys the child windows, sends WM_NCDESTROY and releases the handle and the
 * widget. Every message passes through AfxCallWndProc, which pushes a frame on a per-thread stack
 * so that Default and DefWindowProc know the message under way. WindowProc tries the message map,
 * with command and notify routing and reflection to the sending child, and falls back to
 * DefWindowProc's built-in handling.
 */
#include "mfc/wnd.h"

#include <QWidget>
#include <algorithm>

#include "mfc/internal/activation_pass.h"
#include "mfc/internal/current_message.h"
#include "mfc/internal/message_pump.h"
#include "mfc/internal/system_menu.h"
#include "mfc/internal/window_table.h"
#include "mfc/internal/wnd_bridge.h"
#include "mfc/shell.h"
#include "mfc/win_app.h"

using namespace tlx::mfc;

namespace tlx::mfc {

std::vector<MessageFrame>& MessageFrames() {
  // One stack per thread, with the innermost message last; nested sends push further frames.
  thread_local std::vector<MessageFrame> frames;
  return frames;
}

}  // namespace tlx::mfc

namespace {

// The plain widget of a window; painting and input come through the bridge.
class WndWidget : public QWidget {
 public:
  explicit WndWidget(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }
};

}  // namespace

// Runs only on the GUI thread. The frame is popped after the procedure returns, so a handler
// calling Default after nested sends still sees its own message.
LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  AssertGuiThread();
  auto& frames = MessageFrames();
  frames.push_back(MessageFrame{wnd, MSG{hwnd, message, wParam, lParam, 0, {0, 0}}, false});
  LRESULT result = wnd->WindowProc(message, wParam, lParam);
  frames.pop_back();
  return result;
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  // An empty map whose only entry is the terminator, chained to CCmdTarget's map.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
  return &map;
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // Breaks the lending link in both directions, so neither object is left pointing at this one.
  if (m_pLentFrom != nullptr) m_pLentFrom->m_pLentTo = nullptr;
  if (m_pLentTo != nullptr) m_pLentTo->m_pLentFrom = nullptr;
  // Destroys the window only on the GUI thread, and only when the table still maps the handle to
  // this object rather than to another.
  if (m_hWnd != nullptr && OnGuiThread() && LookupWindow(m_hWnd) == this) DestroyWindow();
}

QPoint CWnd::ParentClientOffset() const {
  WindowState state;
  // Top-level windows and unknown handles get no offset; a child is shifted by its parent's border
  // width on both axes.
  if (!ReadWindowState(m_hWnd, &state) || state.topLevel) return QPoint(0, 0);
  CWnd* parent = LookupWindow(state.parent);
  return parent == nullptr ? QPoint(0, 0) : QPoint(parent->m_nBorder, parent->m_nBorder);
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  // Off the GUI thread this returns null, whatever the handle.
  if (!OnGuiThread()) return nullptr;
  return LookupWindow(hwnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& /*cs*/) { return TRUE; }

QWidget* CWnd::CreateWidget(QWidget* parent, const CREATESTRUCT& /*cs*/) { return new WndWidget(parent); }

BOOL CWnd::Create(const WCHAR* className, const WCHAR* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id) {
  // Adds WS_CHILD, so Create always asks for a child window.
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent == nullptr ? nullptr : parent->m_hWnd, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, UINT_PTR id, LPVOID param) {
  AssertGuiThread();
  // A CWnd holds at most one window, so a second create fails.
  if (m_hWnd != nullptr) return FALSE;
  StartPump();
  CREATESTRUCT cs{param, nullptr, nullptr, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                  className, exStyle};
  // PreCreateWindow may rewrite cs, so every later step reads cs rather than the arguments.
  if (!PreCreateWindow(cs)) return FALSE;
  CWnd* parentWnd = nullptr;
  if (cs.hwndParent != nullptr) {
    parentWnd = LookupWindow(cs.hwndParent);
    // A parent handle the table does not know makes the create fail.
    if (parentWnd == nullptr) return FALSE;
  }
  m_dwStyle = static_cast<DWORD>(cs.style);
  m_dwExStyle = cs.dwExStyle;
  // Only child styles keep the id; a top-level window gets 0.
  m_nID = (m_dwStyle & WS_CHILD) ? id : 0;
  // WS_CHILD with no parent still makes a top-level window, and a parent without WS_CHILD makes an
  // owned window of its own.
  bool child = (m_dwStyle & WS_CHILD) != 0 && parentWnd != nullptr;

  QWidget* widget = CreateWidget(child ? parentWnd->m_pWidget : nullptr, cs);
  m_pWidget = widget;
  if (!child) {
    // A window of its own, owned by its parent.
    if (parentWnd != nullptr) widget->setParent(parentWnd->m_pWidget, Qt::Window);
    ApplyWindowFlags();
  }
  // A caption without a sizing frame is a fixed frame: the window system
  // offers no way to size the window (no handle, no maximize).
  const bool fixedFrame = !child && (m_dwStyle & WS_CAPTION) == WS_CAPTION && !(m_dwStyle & WS_THICKFRAME);
  // Negative sizes are clamped to 0 for the fixed size.
  if (fixedFrame) widget->setFixedSize(std::max(0, cs.cx), std::max(0, cs.cy));
  QPoint offset = child ? QPoint(parentWnd->m_nBorder, parentWnd->m_nBorder) : QPoint(0, 0);
  // For example, a child at 5,5 in a parent with a 2-pixel border lands at 7,7 in the parent
  // widget.
  widget->setGeometry(cs.x + offset.x(), cs.y + offset.y(), cs.cx, cs.cy);
  widget->setEnabled((m_dwStyle & WS_DISABLED) == 0);
  widget->setAcceptDrops((m_dwExStyle & WS_EX_ACCEPTFILES) != 0);
  // Every window hears the mouse move over it (WM_MOUSEMOVE), a control too.
  widget->setMouseTracking(true);
  // A control shows its text; other windows take it as their title.
  if (cs.lpszName != nullptr) ApplyText(FromWide(cs.lpszName));

  WindowState state;
  state.parent = child ? parentWnd->m_hWnd : nullptr;
  state.topLevel = !child;
  state.enabled = (m_dwStyle & WS_DISABLED) == 0;
  state.text = FromWide(cs.lpszName);
  // A class name that the window type supplies wins over the one passed to create.
  const WCHAR* ownClass = GetWindowClassName();
  if (ownClass[0] != 0) {
    state.className = FromWide(ownClass);
  } else if (cs.lpszClass != nullptr) {
    state.className = FromWide(cs.lpszClass);
  }
  // The handle is registered first, so RecordState, the bridge and the WM_CREATE handlers all see
  // a live window.
  m_hWnd = RegisterWindow(this, state);
  RecordState();
  auto* bridge = new WndBridge(this, widget);
  m_pBridge = bridge;
  widget->installEventFilter(bridge);

  // A WM_CREATE answer of -1 destroys the new window, and the create fails.
  if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow();
    return FALSE;
  }
  // WS_VISIBLE shows the window only after WM_CREATE has succeeded.
  if (m_dwStyle & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  AssertGuiThread();
  if (m_hWnd == nullptr) return FALSE;
  // The handle is kept in a local because a handler may destroy the window and clear m_hWnd.
  HWND self = m_hWnd;
  // A window going away lets the mouse go first, and learns it did.
  if (::GetCapture() == self) ::ReleaseCapture();
  SendMessage(WM_DESTROY);
  // Children go before the window is gone.
  if (m_pWidget != nullptr) {
    // Child CWnds are collected first and destroyed afterwards, because destroying one changes the
    // widget tree being walked.
    std::vector<CWnd*> children;
    for (QWidget* child : m_pWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      for (QObject* o : child->children()) {
        // A child widget belongs to a window when one of its own children is a WndBridge; other
        // widgets are passed over.
        if (auto* bridge = dynamic_cast<WndBridge*>(o)) children.push_back(bridge->window());
      }
    }
    for (CWnd* child : children) {
      if (child->m_hWnd != nullptr) child->DestroyWindow();
    }
  }
  if (m_hWnd != self) return TRUE;  // a handler destroyed it already
  // WM_NCDESTROY is the last message the window receives; the handle and the widget are released
  // right after it.
  SendMessage(WM_NCDESTROY);
  ReleaseWindow();
  // Destroying the main window tells the application, which ends Run's loop.
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) app->MainWindowDestroyed();
  // PostNcDestroy runs last, once the handle is gone and no message can reach the window.
  PostNcDestroy();
  return TRUE;
}

void CWnd::ReleaseWindow() {
  HWND self = m_hWnd;
  // Timers are stopped before the handle is unregistered, and unregistering then answers the
  // table's waiting sends with 0.
  StopWindowTimers(self);
  UnregisterWindow(self);
  m_hWnd = nullptr;
  if (m_pWidget != nullptr) {
    QWidget* widget = m_pWidget;
    m_pWidget = nullptr;
    // The bridge is deleted first, so the events the widget raises while hiding no longer reach
    // this object.
    delete m_pBridge;
    m_pBridge = nullptr;
    {
      ActivationPass pass(widget);
      widget->hide();
    }
    // The widget may be in the middle of its own event: it goes once that ends.
    widget->setParent(nullptr);
    widget->deleteLater();
  }
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // WM_COMMAND and WM_NOTIFY go through OnCommand and OnNotify, which offer the message to the
  // sending child's reflection before this window's map.
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 0;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    LRESULT answer = 0;
    if (!OnNotify(wParam, lParam, &answer)) return FALSE;
    *result = answer;
    return TRUE;
  }
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    // The colour requests of every kind meet in the WM_CTLCOLOR entry.
    const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_CTLCOLOR, 0, 0);
    if (entry == nullptr) return FALSE;
    // The kind is the offset from WM_CTLCOLORMSGBOX, so WM_CTLCOLORMSGBOX gives 0 and each later
    // colour message counts up by one.
    AFX_CTLCOLOR request{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
    *result = entry->pfn(this, 0, reinterpret_cast<LPARAM>(&request));
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* entry = FindEntry(message, 0, 0);
  if (entry == nullptr) return FALSE;
  *result = entry->pfn(this, wParam, lParam);
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  auto& frames = MessageFrames();
  // The flag is set only for the message this window is handling at the top of the stack; a call
  // made for any other message marks nothing.
  if (!frames.empty() && frames.back().wnd == this && frames.back().msg.message == message) {
    frames.back().defaulted = true;
  }
  switch (message) {
    case WM_CLOSE:
      DestroyWindow();
      break;
    case WM_NCHITTEST:
      // Every point counts as client area.
      return HTCLIENT;
    case WM_DROPFILES:
      DragFinish(reinterpret_cast<HDROP>(wParam));  // nobody took the files
      break;
    case WM_VKEYTOITEM:
      return -1;  // the list box's own action
    case WM_QUERYENDSESSION:
      return TRUE;  // a window that does not answer lets the session end
    case WM_NCLBUTTONDOWN:
      // wParam carries the hit-test code, which decides between moving and sizing.
      StartMouseMoveOrSize(static_cast<LRESULT>(wParam));
      break;
    case WM_SYSMENU:
      ShowSystemMenu(this, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case WM_SYSCOMMAND:
      // The low four bits are masked off, so a command with flag bits set in them still matches,
      // such as SC_CLOSE with a low bit set.
      switch (static_cast<UINT>(wParam) & 0xFFF0) {
        case SC_CLOSE:
          SendMessage(WM_CLOSE);
          break;
        case SC_MINIMIZE:
          ShowWindow(SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(SW_RESTORE);
          break;
        default:
          break;
      }
      break;
    case WM_SETFONT:
      m_pFont = reinterpret_cast<CFont*>(wParam);
      // A null font, or one not yet created, resets the widget to Qt's default font.
      if (m_pWidget != nullptr) m_pWidget->setFont(m_pFont != nullptr && m_pFont->created ? m_pFont->qfont() : QFont());
      // A nonzero low word of lParam asks for a redraw.
      if (LOWORD(lParam) != 0) Invalidate();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(m_pFont);
    case WM_SETTEXT: {
      QString text = FromWide(reinterpret_cast<const WCHAR*>(lParam));
      // Both the table's copy of the text and the widget's shown text are updated.
      UpdateWindowState(m_hWnd, [&](WindowState& s) { s.text = text; });
      if (m_pWidget != nullptr) ApplyText(text);
      return TRUE;
    }
    default:
      break;
  }
  return 0;
}

void CWnd::ApplyText(const QString& text) { m_pWidget->setWindowTitle(text); }

LRESULT CWnd::Default() {
  auto& frames = MessageFrames();
  // Outside a message for this window there is nothing to fall back to, so 0 is returned.
  if (frames.empty() || frames.back().wnd != this) return 0;
  MSG msg = frames.back().msg;
  return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG* /*msg*/) { return FALSE; }

namespace {
// When set, the hook takes over every caption move.
tlx::mfc::SystemMoveHook g_moveHook;
}  // namespace

void tlx::mfc::SetSystemMoveHook(SystemMoveHook hook) {
  AssertGuiThread();
  g_moveHook = std::move(hook);
}

void CWnd::StartMouseMoveOrSize(LRESULT hitTest) {
  // Only top-level windows are moved or sized this way.
  if (m_pWidget == nullptr || !m_pWidget->isWindow()) return;
  auto* bridge = static_cast<WndBridge*>(m_pBridge);
  if (hitTest == HTCAPTION) {
    if (g_moveHook) {
      g_moveHook(m_hWnd);
    } else if (!m_pWidget->isMaximized() && !m_pWidget->isFullScreen()) {
      // The layer moves the window itself, with a window manager or without
      // one: a move handed to the window manager may start after the button
      // is up and go on until the next click, taking the keys meanwhile.
      bridge->StartDragging(0);
    }
    return;
  }
  if (hitTest >= HTLEFT && hitTest <= HTBOTTOMRIGHT) {
    // HTLEFT maps to WMSZ_LEFT and HTBOTTOMRIGHT to WMSZ_BOTTOMRIGHT, because both sets list the
    // eight edges in the same order.
    bridge->StartDragging(static_cast<UINT>(hitTest - HTLEFT + WMSZ_LEFT));
  }
}

// Each base handler hands the current message to Default, so a derived handler that calls its base
// gets the built-in handling.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
// Answers TRUE directly instead of going through Default.
BOOL CWnd::OnQueryEndSession() { return TRUE; }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnDrawItem(int, DRAWITEMSTRUCT*) { Default(); }
void CWnd::OnMeasureItem(int, MEASUREITEMSTRUCT*) { Default(); }
int CWnd::OnVKeyToItem(UINT, CListBox*, UINT) { return static_cast<int>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  int code = HIWORD(wParam);
  auto control = reinterpret_cast<HWND>(lParam);
  // A control's notification is first offered to the control itself as a reflected message.
  if (control != nullptr) {
    CWnd* child = FromHandle(control);
    LRESULT result = 0;
    if (child != nullptr && child->OnChildNotify(WM_COMMAND, wParam, lParam, &result)) return TRUE;
  }
  // If the control does not take it, the message is routed as a command by id and notification
  // code.
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM /*wParam*/, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header == nullptr) return FALSE;
  CWnd* child = FromHandle(header->hwndFrom);
  if (child != nullptr && child->OnChildNotify(WM_NOTIFY, 0, lParam, result)) return TRUE;
  return OnCmdMsg(static_cast<UINT>(header->idFrom), static_cast<int>(header->code), header, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    // Reflected entries are keyed by kMapCodeReflect combined with the notification code from the
    // high word.
    const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_COMMAND, kMapCodeReflect | HIWORD(wParam), 0);
    if (entry == nullptr) return FALSE;
    return entry->pfn(this, 0, 0) != 0;
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    const AFX_MSGMAP_ENTRY* entry = FindEntry(WM_NOTIFY, kMapCodeReflect | header->code, 0);
    if (entry == nullptr) return FALSE;
    // The handler gets the result pointer as wParam and the header as lParam; a nonzero return
    // means it handled the notification.
    return entry->pfn(this, reinterpret_cast<WPARAM>(result), lParam) != 0;
  }
  return FALSE;
}

CWnd* CWnd::GetParent() const {
  WindowState state;
  // Null for a top-level window, an unknown handle, or a call made off the GUI thread.
  if (!ReadWindowState(m_hWnd, &state) || state.parent == nullptr) return nullptr;
  return FromHandle(state.parent);
}

void CWnd::NotifyParent(UINT code) {
  WindowState state;
  // Does nothing for a window without a parent. Otherwise the parent gets WM_COMMAND, with the id
  // and code packed into wParam and this window's handle in lParam.
  if (!ReadWindowState(m_hWnd, &state) || state.parent == nullptr) return;
  ::SendMessage(state.parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(m_nID), static_cast<int>(code)),
                reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CWnd::NotifyParent(NMHDR* header, UINT code) {
  WindowState state;
  if (!ReadWindowState(m_hWnd, &state) || state.parent == nullptr) return 0;
  // The header is filled in before the send, so the caller supplies only the storage and any extra
  // fields.
  header->hwndFrom = m_hWnd;
  header->idFrom = m_nID;
  header->code = code;
  return ::SendMessage(state.parent, WM_NOTIFY, m_nID, reinterpret_cast<LPARAM>(header));
}

void CWnd::MarkDisabled(BOOL disabled) {
  if (disabled) {
    m_dwStyle |= WS_DISABLED;
  } else {
    m_dwStyle &= ~WS_DISABLED;
  }
  // The style bit and the table's enabled flag are kept in step; the widget itself is not touched
  // here.
  UpdateWindowState(m_hWnd, [&](WindowState& s) { s.enabled = !disabled; });
}
