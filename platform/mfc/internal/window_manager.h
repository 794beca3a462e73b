// Whether a window manager runs on the display: one sizes a window asked to
// be full screen and gives the activation on when the active window goes;
// without one the window layer does both itself. And what a window shows on
// the X display before its first paint.
#pragma once

class QWidget;

namespace tlx::mfc {

// True on an X display whose window manager announces itself on the root
// window (_NET_SUPPORTING_WM_CHECK naming a window that names itself back),
// and on a platform other than X, whose windowing puts a full-screen window
// over its screen itself. False on an X display without one. GUI thread.
bool WindowManagerSizesWindows();
// True on an X display whose window manager announces itself as above;
// false without one and on a platform other than X. GUI thread.
bool XWindowManagerRuns();
// Makes the top-level `window` show its background colour, until its next
// paint, wherever the X server maps or exposes it: a window shown while the
// GUI thread is busy paints only when that thread gets to it, and meanwhile
// showed what lay beneath it, or black. Call it just before the window is
// shown. Nothing on a platform other than X. GUI thread.
void FillUntilFirstPaint(QWidget* window);

}  // namespace tlx::mfc
