/*
 * Runs the busy dialog as a table-driven state machine. Each event from the view or the controller
 * picks a row by the current step and a column by its kind. The cell's function changes step and
 * result under the lock and returns a list of effects. vRun then carries these out in order
 * against the view and the controller, outside the lock. vBegin, the start event and nEnd bracket
 * each run. nEnd returns the step to 0, so events that come late fall on an empty row. A request
 * the controller refuses ends the run with its error.
 */
#include "panel/busy_steps.h"

#include <utility>

namespace {

// Modes 3, 4 and 5 start at steps 6, 7 and 8 in turn; 6 starts at 9.
constexpr int kModeStartUp = 0;
constexpr int kModeCleanup = 1;
constexpr int kModeConnect = 2;
constexpr int kModeDisconnect = 3;
constexpr int kModeReconnect = 4;
constexpr int kModeQuitPlaying = 5;
constexpr int kModeWaitPreProcess = 6;
// A run that could not be shown or was asked for a mode there is not.
constexpr int kResultNotRun = -1;
// The modal result that the run answers with 1.
constexpr INT_PTR kModalAbort = 3;

// The cells of the table by name.
enum class eBusyCell : uint8_t {
  N,  // nothing
  kStart,
  kStartUpDoneEarly,
  kSplashTimeUp,
  kResultClose,
  kClose,
  kCancelledClose,
  kCancelConnect,
  kConnectAgain,
  kCleanUpAfter,
  kStopWaiting,
  kShowText,
  kPoll,
};

// clang-format off
using enum eBusyCell;
// Rows are steps: 0 idle, 1 splash and start-up both running, 2 one of them done, 3 cleaning up, 4
// connecting, 5 connection cancelled, 6 to 8 disconnecting for mode 3, 4 or 5, and 9 polling. For
// example, a connect run starts at step 4; cancel moves it to 5, and the first connect or
// disconnect completion there closes with 0.
constexpr eBusyCell kBusyTable[kBusySteps][kBusyColumns] = {
  //       start   cancel          start-up done      clean-up done  connect done     disconnect done  progress   timer
  /* 0 */ {kStart, N,              N,                 N,             N,               N,               N,         N},
  /* 1 */ {N,      N,              kStartUpDoneEarly, N,             N,               N,               N,         kSplashTimeUp},
  /* 2 */ {N,      N,              kResultClose,      N,             N,               N,               N,         kClose},
  /* 3 */ {N,      N,              N,                 kResultClose,  N,               N,               N,         N},
  /* 4 */ {N,      kCancelConnect, N,                 N,             kResultClose,    N,               kShowText, N},
  /* 5 */ {N,      N,              N,                 N,             kCancelledClose, kCancelledClose, kShowText, N},
  /* 6 */ {N,      N,              N,                 N,             N,               kResultClose,    kShowText, N},
  /* 7 */ {N,      N,              N,                 N,             N,               kConnectAgain,   kShowText, N},
  /* 8 */ {N,      N,              N,                 N,             N,               kCleanUpAfter,   kShowText, N},
  /* 9 */ {N,      kStopWaiting,   N,                 N,             N,               N,               N,         kPoll},
};
// clang-format on

}  // namespace

// Any cell not listed, N included, does nothing.
CTlxPcPanelBusySteps::Cell CTlxPcPanelBusySteps::CellOf(uint8_t cell) {
  switch (static_cast<eBusyCell>(cell)) {
    case kStart:
      return &CTlxPcPanelBusySteps::cStart;
    case kStartUpDoneEarly:
      return &CTlxPcPanelBusySteps::cStartUpDoneEarly;
    case kSplashTimeUp:
      return &CTlxPcPanelBusySteps::cSplashTimeUp;
    case kResultClose:
      return &CTlxPcPanelBusySteps::cResultClose;
    case kClose:
      return &CTlxPcPanelBusySteps::cClose;
    case kCancelledClose:
      return &CTlxPcPanelBusySteps::cCancelledClose;
    case kCancelConnect:
      return &CTlxPcPanelBusySteps::cCancelConnect;
    case kConnectAgain:
      return &CTlxPcPanelBusySteps::cConnectAgain;
    case kCleanUpAfter:
      return &CTlxPcPanelBusySteps::cCleanUpAfter;
    case kStopWaiting:
      return &CTlxPcPanelBusySteps::cStopWaiting;
    case kShowText:
      return &CTlxPcPanelBusySteps::cShowText;
    case kPoll:
      return &CTlxPcPanelBusySteps::cPoll;
    case N:
      break;
  }
  return &CTlxPcPanelBusySteps::cNothing;
}

