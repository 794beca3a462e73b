// The speed test against the test peer, through the link library's table
// and the authentication library as the player runs it: the
// digest-authenticated request, a paced answer measured, and the failures
// (a closed port, a refusal, a stall, a trickle past the deadline), each
// leaving the process's descriptors as they were.
#include <dirent.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "auth/identity_fixture.h"
#include "auth/tlx_authentication.h"
#include "panel/collaborators.h"
#include "panel/speed_test.h"
#include "support/peer_process.h"

namespace {

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

// The http service with the test identity and `speedtest`, the options of
// the speed-test resource (and any further members of the service).
std::string Scenario(const std::string& speedtest) {
  return "{\"services\": {\"http\": {\"identities\": [{\"model\": \"QZA-K20US\", \"ether_mac\": \"001122334455\", "
         "\"wlan_mac\": \"66:77:88:99:AA:BB\", \"ident\": \"ABCD1234\", \"shared_key\": \"" +
         tlx::test::TestSharedKeyHex() + "\"}], " + speedtest + "}}}";
}

class SpeedTestPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    const TLX_SYSINFO_RECORD identity = tlx::test::TestIdentity();
    ASSERT_TRUE(TlxRavixSysInfoRegister(&identity));
  }
  void Start(const std::string& speedtest) {
    peer_ = std::make_unique<tlx::test::PeerProcess>(Scenario(speedtest));
    ASSERT_TRUE(peer_->running()) << peer_->error();
  }
  // The test as the player runs it, with a wait limit of 300 ms and a
  // deadline of 1 s; the answer and the text the dialog would show.
  std::string Measure(int port, int* rate = nullptr) {
    STlxPcPanelSpeedTestEnv env = TlxPcPanelSpeedTestDefaults();
    env.dwWaitLimitMs = 300;
    env.dwDeadlineMs = 1000;
    int measured = -5;
    const int answer = TlxPcPanelSpeedTest(u"127.0.0.1", port, measured, env);
    if (rate != nullptr) *rate = measured;
    return TlxPcPanelSpeedTestText(answer, measured).ToUtf8();
  }

  std::unique_ptr<tlx::test::PeerProcess> peer_;
};

// 1 250 000 bytes paced over 2 s measure 5000 kbit/s within 5 %, through
// the panel's own speed test (its limits, its clock); the request reached
// the resource with digest credentials that checked out.
TEST_F(SpeedTestPeer, APacedAnswerMeasuresItsRate) {
  Start("\"speedtest\": {\"size\": 1250000, \"pace\": {\"bytes\": 62500, \"interval_ms\": 100}}");
  const int before = OpenDescriptors();
  int rate = 0;
  EXPECT_EQ(TlxPcPanelGetCollaborators().pWindows->nSpeedTest(u"127.0.0.1", peer_->port(), rate), 200);
  EXPECT_NEAR(rate, 5000, 250);
  EXPECT_EQ(OpenDescriptors(), before);
  bool granted = false;
  for (const std::string& line : peer_->RecordLines()) {
    if (line.find("\"event\": \"auth\"") == std::string::npos) continue;
    EXPECT_NE(line.find("\"target\": \"/tlx/speedtest?tm=1\""), std::string::npos) << line;
    granted = line.find("\"ok\": true") != std::string::npos;
  }
  EXPECT_TRUE(granted);
}

TEST_F(SpeedTestPeer, FailuresShowTheError) {
  const struct {
    const char* name;
    const char* speedtest;
  } cases[] = {
      {"refused", "\"answers\": {\"speedtest\": [{\"do\": \"auto\"}, "
                  "{\"do\": \"reply\", \"status\": 401, \"reason\": \"Unauthorized\", \"close\": true}]}"},
      {"stalled past the wait limit", "\"speedtest\": {\"size\": 10000, \"stall_after\": 1000}"},
      {"trickling past the deadline", "\"speedtest\": {\"size\": 100000, \"pace\": {\"bytes\": 100, "
                                      "\"interval_ms\": 50}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.speedtest);
    const int before = OpenDescriptors();
    int rate = -5;
    EXPECT_EQ(Measure(peer_->port(), &rate), "ERROR -1");
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(OpenDescriptors(), before);
  }

  const int gone = peer_->port();
  peer_.reset();
  const int before = OpenDescriptors();
  EXPECT_EQ(Measure(gone), "ERROR -1");
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
