/*
 * Checks that WM_COPYDATA calls reach a CWnd through CopyDataWindowEndpoint. The calls come from a
 * child process, from another thread with SendCopyData, from a subscribing endpoint, and, for
 * restore and activate requests, by handle. CopyDataWnd records each arrival and can send a reply
 * to the sender while it is still handling the call. Notify sends notices to the proxy handle the
 * window saw as a sender. Each test runs the GUI thread with PumpUntil while the other side
 * blocks, because the calls are handled on that thread.
 */
#include "mfc/copy_data_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/gui_app.h"

namespace {

using mfc_test::PumpUntil;
using tlx::mfc::CopyDataWindowEndpoint;
using tlx::test::ChildProcess;
using tlx::win32::CopyDataAddress;

// Names no other test or process uses.
CopyDataAddress Unique() {
  // The counter is static, so each call in one process gives a new player title, and the pid in
  // both names keeps test processes apart. For example, pid 4711 on its second call gives
  // {"TlxFrame4711", "Player 4711 2"}.
  static int count = 0;
  const std::string process = std::to_string(getpid());
  return {"TlxFrame" + process, "Player " + process + " " + std::to_string(++count)};
}

// A window that records each WM_COPYDATA and, when given a reply, sends it
// back to the sender while it handles the call.
class CopyDataWnd : public CWnd {
 public:
  // One WM_COPYDATA as the window received it, kept for the test to inspect after the call.
  struct Arrival {
    bool onGuiThread;
    HWND sender;
    ULONG_PTR identifier;
    std::string bytes;
    bool terminated;  // a zero byte after cbData
    // Stays -1 when no reply was set; otherwise it is what the SendMessage carrying the reply
    // returned.
    LRESULT replyResult;
  };
  // Makes sure the application exists before it creates the window, which has no WS_VISIBLE and so
  // stays hidden.
  CopyDataWnd() {
    mfc_test::EnsureApp();
    CreateEx(0, nullptr, u"copy-data", WS_POPUP, 0, 0, 100, 80, nullptr, 0);
  }
  ~CopyDataWnd() override { DestroyWindow(); }
  std::vector<Arrival> arrivals;
  std::string reply;
  int posted = 0;

 protected:
  // Counts WM_USER and passes it on like any other message. Each WM_COPYDATA is recorded and
  // answered with 7, the result the tests expect the caller to get.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER) ++posted;
    if (message != WM_COPYDATA) return CWnd::WindowProc(message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const char*>(data->lpData);
    // The arrival records whether it came on the GUI thread, the sender from wParam, dwData,
    // exactly cbData bytes, and whether the byte just past them is zero.
    Arrival arrival{QThread::currentThread() == QCoreApplication::instance()->thread(),
                    reinterpret_cast<HWND>(wParam),
                    data->dwData,
                    std::string(bytes, data->cbData),
                    bytes[data->cbData] == '\0',
                    -1};
    // The reply goes back synchronously inside the handler, so the caller hears it before its own
    // call returns. Its size counts the terminator.
    if (!reply.empty()) {
      COPYDATASTRUCT answer{0x5022, static_cast<DWORD>(reply.size() + 1), reply.data()};
      arrival.replyResult =
          ::SendMessage(arrival.sender, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&answer));
    }
    // The arrival is pushed only after the reply, so a test that waits for arrivals.size() already
    // sees replyResult filled in.
    arrivals.push_back(arrival);
    return 7;
  }
};

// Sends text with its terminator to a proxy, as if from `from`, and returns the proxy's answer.
// The tests expect 0 once the proxy is gone.
LRESULT Notify(HWND proxy, HWND from, std::string text) {
  COPYDATASTRUCT notice{0x5022, static_cast<DWORD>(text.size() + 1), text.data()};
  return ::SendMessage(proxy, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&notice));
}