CTlxPcPanelBusySteps::CTlxPcPanelBusySteps(CTlxPcPanelBusyRequests& controller, CTlxPcPanelBusyView& view,
                                           const SCallbacks& callbacks)
    : m_controller(controller), m_view(view), m_callbacks(callbacks) {}

void CTlxPcPanelBusySteps::vBegin(int mode) {
  // Resets everything for a new run; the start event of vStart then picks the mode's first step.
  std::lock_guard lock(m_lock);
  m_nMode = mode;
  m_nResult = 0;
  m_nStep = 0;
  m_nTimer = 0;
  m_nWaited = 0;
}

void CTlxPcPanelBusySteps::vProgress(const WCHAR* text) {
  // A null text is shown as an empty string; progress carries no error id.
  vDispatch(kBusyColumnProgress, {0, text != nullptr ? std::u16string(text) : std::u16string()});
}

void CTlxPcPanelBusySteps::vTimer(UINT_PTR id) {
  Effects effects;
  {
    std::lock_guard lock(m_lock);
    // Id 0 or an id other than the running timer is stale, for example a firing that came after a
    // kill, and is ignored.
    if (id == 0 || id != m_nTimer) return;
    m_nTimer = 0;
    // Timers are one-shot: the firing timer is forgotten and killed before its cell runs, and the
    // cell may start a new one.
    effects.push_back({eEffect::kKillTimer, static_cast<UINT>(id)});
    const Effects cell = (this->*CellOf(static_cast<uint8_t>(kBusyTable[m_nStep][kBusyColumnTimer])))({});
    effects.insert(effects.end(), cell.begin(), cell.end());
  }
  vRun(effects);
}

void CTlxPcPanelBusySteps::vHotKey() {
  UINT_PTR running;
  {
    std::lock_guard lock(m_lock);
    // Only the start-up mode answers hot keys; there the running timer is fired early, so a key
    // ends the splash time, and with no timer running the 0 id is ignored.
    if (m_nMode != kModeStartUp) return;
    running = m_nTimer;
  }
  vTimer(running);
}

int CTlxPcPanelBusySteps::nEnd(INT_PTR modalResult) {
  UINT_PTR running;
  int result;
  {
    std::lock_guard lock(m_lock);
    // Step 0 makes every late completion or timer of this run do nothing.
    m_nStep = 0;
    running = std::exchange(m_nTimer, 0);
    // A modal result of -1 means the dialog could not be shown.
    if (modalResult == -1) m_nResult = kResultNotRun;
    result = modalResult == kModalAbort ? 1 : m_nResult;
  }
  // Killed outside the lock, since the view's kill takes the timer map's own lock.
  if (running != 0) m_view.vKillTimer(running);
  return result;
}

int CTlxPcPanelBusySteps::nGetMode() const {
  std::lock_guard lock(m_lock);
  return m_nMode;
}

int CTlxPcPanelBusySteps::nGetStep() const {
  std::lock_guard lock(m_lock);
  return m_nStep;
}

int CTlxPcPanelBusySteps::nGetResult() const {
  std::lock_guard lock(m_lock);
  return m_nResult;
}

void CTlxPcPanelBusySteps::vDispatch(int column, const SEvent& event) {
  Effects effects;
  {
    std::lock_guard lock(m_lock);
    // The cell is chosen and run under the lock; its effects run after the lock is released, so
    // view and controller calls never hold it.
    effects = (this->*CellOf(static_cast<uint8_t>(kBusyTable[m_nStep][column])))(event);
  }
  vRun(effects);
}

