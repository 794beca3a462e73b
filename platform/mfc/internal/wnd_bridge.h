// Turns the events of a window's widget into the window's messages, and runs
// the layer's move and resize loop for frameless windows.
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>

#include "win32/messages.h"
#include "win32/types.h"

class CWnd;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;

class WndBridge : public QObject {
 public:
  WndBridge(CWnd* wnd, QObject* parent) : QObject(parent), wnd_(wnd) {}
  bool eventFilter(QObject* watched, QEvent* event) override;
  CWnd* window() const { return wnd_; }
  // The object that took the window over (SubclassWindow).
  void SetWindow(CWnd* wnd) { wnd_ = wnd; }

  // Moves the window (`side` 0) or resizes it by the edge `side` (WMSZ_) as
  // the pointer goes from where the left button went down, until the button
  // is released. A click is over before a drag asked for in its messages (a
  // posted one) is seen: when the button is up by then, nothing starts, as a
  // loop would outlast the press and drag the window after it.
  void StartDragging(UINT side);
  // Delivers WM_MOUSELEAVE once, the next time the mouse leaves.
  void TrackLeave() { trackLeave_ = true; }

  // True while the window's widget paints.
  bool Painting() const { return painting_; }
  // While the window paints (its WM_PAINT handler): the widget paints its own
  // look now, once, under what the handler draws after. The default painting
  // of the controls that have a look of their own.
  void PaintWidgetNow();
  // What a client DC drew outside painting (client coordinates, transparent
  // where nothing was drawn): it stays over the window's own painting until
  // the program invalidates that part of the window.
  void AddOverlay(const QImage& drawn);
  // Drops the overlay inside `clientRect` (all of it for null).
  void ClearOverlay(const QRect* clientRect);
  // The bridge of a window's widget; null when it has none.
  static WndBridge* Of(QWidget* widget);

 private:
  // Sends the message for an event; true when the handler took it, so the
  // widget does not see the event. `result` gets the procedure's answer.
  bool Deliver(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr);
  // The events of the widget by kind; each returns true when the widget must
  // not see the event.
  // Closing, moving, sizing, showing, hiding and enabling the window.
  bool WindowEvent(QEvent* event);
  bool PaintEvent(QEvent* event);
  // Buttons pressed, released and double-clicked, and moves.
  bool MouseEvent(QMouseEvent* event);
  // The mouse leaving, the wheel and context menus.
  bool PointerEvent(QEvent* event);
  bool KeyEvent(QKeyEvent* event);
  // Files dragged over the window and dropped on it.
  bool DropEvent(QDropEvent* event);
  // Keyboard focus and activation.
  bool FocusEvent(QEvent* event);
  bool Paint();
  // Asks a control's colours (the control's reflected WM_CTLCOLOR, then its
  // parent's WM_CTLCOLORxxx) and paints the control with them.
  void ControlColours();
  bool MousePress(QMouseEvent* event);
  // Alt+F4, Alt+Space and F1: the system commands and help. true when taken.
  bool SystemKey(QKeyEvent* event);
  // The window's place while dragged, for the pointer at `global`.
  void Drag(const QPoint& global);
  void Size(const QPoint& global);
  void EndDragging();
  CWnd* wnd_;
  bool dragging_ = false;
  UINT sizing_ = 0;  // the edge (WMSZ_) a resize drags, 0 for a move
  QPoint dragStart_;
  QRect dragRect_;
  bool trackLeave_ = false;
  // The control's palette carries colours a WM_CTLCOLOR handler chose.
  bool coloured_ = false;
  bool painting_ = false;
  // The paint event being handled, and whether the widget painted itself in it.
  QEvent* paintEvent_ = nullptr;
  bool widgetPainted_ = false;
  QImage overlay_;
};
