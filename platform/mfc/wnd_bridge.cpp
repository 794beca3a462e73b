/*
 * Bridges a Qt widget to the CWnd that owns it by turning the widget's Qt events into
 * Windows-style messages and passing them to the window's WindowProc. eventFilter sorts each event
 * on the widget into a handler, and each handler calls Deliver. Deliver pushes a MessageFrame
 * around the call, so its result tells whether the message was taken or left to default handling.
 * Painting runs WM_NCPAINT, WM_ERASEBKGND and WM_PAINT in that order, and then lays the overlay
 * image on top. A title-bar or border press can start a drag that moves or sizes the widget until
 * the left button is released.
 */
#include "mfc/internal/wnd_bridge.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

#include "mfc/drop_files.h"
#include "mfc/internal/control_classes.h"
#include "mfc/internal/current_message.h"
#include "mfc/internal/window_table.h"
#include "mfc/keys.h"
#include "mfc/shell.h"
#include "mfc/wnd.h"

using namespace tlx::mfc;

namespace {

// Builds the MK_ flags of a mouse message from Qt state; for example, left button with Shift gives
// MK_LBUTTON | MK_SHIFT. Alt has no MK_ flag, so it is dropped.
UINT MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  UINT keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// Packs x into the low word and y into the high word, so each is cut to 16 bits as in a real mouse
// message.
LPARAM PointParam(const QPoint& p) { return MAKELPARAM(p.x(), p.y()); }

// The local files a drag carries ('/' separators); other URLs are left out.
QStringList LocalFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.push_back(url.toLocalFile());
  }
  return files;
}

// Where the left button last went down on a window of the layer (screen): a
// drag follows the pointer from there, also when another window asked for it.
QPoint g_leftPressAt;

// Drops alpha, since a COLORREF holds only red, green and blue.
COLORREF FromQColor(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

}  // namespace

// Asks who colours this control: first a reflected WM_CTLCOLOR handler on the control itself, then
// the parent through the WM_CTLCOLOR* message for the control's kind. Any answer is a brush handle
// that, together with the DC's text colour, is copied into the widget palette.
void WndBridge::ControlColours() {
  const ControlClass* controlClass = ControlClassOf(wnd_);
  UINT kind = 0;
  // Controls whose class has no colour kind, or whose colourKind declines, keep their palette
  // untouched.
  if (controlClass == nullptr || controlClass->colourKind == nullptr || !controlClass->colourKind(wnd_, &kind)) return;
  QWidget* w = wnd_->m_pWidget;
  HWND self = wnd_->m_hWnd;
  CDC dc;
  // The DC starts with the widget's current colours, so a handler that only returns a brush keeps
  // the existing text colour.
  dc.SetTextColor(FromQColor(w->palette().color(QPalette::Text)));
  dc.SetBkColor(FromQColor(w->palette().color(QPalette::Base)));
  AFX_CTLCOLOR request{self, dc.GetSafeHdc(), kind};
  LRESULT answer = 0;
  if (const AFX_MSGMAP_ENTRY* own = wnd_->FindEntry(WM_CTLCOLOR, kMapCodeReflect, 0)) {
    answer = own->pfn(wnd_, 0, reinterpret_cast<LPARAM>(&request));
  }
  if (answer == 0) {
    WindowState state;
    if (ReadWindowState(self, &state) && state.parent != nullptr) {
      // The WM_CTLCOLOR* messages are consecutive and follow the CTLCOLOR_ order, so kind 1
      // (CTLCOLOR_EDIT) gives WM_CTLCOLOREDIT.
      answer = ::SendMessage(state.parent, WM_CTLCOLORMSGBOX + kind, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                             reinterpret_cast<LPARAM>(self));
    }
  }
  // Either handler may have destroyed or re-created the window; if so, the palette is not touched.
  if (wnd_->m_hWnd != self || wnd_->m_pWidget != w) return;
  if (answer == 0) {
    // Nobody chose colours: the control's own again.
    if (coloured_) {
      w->setPalette(QPalette());
      w->setAutoFillBackground(false);
      coloured_ = false;
    }
    return;
  }
  const CBrush* brush = CBrush::FromHandle(reinterpret_cast<HBRUSH>(answer));
  QPalette palette = w->palette();
  QColor text = ToQColor(dc.GetTextColor());
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, text);
  }
  // A hollow brush leaves the background to the parent.
  if (!brush->hollow) {
    QColor back = ToQColor(brush->color);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) palette.setColor(role, back);
  }
  coloured_ = true;
  // ControlColours runs on every paint, so a repaint that finds the same colours and fill setting
  // changes nothing.
  if (palette == w->palette() && w->autoFillBackground() != brush->hollow) return;
  w->setAutoFillBackground(!brush->hollow);
  w->setPalette(palette);
}

