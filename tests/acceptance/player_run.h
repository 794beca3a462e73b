// The whole player run in this process as the launcher runs it, and driven
// from a second thread as a user drives it: for the acceptance tests that
// walk through the player's windows.
//
// Contract:
// - RunPlayer is called on the process's main thread. It makes the
//   QApplication unless the test made one on this thread before (to prepare
//   the registry through libraries that need it: support/gui_app.h); the
//   window layer's AfxWinMain takes the existing one as its own, so the
//   player's GUI thread is this thread, as in the player. It calls the
//   shell's entry TlxPcApplicationWinMain with `commandLine` on this thread,
//   and meanwhile runs `drive` on a second thread. It returns the entry's
//   result once the entry has returned and `drive` has ended, with the
//   QApplication it made gone, so the caller may compare the threads left
//   (ProcessThreads) with those before the run.
// - The test sets up the environment the player reads (registry folder,
//   resources, seams, message presenter) before the call, and the program
//   gives the sanitizers the Qt rules (support/qt_sanitizer_suppressions.h).
// - `drive` ends the run itself, as a user does, by closing the main window.
//   A player still running 30 s after `drive` has ended (a driver that failed
//   half-way leaves it on a modal page) ends the process with exit status 3
//   and a line on standard error: nothing else could end it.
// - The driver finds and watches windows through the window layer's
//   thread-safe queries (mfc/winuser.h: FindWindow, EnumWindows,
//   EnumChildWindows, IsWindowVisible, IsWindowEnabled, GetWindowText,
//   SendMessage), each wait bounded; everything that touches a window object
//   or a widget (a click, a key, reading a control) runs on the GUI thread
//   through OnGui, Click or Key, after the messages the player queued before.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mfc/afxwin.h"

class QObject;

namespace tlx::test {

using std::chrono::milliseconds;

class PlayerDriver {
 public:
  // Made on the GUI thread, with its QApplication.
  PlayerDriver();
  ~PlayerDriver();
  PlayerDriver(const PlayerDriver&) = delete;
  PlayerDriver& operator=(const PlayerDriver&) = delete;

  // Checks `done` every 10 ms until it answers true (true) or `timeout`
  // passed (false, after one last check).
  static bool WaitUntil(const std::function<bool()>& done, milliseconds timeout);
  // The visible top-level windows, oldest first.
  static std::vector<HWND> VisibleWindows();
  // The children of `parent` and theirs, oldest first.
  static std::vector<HWND> ChildWindows(HWND parent);
  // The oldest visible top-level window `match` accepts (asked on this
  // thread), once there is one; null after `timeout`.
  static HWND WaitForWindow(const std::function<bool(HWND)>& match, milliseconds timeout);

  // Runs `work` on the GUI thread and waits until it has returned: true. When
  // the GUI thread has not started it within `timeout`, it never runs: false.
  // `work` must not open a modal dialog (Click and Key do not wait for theirs).
  bool OnGui(const std::function<void()>& work, milliseconds timeout = milliseconds(10000));
  // Whether the window's object is of the runtime class `className` or of a
  // class derived from it (DECLARE_DYNAMIC's names), asked on the GUI thread.
  bool IsOfClass(HWND hwnd, const char* className);
  // Clicks the control `id` of `dialog` with the left button as the mouse
  // does, through its top-level window, at `at` in the control's client area
  // or in its middle. It waits up to 10 s for the mouse to reach the control
  // there (shown, enabled, its window blocked by no modal one, no other
  // control over it): false when it never does. Returns once the click has
  // started on the GUI thread, so a dialog it opens modally stays open for
  // the driver.
  bool Click(HWND dialog, int id, const POINT* at = nullptr);
  // Presses and releases the Qt key `key` with `modifiers` in the widget of
  // the window (or of its children) that has its top-level window's focus,
  // else in the window's own: false when the window is gone. Returns once the
  // key has started, as Click.
  bool Key(HWND window, int key, int modifiers = 0);

 private:
  struct Call;
  // Queues `work` for the GUI thread; waits until it has returned, or with
  // `started` only until it has begun.
  bool Run(const std::function<void()>& work, milliseconds timeout, bool started);
  // GUI thread: runs the calls queued so far.
  void RunQueued();
  // The calls cross to the GUI thread through this queue and its lock; the
  // receiver's event only wakes the GUI thread, so nothing a call holds
  // passes through Qt's own queue.
  std::mutex lock_;
  std::deque<std::shared_ptr<Call>> queue_;
  std::unique_ptr<QObject> receiver_;
};

int RunPlayer(const std::u16string& commandLine, const std::function<void(PlayerDriver&)>& drive);

// The names of this process's threads now, sorted.
std::vector<std::string> ProcessThreads();

}  // namespace tlx::test
