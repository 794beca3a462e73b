// CTlxPcPanelUiCall: runs calls that belong to the user-interface thread for
// the panel's other threads and hands their answers back. The settings'
// registrations and check before a connection show the wait cursor and
// message boxes over the main window's pop-ups, and the remote control is
// the user-interface thread's alone; the controller thread reaches some of
// those members too, and the interfaces' adapters hand such calls over here.
//
// A call made on the user-interface thread runs at once. From another thread
// it is queued for the user-interface thread, in order with the others, and
// its caller waits for it without a time limit: a registration may keep a
// message box open for as long as the user leaves it, and an answer made up
// after a time-out would not be the call's.
//
// The user-interface thread runs nothing it is handed while the panel's
// tear-down waits for the controller thread to end, so the tear-down closes
// the hand-over first: every call still waited for ends unanswered, calls
// queued and not begun never run, and later calls from other threads are
// refused until the hand-over is opened again. A call that had begun on the
// user-interface thread finishes there, its answer dropped.
//
// One hand-over in the process, opened with the interfaces' adapters.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "mfc/afxwin.h"

class CTlxPcPanelUiCall {
 public:
  static CTlxPcPanelUiCall& Instance();

  // Makes the window that receives the calls; user-interface thread. TRUE
  // when the hand-over is open (also when it already was).
  BOOL bOpen();
  // Closes it as above; user-interface thread. Nothing when it is closed.
  void vClose();

  // Runs `work` on the user-interface thread: at once there, else queued and
  // waited for. TRUE when it ran to its end; FALSE when the hand-over was
  // closed before it ended (or was never opened). `work` holds what it reads
  // and writes itself, as it may outlive the wait.
  BOOL bRun(std::function<void()> work);

  // `call()`'s result from the user-interface thread, or `notRun` when the
  // hand-over left it unanswered.
  template <typename Result, typename Work>
  Result Call(Result notRun, Work call) {
    auto result = std::make_shared<Result>(notRun);
    if (!bRun([result, call] { *result = call(); })) return notRun;
    return *result;
  }

 private:
  class CCallWnd;
  struct SCall;

  CTlxPcPanelUiCall();
  // A queued call run and its waiter told; user-interface thread.
  void vRunQueued(const std::shared_ptr<SCall>& call);

  std::mutex m_lock;
  std::condition_variable m_changed;
  // The receiving window, made on the first open; its handle while the
  // hand-over is open (a close destroys the window, the object stays, as a
  // close may come from inside a call the window runs).
  std::unique_ptr<CCallWnd> m_pWnd;
  HWND m_hWnd = nullptr;
  // Counts the closes: a waiter whose call was queued before the last one
  // stops waiting.
  unsigned m_nCloses = 0;
  // The thread that opened it.
  std::atomic<DWORD> m_nUiThread{0};
};