// The frame lets code running inside WindowProc find the current message and mark it as defaulted.
// The return is true only when that mark is still clear afterwards, meaning a handler took the
// message. The answer goes to result whether or not the message was taken.
bool WndBridge::Deliver(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND hwnd = wnd_->m_hWnd;
  auto& frames = MessageFrames();
  frames.push_back(MessageFrame{wnd_, MSG{hwnd, message, wParam, lParam, 0, {0, 0}}, false});
  LRESULT answer = wnd_->WindowProc(message, wParam, lParam);
  bool defaulted = frames.back().defaulted;
  frames.pop_back();
  if (result != nullptr) *result = answer;
  return !defaulted;
}

// Returns false when the window maps none of the three paint messages, so Qt paints the widget
// normally. Returns true when painting was done here or by the control class.
bool WndBridge::Paint() {
  ControlColours();
  if (wnd_->m_pWidget == nullptr) return true;
  // A control that paints itself in place of its widget (an owner-drawn button).
  const ControlClass* controlClass = ControlClassOf(wnd_);
  if (controlClass != nullptr && controlClass->paint != nullptr && controlClass->paint(wnd_)) return true;
  bool paints = wnd_->FindEntry(WM_PAINT, 0, 0) != nullptr;
  bool erases = wnd_->FindEntry(WM_ERASEBKGND, 0, 0) != nullptr;
  bool framed = wnd_->FindEntry(WM_NCPAINT, 0, 0) != nullptr;
  if (!paints && !erases && !framed) return false;  // the widget paints itself
  HWND self = wnd_->m_hWnd;
  // wParam 1 asks for the whole frame. The handle is checked after each message because a handler
  // may destroy the window.
  if (framed) Deliver(WM_NCPAINT, 1, 0);
  if (wnd_->m_hWnd != self) return true;
  LRESULT erased = FALSE;
  {
    // The braces close this DC before WM_PAINT, whose handler opens its own.
    CPaintDC dc(wnd_);
    Deliver(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0, &erased);
    // Not erased by the handler: the class background fills the client area.
    if (!erased && dc.painter() != nullptr && wnd_->m_hWnd == self) {
      CRect client;
      wnd_->GetClientRect(&client);
      // Fills from (0,0), client-relative, with the palette's Window colour, which ControlColours
      // may have just set.
      dc.painter()->fillRect(QRect(0, 0, client.Width(), client.Height()),
                             wnd_->m_pWidget->palette().color(QPalette::Window));
    }
  }
  if (wnd_->m_hWnd == self && paints) Deliver(WM_PAINT, 0, 0);
  return true;
}

