#include "mfc/internal/window_manager.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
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

}  // namespace

bool WindowManagerSizesWindows() {
  xcb_connection_t* c = XConnection();
  return c == nullptr || WindowManagerAnnounced(c);
}

bool XWindowManagerRuns() {
  xcb_connection_t* c = XConnection();
  return c != nullptr && WindowManagerAnnounced(c);
}

}  // namespace tlx::mfc
