// Discovery against the test peer on loopback: the injected interface
// 127.0.0.2/8 with the extra range 127.0.0.0/8 sends the SEARCH to the
// directed broadcast 127.255.255.255, where the peer listens on the search
// port. The program's ports: search 17777, reply 17778 (TLX_LINK_PORTS).
#include "link/discovery/discovery.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "auth/tlx_authentication.h"
#include "link/config/identity_read.h"
#include "link/config/identity_values.h"
#include "link/config/link_ports.h"
#include "link/config/tlx_cfg.h"
#include "link/discovery/discovery_ifaces.h"
#include "link/discovery/discovery_reporter.h"
#include "link/os/event_mgr.h"
#include "link_env_support.h"
#include "link_test_support.h"
#include "support/peer_process.h"
#include "win32/sockets.h"

namespace tlx::link {
namespace {

using Clock = std::chrono::steady_clock;
using tlx::test::PeerProcess;

// 32 characters; the reported nonce is compared over exactly this length.
constexpr char kNonce[] = "0123456789abcdef0123456789ABCDEF";

// A base's NOTIFY lines as scenario JSON, with its identifier.
std::string Lines(const std::string& identifier, const std::string& extra = "") {
  // Returns the base's NOTIFY fields as a JSON "lines" array of name/value pairs. `extra` goes
  // inside the array just before it closes, so it must begin with a comma, as in `,
  // ["SoftVersion", "9.9"]`.
  return R"("lines": [["Version", "2.1"], ["Ravix_Host", "base.example"], ["Ravix_Port", "5021"],
    ["Identifier", ")" +
         identifier + R"("], ["BaseStation_Mode", "setup"], ["Model", "QZA-K20US"], ["Nonce", ")" + kNonce + R"("])" +
         extra + "]";
}

std::string Scenario(const std::string& bases, const std::string& options = "") {
  // The peer listens on the program's search port from tlxLinkPorts. `options` is added after the
  // bases array within the discovery object, so it also needs a leading comma.
  return R"({"services": {"discovery": {"search_port": )" + std::to_string(tlxLinkPorts().search) + R"(, "bases": [)" +
         bases + "]" + options + "}}}";
}

// What the reporter was given.
struct Found {
  int ifIndex;
  // Copied by value, so the checks do not depend on how long the reporter's pointer stays valid.
  TLX_DISCOVERED_BASE base;
};

struct Reports {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Found> found;
};

Reports& reports() {
  static Reports r;
  return r;
}

// The handle argument is ignored; each report is appended under the lock and waiters are woken.
void Collect(int ifIndex, const TLX_DISCOVERED_BASE* base, HANDLE) {
  Reports& r = reports();
  std::lock_guard guard(r.lock);
  r.found.push_back({ifIndex, *base});
  r.changed.notify_all();
}

// Waits until `count` reports came; returns them.
std::vector<Found> WaitReports(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  Reports& r = reports();
  std::unique_lock lock(r.lock);
  // Returns whatever arrived once the limit passes, so callers check the size themselves.
  r.changed.wait_for(lock, limit, [&] { return r.found.size() >= count; });
  return r.found;
}

bool WaitEnded(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // Polls every millisecond; returns false if the search is still running when the limit passes.
  while (tlxDiscoveryRunning()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The SEARCH texts the peer recorded.
std::vector<std::string> Searches(const PeerProcess& peer) {
  std::vector<std::string> texts;
  for (const std::string& line : peer.RecordLines()) {
    // The recorder stores texts in escaped JSON form. Only lines that are both discovery_search
    // records and contain `"text": "SEARCH` are kept.
    const auto at = line.find("\"text\": \"SEARCH");
    if (line.find("discovery_search") == std::string::npos || at == std::string::npos) continue;
    // Skips the 9 characters of `"text": "`, so the extract starts at SEARCH and runs to the next
    // quote.
    const auto start = at + 9;
    texts.push_back(line.substr(start, line.find('"', start) - start));
  }
  return texts;
}

std::string JsonSearch(int port) {
  // Written with escaped \r\n so it matches the form Searches extracts.
  return "SEARCH Telvara_BaseStation\\r\\nVersion: 1.0.2\\r\\nModel: QZA-K20US\\r\\nPort: " + std::to_string(port) +
         " b\\r\\n\\r\\n";
}

std::vector<std::string> WaitSearches(const PeerProcess& peer, size_t count) {
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  std::vector<std::string> texts;
  // Polls every 5 ms for up to five seconds and returns the last list read, even when it is short.
  while ((texts = Searches(peer)).size() < count && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return texts;
}

// `address` is in host byte order, and port 0 lets the system choose one. A failed bind returns an
// empty descriptor, which callers test as false.
win32::Descriptor BindUdp(uint32_t address, int port) {
  win32::Descriptor socket = win32::OpenSocket(AF_INET, SOCK_DGRAM);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(address);
  at.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) return {};
  return socket;
}

class DiscoveryTest : public test::LinkTest {
 protected:
  static void SetUpTestSuite() { test::UseTestEnvironment(); }
  void SetUp() override {
    test::LinkTest::SetUp();
    ASSERT_EQ(0, tlxInitConfig(0x300));
    UseInterfaces({{0x7F000002, 0xFF000000, IFF_UP | IFF_BROADCAST}});
    tlxDiscoverySetReporter(Collect);
    std::lock_guard guard(reports().lock);
    reports().found.clear();
  }
  void TearDown() override {
    // Undoes SetUp in reverse order. The empty functions restore the default interface source.
    tlxDiscoveryStop();
    tlxDiscoverySetReporter(nullptr);
    tlxSetDiscoveryInterfaceSource({}, {});
    tlxCleanupConfig();
    test::LinkTest::TearDown();
  }
  static void UseInterfaces(std::vector<TlxIfaceInfo> interfaces) {
    tlxSetDiscoveryInterfaceSource([interfaces] { return interfaces; },
                                   [] {
                                     return std::vector<TlxAddressRange>{{0x7F000000, 0xFF000000}};
                                   });
  }
};

TEST_F(DiscoveryTest, TheSearchReachesThePeerAndItsAnswersAreReported) {
  // Two bases and a raw HELLO line in between. Only two reports are awaited and both are bases, so
  // the HELLO line is not reported. BASE-2 arrives 50 ms later with an extra SoftVersion field.
  PeerProcess peer(Scenario("{" + Lines("BASE-1") + "}, {\"raw\": \"HELLO\\r\\n\"}, {" +
                            Lines("BASE-2", R"(, ["SoftVersion", "9.9"])") + ", \"delay_ms\": 50}"));
  ASSERT_TRUE(peer.running()) << peer.error();
  ASSERT_EQ(tlxDiscoveryStart(2000), 0);
  const std::vector<Found> found = WaitReports(2);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(WaitSearches(peer, 1), std::vector<std::string>{JsonSearch(tlxLinkPorts().reply)});
  EXPECT_EQ(found[0].ifIndex, -1) << "answers come to the reply socket";
  EXPECT_STREQ(found[0].base.identifier, "BASE-1");
  EXPECT_STREQ(found[0].base.address, "127.0.0.1");
  EXPECT_EQ(found[0].base.ravixPort, 5021);
  // A BaseStation_Mode of "setup" is reported as 2; the next test shows "x" gives 3.
  EXPECT_EQ(found[0].base.mode, 2);
  EXPECT_EQ(std::string(found[0].base.nonce, 32), kNonce);
  // A NOTIFY without SoftVersion leaves the field as an empty string.
  EXPECT_STREQ(found[0].base.softVersion, "");
  EXPECT_STREQ(found[1].base.identifier, "BASE-2");
  EXPECT_STREQ(found[1].base.softVersion, "9.9");
}

TEST_F(DiscoveryTest, WithoutALocalInterfaceNothingIsSentButAnswersAreHeard) {
  UseInterfaces({{0x7F000001, 0xFF000000, IFF_UP | IFF_BROADCAST}, {0x08080808, 0xFFFFFF00, IFF_UP | IFF_BROADCAST}});
  PeerProcess peer(Scenario("{" + Lines("BASE-1") + "}"));
  ASSERT_TRUE(peer.running()) << peer.error();
  ASSERT_EQ(tlxDiscoveryStart(2000), 0);
  // An answer straight to the reply port, as a base that saw an earlier search.
  win32::Descriptor sender = BindUdp(INADDR_LOOPBACK, 0);
  std::string notify =
      "NOTIFY Telvara_BaseStation\r\nVersion: 1\r\nRavix_Host: h\r\nRavix_Port: 1\r\nIdentifier: "
      "DIRECT\r\nBaseStation_Mode: x\r\nModel: m\r\nNonce: n\r\n";
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(tlxDiscoveryReplyPort()));
  ASSERT_EQ(sendto(sender.get(), notify.data(), notify.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
            static_cast<ssize_t>(notify.size()));
  const std::vector<Found> found = WaitReports(1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_STREQ(found[0].base.identifier, "DIRECT");
  EXPECT_EQ(found[0].base.mode, 3);
  EXPECT_TRUE(Searches(peer).empty());
}

TEST_F(DiscoveryTest, ATakenReplyPortGivesAFallbackPortThatTheSearchNames) {
  const int tableReply = tlxLinkPorts().reply;
  // Taken before the start, so discovery must bind a different reply port.
  win32::Descriptor taken = BindUdp(INADDR_ANY, tlxDiscoveryReplyPort());
  ASSERT_TRUE(taken);
  PeerProcess peer(Scenario("{" + Lines("BASE-1") + "}"));
  ASSERT_TRUE(peer.running()) << peer.error();
  ASSERT_EQ(tlxDiscoveryStart(2000), 0);
  const int port = tlxDiscoveryReplyPort();
  // The fallback lies in [table reply, table reply + 2000), and the SEARCH names that port rather
  // than the table one.
  EXPECT_GE(port, tableReply);
  EXPECT_LT(port, tableReply + 2000);
  EXPECT_EQ(WaitSearches(peer, 1), std::vector<std::string>{JsonSearch(port)});
  EXPECT_EQ(WaitReports(1).size(), 1u);
  ASSERT_EQ(tlxDiscoveryStop(), 0);

  // Holding the port: the same retries, and the port bound is remembered.
  win32::Descriptor alsoTaken = BindUdp(INADDR_ANY, port);
  ASSERT_TRUE(alsoTaken);
  // With the remembered port held, this start still succeeds and binds yet another port in the
  // same range.
  EXPECT_EQ(tlxDiscoverBase(3, 1), 0);
  EXPECT_NE(tlxDiscoveryReplyPort(), port);
  EXPECT_GE(tlxDiscoveryReplyPort(), tableReply);
  EXPECT_LT(tlxDiscoveryReplyPort(), tableReply + 2000);
}

TEST_F(DiscoveryTest, EachDatagramRestartsTheTimeOut) {
  // Five answers 200 ms apart against a 300 ms timeout. The last answer comes after four
  // intervals, about 800 ms, and the search ends 300 ms after it.
  PeerProcess peer(Scenario("{" + Lines("BASE-1") + R"(, "repeat": 5, "interval_ms": 200})"));
  ASSERT_TRUE(peer.running()) << peer.error();
  const auto start = Clock::now();
  ASSERT_EQ(tlxDiscoveryStart(300), 0);
  EXPECT_EQ(WaitReports(5).size(), 5u);
  EXPECT_TRUE(tlxDiscoveryRunning()) << "an answer came less than 300 ms ago";
  EXPECT_TRUE(WaitEnded(std::chrono::seconds(5)));
  EXPECT_GE(test::ElapsedMs(start), 800 + 300);
}

TEST_F(DiscoveryTest, StopEndsTheTaskAtOnceAndASecondStartChangesNothing) {
  PeerProcess peer(Scenario("{" + Lines("BASE-1") + R"(, "repeat": 2, "interval_ms": 300})"));
  ASSERT_TRUE(peer.running()) << peer.error();
  ASSERT_EQ(tlxDiscoveryStart(5000), 0);
  ASSERT_EQ(WaitReports(1).size(), 1u);
  const int port = tlxDiscoveryReplyPort();
  // A second start while running returns -1 and changes neither the reply port nor what was sent.
  EXPECT_EQ(tlxDiscoveryStart(5000), -1);
  EXPECT_EQ(tlxDiscoveryReplyPort(), port);
  EXPECT_EQ(WaitReports(2).size(), 2u) << "the first search still hears its answers";
  EXPECT_EQ(WaitSearches(peer, 1).size(), 1u) << "the second start sent nothing";

  const auto start = Clock::now();
  EXPECT_EQ(tlxDiscoveryStop(), 0);
  EXPECT_FALSE(tlxDiscoveryRunning());
  // Stop returns within 100 ms plus slack, and the tDiscovery task then ends; a second Stop still
  // returns 0.
  EXPECT_LT(test::ElapsedMs(start), 100 + test::kSchedulingSlackMs);
  EXPECT_TRUE(test::WaitTaskEnded("tDiscovery"));
  EXPECT_EQ(tlxDiscoveryStop(), 0);
}

TEST_F(DiscoveryTest, IdentityReadGivesTextsAndUpperCaseHex) {
  char buffer[32];
  ASSERT_EQ(tlxIdentityRead(4100, sizeof buffer, buffer), 0);
  EXPECT_STREQ(buffer, "QZA-K20US");
  // A 13-byte buffer fits the 12 uppercase hex digits plus the terminator. At 12 bytes the read
  // fails and leaves the buffer zeroed.
  ASSERT_EQ(tlxIdentityRead(SYSINFO_ETHER_MAC_ADDR_P, 13, buffer), 0);
  EXPECT_EQ(std::strlen(buffer), 12u);
  EXPECT_EQ(std::string(buffer).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(tlxIdentityRead(SYSINFO_ETHER_MAC_ADDR_P, 12, buffer), -1);
  EXPECT_STREQ(buffer, "") << "the buffer is zeroed";
  EXPECT_EQ(tlxIdentityRead(4099, sizeof buffer, buffer), -1) << "an id without a value";

  // The wireless MAC as the authentication library registers it.
  char mac[kIdentityMacSize];
  ASSERT_EQ(tlxIdentityValueRead(SYSINFO_WLAN_MAC_ADDR_P, mac, sizeof mac), kIdentityMacSize);
  char hex[2 * kIdentityMacSize + 1];
  for (int i = 0; i < kIdentityMacSize; ++i) std::snprintf(hex + 2 * i, 3, "%02X", static_cast<uint8_t>(mac[i]));
  const struct {
    const char* name;
    int size;
    int result;
  } cases[] = {{"SYSID_WLAN_MAC_ADDR_P", 20, 0},
               {"SYSID_WLAN_MAC_ADDR_P", 13, 0},
               {"SYSID_WLAN_MAC_ADDR_P", 12, -1},
               {"SYSID_ETHER_MAC_ADDR_P", 20, -1},
               {nullptr, 20, -1}};
  for (const auto& c : cases) {
    char out[20];
    // Prefilled with 0x5A so the check shows exactly `size` bytes were written. On success that is
    // 12 hex digits followed by zeros (size 20 gives 8 zeros); on failure every byte is zero.
    std::memset(out, 0x5A, sizeof out);
    EXPECT_EQ(tlxLdInfo(c.name, out, c.size), c.result) << c.size;
    EXPECT_EQ(std::string(out, static_cast<size_t>(c.size)),
              c.result == 0 ? std::string(hex) + std::string(static_cast<size_t>(c.size) - 12, '\0')
                            : std::string(static_cast<size_t>(c.size), '\0'));
  }
  // A null output buffer is refused with -1.
  EXPECT_EQ(tlxLdInfo("SYSID_WLAN_MAC_ADDR_P", nullptr, 20), -1);
}

// The reporter of the library: events at code 0 and 255, and every copy freed.
struct Events {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int32_t> codes;
  std::vector<std::string> nonces;
  std::vector<std::string> identifiers;
  std::vector<int32_t> ifIndexes;
  // How long each delivery takes, and whether deliveries wait for a release.
  std::chrono::microseconds pause{0};
  // While true, every delivery blocks in OnDiscovery until the test clears it.
  bool held = false;
};

Events& events() {
  static Events e;
  return e;
}

void OnDiscovery(void*, const TLX_EVENT_MSG* message) {
  TLX_DISCOVERY_EVENT event;
  // ASSERT in this void callback ends only the callback; the payload is copied out before it is
  // read.
  ASSERT_EQ(message->length, sizeof event);
  std::memcpy(&event, message->payload, sizeof event);
  Events& e = events();
  std::unique_lock lock(e.lock);
  e.codes.push_back(event.code);
  e.ifIndexes.push_back(event.ifIndex);
  if (event.code == 0 && event.base != nullptr) {
    e.nonces.push_back(event.base->nonce);
    e.identifiers.push_back(event.base->identifier);
  }
  // Notifies before waiting on `held`, so the test sees the first event even while deliveries are
  // held.
  e.changed.notify_all();
  e.changed.wait(lock, [&] { return !e.held; });
  // The lock is held during the pause, so the test's readers wait on it as well.
  if (e.pause.count() != 0) std::this_thread::sleep_for(e.pause);
}

// Forgets what was delivered and sets how the next deliveries behave.
void ResetEvents(std::chrono::microseconds pause, bool held) {
  Events& e = events();
  std::lock_guard guard(e.lock);
  e.codes.clear();
  e.nonces.clear();
  e.identifiers.clear();
  e.ifIndexes.clear();
  e.pause = pause;
  e.held = held;
}

size_t CodeCount(int32_t code) {
  std::lock_guard guard(events().lock);
  return static_cast<size_t>(std::count(events().codes.begin(), events().codes.end(), code));
}

TEST_F(DiscoveryTest, TheLibraryPostsEachBaseTwiceAndFreesItsCopy) {
  ASSERT_EQ(eventMgrStart(), 0);
  // Codes 0 and 255 arrive through this callback only after eventMgrStart and the attach.
  ASSERT_EQ(eventMgrCallbackAttach(OnDiscovery, nullptr, EVENT_ID_DISCOVERY), 0);
  {
    PeerProcess peer(Scenario("{" + Lines("BASE-1") + "}"));
    ASSERT_TRUE(peer.running()) << peer.error();
    ASSERT_EQ(tlxDiscoverBase(1, 3000), 0);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // Waits both for two events and for every copy to be freed; failing within five seconds ends
    // the test.
    while (tlxDiscoveryCopiesOutstanding() != 0 || [] {
      std::lock_guard guard(events().lock);
      return events().codes.size() < 2;
    }()) {
      ASSERT_LT(Clock::now(), deadline);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::lock_guard guard(events().lock);
    // One base yields code 0 and then code 255, both with ifIndex -1.
    EXPECT_EQ(events().codes, (std::vector<int32_t>{0, 255}));
    EXPECT_EQ(events().ifIndexes, (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(events().nonces, std::vector<std::string>{kNonce}) << "the whole 32-character nonce";
  }
  // Repeated with code 2 it still returns 0, while code 4 is refused with -1.
  EXPECT_EQ(tlxDiscoverBase(2, 0), 0);

  EXPECT_EQ(tlxDiscoverBase(2, 0), 0);
  EXPECT_EQ(tlxDiscoverBase(4, 0), -1);
  eventMgrCallbackDetach(OnDiscovery);
  EXPECT_EQ(eventMgrStop(), 0);
}

TEST_F(DiscoveryTest, EveryAnswerOfABurstIsReportedThoughTheEventQueueIsShort) {
  ASSERT_EQ(eventMgrStart(), 0);
  ASSERT_EQ(eventMgrCallbackAttach(OnDiscovery, nullptr, EVENT_ID_DISCOVERY), 0);
  // A receiver a little slower than the answers come: the ten-event queue
  // fills at once.
  ResetEvents(std::chrono::microseconds(300), false);
  PeerProcess burst(Scenario("{" + Lines("BASE-1") + R"(, "repeat": 100, "interval_ms": 0})"));
  ASSERT_TRUE(burst.running()) << burst.error();
  ASSERT_EQ(tlxDiscoverBase(1, 500), 0);
  EXPECT_TRUE(WaitEnded(std::chrono::seconds(10)));
  EXPECT_EQ(tlxDiscoverBase(2, 0), 0);
  // Every one of the 100 answers is posted as both 0 and 255, with no copy left unfreed, despite
  // the short queue.
  EXPECT_EQ(CodeCount(0), 100u);
  EXPECT_EQ(CodeCount(255), 100u);
  EXPECT_EQ(tlxDiscoveryCopiesOutstanding(), 0);
  eventMgrCallbackDetach(OnDiscovery);
  EXPECT_EQ(eventMgrStop(), 0);
  ResetEvents({}, false);
}

TEST_F(DiscoveryTest, FiveHundredBasesAnsweringAtOnceAreEachReportedOnce) {
  ASSERT_EQ(eventMgrStart(), 0);
  ASSERT_EQ(eventMgrCallbackAttach(OnDiscovery, nullptr, EVENT_ID_DISCOVERY), 0);
  // A receiver that takes a little time over each base, as a window that
  // lists it does: the answers come far faster than it takes them.
  ResetEvents(std::chrono::microseconds(200), false);
  ASSERT_EQ(tlxDiscoverBase(1, 1000), 0);
  // Prints the receive buffer size granted, which depends on the system.
  std::printf("discovery receive buffer granted: %d bytes\n", tlxDiscoveryReceiveBuffer());
  EXPECT_GT(tlxDiscoveryReceiveBuffer(), 0);

  // Every base's answer from one socket, as fast as loopback takes them.
  constexpr int kBases = 500;
  win32::Descriptor sender = BindUdp(INADDR_LOOPBACK, 0);
  ASSERT_TRUE(sender);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(tlxDiscoveryReplyPort()));
  for (int i = 0; i < kBases; ++i) {
    char notify[256];
    // %03d gives three digits for 0 to 499, so every identifier is 8 characters, from BASE-000 to
    // BASE-499.
    const int length = std::snprintf(notify, sizeof notify,
                                     "NOTIFY Telvara_BaseStation\r\nVersion: 2.1\r\nRavix_Host: base%d.example\r\n"
                                     "Ravix_Port: 5021\r\nIdentifier: BASE-%03d\r\nBaseStation_Mode: setup\r\n"
                                     "Model: QZA-K20US\r\nNonce: %s\r\n",
                                     i, i, kNonce);
    ASSERT_EQ(sendto(sender.get(), notify, static_cast<size_t>(length), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to),
              length);
  }
  // The search ends a second after the last answer, once all are reported.
  EXPECT_TRUE(WaitEnded(std::chrono::seconds(60)));
  EXPECT_EQ(tlxDiscoverBase(2, 0), 0);
  std::vector<std::string> identifiers;
  {
    std::lock_guard guard(events().lock);
    identifiers = events().identifiers;
  }
  const std::set<std::string> distinct(identifiers.begin(), identifiers.end());
  EXPECT_EQ(distinct.size(), identifiers.size()) << "each base once";
  // Up to five answers may be lost on loopback, but none may be reported twice.
  EXPECT_GE(distinct.size(), kBases - 5u);
  EXPECT_TRUE(std::all_of(distinct.begin(), distinct.end(), [](const std::string& identifier) {
    // The three digits are compared as text; below "500" matches the numbers that were sent.
    return identifier.size() == 8 && identifier.compare(0, 5, "BASE-") == 0 && identifier.substr(5) < "500";
  }));
  EXPECT_EQ(CodeCount(0), CodeCount(255));
  EXPECT_EQ(tlxDiscoveryCopiesOutstanding(), 0);
  eventMgrCallbackDetach(OnDiscovery);
  EXPECT_EQ(eventMgrStop(), 0);
  ResetEvents({}, false);
}

TEST_F(DiscoveryTest, AStopDoesNotWaitForRoomInTheEventQueue) {
  ASSERT_EQ(eventMgrStart(), 0);
  ASSERT_EQ(eventMgrCallbackAttach(OnDiscovery, nullptr, EVENT_ID_DISCOVERY), 0);
  // Starts with deliveries held, so the first event blocks the receiver.
  ResetEvents({}, true);
  // The receiver holds the first event: the queue fills and the search
  // waits for room with answers still coming.
  PeerProcess burst(Scenario("{" + Lines("BASE-1") + R"(, "repeat": 40, "interval_ms": 0})"));
  ASSERT_TRUE(burst.running()) << burst.error();
  ASSERT_EQ(tlxDiscoverBase(1, 5000), 0);
  {
    std::unique_lock lock(events().lock);
    ASSERT_TRUE(events().changed.wait_for(lock, std::chrono::seconds(5), [] { return !events().codes.empty(); }));
  }
  // Gives the answers time to fill the queue while the search waits for room.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = Clock::now();
  EXPECT_EQ(tlxDiscoveryStop(), 0);
  // Stop returns within 100 ms plus slack even though the search is blocked waiting for the queue.
  EXPECT_LT(test::ElapsedMs(start), 100 + test::kSchedulingSlackMs);
  EXPECT_FALSE(tlxDiscoveryRunning());
  {
    std::lock_guard guard(events().lock);
    events().held = false;
    events().changed.notify_all();
  }
  // What was posted is released, the releases the stop cut off included.
  EXPECT_EQ(tlxDiscoverBase(2, 0), 0);
  EXPECT_EQ(tlxDiscoveryCopiesOutstanding(), 0);
  EXPECT_EQ(CodeCount(0), CodeCount(255));
  EXPECT_LT(CodeCount(0), 40u);
  eventMgrCallbackDetach(OnDiscovery);
  EXPECT_EQ(eventMgrStop(), 0);
}

}  // namespace
}  // namespace tlx::link
