// The application's main window for the panel's tests: a window of the
// window layer, registered as the main window of the application (made here
// when the process has none), that records every message it gets and answers
// sends from a script. It can be made to refuse posts.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mfc/afxwin.h"

namespace tlx::test {

class RecordingMainWnd : public CWnd {
 public:
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;  // the thread that handled it
    uint64_t sequence;       // its place among the panel fakes' calls
  };

  // Creates the window shown and makes it the application's main window.
  // User-interface thread.
  RecordingMainWnd();
  // Gives the application back the main window it had.
  ~RecordingMainWnd() override;

  // What a message sent to the window answers (0 unless set).
  void SetAnswer(UINT message, LRESULT answer);
  // While refusing, the window does not exist, so posts (and sends) to it
  // fail; it stays the application's main window and keeps what it recorded.
  // Windows it owns go with it: give the windows under test another owner.
  // Refusing no more makes a new window.
  void RefusePosts(bool refuse);

  // Maximised: IsZoomed answers TRUE and the window covers the screen
  // grown by 4 pixels on each side, as the player's maximised frame does;
  // else back at its normal place.
  void SetMaximised(bool maximised);

  std::vector<Message> Messages() const;
  std::vector<Message> MessagesOf(UINT message) const;
  // Lets the user-interface thread's events run until `message` arrived
  // `count` times in all; false after the time-out. User-interface thread.
  bool WaitFor(UINT message, int count = 1, int timeoutMs = 5000);
  void Clear();

 protected:
  // Records the message. The ones other libraries post or send to the main
  // window (from WM_USER on, the system commands, the non-client press and
  // WM_CLOSE) are answered from the script without the default handling,
  // which would close or move the window; the rest go on as usual.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Make();

  std::unique_ptr<CWinApp> app_;
  CWnd* previousMain_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<Message> messages_;
  std::map<UINT, LRESULT> answers_;
};

}  // namespace tlx::test
