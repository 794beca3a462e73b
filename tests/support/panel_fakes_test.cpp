// The panel's fakes once through: the simulated clock's timers, each fake
// port, the stream's callbacks and held run, the busy runner driving a
// controller, and the recording main window.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "mfc/win_thread.h"
#include "support/fake_panel_collaborators.h"
#include "support/gui_app.h"
#include "support/recording_main_wnd.h"

namespace tlx::test {
namespace {

// What the timers' procedure heard: id and time, and the thread it ran on.
std::mutex g_firedMutex;
std::vector<std::pair<UINT_PTR, DWORD>> g_fired;
std::thread::id g_firedOn;

void Fired(HWND, UINT, UINT_PTR id, DWORD time) {
  std::lock_guard lock(g_firedMutex);
  g_fired.emplace_back(id, time);
  g_firedOn = std::this_thread::get_id();
}

std::vector<std::pair<UINT_PTR, DWORD>> FiredSoFar() {
  std::lock_guard lock(g_firedMutex);
  return g_fired;
}

// Timers fire at their due times in time order, a restart keeps the id and
// starts the period anew, a sleep moves time without firing and a killed
// timer stays quiet.
TEST(FakePanelClock, TimersFireInTimeOrderAtTheirDueTimes) {
  mfc_test::EnsureApp();
  g_fired.clear();
  FakePanelClock clock(1000);
  UINT_PTR slow = clock.SetTimer(0, 250, &Fired);
  UINT_PTR fast = clock.SetTimer(0, 100, &Fired);
  ASSERT_NE(slow, 0u);
  ASSERT_NE(fast, slow);
  clock.Advance(260);
  using Fires = std::vector<std::pair<UINT_PTR, DWORD>>;
  EXPECT_EQ(g_fired, (Fires{{fast, 1100}, {fast, 1200}, {slow, 1250}}));
  EXPECT_EQ(g_firedOn, std::this_thread::get_id());
  EXPECT_EQ(clock.GetTickCount(), 1260u);

  g_fired.clear();
  EXPECT_EQ(clock.SetTimer(slow, 50, &Fired), slow);
  clock.Sleep(60);
  EXPECT_TRUE(g_fired.empty());
  EXPECT_TRUE(clock.KillTimer(fast));
  clock.Advance(0);
  EXPECT_EQ(g_fired, (Fires{{slow, 1320}}));
  EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>{60});
  EXPECT_FALSE(clock.KillTimer(fast));
}

class TimerThread : public CWinThread {
 public:
  FakePanelClock* clock = nullptr;
  std::promise<UINT_PTR> set;
  BOOL InitInstance() override {
    set.set_value(clock->SetTimer(0, 100, &Fired));
    return TRUE;
  }
};

// A worker's timer reaches the worker through its message loop.
TEST(FakePanelClock, AWorkersTimerFiresOnTheWorker) {
  mfc_test::EnsureApp();
  g_fired.clear();
  FakePanelClock clock(0);
  auto* worker = new TimerThread;
  worker->clock = &clock;
  worker->m_bAutoDelete = FALSE;
  ASSERT_TRUE(worker->CreateThread());
  UINT_PTR id = worker->set.get_future().get();
  ASSERT_NE(id, 0u);
  clock.Advance(100);
  ASSERT_TRUE(mfc_test::PumpUntil([] { return !FiredSoFar().empty(); }));
  EXPECT_EQ(FiredSoFar()[0].first, id);
  {
    std::lock_guard lock(g_firedMutex);
    EXPECT_NE(g_firedOn, std::this_thread::get_id());
  }
  worker->PostThreadMessage(WM_QUIT, 0, 0);
  EXPECT_TRUE(worker->JoinOrDetach(5000));
  delete worker;
}

// The settings port keeps what its setters store and fails as scripted with
// the record given; the wizard's connect dialog and the remote window open
// and close as asked.
TEST(FakePanelPorts, AnswerFromTheirScriptsAndRecordEveryCall) {
  FakeSetUpPort setUp;
  setUp.SetChannels({{1, 101, u"One"}, {3, 103, u"Three"}});
  int second = 0, number = 0;
  CString label;
  EXPECT_EQ(setUp.nGetChannelCount(), 2);
  EXPECT_TRUE(setUp.bGetChInfo(1, second, number, label));
  EXPECT_EQ(std::make_pair(second, number), std::make_pair(3, 103));
  EXPECT_EQ(label, CString(u"Three"));
  CTlxPcCmnErrInfo record;
  EXPECT_FALSE(setUp.bGetChInfo(2, second, number, label));
  setUp.vGetLastErrorInfo(record);
  EXPECT_EQ(record.nGetLine(), 573);
  setUp.vSetVWidth(640);
  EXPECT_EQ(setUp.nGetVWidth(), 640);
  setUp.Fail("bSave", CTlxPcCmnErrInfo(4, 1, 1610, 12, 0));
  EXPECT_FALSE(setUp.bSave());
  EXPECT_TRUE(setUp.bSave());
  setUp.vGetLastErrorInfo(record);
  EXPECT_EQ(record.nGetErrId(), 12);
  setUp.Answers().Queue("nConnectPreProcess", {2, 1});
  EXPECT_EQ(setUp.nConnectPreProcess(), 2);
  EXPECT_EQ(setUp.nConnectPreProcess(), 1);
  EXPECT_EQ(setUp.Log().Count("nConnectPreProcess"), 2);

  CWnd dialog;
  FakeWizardPort wizard;
  wizard.SetConnectDialog(&dialog);
  const RECT anchor{10, 20, 30, 40};
  EXPECT_TRUE(wizard.bShowConnectDialog(5, &anchor));
  EXPECT_TRUE(wizard.bIsShowConnectDialog());
  EXPECT_EQ(wizard.pGetConnectDlgHWnd(), &dialog);
  EXPECT_TRUE(wizard.bShowConnectDialog(0, nullptr));
  EXPECT_EQ(wizard.pGetConnectDlgHWnd(), nullptr);
  EXPECT_EQ(wizard.Log().CallsOf("bShowConnectDialog")[0].values, (std::vector<intptr_t>{5, 10, 20, 30, 40}));

  FakeRemoconPort remocon;
  remocon.SetRemoteWindow(&dialog);
  EXPECT_EQ(CPoint(*remocon.bGetRcnDispPos()), CPoint(-1, -1));
  EXPECT_TRUE(remocon.bShowRcnWindow(1, POINT{5, 6}));
  EXPECT_EQ(remocon.bGetRcnDlgDispFlag(), 1);
  EXPECT_EQ(remocon.pGetRcnDlgHWnd(), &dialog);
  EXPECT_TRUE(remocon.bCloseRcnWindow());
  EXPECT_EQ(remocon.bGetRcnDlgDispFlag(), 0);
  remocon.SetCaptureError(7);
  remocon.Fail("bStartCapture", CTlxPcCmnErrInfo());
  int error = 0;
  EXPECT_FALSE(remocon.bStartCapture(&error));
  EXPECT_EQ(error, 7);
  EXPECT_FALSE(remocon.bGetVideoText(2, label));
  remocon.SetVideoText(2, u"Recorder");
  EXPECT_TRUE(remocon.bGetVideoText(2, label));
  EXPECT_EQ(label, CString(u"Recorder"));
}

struct Heard {
  std::mutex mutex;
  std::vector<std::vector<int>> calls;
  std::thread::id thread;
};

void HeardNotify(int event, void* user, int ok, int errorId) {
  auto* heard = static_cast<Heard*>(user);
  std::lock_guard lock(heard->mutex);
  heard->calls.push_back({event, ok, errorId});
  heard->thread = std::this_thread::get_id();
}

// The stream fires its callbacks from its own thread with the user pointer
// of bInitialize, and a held run ends when the connection is aborted.
TEST(FakePanelStream, CallbacksComeFromItsThreadAndAnAbortEndsAHeldRun) {
  FakePanelStream stream;
  Heard heard;
  EXPECT_TRUE(stream.bInitialize(&HeardNotify, nullptr, nullptr, nullptr, &heard));
  ASSERT_TRUE(stream.WaitDelivered(stream.FireNotify(8, 1, 0)));
  EXPECT_TRUE(stream.WaitDelivered(stream.FireTvStatus(1, 1)));  // not given: dropped
  {
    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.calls, (std::vector<std::vector<int>>{{8, 1, 0}}));
    EXPECT_EQ(heard.thread, stream.CallbackThreadId());
  }