// Right presses go straight to WM_RBUTTONDOWN. Left presses are hit-tested first, so a caption or
// border press becomes WM_NCLBUTTONDOWN. Other buttons are left to Qt.
bool WndBridge::MousePress(QMouseEvent* event) {
  QPoint global = event->globalPosition().toPoint();
  // Client coordinates leave out the border drawn inside the widget.
  QPoint client = event->position().toPoint() - QPoint(wnd_->m_nBorder, wnd_->m_nBorder);
  UINT keys = MouseKeys(event->buttons(), event->modifiers());
  if (event->button() == Qt::RightButton) return Deliver(WM_RBUTTONDOWN, keys, PointParam(client));
  if (event->button() != Qt::LeftButton) return false;
  // The window (or, through HTTRANSPARENT, a parent) says what was hit.
  CWnd* target = wnd_;
  LRESULT hit = HTCLIENT;
  // Climbs through parents for as long as each answers HTTRANSPARENT, so the first window that
  // claims the point gets the press.
  while (target != nullptr) {
    hit = ::SendMessage(target->m_hWnd, WM_NCHITTEST, 0, PointParam(global));
    if (hit != HTTRANSPARENT) break;
    target = target->GetParent();
  }
  if (target == nullptr) return false;
  if (hit == HTCLIENT || hit == HTNOWHERE) {
    // A parent that took the press gets the point converted to its own client coordinates and is
    // sent the message directly; the event counts as handled.
    if (target != wnd_) {
      CPoint p(global.x(), global.y());
      target->ScreenToClient(&p);
      ::SendMessage(target->m_hWnd, WM_LBUTTONDOWN, keys, MAKELPARAM(p.x, p.y));
      return true;
    }
    return Deliver(WM_LBUTTONDOWN, keys, PointParam(client));
  }
  ::SendMessage(target->m_hWnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), PointParam(global));
  return true;
}

// The bridge is one of the widget's child objects, so it is found by scanning the children; a
// widget with none gives null.
WndBridge* WndBridge::Of(QWidget* widget) {
  if (widget == nullptr) return nullptr;
  for (QObject* o : widget->children()) {
    if (auto* bridge = dynamic_cast<WndBridge*>(o)) return bridge;
  }
  return nullptr;
}

