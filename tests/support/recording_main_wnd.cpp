/*
 * Records every message the window gets, with its thread and a sequence number from
 * NextPanelSequence, so tests can order messages against the panel fakes' calls. Messages from
 * WM_USER up, system commands, non-client presses and WM_CLOSE get a scripted answer instead of
 * the default handling. Construction makes the window and registers it as the application's main
 * window, and destruction puts the earlier one back. RefusePosts destroys and remakes the window
 * but keeps it registered. WaitFor pumps events until MessagesOf has counted enough.
 */
#include "support/recording_main_wnd.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

#include "mfc/win_app.h"
#include "support/gui_app.h"
#include "support/panel_call_log.h"

namespace tlx::test {

RecordingMainWnd::RecordingMainWnd() {
  mfc_test::EnsureApp();
  // app_ owns a CWinApp only when EnsureApp left the process without one; otherwise the existing
  // application is used and never deleted here.
  if (AfxGetApp() == nullptr) app_ = std::make_unique<CWinApp>();
  // Taken before Make, which overwrites m_pMainWnd with this window.
  previousMain_ = AfxGetApp()->m_pMainWnd;
  Make();
}

RecordingMainWnd::~RecordingMainWnd() {
  // RefusePosts may already have destroyed the window, so it is destroyed only when it still
  // exists.
  if (m_hWnd != nullptr) DestroyWindow();
  if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = previousMain_;
}

void RecordingMainWnd::Make() {
  // 320x240 at (40, 40) is also the normal place that SetMaximised(false) puts back.
  CreateEx(0, nullptr, u"main window", WS_POPUP, 40, 40, 320, 240, nullptr, 0);
  ShowWindow(SW_SHOW);
  AfxGetApp()->m_pMainWnd = this;
}

void RecordingMainWnd::SetAnswer(UINT message, LRESULT answer) {
  std::lock_guard lock(mutex_);
  answers_[message] = answer;
}

void RecordingMainWnd::RefusePosts(bool refuse) {
  if (refuse && m_hWnd != nullptr) {
    DestroyWindow();
    // Destroying the main window lets the application forget it.
    AfxGetApp()->m_pMainWnd = this;
  } else if (!refuse && m_hWnd == nullptr) {
    // Make registers the new window as the main window again.
    Make();
  }
}

void RecordingMainWnd::SetMaximised(bool maximised) {
  QWidget* widget = GetWidget();
  if (maximised) {
    // The window system places a maximised window on the screen first; the
    // geometry set then clears the widget's state, which is set again.
    widget->setWindowState(Qt::WindowMaximized);
    // Lets the window system act on the maximised state before the geometry is set over it.
    QCoreApplication::processEvents();
    // On a 1920x1080 screen this gives x = y = -4 and a size of 1928x1088.
    widget->setGeometry(-4, -4, GetSystemMetrics(SM_CXSCREEN) + 8, GetSystemMetrics(SM_CYSCREEN) + 8);
    widget->setWindowState(Qt::WindowMaximized);
    QCoreApplication::processEvents();
  } else {
    widget->setWindowState(Qt::WindowNoState);
    widget->setGeometry(40, 40, 320, 240);
  }
  RecordState();
}

std::vector<RecordingMainWnd::Message> RecordingMainWnd::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<RecordingMainWnd::Message> RecordingMainWnd::MessagesOf(UINT message) const {
  std::lock_guard lock(mutex_);
  std::vector<Message> found;
  std::copy_if(messages_.begin(), messages_.end(), std::back_inserter(found),
               [message](const Message& m) { return m.message == message; });
  return found;
}

bool RecordingMainWnd::WaitFor(UINT message, int count, int timeoutMs) {
  // The predicate runs on each pump pass; each check copies the matching messages under the lock.
  return mfc_test::PumpUntil([&] { return static_cast<int>(MessagesOf(message).size()) >= count; }, timeoutMs);
}

void RecordingMainWnd::Clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
}

LRESULT RecordingMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A unique_lock, because it must be released before the default handling, which can send
  // messages back into this WindowProc on the same thread and would then block on the
  // non-recursive mutex.
  std::unique_lock lock(mutex_);
  messages_.push_back({message, wParam, lParam, std::this_thread::get_id(), NextPanelSequence()});
  // Scripted messages return while the lock is still held; a message with no answer set returns 0.
  if (message >= WM_USER || message == WM_SYSCOMMAND || message == WM_NCLBUTTONDOWN || message == WM_CLOSE) {
    auto answer = answers_.find(message);
    return answer != answers_.end() ? answer->second : 0;
  }
  lock.unlock();
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace tlx::test