  stream.HoldRun();
  stream.Answers().Set("abortedRun", FALSE);
  auto run = std::async(std::launch::async, [&stream] {
    int autoAvailable = -1, avcAvailable = -1;
    return stream.bRunMovie(0, 35, 1, autoAvailable, avcAvailable, 0, 0, 0, 0, 0, 1);
  });
  ASSERT_TRUE(stream.WaitRunHeld());
  stream.vAbortConnectionAsync();
  ASSERT_EQ(run.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(run.get());
  EXPECT_EQ(stream.Log().CallsOf("bRunMovie")[0].values, (std::vector<intptr_t>{0, 35, 1, 0, 0, 0, 0, 0, 1}));
}

// A controller whose requests complete on a thread of their own.
class ThreadedRequests : public CTlxPcPanelBusyRequests {
 public:
  std::vector<std::string> asked;
  int errorId = 0;
  ~ThreadedRequests() override {
    for (std::thread& t : threads_) t.join();
  }
  BOOL bRequestStartUp(DoneProc done, void* user) override { return Complete("startUp", done, user); }
  BOOL bRequestCleanup(DoneProc done, void* user) override { return Complete("cleanup", done, user); }
  BOOL bRequestConnect(DoneProc done, ProgressProc progress, void* user) override {
    threads_.emplace_back([progress, user] { progress(u"connecting", user); });
    threads_.back().join();
    threads_.pop_back();
    return Complete("connect", done, user);
  }
  BOOL bRequestDisconnect(DoneProc done, ProgressProc, void* user) override {
    return Complete("disconnect", done, user);
  }
  void vAbortConnection() override {}
  BOOL bIsPreProcessDone() override { return TRUE; }
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) override { info.vSetErrInfo(1, 6, 1606, 2, 0); }

