// The keep-alive channel over UDP against the test peer's keep-alive end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "link_peer_fixture.h"

namespace tlx::link::test {
namespace {

using tlx::test::PeerProcess;

class KachPeerTest : public LinkPeerTest {
 protected:
  // Counts EVENT_ID_NETWORK events whose first word is 1, the link-down reports. The tests wait
  // for word 0 being 0 as the link coming up.
  static int LinkDownEvents(EventLog& log) {
    int count = 0;
    for (const auto& event : log.events()) count += event.id == EVENT_ID_NETWORK && event.words[0] == 1;
    return count;
  }
  // The flags byte of the player's answer to a poll of the peer.
  static int PolledFlags(PeerProcess& peer, int type = KACH_MSG_POLL) {
    // The answer count taken before the send makes index `before` the answer to this send.
    const size_t before = Records(peer, {"kach_answer"}).size();
    EXPECT_EQ("done", peer.Command("{\"do\": \"kach_send\", \"type\": " + std::to_string(type) + "}"));
    if (!WaitRecords(peer, {"kach_answer"}, before + 1)) return -1;
    const std::string line = Records(peer, {"kach_answer"})[before];
    // The offset of 8 skips `"hex": "`. The flags byte is the pair of hex digits 32 characters
    // into the hex text, that is, byte 16 of the answer. The helper returns -1 if no answer
    // arrives.
    const size_t hex = line.find("\"hex\": \"") + 8;
    return std::stoi(line.substr(hex + 32, 2), nullptr, 16);
  }
};

TEST_F(KachPeerTest, SilencePutsTheLinkDownOnceAndAnAnswerBringsItBack) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->running()) << peer->error();
  UseLocalNetwork();
  EventLog events(EVENT_ID_NETWORK);
  // Waiting for the link-up report and then clearing the log leaves only events caused by the
  // silence.
  ASSERT_TRUE(events.WaitFor([](const EventLog::Event& e) { return e.words[0] == 0; }));
  events.Clear();
  ASSERT_EQ("done", peer->Command("{\"do\": \"kach_set\", \"silent\": true}"));
  ASSERT_TRUE(WaitUntil([] { return KACH_LinkState() == kKachLinkDown; }));
  // Three more silent periods add no event.
  std::this_thread::sleep_for(800ms);
  EXPECT_EQ(1, LinkDownEvents(events));
  // One event in total shows that neither a second down nor a spurious up was reported.
  EXPECT_EQ(1u, events.events().size());
  events.Clear();
  ASSERT_EQ("done", peer->Command("{\"do\": \"kach_set\", \"silent\": false}"));
  EXPECT_TRUE(events.WaitFor([](const EventLog::Event& e) { return e.words[0] == 0; }));
  EXPECT_EQ(kKachLinkUp, KACH_LinkState());
}

TEST_F(KachPeerTest, TheServerAnswersTheBasesRequests) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->running()) << peer->error();
  UseLocalNetwork();
  ASSERT_TRUE(WaitUntil([] { return KACH_LinkState() == kKachLinkUp; }));
  const int client = taskNameToId("tKachC");

  // Another pair is acknowledged and changes nothing.
  const std::string pair = "0900007f0800007f";
  // A type 2 request carries a pair of addresses, and the type 3 answer must echo it.
  ASSERT_EQ("done", peer->Command("{\"do\": \"kach_send\", \"type\": 2, \"hex\": \"" + pair + "\"}"));
  ASSERT_TRUE(WaitRecords(*peer, {"kach_answer", "\"type\": 3"}, 1));
  EXPECT_NE(std::string::npos, Records(*peer, {"kach_answer", "\"type\": 3"})[0].find(pair));
  // A type 4 request with four bytes is answered with type 5.
  ASSERT_EQ("done", peer->Command("{\"do\": \"kach_send\", \"type\": 4, \"hex\": \"0a00007f\"}"));
  ASSERT_TRUE(WaitRecords(*peer, {"kach_answer", "\"type\": 5"}, 1));
  EXPECT_EQ(client, taskNameToId("tKachC"));
  EXPECT_EQ(kHnetUp, HnetMgr_State());

  // A poll is answered with the player's flags.
  EXPECT_GE(PolledFlags(*peer), 0);
  // Type 7 sets the link down and is answered like a poll.
  const size_t answers = Records(*peer, {"kach_answer", "\"type\": 1}"}).size();
  EXPECT_GE(PolledFlags(*peer, KACH_MSG_NOTIFY_UP), 0);
  EXPECT_EQ(answers + 1, Records(*peer, {"kach_answer", "\"type\": 1}"}).size());
  EXPECT_EQ(kKachLinkDown, KACH_LinkState());
  // A datagram on the control socket does not bring back a link the base
  // reported down; DOWN sets it down again after an answer.
  ASSERT_EQ("done", peer->Command("{\"do\": \"kach_send\", \"type\": 0}"));
  ASSERT_TRUE(WaitUntil([] { return KACH_LinkState() == kKachLinkUp; }));
  ASSERT_EQ("done", peer->Command("{\"do\": \"kach_send\", \"type\": 6}"));
  EXPECT_TRUE(WaitUntil([] { return KACH_LinkState() == kKachLinkDown; }));
}

