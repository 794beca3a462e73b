// The reachability check on loopback: a listener answers, a closed port does
// not (at once), a dotted address needs no look-up while a name does, a
// look-up that takes too long fails the check within its time, and the
// checker is deleted exactly once whichever of the user and the look-up
// thread is done last. A listener whose queue is full keeps a connect
// waiting until the connect time-out.
#include "wizard/net_checker.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "win32/sockets.h"

namespace {

using Clock = std::chrono::steady_clock;
using tlx::win32::Descriptor;

// The longest a check may take: a second for the name, a second for the
// connect, and one short step.
constexpr auto kLongestCheck = std::chrono::milliseconds(2010);

// A loopback socket bound to a port of its own: listening with `backlog`,
// or (without) a port where nothing listens.
struct LoopbackPort {
  explicit LoopbackPort(std::optional<int> backlog) {
    socket = tlx::win32::OpenSocket(AF_INET, SOCK_STREAM);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (backlog) {
      EXPECT_EQ(listen(socket.get(), *backlog), 0);
    }
    socklen_t length = sizeof address;
    getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  Descriptor socket;
  int port = 0;
};

struct Listener : LoopbackPort {
  explicit Listener(int backlog = 8) : LoopbackPort(backlog) {}
};

struct ClosedPort : LoopbackPort {
  ClosedPort() : LoopbackPort(std::nullopt) {}
};

// The checker as a test holds it: its deletion counted, and whether its
// look-up thread still runs.
std::atomic<int> g_deleted{0};

class CountedChecker : public CTlxPcWzdNetChecker {
 public:
  bool Resolving() { return bResolverRunning(); }

 protected:
  ~CountedChecker() override { ++g_deleted; }
};

// The resolver seam: counts its calls, answers the loopback address, and
// may be held until the test lets it go.
std::atomic<int> g_lookups{0};
std::mutex g_gateLock;
std::condition_variable g_gateChanged;
bool g_gateOpen = true;

bool GatedLoopback(const std::string& host, in_addr_t* address) {
  ++g_lookups;
  std::unique_lock lock(g_gateLock);
  g_gateChanged.wait(lock, [] { return g_gateOpen; });
  if (host != "localhost") return false;
  *address = htonl(INADDR_LOOPBACK);
  return true;
}

void SetGate(bool open) {
  {
    std::lock_guard lock(g_gateLock);
    g_gateOpen = open;
  }
  g_gateChanged.notify_all();
}

class NetChecker : public ::testing::Test {
 protected:
  void SetUp() override {
    g_deleted = 0;
    g_lookups = 0;
    SetGate(true);
    previous_ = CTlxPcWzdNetChecker::SetResolver(GatedLoopback);
  }
  void TearDown() override {
    SetGate(true);
    CTlxPcWzdNetChecker::SetResolver(previous_);
  }
  static bool WaitFor(const std::function<bool()>& done) {
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  TlxPcWzdResolver previous_ = nullptr;
};

TEST_F(NetChecker, AListenerIsReachableAndAClosedPortIsNotAtOnce) {
  Listener listener;
  ClosedPort closed;
  auto* checker = new CountedChecker;
  auto start = Clock::now();
  EXPECT_TRUE(checker->bCheckHostReachable(u"127.0.0.1", listener.port));
  EXPECT_TRUE(checker->bIsReachable());
  EXPECT_LT(Clock::now() - start, kLongestCheck);

  start = Clock::now();
  EXPECT_TRUE(checker->bCheckHostReachable(u"127.0.0.1", closed.port));
  EXPECT_FALSE(checker->bIsReachable());
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200)) << "refused at once";

  // A port outside the range: the check cannot run.
  EXPECT_FALSE(checker->bCheckHostReachable(u"127.0.0.1", 0));
  EXPECT_FALSE(checker->bCheckHostReachable(u"127.0.0.1", 65536));
  EXPECT_FALSE(checker->bIsReachable());
  EXPECT_EQ(g_lookups, 0) << "a dotted address needs no look-up";
  checker->vRelease();
  EXPECT_EQ(g_deleted, 1);
}

TEST_F(NetChecker, ANameIsLookedUpOnItsThread) {
  Listener listener;
  auto* checker = new CountedChecker;
  EXPECT_TRUE(checker->bCheckHostReachable(u"localhost", listener.port));
  EXPECT_TRUE(checker->bIsReachable());
  EXPECT_EQ(g_lookups, 1);
  // A name not found: the check could not run.
  EXPECT_FALSE(checker->bCheckHostReachable(u"nowhere.invalid", listener.port));
  EXPECT_EQ(g_lookups, 2);
  // The system's look-up finds the name too.
  CTlxPcWzdNetChecker::SetResolver(nullptr);
  EXPECT_TRUE(checker->bCheckHostReachable(u"localhost", listener.port));
  EXPECT_TRUE(checker->bIsReachable());
  // The thread has ended: releasing deletes at once.
  ASSERT_TRUE(WaitFor([&] { return !checker->Resolving(); }));
  checker->vRelease();
  EXPECT_EQ(g_deleted, 1);
}

// The look-up outlasts the name time-out: the check gives up after a
// second; the checker released meanwhile is deleted by the thread when the
// look-up ends, once.
TEST_F(NetChecker, ASlowLookUpFailsTheCheckAndTheThreadDeletesTheChecker) {
  Listener listener;
  SetGate(false);
  auto* checker = new CountedChecker;
  const auto start = Clock::now();
  EXPECT_FALSE(checker->bCheckHostReachable(u"localhost", listener.port));
  const auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(950));
  EXPECT_LT(took, kLongestCheck);
  EXPECT_TRUE(checker->Resolving());
  checker->vRelease();
  EXPECT_EQ(g_deleted, 0) << "the thread still holds it";
  // The look-up ends half a second later, as one of 1500 ms would.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  SetGate(true);
  EXPECT_TRUE(WaitFor([] { return g_deleted == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(g_deleted, 1);
}

// The other order: the look-up ends before the user is done; the user's
// release deletes.
TEST_F(NetChecker, ALookUpThatEndedFirstLeavesTheDeleteToTheUser) {
  SetGate(false);
  auto* checker = new CountedChecker;
  ASSERT_TRUE(checker->bStartResolve("localhost"));
  EXPECT_FALSE(checker->bStartResolve("localhost")) << "one look-up at a time";
  SetGate(true);
  ASSERT_TRUE(WaitFor([&] { return !checker->Resolving(); }));
  EXPECT_EQ(g_deleted, 0);
  checker->vRelease();
  EXPECT_EQ(g_deleted, 1);
}

// A listener that never accepts, its queue full: a connect waits until the
// connect time-out and the host counts as not reachable.
TEST_F(NetChecker, AFullListenQueueTimesTheConnectOut) {
  Listener listener(0);
  std::vector<Descriptor> queued;
  for (int i = 0; i < 8; ++i) {
    Descriptor client = tlx::win32::OpenSocket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(listener.port));
    connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    queued.push_back(std::move(client));
  }
  // Let the handshakes that fit settle.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto* checker = new CountedChecker;
  const auto start = Clock::now();
  EXPECT_TRUE(checker->bCheckHostReachable(u"127.0.0.1", listener.port));
  const auto took = Clock::now() - start;
  EXPECT_FALSE(checker->bIsReachable());
  EXPECT_GE(took, std::chrono::milliseconds(950));
  EXPECT_LT(took, kLongestCheck);
  checker->vRelease();
}

}  // namespace