TEST(CopyDataWindow, ACallArrivesOnTheGuiThreadAndItsReplyComesBeforeTheResult) {
  CopyDataWnd window;
  window.reply = "TV-VOLUME:muting=0,volume=4200";
  const CopyDataAddress address = Unique();
  auto endpoint = CopyDataWindowEndpoint::Create(window, address);
  ASSERT_NE(nullptr, endpoint);

  // The child prints each WM_COPYDATA it receives as a line, then "result N" when its call
  // returns.
  ChildProcess client("tlx_copydata_send", {"--title", address.windowTitle, "TV-VOLUME:get"});
  ASSERT_TRUE(PumpUntil([&] { return window.arrivals.size() == 1; }));
  EXPECT_EQ(window.reply, client.ReadLine());
  EXPECT_EQ("result 7", client.ReadLine());
  EXPECT_EQ(0, client.Wait());
  const CopyDataWnd::Arrival& call = window.arrivals[0];
  EXPECT_TRUE(call.onGuiThread);
  EXPECT_EQ(0x5021u, call.identifier);
  // "TV-VOLUME:get" is 13 characters, and the 14th byte is the client's own terminator.
  EXPECT_EQ(std::string("TV-VOLUME:get", 14), call.bytes);
  EXPECT_TRUE(call.terminated);
  EXPECT_EQ(TRUE, call.replyResult) << "the client's answer to the reply";
  ASSERT_NE(nullptr, call.sender);
  EXPECT_FALSE(IsWindow(call.sender)) << "an anonymous caller's proxy ends with its call";
  EXPECT_EQ(0, Notify(call.sender, window, "late"));

  // An in-process send without a sender: the reply goes nowhere.
  std::string text = "local";
  // cbData leaves out the terminator here, and wParam 0 gives no sender. The reply's SendMessage
  // to a null handle therefore returns the 0 checked below.
  COPYDATASTRUCT local{1, static_cast<DWORD>(text.size()), text.data()};
  EXPECT_EQ(7, ::SendMessage(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&local)));
  ASSERT_EQ(2u, window.arrivals.size());
  EXPECT_EQ(0, window.arrivals[1].replyResult);
}

// A record without a terminator of its own still has the zero byte after it
// when the window gets it. (Malformed calls are dropped by the transport
// before any handler runs: the copy-data transport's own test.)
TEST(CopyDataWindow, ARecordWithoutATerminatorEndsInAZeroByte) {
  CopyDataWnd window;
  const CopyDataAddress address = Unique();
  auto endpoint = CopyDataWindowEndpoint::Create(window, address);
  ASSERT_NE(nullptr, endpoint);
  // 1000 bytes with no terminator in cbData.
  std::string unterminated(1000, 'x');
  std::atomic<bool> sent{false};
  LRESULT result = 0;
  // The send runs on another thread because SendCopyData blocks for up to 5000 ms until the GUI
  // thread, run by PumpUntil below, handles the call.
  std::thread sender([&] {
    const COPYDATASTRUCT record{3, static_cast<DWORD>(unterminated.size()), unterminated.data()};
    sent = tlx::win32::SendCopyData(address, record, 5000, &result) != FALSE;
  });
  EXPECT_TRUE(PumpUntil([&] { return window.arrivals.size() == 1; }));
  sender.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(7, result);
  ASSERT_EQ(1u, window.arrivals.size());
  EXPECT_EQ(unterminated, window.arrivals[0].bytes);
  EXPECT_TRUE(window.arrivals[0].terminated);
}

TEST(CopyDataWindow, AFollowerHearsNoticesUntilItIsKilled) {
  CopyDataWnd window;
  const CopyDataAddress address = Unique();
  auto endpoint = CopyDataWindowEndpoint::Create(window, address);
  ASSERT_NE(nullptr, endpoint);

  // --follow keeps the child running after its call, so its proxy stays as a subscriber.
  ChildProcess follower("tlx_copydata_send", {"--follow", "--title", address.windowTitle, "subscribe"});
  ASSERT_TRUE(PumpUntil([&] { return window.arrivals.size() == 1; }));
  EXPECT_EQ("result 7", follower.ReadLine());
  const HWND proxy = window.arrivals[0].sender;
  EXPECT_TRUE(IsWindow(proxy)) << "a named caller's proxy outlives its call";
  // Each notice returns TRUE while the follower answers, and the follower prints the notices in
  // the order they were sent.
  EXPECT_EQ(TRUE, Notify(proxy, window, "TV:channel=4"));
  EXPECT_EQ(TRUE, Notify(proxy, window, "TV:channel=5"));
  EXPECT_EQ("TV:channel=4", follower.ReadLine());
  EXPECT_EQ("TV:channel=5", follower.ReadLine());

  follower.Kill();
  follower.Wait();
  // Queued; or refused when the follower died before it answered the last
  // notice, which drops it just the same.
  Notify(proxy, window, "TV:channel=6");
  // The proxy is destroyed once the follower is gone. After that, Notify returns 0.
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(proxy); }));
  EXPECT_EQ(0, Notify(proxy, window, "TV:channel=7"));
}

