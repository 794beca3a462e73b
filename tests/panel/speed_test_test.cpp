// The speed test over a request function and a clock of the test's own: the
// "base station" is the far end of a socket pair the test writes to and
// closes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <climits>
#include <string>
#include <thread>

#include "panel/speed_test.h"
#include "win32/sockets.h"

namespace {

using tlx::win32::Descriptor;

// The quality dialog's text for a failed test, as in English.
const CString kFailed(u"ERROR %d");

// A request that hands out the near end of a socket pair, and a clock that
// reads `start` first and `later` after.
class Station {
 public:
  Station() {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    near_.reset(ends[0]);
    far_.reset(ends[1]);
  }
  STlxPcPanelSpeedTestEnv Env(DWORD start, DWORD later, DWORD deadlineMs = 30000) {
    STlxPcPanelSpeedTestEnv env;
    env.nRequest = [this](const char* host, int port, const char* method, const char* uri) {
      request_ = std::string(method) + " " + host + ":" + std::to_string(port) + uri;
      return near_.release();
    };
    env.dwTickCount = [this, start, later] { return ticks_++ == 0 ? start : later; };
    // Long enough that a slow build on a busy machine (a sanitizer's) still
    // sends between two waits; only the silence test waits it out.
    env.dwWaitLimitMs = 2000;
    env.dwDeadlineMs = deadlineMs;
    return env;
  }
  // Sends an answer of `bytes` bytes from another thread (`status`, then
  // bytes up to the total), then closes the far end; stops early when the
  // test has closed its end.
  std::thread SendThenClose(size_t bytes, std::string status = "HTTP/1.1 200 OK\r\n\r\n") {
    return std::thread([this, bytes, status] {
      const std::string answer = status + std::string(bytes > status.size() ? bytes - status.size() : 0, 'x');
      for (size_t sent = 0; sent < answer.size();) {
        const size_t n = std::min<size_t>(64 * 1024, answer.size() - sent);
        if (tlx::win32::WriteAll(far_.get(), answer.data() + sent, n, tlx::win32::DeadlineAfter(5000)) != 0) break;
        sent += n;
      }
      far_.reset();
    });
  }
  const std::string& request() const { return request_; }
  Descriptor& far() { return far_; }