void CTlxPcPanelBusySteps::vRun(const Effects& effects) {
  const SCallbacks& c = m_callbacks;
  for (const SEffect& effect : effects) {
    // Only the four requests can fail; every other effect leaves this TRUE.
    BOOL posted = TRUE;
    switch (effect.kind) {
      case eEffect::kShowCancel:
        m_view.vShowCancel(TRUE);
        break;
      case eEffect::kHideCancel:
        m_view.vShowCancel(FALSE);
        break;
      case eEffect::kHideProgress:
        m_view.vHideProgress();
        break;
      case eEffect::kProgressMessage:
        m_view.vSetProgressMessage(effect.value);
        break;
      case eEffect::kProgressText:
        m_view.vSetProgressText(effect.text);
        break;
      case eEffect::kUpdate:
        m_view.vUpdate();
        break;
      case eEffect::kStartTimer:
        m_view.vStartTimer(effect.value, kBusyTimerMs);
        break;
      case eEffect::kKillTimer:
        m_view.vKillTimer(effect.value);
        break;
      case eEffect::kRegisterHotKeys:
        m_view.vRegisterHotKeys();
        break;
      case eEffect::kRequestStartUp:
        posted = m_controller.bRequestStartUp(c.startUpDone, c.user);
        break;
      case eEffect::kRequestCleanup:
        posted = m_controller.bRequestCleanup(c.cleanupDone, c.user);
        break;
      case eEffect::kRequestConnect:
        posted = m_controller.bRequestConnect(c.connectDone, c.progress, c.user);
        break;
      case eEffect::kRequestDisconnect:
        posted = m_controller.bRequestDisconnect(c.disconnectDone, c.progress, c.user);
        break;
      case eEffect::kAbortConnection:
        m_controller.vAbortConnection();
        break;
      case eEffect::kPoll:
        vPolled(m_controller.bIsPreProcessDone());
        break;
      case eEffect::kSleep:
        m_view.vSleep(effect.value);
        break;
      case eEffect::kClose:
        m_view.vClose();
        break;
    }
    if (!posted) {
      CTlxPcCmnErrInfo info;
      m_controller.vGetLastErrorInfo(info);
      {
        std::lock_guard lock(m_lock);
        // A refused request ends the run with the controller's last error id.
        m_nResult = info.nGetErrId();
      }
      m_view.vClose();
      // The effects after the refused request are dropped; after a refused disconnect in
      // cCancelConnect, for example, the abort is never sent.
      return;
    }
  }
}

void CTlxPcPanelBusySteps::vPolled(BOOL done) {
  Effects effects;
  {
    std::lock_guard lock(m_lock);
    // Cancelled while the check ran.
    if (m_nStep != 9) return;
    // Not done and still within the limit: the wait grows by one timer period and the poll timer
    // is set again.
    if (!done && m_nWaited < kBusyPollLimitMs) {
      m_nWaited += static_cast<int>(kBusyTimerMs);
      effects.push_back(StartTimer(kBusyPollTimer));
    } else {
      // Done, or the limit reached, both end the wait with result 0.
      m_nResult = 0;
      effects.push_back({eEffect::kClose});
    }
  }
  vRun(effects);
}

CTlxPcPanelBusySteps::SEffect CTlxPcPanelBusySteps::StartTimer(UINT_PTR id) {
  // Called under the lock by cells and vPolled; recording the id is what lets vTimer accept this
  // timer and no other.
  m_nTimer = id;
  return {eEffect::kStartTimer, static_cast<UINT>(id)};
}

// --- The cells ---

CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cNothing(const SEvent&) { return {}; }

CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cStart(const SEvent&) {
  switch (m_nMode) {
    case kModeStartUp:
      // The splash timer and the start-up request run together; steps 1 and 2 close the run once
      // both have ended.
      m_nStep = 1;
      return {{eEffect::kHideCancel}, {eEffect::kHideProgress}, StartTimer(kBusySplashTimer),
              {eEffect::kRegisterHotKeys}, {eEffect::kRequestStartUp}};
    case kModeCleanup:
      m_nStep = 3;
      return {{eEffect::kHideCancel}, {eEffect::kUpdate}, {eEffect::kProgressMessage, kBusyPleaseWait},
              {eEffect::kRequestCleanup}};
    case kModeConnect:
      m_nStep = 4;
      return {{eEffect::kShowCancel}, {eEffect::kRequestConnect}};
    case kModeDisconnect:
    case kModeReconnect:
    case kModeQuitPlaying:
      // Mode 3 gives step 6, mode 4 step 7 and mode 5 step 8; the three differ only in what their
      // disconnect completion does.
      m_nStep = 6 + (m_nMode - kModeDisconnect);
      return {{eEffect::kHideCancel}, {eEffect::kUpdate}, {eEffect::kRequestDisconnect}};
    case kModeWaitPreProcess:
      m_nStep = 9;
      // The poll's wait is counted from zero for each run.
      m_nWaited = 0;
      return {{eEffect::kShowCancel}, {eEffect::kProgressMessage, kBusyWaitingForRegistration},
              StartTimer(kBusyPollTimer)};
    default:
      // An unknown mode closes at once with the not-run result.
      m_nResult = kResultNotRun;
      return {{eEffect::kClose}};
  }
}

// Start-up finished while the splash time runs: the splash waits for it.
CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cStartUpDoneEarly(const SEvent& event) {
  // The result is kept until the splash timer fires in step 2 and closes.
  m_nResult = event.errorId;
  m_nStep = 2;
  return {};
}

// The splash time is over while start-up runs: start-up ends the run.
CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cSplashTimeUp(const SEvent&) {
  // The run stays open; the start-up completion in step 2 closes it with its error id.
  m_nStep = 2;
  return {};
}

CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cResultClose(const SEvent& event) {
  m_nResult = event.errorId;
  return {{eEffect::kClose}};
}

CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cClose(const SEvent&) { return {{eEffect::kClose}}; }

// The connection the user cancelled ends as a success.
CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cCancelledClose(const SEvent&) {
  m_nResult = 0;
  return {{eEffect::kClose}};
}

// The disconnection aborts the attempt first; then the source gives it up.
CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cCancelConnect(const SEvent&) {
  m_nStep = 5;
  // The disconnect is requested before the abort; a refused disconnect stops the list before the
  // abort is sent.
  return {{eEffect::kHideCancel}, {eEffect::kUpdate}, {eEffect::kRequestDisconnect}, {eEffect::kAbortConnection}};
}

// Disconnected before reconnecting: the base station gets a moment before
// the next connection.
CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cConnectAgain(const SEvent&) {
  m_nStep = 4;
  // Step 4 again, so the new connection ends, or is cancelled, like a first one.
  return {{eEffect::kShowCancel}, {eEffect::kRequestConnect}, {eEffect::kSleep, kBusyReconnectWaitMs}};
}

CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cCleanUpAfter(const SEvent&) {
  // After a disconnect in mode 5 the run goes on to clean up, and step 3's completion closes it.
  m_nStep = 3;
  return {{eEffect::kProgressMessage, kBusyPleaseWait}, {eEffect::kRequestCleanup}};
}

// The poll timer goes too, so a poll that was due cannot end the run again.
CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cStopWaiting(const SEvent&) {
  // A wait the user ends answers this cancelled-wait result rather than 0.
  m_nResult = kBusyCancelledWait;
  Effects effects;
  if (m_nTimer != 0) effects.push_back({eEffect::kKillTimer, static_cast<UINT>(std::exchange(m_nTimer, 0))});
  effects.push_back({eEffect::kClose});
  return effects;
}

CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cShowText(const SEvent& event) {
  // The text is shown as received, with no step change.
  return {{eEffect::kProgressText, 0, event.text}};
}

// The check itself happens when vRun carries out the effect; vPolled then decides whether to wait
// on or close.
CTlxPcPanelBusySteps::Effects CTlxPcPanelBusySteps::cPoll(const SEvent&) { return {{eEffect::kPoll}}; }

CString TlxPcPanelSplashVersion(const CString& version) {
  CString shown = version;
  for (int cut = 0; cut < 2; ++cut) {
    const int dot = shown.ReverseFind(u'.');
    if (dot < 0) break;
    shown = shown.Left(dot);
  }
  return shown;
}
