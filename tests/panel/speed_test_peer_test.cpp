// The speed test against the test peer, through the link library's table
// and the authentication library as the player runs it: the
// digest-authenticated request, a paced answer measured, and the failures
// (a closed port, a refusal, a stall, a trickle past the deadline), each
// leaving the process's descriptors as they were; and the demo base
// station's test data, measured at the rate it is served at.
#include <dirent.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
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
    return TlxPcPanelSpeedTestText(answer, measured, CString(u"ERROR %d")).ToUtf8();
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

// The demo base station serves its speed-test data paced, so the line
// speed the quality dialog measures there is known: its bytes over its
// parts' intervals. The measurement lies within 10 % of it (a late part on a
// busy machine only lengthens the test), in the dialog's own form.
TEST_F(SpeedTestPeer, TheDemoBaseStationIsMeasuredAtItsRate) {
  QFile file(TLX_DEMO_SCENARIO);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TLX_DEMO_SCENARIO;
  const QJsonObject http = QJsonDocument::fromJson(file.readAll())["services"]["http"].toObject();
  const QJsonObject speedtest = http["speedtest"].toObject();
  const qint64 size = speedtest["size"].toInteger();
  const qint64 part = speedtest["pace"]["bytes"].toInteger();
  const qint64 intervalMs = speedtest["pace"]["interval_ms"].toInteger();
  ASSERT_TRUE(size > 0 && part > 0 && intervalMs > 0) << "the demo base station serves no paced test data";
  const qint64 servedMs = (size + part - 1) / part * intervalMs;
  const int kbps = static_cast<int>(size * 8 / servedMs);

  Start("\"speedtest\": " + QJsonDocument(speedtest).toJson(QJsonDocument::Compact).toStdString());
  int rate = 0;
  const int answer = TlxPcPanelSpeedTest(u"127.0.0.1", peer_->port(), rate, TlxPcPanelSpeedTestDefaults());
  ASSERT_EQ(answer, 200);
  EXPECT_NEAR(rate, kbps, kbps / 10);
  EXPECT_EQ(TlxPcPanelSpeedTestText(answer, rate, CString(u"ERROR %d")).ToUtf8(), std::to_string(rate) + " kbps");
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