 private:
  Descriptor near_;
  Descriptor far_;
  std::string request_;
  int ticks_ = 0;
};

TEST(SpeedTest, BytesOverTimeUntilTheStationCloses) {
  Station station;
  std::thread sender = station.SendThenClose(1'250'000);
  int rate = -5;
  EXPECT_EQ(TlxPcPanelSpeedTest(u"127.0.0.1", 5021, rate, station.Env(1000, 3000)), 200);
  sender.join();
  EXPECT_EQ(rate, 5000);
  EXPECT_EQ(station.request(), "GET 127.0.0.1:5021/tlx/speedtest?tm=1");
  EXPECT_EQ(TlxPcPanelSpeedTestText(200, rate, kFailed).ToUtf8(), "5000 kbps");
}

// The tick count wraps between the start and the end.
TEST(SpeedTest, ATickCountThatWrapsStillMeasures) {
  Station station;
  std::thread sender = station.SendThenClose(1000);
  int rate = 0;
  EXPECT_EQ(TlxPcPanelSpeedTest(u"h", 1, rate, station.Env(0xFFFFFFFFu - 99, 100)), 200);
  sender.join();
  EXPECT_EQ(rate, 40);
}

TEST(SpeedTest, NoTimeElapsedIsAFailure) {
  Station station;
  std::thread sender = station.SendThenClose(1000);
  int rate = -5;
  EXPECT_EQ(TlxPcPanelSpeedTest(u"h", 1, rate, station.Env(500, 500)), -1);
  sender.join();
  EXPECT_EQ(rate, 0);
  EXPECT_EQ(TlxPcPanelSpeedTestText(-1, rate, kFailed).ToUtf8(), "ERROR -1");
}

// A refusal measures nothing, even when the station closes after it, and so
// does an answer that ends before its status.
TEST(SpeedTest, OnlyAGrantedAnswerIsMeasured) {
  const struct {
    const char* status;
    size_t bytes;
  } cases[] = {
      {"HTTP/1.1 401 Unauthorized\r\n\r\n", 100000},
      {"HTTP/1.1 503 Service Unavailable\r\n\r\n", 100000},
      {"HTTP/1.1 20", 11},
      {"", 0},
      {"junk junk junk junk\r\n", 5000},
      // The code is three digits, followed by a space or the line's end.
      {"HTTP/1.1 2000 OK\r\n\r\n", 5000},
      {"HTTP/1.1 200", 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Station station;
    std::thread sender = station.SendThenClose(c.bytes, c.status);
    int rate = -5;
    EXPECT_EQ(TlxPcPanelSpeedTest(u"h", 1, rate, station.Env(0, 2000)), -1);
    sender.join();
    EXPECT_EQ(rate, 0);
  }
}

// A 200 ends where its line ends, where a reason follows it, or where the
// answer ends.
TEST(SpeedTest, A200IsMeasuredWhateverEndsItsCode) {
  for (const char* status : {"HTTP/1.1 200\r\n\r\n", "HTTP/1.0 200 OK\n\n", "HTTP/1.1 200"}) {
    SCOPED_TRACE(status);
    Station station;
    std::thread sender = station.SendThenClose(std::string(status).size(), status);
    int rate = -5;
    EXPECT_EQ(TlxPcPanelSpeedTest(u"h", 1, rate, station.Env(0, 1)), 200);
    sender.join();
    EXPECT_EQ(rate, static_cast<int>(std::string(status).size() * 8));
  }
}

// 0 (no authentication library) and -1 are failures: nothing is read or
// closed, and descriptor 0 (standard input) stays open.
TEST(SpeedTest, AFailedRequestReadsAndClosesNothing) {
  for (const int answer : {0, -1}) {
    SCOPED_TRACE(answer);
    STlxPcPanelSpeedTestEnv env;
    env.nRequest = [answer](const char*, int, const char*, const char*) { return answer; };
    int clockReads = 0;
    env.dwTickCount = [&clockReads] { return static_cast<DWORD>(++clockReads); };
    int rate = -5;
    EXPECT_EQ(TlxPcPanelSpeedTest(u"h", 1, rate, env), -1);
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(clockReads, 0);
    EXPECT_EQ(TlxPcPanelSpeedTestText(-1, rate, kFailed).ToUtf8(), "ERROR -1");
  }
  EXPECT_NE(fcntl(0, F_GETFD), -1);
}

// A station that goes quiet past the wait limit fails the test, and the
// socket is closed: the far end sees the close.
TEST(SpeedTest, SilenceFailsAndTheSocketIsClosed) {
  Station station;
  int rate = -5;
  EXPECT_EQ(TlxPcPanelSpeedTest(u"h", 1, rate, station.Env(0, 10)), -1);
  EXPECT_EQ(rate, 0);
  char byte;
  EXPECT_EQ(tlx::win32::ReadSome(station.far().get(), &byte, 1, tlx::win32::DeadlineAfter(1000)), 0);
}

// The test's clock passing the deadline fails it while bytes still come.
TEST(SpeedTest, TheDeadlineEndsATestThatDoesNotFinish) {
  Station station;
  ASSERT_EQ(tlx::win32::WriteAll(station.far().get(), "HTTP/1.1 200 OK\r\n", 17, tlx::win32::DeadlineAfter(1000)), 0);
  int rate = -5;
  EXPECT_EQ(TlxPcPanelSpeedTest(u"h", 1, rate, station.Env(0, 1000, 1000)), -1);
  EXPECT_EQ(rate, 0);
}

// Totals past 4 GB and 2^61 bytes compute without overflow; the rate is
// capped at INT_MAX.
TEST(SpeedTest, RatesOfLargeTotals) {
  EXPECT_EQ(TlxPcPanelSpeedRate(1'250'000, 2000), 5000);
  EXPECT_EQ(TlxPcPanelSpeedRate(5'000'000'000ull, 10'000), 4'000'000);
  EXPECT_EQ(TlxPcPanelSpeedRate(600'000'000ull, 1000), 4'800'000);
  EXPECT_EQ(TlxPcPanelSpeedRate(1ull << 62, 1u << 31), INT_MAX);
  EXPECT_EQ(TlxPcPanelSpeedRate(5'000'000'000ull, 1), INT_MAX);
  EXPECT_EQ(TlxPcPanelSpeedRate(100, 0), 0);
}

}  // namespace