// Each bad request has a payload that does not fit its type, or a type 9 the server does not take.
// They are sent before the good pair, so the single answer counted later shows they got none.
TEST_F(KachPeerTest, AnAcceptedPairRemakesTheSocketsAndMalformedRequestsAreIgnored) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->running()) << peer->error();
  UseLocalNetwork();
  ASSERT_TRUE(WaitUntil([] { return KACH_LinkState() == kKachLinkUp; }));
  // Requests without the payload their type needs get no answer.
  for (const char* bad : {"{\"type\": 2, \"hex\": \"0102\"}", "{\"type\": 4, \"hex\": \"\"}",
                          "{\"type\": 0, \"hex\": \"00\"}", "{\"type\": 9}"}) {
    // bad + 1 skips the bad text's opening brace so that its fields join the command's object.
    ASSERT_EQ("done", peer->Command("{\"do\": \"kach_send\", " + std::string(bad + 1)));
  }
  // 10.231.71.1 and 10.231.71.2: the addresses in use stay on loopback.
  const int client = taskNameToId("tKachC");
  const std::string pair = "0ae747010ae74702";
  ASSERT_EQ("done", peer->Command("{\"do\": \"kach_send\", \"type\": 2, \"hex\": \"" + pair + "\"}"));
  ASSERT_TRUE(WaitRecords(*peer, {"kach_answer", "\"type\": 3"}, 1));
  EXPECT_EQ(1u, Records(*peer, {"kach_answer"}).size()) << "only the good request was answered";
  // The client task is replaced by a new one: a different id, and not -1. That is how the remade
  // sockets show.
  ASSERT_TRUE(WaitUntil([&] { return taskNameToId("tKachC") != client && taskNameToId("tKachC") != -1; }));
  EXPECT_EQ(kHnetUp, HnetMgr_State());
  EXPECT_GE(PolledFlags(*peer), 0) << "the server answers on its new socket";
}

TEST_F(KachPeerTest, TheFlagsByteFollowsTheNetworkState) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->running()) << peer->error();
  UseLocalNetwork();
  ASSERT_TRUE(WaitUntil([] { return KACH_LinkState() == kKachLinkUp; }));
  const struct {
    int32_t words[2];
    int flags;
  } cases[] = {
      {{1, 0}, 0x0F},  // state 7
      {{0, 2}, 0x17},  // state 6
      {{0, 1}, 0x1F},  // state 5
      {{0, 0}, 0x1F},  // state 5
  };
  for (const auto& c : cases) {
    // Each NETCONFIG post is handled asynchronously, so the flags are polled repeatedly, for up to
    // 3s, until they match.
    ASSERT_EQ(0, eventMgrPost(EVENT_ID_NETCONFIG, c.words, sizeof c.words, 0));
    int flags = -1;
    // `flags` keeps the last polled value for the failure message.
    EXPECT_TRUE(WaitUntil([&] { return (flags = PolledFlags(*peer)) == c.flags; }, 3s))
        << c.words[0] << "," << c.words[1] << " flags " << flags;
  }
}

TEST_F(KachPeerTest, FlagBit0FollowsTheLinkFlagAsLastReportedWhileUp) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->running()) << peer->error();
  UseLocalNetwork();
  ASSERT_TRUE(WaitUntil([] { return KACH_LinkState() == kKachLinkUp; }));
  // The base's bit 1 is its link flag; the player's bits 0 and 1 follow it,
  // bit 0 also when the flag changes while the link stays up.
  for (int baseFlags : {0x18, 0x1A}) {
    SCOPED_TRACE(baseFlags);
    ASSERT_EQ("done", peer->Command("{\"do\": \"kach_set\", \"flags\": " + std::to_string(baseFlags) + "}"));
    const int expected = (baseFlags & 0x02) != 0 ? 0x03 : 0x00;
    int flags = -1;
    EXPECT_TRUE(WaitUntil([&] { return ((flags = PolledFlags(*peer)) & 0x03) == expected; }, 3s)) << flags;
    EXPECT_EQ(kKachLinkUp, KACH_LinkState());
  }
}

// The types of the notices the player's client sent, in order.
std::vector<int> NoticeTypes(PeerProcess& peer) {
  std::vector<int> types;
  for (const std::string& line : peer.RecordLines()) {
    // Only the client's kach records count. stoi reads the digits after `"type": ` and stops at
    // the following comma or brace.
    if (line.find("\"event\": \"kach\"") == std::string::npos) continue;
    const size_t at = line.find("\"type\": ");
    if (at != std::string::npos) types.push_back(std::stoi(line.substr(at + 8)));
  }
  return types;
}

