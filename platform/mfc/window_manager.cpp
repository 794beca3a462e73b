#include "mfc/internal/window_manager.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tlx::mfc {

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window that `of`'s property `check` names, or XCB_WINDOW_NONE.
xcb_window_t NamedWindow(xcb_connection_t* c, xcb_window_t of, xcb_atom_t check) {
  std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, of, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
  if (reply == nullptr || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) < static_cast<int>(sizeof(xcb_window_t))) {
    return XCB_WINDOW_NONE;
  }
  return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// The application's X connection; null on a platform other than X.
xcb_connection_t* XConnection() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

bool WindowManagerAnnounced(xcb_connection_t* c) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
  if (screen == nullptr || check == XCB_ATOM_NONE) return false;
  const xcb_window_t wm = NamedWindow(c, screen->root, check);
  // A window manager that died leaves the root's property behind; its own
  // window, gone with it, no longer names itself.
  return wm != XCB_WINDOW_NONE && NamedWindow(c, wm, check) == wm;
}

// The pixel of `colour` in the screen's own visual; false unless that is
// true colour (as the windows of an opaque widget are made in).
bool ScreenPixel(xcb_connection_t* c, QRgb colour, uint32_t* pixel) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (screen == nullptr) return false;
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      const xcb_visualtype_t* v = visuals.data;
      if (v->visual_id != screen->root_visual) continue;
      if (v->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return false;
      // Each 8-bit channel scaled to its mask.
      auto channel = [](uint32_t value, uint32_t mask) -> uint32_t {
        if (mask == 0) return 0;
        const int shift = __builtin_ctz(mask);
        const uint32_t top = mask >> shift;
        return ((value * top + 127) / 255) << shift;
      };
      *pixel = channel(qRed(colour), v->red_mask) | channel(qGreen(colour), v->green_mask) |
               channel(qBlue(colour), v->blue_mask);
      return true;
    }
  }
  return false;
}

// Gives the window back the background of none at its first paint: from
// then on an exposed part keeps what the window last showed until the window
// paints it, as before.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget* window, xcb_connection_t* c) : QObject(window), c_(c), id_(window->internalWinId()) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    if (static_cast<QWidget*>(watched)->internalWinId() == id_) {
      const uint32_t none = XCB_BACK_PIXMAP_NONE;
      xcb_change_window_attributes(c_, static_cast<xcb_window_t>(id_), XCB_CW_BACK_PIXMAP, &none);
    }
    watched->removeEventFilter(this);
    deleteLater();
    return false;
  }

 private:
  xcb_connection_t* c_;
  WId id_;
};

}  // namespace

void FillUntilFirstPaint(QWidget* window) {
  xcb_connection_t* c = XConnection();
  if (c == nullptr || !window->isWindow() || window->testAttribute(Qt::WA_TranslucentBackground)) return;
  uint32_t pixel = 0;
  if (!ScreenPixel(c, window->palette().color(QPalette::Window).rgb(), &pixel)) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXEL, &pixel);
  // The watch has no meta-object of its own, so Qt's typed child search would
  // take any child (the window's bridge) for one: its children are asked by type.
  const QObjectList& children = window->children();
  if (std::none_of(children.begin(), children.end(),
                   [](QObject* child) { return dynamic_cast<FirstPaintWatch*>(child) != nullptr; })) {
    window->installEventFilter(new FirstPaintWatch(window, c));
  }
}

bool WindowManagerSizesWindows() {
  xcb_connection_t* c = XConnection();
  return c == nullptr || WindowManagerAnnounced(c);
}

bool XWindowManagerRuns() {
  xcb_connection_t* c = XConnection();
  return c != nullptr && WindowManagerAnnounced(c);
}

}  // namespace tlx::mfc