TEST(CopyDataWindow, ASubscriberThatStopsAnsweringIsDroppedWhileTheGuiThreadRuns) {
  CopyDataWnd window;
  const CopyDataAddress address = Unique();
  // After 300 ms without an answer to a notice, the subscriber's proxy is destroyed.
  constexpr DWORD kNoticeTimeoutMs = 300;
  auto endpoint = CopyDataWindowEndpoint::Create(window, address, kNoticeTimeoutMs);
  ASSERT_NE(nullptr, endpoint);

  // A subscriber whose endpoint takes the notice and never answers it.
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  const CopyDataAddress own = Unique();
  // The handler blocks until `release` is set, so the notice is taken and never answered.
  auto subscriber = tlx::win32::CopyDataEndpoint::Create(own, [&](const CopyDataAddress&, const COPYDATASTRUCT&) {
    std::unique_lock guard(lock);
    released.wait(guard, [&] { return release; });
    return LRESULT{1};
  });
  ASSERT_NE(nullptr, subscriber);
  std::thread call([&] {
    std::string text = "subscribe";
    const COPYDATASTRUCT record{1, static_cast<DWORD>(text.size()), text.data()};
    LRESULT result = 0;
    // Passing &own names the caller, so its proxy outlives the call as a --follow child's does.
    tlx::win32::SendCopyData(address, record, 5000, &result, &own);
  });
  ASSERT_TRUE(PumpUntil([&] { return window.arrivals.size() == 1; }));
  call.join();
  const HWND proxy = window.arrivals[0].sender;

  EXPECT_EQ(TRUE, Notify(proxy, window, "TV:off"));
  // The GUI thread goes on handling its messages while the notice waits.
  ASSERT_TRUE(window.PostMessage(WM_USER));
  ASSERT_TRUE(PumpUntil([&] { return window.posted == 1; }));
  EXPECT_TRUE(IsWindow(proxy)) << "dropped only once the time-out ran out";
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(proxy); }));
  {
    // `release` is set under the lock and then notify_all wakes the blocked handler. Without this,
    // the handler thread would wait forever.
    std::lock_guard guard(lock);
    release = true;
  }
  released.notify_all();
}

TEST(CopyDataWindow, AnotherProcessRestoresAndActivatesTheWindowWithoutItsCopyData) {
  CopyDataWnd window;
  const CopyDataAddress address = Unique();
  // The title lets both FindWindowOfOtherProcess and FindWindowW find the window by name.
  window.SetWindowText(CString(address.windowTitle.c_str()));
  auto endpoint = CopyDataWindowEndpoint::Create(window.m_hWnd, address);
  ASSERT_NE(endpoint, nullptr);
  window.ShowWindow(SW_SHOW);
  // Minimized first, so the restore below has a visible effect to check.
  window.ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window.m_hWnd));

  // What a second process does, from a thread of this one: the requests
  // need this process's user-interface thread, which runs meanwhile.
  const std::u16string title(address.windowTitle.begin(), address.windowTitle.end());
  std::atomic<bool> done{false};
  HWND found = nullptr;
  BOOL iconicThere = FALSE;
  BOOL iconicAfter = TRUE;
  // Acts as a second process would, but from a thread. Its calls need this process's GUI thread,
  // which PumpUntil keeps running.
  std::thread asker([&] {
    found = tlx::mfc::FindWindowOfOtherProcess(title.c_str());
    if (found != nullptr) {
      iconicThere = IsIconic(found);
      ShowWindow(found, SW_RESTORE);
      SetActiveWindow(found);
      iconicAfter = IsIconic(found);
    }
    done = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  asker.join();
  ASSERT_NE(found, nullptr);
  EXPECT_NE(found, window.m_hWnd) << "the handle stands for the window; it is not the window's own";
  EXPECT_EQ(FindWindowW(nullptr, title.c_str()), window.m_hWnd) << "no FindWindow finds the stand-in";
  EXPECT_TRUE(iconicThere);
  EXPECT_FALSE(iconicAfter);
  EXPECT_FALSE(IsIconic(window.m_hWnd));
  EXPECT_TRUE(window.arrivals.empty()) << "the requests never reach WM_COPYDATA";
  // An unknown title finds no window.
  EXPECT_EQ(tlx::mfc::FindWindowOfOtherProcess(u"No Such Player"), nullptr);

  // With the endpoint gone, the found handle no longer reaches the window.
  endpoint.reset();
  EXPECT_FALSE(IsIconic(found)) << "a window that cannot be asked answers FALSE";
}

}  // namespace
