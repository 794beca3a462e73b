// The busy dialog's step machine without a window: every cell of its table
// reached through the mode that leads to its step, the start handler of each
// mode, the splash time, the cancelled connection, the waiting for the check
// before a connection, and requests that cannot be posted.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "busy_fakes.h"

namespace panel_test {
namespace {

using Log = std::vector<std::string>;
constexpr int kErrorId = 7;

// Records what the steps ask of the window.
class RecordingView : public CTlxPcPanelBusyView {
 public:
  explicit RecordingView(BusyLog& log) : log_(log) {}
  void vShowCancel(BOOL show) override { log_.Add(show ? "ShowCancel" : "HideCancel"); }
  void vHideProgress() override { log_.Add("HideProgress"); }
  void vSetProgressMessage(UINT id) override { log_.Add("Message " + std::to_string(id)); }
  void vSetProgressText(const std::u16string& text) override { log_.Add("Text " + tlx::win32::Utf16ToUtf8(text)); }
  void vUpdate() override { log_.Add("Update"); }
  void vStartTimer(UINT_PTR id, UINT ms) override {
    log_.Add("StartTimer " + std::to_string(id) + " " + std::to_string(ms));
  }
  void vKillTimer(UINT_PTR id) override { log_.Add("KillTimer " + std::to_string(id)); }
  void vRegisterHotKeys() override { log_.Add("HotKeys"); }
  void vClose() override { log_.Add("Close"); }
  void vSleep(DWORD ms) override { log_.Add("Sleep " + std::to_string(ms)); }

 private:
  BusyLog& log_;
};

// A machine with the recording view and controller; the controller's
// callbacks reach the machine as the dialog's do.
struct Machine {
  BusyLog log;
  RecordingView view{log};
  FakeBusyRequests controller{log};
  CTlxPcPanelBusySteps steps{controller, view, Callbacks(this)};