TEST_F(KachPeerTest, TheFifthMissedPeriodTurnsNoticesOfType7And8BackToPolls) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->running()) << peer->error();
  UseLocalNetwork();
  for (int notice : {KACH_MSG_NOTIFY_UP, KACH_MSG_POLL_VARIANT}) {
    SCOPED_TRACE(notice);
    ASSERT_EQ("done", peer->Command("{\"do\": \"kach_set\", \"silent\": false}"));
    ASSERT_TRUE(WaitUntil([] { return KACH_LinkState() == kKachLinkUp; }));
    const size_t before = NoticeTypes(*peer).size();
    ASSERT_EQ("done", peer->Command("{\"do\": \"kach_set\", \"silent\": true}"));
    // The next notice type is set only once the peer has fallen silent, so the missed periods that
    // follow send it.
    KACH_SetNextNotice(notice);
    ASSERT_TRUE(WaitUntil([] { return KACH_LinkState() == kKachLinkDown; }));
    // Two more silent periods.
    ASSERT_TRUE(WaitUntil([&] {
      const auto types = NoticeTypes(*peer);
      return types.size() >= before + 2 && std::count(types.begin() + static_cast<long>(before), types.end(), notice) > 0 &&
             types.back() == KACH_MSG_POLL && types[types.size() - 2] == KACH_MSG_POLL;
    }));
    // From the first of them, the notice goes out until the fifth miss and
    // polls follow.
    const auto types = NoticeTypes(*peer);
    std::vector<int> sent(types.begin() + static_cast<long>(before), types.end());
    // Everything sent before the first of the chosen notices is dropped.
    sent.erase(sent.begin(), std::find(sent.begin(), sent.end(), notice));
    // `run` is the number of notices sent before the first poll. It must be 3 to 5, and nothing
    // but polls may follow.
    const auto run = std::find(sent.begin(), sent.end(), KACH_MSG_POLL) - sent.begin();
    EXPECT_GE(run, 3) << "the notice goes out in each missed period";
    EXPECT_LE(run, 5);
    EXPECT_TRUE(std::all_of(sent.begin() + run, sent.end(), [](int type) { return type == KACH_MSG_POLL; }));
  }
}

int g_sends = 0;
// Every call is counted and fails with errno ENOBUFS, so each keep-alive send is seen as a failed
// send.
int FailForBuffers(const void*, int) {
  ++g_sends;
  errno = ENOBUFS;
  return -1;
}

TEST_F(KachPeerTest, SendErrorsAndMissesAreCounted) {
  // With "error": 7 the peer reports three error bits, which shows up as an error level of 3.
  auto peer = StartPeer("", "\"error\": 7");
  ASSERT_TRUE(peer->running()) << peer->error();
  // On Ethernet seven missed answers ask for a restart.
  UseInternetLink(*peer);
  ASSERT_EQ(0, tlxHnetMgr_SetConnType(kConnEther));
  tlxLinkMgrDisconnect();
  UseLocalNetwork();
  ASSERT_TRUE(WaitUntil([] { return KACH_LinkState() == kKachLinkUp; }));
  EXPECT_EQ(3, KACH_ErrorLevel()) << "the base's three error bits";
  KACH_TakeRestartRequest(0);
  KACH_SetSendFunction(FailForBuffers);
  EXPECT_TRUE(WaitUntil([] { return KACH_ErrorLevel() == 6; }, 5s)) << "six failed sends in the history";
  EXPECT_TRUE(KACH_TakeRestartRequest(600));
  // A null function puts back the ordinary send path after the check.
  KACH_SetSendFunction(nullptr);
}

TEST_F(KachPeerTest, ShutDownSaysDownAndReportsItOnce) {
  auto peer = StartPeer();
  ASSERT_TRUE(peer->running()) << peer->error();
  EventLog events(EVENT_ID_NETWORK);
  UseLocalNetwork();
  ASSERT_TRUE(events.WaitFor([](const EventLog::Event& e) { return e.words[0] == 0; }));
  events.Clear();
  ASSERT_EQ(0, KACH_Shutdown());
  // Shutdown sends the peer a type 6 notice.
  EXPECT_TRUE(WaitRecords(*peer, {"\"event\": \"kach\"", "\"type\": 6"}, 1));
  EXPECT_TRUE(events.WaitFor([](const EventLog::Event& e) { return e.words[0] == 1; }));
  // The pause gives a second down report time to arrive before the count is checked.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(1, LinkDownEvents(events));
  // Both the client and the server tasks are gone, and the state returns to unknown rather than
  // staying down.
  EXPECT_EQ(-1, taskNameToId("tKachC"));
  EXPECT_EQ(-1, taskNameToId("tKachS"));
  EXPECT_EQ(kKachLinkUnknown, KACH_LinkState());
}

}  // namespace
}  // namespace tlx::link::test
