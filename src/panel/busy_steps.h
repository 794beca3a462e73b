// CTlxPcPanelBusySteps: what the busy dialog does, without its window. A
// table of steps (rows) by events (columns): each cell is a handler, and a
// step's row leaves every event it does not expect without effect, so a late
// completion of an earlier step cannot act in a later one.
//
// Modes: 0 start-up (the splash), 1 shut-down, 2 connect, 3 disconnect,
// 4 reconnect (disconnect, then connect), 5 shut-down while playing
// (disconnect, then clean-up), 6 wait for the check before a connection.
//
// Threads: the start, cancel, timer and hot-key events come on the
// user-interface thread, the completions on the controller thread and the
// progress texts on the stream's event thread. The step and what goes with
// it are under one lock, taken while a cell decides; what it then does
// (window work, requests to the controller, the wait before a reconnection)
// runs after the lock is let go, so a callback that comes meanwhile is never
// blocked by a request in progress.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "mfc/cstring.h"
#include "panel/panel_windows.h"

// The columns of the table.
enum ePanelBusyColumn : int {
  kBusyColumnStart,
  kBusyColumnCancel,
  kBusyColumnStartUpDone,
  kBusyColumnCleanupDone,
  kBusyColumnConnectDone,
  kBusyColumnDisconnectDone,
  kBusyColumnProgress,
  kBusyColumnTimer,
  kBusyColumns
};
inline constexpr int kBusySteps = 10;

// The dialog's timers, its hot keys and its texts.
inline constexpr UINT_PTR kBusySplashTimer = 1;
inline constexpr UINT_PTR kBusyPollTimer = 3;
inline constexpr UINT kBusyTimerMs = 3000;
inline constexpr int kBusyHotKeyEnter = 1000;
inline constexpr int kBusyHotKeyEscape = 1001;
inline constexpr UINT kBusyPleaseWait = 20944;
inline constexpr UINT kBusyWaitingForRegistration = 22259;
// The wait before reconnecting, and how long the check before a
// connection is waited for.
inline constexpr DWORD kBusyReconnectWaitMs = 1500;
inline constexpr int kBusyPollLimitMs = 30000;
// The run's result when mode 6 was cancelled.
inline constexpr int kBusyCancelledWait = 2;

// What the steps ask of the window. Any thread: the window does the work on
// the user-interface thread, in call order; the timers and the hot keys are
// asked for on the user-interface thread only.
class CTlxPcPanelBusyView {
 public:
  virtual ~CTlxPcPanelBusyView() = default;
  // The cancel button enabled and shown, or disabled and hidden.
  virtual void vShowCancel(BOOL show) = 0;
  virtual void vHideProgress() = 0;
  // The progress text: message `id`, or a text handed over.
  virtual void vSetProgressMessage(UINT id) = 0;
  virtual void vSetProgressText(const std::u16string& text) = 0;
  // Repaints what changed at once.
  virtual void vUpdate() = 0;
  virtual void vStartTimer(UINT_PTR id, UINT ms) = 0;
  virtual void vKillTimer(UINT_PTR id) = 0;
  // Enter and Escape as the dialog's hot keys.
  virtual void vRegisterHotKeys() = 0;
  // Ends the run: "close" reaches the dialog as a posted IDCANCEL.
  virtual void vClose() = 0;
  virtual void vSleep(DWORD ms) = 0;
};

class CTlxPcPanelBusySteps {
 public:
  // The callbacks handed to the controller with each request, and their
  // user pointer.
  struct SCallbacks {
    CTlxPcPanelBusyRequests::DoneProc startUpDone;
    CTlxPcPanelBusyRequests::DoneProc cleanupDone;
    CTlxPcPanelBusyRequests::DoneProc connectDone;
    CTlxPcPanelBusyRequests::DoneProc disconnectDone;
    CTlxPcPanelBusyRequests::ProgressProc progress;
    void* user;
  };

  CTlxPcPanelBusySteps(CTlxPcPanelBusyRequests& controller, CTlxPcPanelBusyView& view, const SCallbacks& callbacks);

  // A run begins: its mode, result 0, nothing waited, no timer; step 0. A
  // mode outside 0 to 6 starts nothing and ends the run with -1.
  void vBegin(int mode);
  // The events. The start runs the mode's start handler.
  void vStart() { vDispatch(kBusyColumnStart, {}); }
  void vCancel() { vDispatch(kBusyColumnCancel, {}); }
  void vDone(ePanelBusyColumn column, int errorId) { vDispatch(column, {errorId, {}}); }
  void vProgress(const WCHAR* text);
  // Timer `id` expired: when it is the running one it is killed, then the
  // step's timer cell runs.
  void vTimer(UINT_PTR id);
  // Enter or Escape in mode 0: as the timer's expiry while one runs.
  void vHotKey();
  // The run is over: step 0. Its result: 1 for modal result 3, -1 when the
  // dialog could not be shown, else the result member.
  int nEnd(INT_PTR modalResult);

  int nGetMode() const;
  int nGetStep() const;
  int nGetResult() const;

 private:
  // One event's arguments.
  struct SEvent {
    int errorId;
    std::u16string text;
  };
  // What a cell asks for after it let the lock go, in order.
  enum class eEffect {
    kShowCancel,
    kHideCancel,
    kHideProgress,
    kProgressMessage,
    kProgressText,
    kUpdate,
    kStartTimer,
    kKillTimer,
    kRegisterHotKeys,
    kRequestStartUp,
    kRequestCleanup,
    kRequestConnect,
    kRequestDisconnect,
    kAbortConnection,
    kPoll,
    kSleep,
    kClose,
  };
  struct SEffect {
    eEffect kind;
    UINT value = 0;
    std::u16string text = {};
  };
  using Effects = std::vector<SEffect>;
  using Cell = Effects (CTlxPcPanelBusySteps::*)(const SEvent& event);
  // The handler of a cell of the table (busy_steps.cpp).
  static Cell CellOf(uint8_t cell);

  void vDispatch(int column, const SEvent& event);
  // Runs the effects in order; a request that cannot be posted ends the run
  // with the controller's error id and stops there.
  void vRun(const Effects& effects);

  // The cells (under the lock).
  Effects cNothing(const SEvent& event);
  Effects cStart(const SEvent& event);
  Effects cStartUpDoneEarly(const SEvent& event);
  Effects cSplashTimeUp(const SEvent& event);
  Effects cResultClose(const SEvent& event);
  Effects cClose(const SEvent& event);
  Effects cCancelledClose(const SEvent& event);
  Effects cCancelConnect(const SEvent& event);
  Effects cConnectAgain(const SEvent& event);
  Effects cCleanUpAfter(const SEvent& event);
  Effects cStopWaiting(const SEvent& event);
  Effects cShowText(const SEvent& event);
  Effects cPoll(const SEvent& event);
  // The timer `id` started (ms), as the running one.
  SEffect StartTimer(UINT_PTR id);

  // After the check before a connection answered (outside the lock).
  void vPolled(BOOL done);

  CTlxPcPanelBusyRequests& m_controller;
  CTlxPcPanelBusyView& m_view;
  const SCallbacks m_callbacks;

  mutable std::mutex m_lock;
  int m_nMode = 0;
  int m_nResult = 0;
  int m_nStep = 0;
  UINT_PTR m_nTimer = 0;
  int m_nWaited = 0;
};

// The version the splash shows: the panel's version cut at its last "."
// twice, each cut only while a "." remains ("3.0.0.123" gives "3.0", "3.0"
// gives "3", "3" stays).
CString TlxPcPanelSplashVersion(const CString& version);