  static CTlxPcPanelBusySteps& Of(void* user) { return static_cast<Machine*>(user)->steps; }
  static CTlxPcPanelBusySteps::SCallbacks Callbacks(Machine* self) {
    return {
        [](BOOL, int id, void* user) { Of(user).vDone(kBusyColumnStartUpDone, id); },
        [](BOOL, int id, void* user) { Of(user).vDone(kBusyColumnCleanupDone, id); },
        [](BOOL, int id, void* user) { Of(user).vDone(kBusyColumnConnectDone, id); },
        [](BOOL, int id, void* user) { Of(user).vDone(kBusyColumnDisconnectDone, id); },
        [](const WCHAR* text, void* user) { Of(user).vProgress(text); },
        self,
    };
  }
  void Start(int mode) {
    steps.vBegin(mode);
    steps.vStart();
  }
  // The running timer: 1 in mode 0 and 3 in mode 6 while one runs.
  void Timer() { steps.vTimer(steps.nGetMode() == 0 ? kBusySplashTimer : kBusyPollTimer); }
};

// How each step is reached: the mode, then events (S start-up done, T the
// timer, C cancel).
struct WayIn {
  int mode;
  const char* events;
};
const std::map<int, WayIn> kWayIn = {
    {0, {2, ""}},  // begun but not started
    {1, {0, "s"}}, {2, {0, "sS"}}, {3, {1, "s"}}, {4, {2, "s"}}, {5, {2, "sC"}},
    {6, {3, "s"}}, {7, {4, "s"}}, {8, {5, "s"}}, {9, {6, "s"}},
};

void Enter(Machine& m, int step) {
  const WayIn& way = kWayIn.at(step);
  m.steps.vBegin(way.mode);
  for (const char* e = way.events; *e != '\0'; ++e) {
    switch (*e) {
      case 's': m.steps.vStart(); break;
      case 'S': m.controller.StartUpDone(kErrorId); break;
      case 'T': m.Timer(); break;
      case 'C': m.steps.vCancel(); break;
    }
  }
  ASSERT_EQ(m.steps.nGetStep(), step);
  m.log.Take();
}

// The event of a column, with error id 7 for the completions.
void Fire(Machine& m, int column) {
  switch (column) {
    case kBusyColumnStart: m.steps.vStart(); break;
    case kBusyColumnCancel: m.steps.vCancel(); break;
    case kBusyColumnStartUpDone: m.controller.StartUpDone(kErrorId); break;
    case kBusyColumnCleanupDone: m.controller.CleanupDone(kErrorId); break;
    case kBusyColumnConnectDone: m.controller.ConnectDone(kErrorId); break;
    case kBusyColumnDisconnectDone: m.controller.DisconnectDone(kErrorId); break;
    case kBusyColumnProgress: m.controller.Progress(u"接続中"); break;
    case kBusyColumnTimer: m.Timer(); break;
  }
}

struct CellOutcome {
  int step;
  int result;
  Log log;
};

TEST(BusySteps, EveryCellOfTheTable) {
  const char* kText = "Text 接続中";
  // The cells that act; every other cell keeps step and result and does
  // nothing. Step 2 is reached with start-up's result 7 already kept.
  const std::map<std::pair<int, int>, CellOutcome> acting = {
      {{0, kBusyColumnStart}, {4, 0, {"ShowCancel", "Connect"}}},
      {{1, kBusyColumnStartUpDone}, {2, kErrorId, {}}},
      {{1, kBusyColumnTimer}, {2, 0, {"KillTimer 1"}}},
      {{2, kBusyColumnStartUpDone}, {2, kErrorId, {"Close"}}},
      {{2, kBusyColumnTimer}, {2, kErrorId, {"KillTimer 1", "Close"}}},
      {{3, kBusyColumnCleanupDone}, {3, kErrorId, {"Close"}}},
      {{4, kBusyColumnCancel}, {5, 0, {"HideCancel", "Update", "Disconnect", "Abort"}}},
      {{4, kBusyColumnConnectDone}, {4, kErrorId, {"Close"}}},
      {{4, kBusyColumnProgress}, {4, 0, {kText}}},
      {{5, kBusyColumnConnectDone}, {5, 0, {"Close"}}},
      {{5, kBusyColumnDisconnectDone}, {5, 0, {"Close"}}},
      {{5, kBusyColumnProgress}, {5, 0, {kText}}},
      {{6, kBusyColumnDisconnectDone}, {6, kErrorId, {"Close"}}},
      {{6, kBusyColumnProgress}, {6, 0, {kText}}},
      {{7, kBusyColumnDisconnectDone}, {4, 0, {"ShowCancel", "Connect", "Sleep 1500"}}},
      {{7, kBusyColumnProgress}, {7, 0, {kText}}},
      {{8, kBusyColumnDisconnectDone}, {3, 0, {"Message 20944", "Cleanup"}}},
      {{8, kBusyColumnProgress}, {8, 0, {kText}}},
      {{9, kBusyColumnCancel}, {9, kBusyCancelledWait, {"KillTimer 3", "Close"}}},
      {{9, kBusyColumnTimer}, {9, 0, {"KillTimer 3", "PreProcess", "StartTimer 3 3000"}}},
  };
  for (int step = 0; step < kBusySteps; ++step) {
    for (int column = 0; column < kBusyColumns; ++column) {
      SCOPED_TRACE("step " + std::to_string(step) + " column " + std::to_string(column));
      Machine m;
      Enter(m, step);
      const int resultBefore = m.steps.nGetResult();
      Fire(m, column);
      const auto cell = acting.find({step, column});
      const CellOutcome expected =
          cell != acting.end() ? cell->second : CellOutcome{step, resultBefore, {}};
      EXPECT_EQ(m.steps.nGetStep(), expected.step);
      EXPECT_EQ(m.steps.nGetResult(), expected.result);
      EXPECT_EQ(m.log.Take(), expected.log);
    }
  }
}

TEST(BusySteps, TheStartHandlerOfEachMode) {
  const struct {
    int mode;
    int step;
    int result;
    Log log;
  } cases[] = {
      {0, 1, 0, {"HideCancel", "HideProgress", "StartTimer 1 3000", "HotKeys", "StartUp"}},
      {1, 3, 0, {"HideCancel", "Update", "Message 20944", "Cleanup"}},
      {2, 4, 0, {"ShowCancel", "Connect"}},
      {3, 6, 0, {"HideCancel", "Update", "Disconnect"}},
      {4, 7, 0, {"HideCancel", "Update", "Disconnect"}},
      {5, 8, 0, {"HideCancel", "Update", "Disconnect"}},
      {6, 9, 0, {"ShowCancel", "Message 22259", "StartTimer 3 3000"}},
      {7, 0, -1, {"Close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Machine m;
    m.Start(c.mode);
    EXPECT_EQ(m.steps.nGetStep(), c.step);
    EXPECT_EQ(m.steps.nGetResult(), c.result);
    EXPECT_EQ(m.log.Take(), c.log);
  }
}

// Start-up done within the splash time keeps the splash until the timer;
// Enter then ends it at once. Done after the splash time ends it then.
TEST(BusySteps, TheSplashStaysItsTimeUnlessAKeyEndsIt) {
  Machine early;
  early.Start(0);
  early.controller.StartUpDone(0);
  early.log.Take();
  early.steps.vHotKey();
  EXPECT_EQ(early.log.Take(), (Log{"KillTimer 1", "Close"}));
  EXPECT_EQ(early.steps.nEnd(IDCANCEL), 0);

  Machine late;
  late.Start(0);
  late.Timer();
  EXPECT_EQ(late.log.Take(), (Log{"HideCancel", "HideProgress", "StartTimer 1 3000", "HotKeys", "StartUp",
                                  "KillTimer 1"}));
  late.steps.vHotKey();  // no timer runs: nothing to skip
  late.controller.StartUpDone(12);
  EXPECT_EQ(late.log.Take(), (Log{"Close"}));
  EXPECT_EQ(late.steps.nEnd(IDCANCEL), 12);

  // Keys act only in mode 0, and a timer that is not the running one is
  // stale.
  Machine other;
  other.Start(6);
  other.log.Take();
  other.steps.vHotKey();
  other.steps.vTimer(kBusySplashTimer);
  EXPECT_EQ(other.log.Take(), Log{});
}

// A cancelled connection ends as a success, even when the connection's own
// completion (with its error) comes after the cancel.
TEST(BusySteps, ACancelledConnectionEndsWithZero) {
  Machine m;
  m.Start(2);
  m.steps.vCancel();
  m.controller.ConnectDone(24);
  m.controller.DisconnectDone(5);
  EXPECT_EQ(m.steps.nEnd(IDCANCEL), 0);
  EXPECT_EQ(m.log.Take(), (Log{"ShowCancel", "Connect", "HideCancel", "Update", "Disconnect", "Abort", "Close",
                               "Close"}));
}

// Mode 6: polled every 3 s; the eleventh poll, at 33 s, ends the wait with
// 0; a poll that finds the check done ends it at once; cancel ends with 2.
TEST(BusySteps, WaitingForTheCheckBeforeAConnection) {
  Machine waited;
  waited.Start(6);
  for (int poll = 1; poll <= 10; ++poll) {
    waited.log.Take();
    waited.Timer();
    EXPECT_EQ(waited.log.Take(), (Log{"KillTimer 3", "PreProcess", "StartTimer 3 3000"})) << poll;
  }
  waited.Timer();
  EXPECT_EQ(waited.log.Take(), (Log{"KillTimer 3", "PreProcess", "Close"}));
  EXPECT_EQ(waited.steps.nEnd(IDCANCEL), 0);

  Machine found;
  found.Start(6);
  found.controller.QueuePreProcess(FALSE);
  found.controller.QueuePreProcess(TRUE);
  found.Timer();
  found.log.Take();
  found.Timer();
  EXPECT_EQ(found.log.Take(), (Log{"KillTimer 3", "PreProcess", "Close"}));
  EXPECT_EQ(found.steps.nEnd(IDCANCEL), 0);

  Machine cancelled;
  cancelled.Start(6);
  cancelled.Timer();
  cancelled.steps.vCancel();
  cancelled.Timer();  // the poll timer is gone with the cancel
  EXPECT_EQ(cancelled.steps.nEnd(IDCANCEL), kBusyCancelledWait);
}

// A request that cannot be posted ends the run with the controller's error
// id and does nothing after it.
TEST(BusySteps, ARequestThatCannotBePostedEndsTheRun) {
  const struct {
    int mode;
    const char* failing;
    const char* before;  // events before the failing request: R reconnect's disconnect done
    Log log;
  } cases[] = {
      {0, "StartUp", "", {"HideCancel", "HideProgress", "StartTimer 1 3000", "HotKeys", "StartUp", "Close"}},
      {1, "Cleanup", "", {"HideCancel", "Update", "Message 20944", "Cleanup", "Close"}},
      {2, "Connect", "", {"ShowCancel", "Connect", "Close"}},
      {3, "Disconnect", "", {"HideCancel", "Update", "Disconnect", "Close"}},
      {4, "Connect", "R", {"HideCancel", "Update", "Disconnect", "ShowCancel", "Connect", "Close"}},
      {5, "Cleanup", "R", {"HideCancel", "Update", "Disconnect", "Message 20944", "Cleanup", "Close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Machine m;
    m.controller.Fail(c.failing, 31);
    m.Start(c.mode);
    if (*c.before == 'R') m.controller.DisconnectDone(0);
    EXPECT_EQ(m.log.Take(), c.log);
    EXPECT_EQ(m.steps.nEnd(IDCANCEL), 31);
  }
}

// The run's answer: 1 for modal result 3, -1 for a dialog that could not be
// shown, else the result; the step goes back to 0, so late callbacks do
// nothing.
TEST(BusySteps, TheRunsAnswerAndLateCallbacks) {
  Machine m;
  m.Start(2);
  m.controller.ConnectDone(9);
  EXPECT_EQ(m.steps.nEnd(3), 1);
  m.Start(2);
  m.controller.ConnectDone(9);
  EXPECT_EQ(m.steps.nEnd(IDCANCEL), 9);
  EXPECT_EQ(m.steps.nGetStep(), 0);
  m.log.Take();
  m.controller.ConnectDone(4);
  m.controller.Progress(u"late");
  EXPECT_EQ(m.log.Take(), Log{});
  EXPECT_EQ(m.steps.nGetResult(), 9);

  m.steps.vBegin(0);
  EXPECT_EQ(m.steps.nEnd(-1), -1);
  // A run that ends with a timer still running gives it back.
  m.Start(6);
  m.log.Take();
  m.steps.nEnd(IDCANCEL);
  EXPECT_EQ(m.log.Take(), (Log{"KillTimer 3"}));
}

}  // namespace
}  // namespace panel_test