void WndBridge::AddOverlay(const QImage& drawn) {
  // The overlay takes drawn's size, keeping old content at the top-left, cropped if the new size
  // is smaller.
  if (overlay_.size() != drawn.size()) {
    QImage grown(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    QPainter copy(&grown);
    copy.drawImage(0, 0, overlay_);
    copy.end();
    overlay_ = grown;
  }
  QPainter painter(&overlay_);
  // Drawn with source-over, so the transparent parts of drawn leave earlier drawing visible.
  painter.drawImage(0, 0, drawn);
}

// A null rect drops the whole overlay. Otherwise only that rectangle, in client coordinates,
// becomes transparent again.
void WndBridge::ClearOverlay(const QRect* clientRect) {
  if (overlay_.isNull()) return;
  if (clientRect == nullptr) {
    overlay_ = QImage();
    return;
  }
  QPainter painter(&overlay_);
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.fillRect(*clientRect, Qt::transparent);
}

void WndBridge::StartDragging(UINT side) {
  QWidget* w = wnd_->m_pWidget;
  // A drag starts only while the left button is down, and never on top of one already running.
  if (w == nullptr || dragging_ || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
  dragging_ = true;
  sizing_ = side;
  // Uses the recorded press point rather than the pointer's current place, so the offset counts
  // from where the button went down.
  dragStart_ = g_leftPressAt;
  dragRect_ = w->frameGeometry();
  // The window takes the mouse, wherever the press was, until the release.
  w->grabMouse();
  // A drag asked for once the pointer had gone some way: the window catches up.
  POINT now{};
  if (RecordedCursorPos(&now) && QPoint(now.x, now.y) != dragStart_) Drag(QPoint(now.x, now.y));
}

void WndBridge::EndDragging() {
  dragging_ = false;
  sizing_ = 0;
  if (wnd_->m_pWidget != nullptr) wnd_->m_pWidget->releaseMouse();
}

// Moves the frame by the pointer's offset from the press. For example, a press at (500,300) on a
// frame at (100,100) with the pointer now at (520,310) moves the frame to (120,110).
void WndBridge::Drag(const QPoint& global) {
  if (sizing_ != 0) {
    Size(global);
    return;
  }
  wnd_->m_pWidget->move(dragRect_.topLeft() + global - dragStart_);
}

// Moves only the edges named by sizing_, lets WM_SIZING adjust the rectangle, then clamps the size
// to the WM_GETMINMAXINFO limits. For WMSZ_LEFT on (100,100)-(300,250) with the pointer 20 left of
// the press, left becomes 80 and width 220; a minimum width of 250 puts left at 50 while right
// stays at 300.
void WndBridge::Size(const QPoint& global) {
  QPoint d = global - dragStart_;
  QRect r = dragRect_;
  RECT proposed{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  bool left = sizing_ == WMSZ_LEFT || sizing_ == WMSZ_TOPLEFT || sizing_ == WMSZ_BOTTOMLEFT;
  bool right = sizing_ == WMSZ_RIGHT || sizing_ == WMSZ_TOPRIGHT || sizing_ == WMSZ_BOTTOMRIGHT;
  bool top = sizing_ == WMSZ_TOP || sizing_ == WMSZ_TOPLEFT || sizing_ == WMSZ_TOPRIGHT;
  bool bottom = sizing_ == WMSZ_BOTTOM || sizing_ == WMSZ_BOTTOMLEFT || sizing_ == WMSZ_BOTTOMRIGHT;
  if (left) proposed.left += d.x();
  if (right) proposed.right += d.x();
  if (top) proposed.top += d.y();
  if (bottom) proposed.bottom += d.y();
  HWND self = wnd_->m_hWnd;
  ::SendMessage(self, WM_SIZING, sizing_, reinterpret_cast<LPARAM>(&proposed));
  MINMAXINFO limits{};
  // The defaults apply when no handler fills in the limits.
  limits.ptMinTrackSize = POINT{1, 1};
  limits.ptMaxTrackSize = POINT{32767, 32767};
  ::SendMessage(self, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // A handler may have destroyed the window while it was asked for limits.
  if (!IsWindow(self)) return;
  // Limits move the dragged edges; the opposite edges stay.
  auto clamp = [](LONG size, LONG low, LONG high) { return std::max(low, std::min(high, size)); };
  LONG width = clamp(proposed.right - proposed.left, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
  LONG height = clamp(proposed.bottom - proposed.top, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
  if (left) {
    proposed.left = proposed.right - width;
  } else {
    proposed.right = proposed.left + width;
  }
  if (top) {
    proposed.top = proposed.bottom - height;
  } else {
    proposed.bottom = proposed.top + height;
  }
  wnd_->m_pWidget->setGeometry(proposed.left, proposed.top, width, height);
  // Updates the recorded state after the geometry changes.
  wnd_->RecordState();
}

// Turns Alt+F4, Alt+Space and a bare F1 into the system command or help request a top-level window
// expects. Returns true when the key was used this way, so no key message follows.
bool WndBridge::SystemKey(QKeyEvent* event) {
  bool alt = (event->modifiers() & Qt::AltModifier) != 0;
  CWnd* top = wnd_->GetTopLevelParent();
  if (top == nullptr) return false;
  if (alt && event->key() == Qt::Key_F4) {
    ::SendMessage(top->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  }
  if (alt && event->key() == Qt::Key_Space) {
    ::SendMessage(top->m_hWnd, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
    return true;
  }
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    // Help for the focused control, asked of its top-level window.
    HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, wnd_->GetDlgCtrlID(), wnd_->m_hWnd, 0, {0, 0}};
    // The mouse position is added even though the request comes from the keyboard.
    GetCursorPos(&help.MousePos);
    ::SendMessage(top->m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    return true;
  }
  return false;
}

// Only events on this window's own widget are translated. Returning true keeps the event from the
// widget; most handlers return false so Qt still processes it.
bool WndBridge::eventFilter(QObject* watched, QEvent* event) {
  if (watched != wnd_->m_pWidget) return false;
  switch (event->type()) {
    case QEvent::Close:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::WindowStateChange:
      return WindowEvent(event);
    case QEvent::Paint:
      return PaintEvent(event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return MouseEvent(static_cast<QMouseEvent*>(event));
    case QEvent::Leave:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      return PointerEvent(event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return KeyEvent(static_cast<QKeyEvent*>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return DropEvent(static_cast<QDropEvent*>(event));
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      return FocusEvent(event);
    default:
      return false;
  }
}

bool WndBridge::WindowEvent(QEvent* event) {
  QWidget* w = wnd_->m_pWidget;
  switch (event->type()) {
    // Ignoring stops Qt from closing the widget itself.
    case QEvent::Close:
      // The window manager's close is the system command; the window decides
      // (DefWindowProc of WM_CLOSE destroys it).
      event->ignore();
      Deliver(WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case QEvent::Move:
      wnd_->RecordState();
      Deliver(WM_MOVE, 0, MAKELPARAM(w->x(), w->y()));
      // Returning false leaves Qt to handle the move as well.
      return false;
    case QEvent::Resize: {
      wnd_->SyncOffscreenBand();
      wnd_->RecordState();
      // Only top-level widgets report maximized; full screen counts as maximized.
      WPARAM kind = w->isWindow() && (w->isMaximized() || w->isFullScreen()) ? SIZE_MAXIMIZED : SIZE_RESTORED;
      CRect client;
      wnd_->GetClientRect(&client);
      Deliver(WM_SIZE, kind, MAKELPARAM(client.Width(), client.Height()));
      return false;
    }
    case QEvent::WindowStateChange:
      wnd_->SyncOffscreenBand();
      wnd_->RecordState();
      // Only minimizing is reported here; a restore or maximize brings a Resize that sends
      // WM_SIZE.
      if (w->isMinimized()) Deliver(WM_SIZE, SIZE_MINIMIZED, 0);
      return false;
    default:  // shown, hidden, enabled or disabled
      wnd_->RecordState();
      // A hidden window (or one in a hidden window) gets no mouse input: it
      // lets the mouse go.
      if (event->type() == QEvent::Hide && GetCapture() == wnd_->m_hWnd) ReleaseCapture();
      if (event->type() == QEvent::Hide && dragging_) EndDragging();
      return false;
  }
}

// The flags hold the event while Paint runs so PaintWidgetNow can let the widget paint from inside
// a handler. With no overlay, the result of Paint decides whether Qt still paints the widget.
bool WndBridge::PaintEvent(QEvent* event) {
  QWidget* w = wnd_->m_pWidget;
  painting_ = true;
  paintEvent_ = event;
  widgetPainted_ = false;
  bool painted = Paint();
  painting_ = false;
  paintEvent_ = nullptr;
  if (overlay_.isNull() || wnd_->m_pWidget != w) return painted;
  // Widget content goes under the overlay. The event then counts as handled so Qt does not paint
  // over the overlay.
  if (!painted) static_cast<QObject*>(w)->event(event);  // the widget paints itself first
  QPainter painter(w);
  // The offset by the border puts overlay pixel (0,0) at client (0,0).
  painter.drawImage(QPoint(wnd_->m_nBorder, wnd_->m_nBorder), overlay_);
  return true;
}

// Does nothing outside a paint event, and paints the widget at most once per event.
void WndBridge::PaintWidgetNow() {
  if (paintEvent_ == nullptr || widgetPainted_ || wnd_->m_pWidget == nullptr) return;
  widgetPainted_ = true;
  static_cast<QObject*>(wnd_->m_pWidget)->event(paintEvent_);
}

bool WndBridge::MouseEvent(QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  // Every mouse event updates the recorded cursor position that StartDragging reads to catch up.
  RecordCursorPos(POINT{global.x(), global.y()});
  const QPoint client = event->position().toPoint() - QPoint(wnd_->m_nBorder, wnd_->m_nBorder);
  UINT keys = MouseKeys(event->buttons(), event->modifiers());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // Presses during a drag are swallowed.
      if (dragging_) return true;
      if (event->button() == Qt::LeftButton) g_leftPressAt = global;
      return MousePress(event);
    case QEvent::MouseButtonRelease: {
      // The release finishes the drag at its final point and frees the mouse.
      if (dragging_ && event->button() == Qt::LeftButton) {
        Drag(global);
        EndDragging();
        return true;
      }
      // Middle and other buttons have no up message here and are left to Qt.
      UINT message = event->button() == Qt::LeftButton    ? WM_LBUTTONUP
                     : event->button() == Qt::RightButton ? WM_RBUTTONUP
                                                          : 0;
      if (message == 0) return false;
      return Deliver(message, keys, PointParam(client));
    }
    case QEvent::MouseButtonDblClick:
      if (event->button() != Qt::LeftButton) return false;
      return Deliver(WM_LBUTTONDBLCLK, keys, PointParam(client));
    default:  // moved
      if (dragging_) {
        // A move without the left button means the release was missed; the drag ends and the move
        // is delivered as ordinary mouse input.
        if (event->buttons() & Qt::LeftButton) {
          Drag(global);
          return true;
        }
        // The release went to no window of the layer: the drag is over.
        EndDragging();
      }
      return Deliver(WM_MOUSEMOVE, keys, PointParam(client));
  }
}

bool WndBridge::PointerEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Leave:
      // WM_MOUSELEAVE goes out once per request; the flag is cleared before sending, so another
      // leave needs a new request.
      if (!trackLeave_) return false;
      trackLeave_ = false;
      Deliver(WM_MOUSELEAVE, 0, 0);
      return false;
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      // Keys go in the low word and the wheel delta in the high word. The position is in screen
      // coordinates, not client coordinates.
      WPARAM wParam = MAKEWPARAM(MouseKeys(e->buttons(), e->modifiers()), e->angleDelta().y());
      return Deliver(WM_MOUSEWHEEL, wParam, PointParam(e->globalPosition().toPoint()));
    }
    default: {  // a context menu asked for
      auto* e = static_cast<QContextMenuEvent*>(event);
      // A menu asked for from the keyboard gets (-1,-1) in place of a point.
      LPARAM where = e->reason() == QContextMenuEvent::Keyboard ? MAKELPARAM(-1, -1) : PointParam(e->globalPos());
      return Deliver(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd_->m_hWnd), where);
    }
  }
}

bool WndBridge::KeyEvent(QKeyEvent* event) {
  bool press = event->type() == QEvent::KeyPress;
  if (press && SystemKey(event)) return true;
  MSG msg;
  // Keys KeyMessage cannot translate are left to Qt.
  if (!KeyMessage(*event, wnd_->m_hWnd, &msg)) return false;
  HWND self = wnd_->m_hWnd;
  bool taken = Deliver(msg.message, msg.wParam, msg.lParam);
  // A press with text also gives WM_CHAR for its first character, but not with Alt held or after
  // the key message destroyed the window.
  if (press && !event->text().isEmpty() && IsWindow(self) && (event->modifiers() & Qt::AltModifier) == 0) {
    // The key counts as taken only when both messages were taken.
    taken = Deliver(WM_CHAR, event->text().at(0).unicode(), msg.lParam) && taken;
  }
  return taken;
}

bool WndBridge::DropEvent(QDropEvent* event) {
  QStringList files = LocalFiles(event->mimeData());
  // Drags are refused unless the window has WS_EX_ACCEPTFILES and the drag carries at least one
  // local file.
  if (!(wnd_->GetExStyle() & WS_EX_ACCEPTFILES) || files.isEmpty()) return false;
  // Accepting on enter and move is what lets Qt deliver the drop later.
  event->acceptProposedAction();
  if (event->type() != QEvent::Drop) return true;  // entering or moving over the window
  // The handler finishes the drop (DefWindowProc does when nobody takes it).
  Deliver(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
  return true;
}

bool WndBridge::FocusEvent(QEvent* event) {
  QWidget* w = wnd_->m_pWidget;
  switch (event->type()) {
    case QEvent::FocusIn:
      Deliver(WM_SETFOCUS, 0, 0);
      return false;
    case QEvent::FocusOut:
      Deliver(WM_KILLFOCUS, 0, 0);
      return false;
    default: {  // the window became active or inactive
      // Only top-level widgets get activation messages.
      if (!w->isWindow()) return false;
      bool active = event->type() == QEvent::WindowActivate;
      HWND self = wnd_->m_hWnd;
      Deliver(WM_NCACTIVATE, active ? TRUE : FALSE, 0);
      // The high word says whether the window is minimized; WM_ACTIVATE is skipped if the
      // WM_NCACTIVATE handler destroyed the window.
      if (IsWindow(self)) Deliver(WM_ACTIVATE, MAKEWPARAM(active ? WA_ACTIVE : WA_INACTIVE, w->isMinimized()), 0);
      return false;
    }
  }
}