 private:
  BOOL Complete(const char* what, DoneProc done, void* user) {
    asked.push_back(what);
    const int id = errorId;
    threads_.emplace_back([done, user, id] { done(id == 0, id, user); });
    return TRUE;
  }
  std::vector<std::thread> threads_;
};

TEST(FakeBusyRunner, DrivesTheRequestsOfEachModeInOrder) {
  mfc_test::EnsureApp();
  ThreadedRequests controller;
  FakeBusyRunner busy(controller);
  EXPECT_EQ(busy.nRun(4, 100), 0);  // answers its script until told to drive
  EXPECT_TRUE(controller.asked.empty());
  busy.DriveController();
  controller.errorId = 24;
  EXPECT_EQ(busy.nRun(4, 50), 24);
  EXPECT_EQ(busy.nRun(5, 100), 24);
  EXPECT_EQ(controller.asked, (std::vector<std::string>{"disconnect", "connect", "disconnect", "cleanup"}));
  EXPECT_EQ(busy.ProgressTexts(), std::vector<std::u16string>{u"connecting"});
  busy.SetResult(2, 2);
  EXPECT_EQ(busy.nRun(2, 100), 2);
}

// Posts from another thread and sends are recorded with the thread that
// handled them; a refusing main window fails posts.
TEST(RecordingMainWnd, RecordsPostsAndAnswersSendsAndCanRefusePosts) {
  RecordingMainWnd main;
  EXPECT_EQ(AfxGetMainWnd(), &main);
  main.SetAnswer(WM_USER + 0x30, 77);
  HWND hwnd = main.m_hWnd;
  std::thread([hwnd] { PostMessage(hwnd, WM_USER + 0x01, 1, 2); }).join();
  EXPECT_EQ(main.SendMessage(WM_USER + 0x30, 3, 4), 77);
  ASSERT_TRUE(main.WaitFor(WM_USER + 0x01));
  std::vector<RecordingMainWnd::Message> posted = main.MessagesOf(WM_USER + 0x01);
  EXPECT_EQ(posted[0].wParam, 1u);
  EXPECT_EQ(posted[0].lParam, 2);
  EXPECT_EQ(posted[0].thread, std::this_thread::get_id());
  EXPECT_TRUE(main.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0));
  ASSERT_TRUE(main.WaitFor(WM_SYSCOMMAND));
  EXPECT_TRUE(IsWindow(main.m_hWnd)) << "the close is recorded, not carried out";

  main.RefusePosts(true);
  EXPECT_EQ(AfxGetMainWnd(), &main);
  EXPECT_FALSE(AfxGetMainWnd()->PostMessage(WM_USER + 0x01, 0, 0));
  main.RefusePosts(false);
  EXPECT_TRUE(AfxGetMainWnd()->PostMessage(WM_USER + 0x01, 0, 0));
  EXPECT_TRUE(main.WaitFor(WM_USER + 0x01, 2));
}

}  // namespace
}  // namespace tlx::test
