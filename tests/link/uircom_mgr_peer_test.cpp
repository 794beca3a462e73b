// The remote-commander manager against the test peer over the internet link:
// frames, code blocks and the repeater, sealed codes, learning and capture,
// the configuration message and what the base sends, well-formed or not.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/control/uircom_mgr.h"
#include "session_peer_support.h"

namespace tlx::link::test {
namespace {

using tlx::test::PeerProcess;

// Divides a real-time duration by TickScale(), so every sleep and bound in these tests shrinks
// together. With a scale of 4, 500 ms becomes 125 ms. Integer division rounds down.
long ScaledMs(long ms) { return ms / TickScale(); }

// Copies the n bytes into a std::string so Hex can render them. Expected values below are compared
// against this text, and a learned code starts with "ffffffff", so the digits are lower-case.
std::string ToHex(const uint8_t* bytes, size_t n) { return Hex(std::string(reinterpret_cast<const char*>(bytes), n)); }

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  // Reads two characters per byte. The i + 1 bound drops a trailing odd character instead of
  // reading past the end, and std::stoi throws on a pair that is not hex.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The text of `"field": "..."` in a record line.
std::string RecordText(const std::string& line, const char* field) {
  const std::string key = std::string("\"") + field + "\": \"";
  // An absent field yields "". A missing closing quote makes end npos, and substr then clamps to
  // the rest of the line.
  const size_t at = line.find(key);
  if (at == std::string::npos) return "";
  const size_t end = line.find('"', at + key.size());
  return line.substr(at + key.size(), end - at - key.size());
}

// What the learning callback was given.
struct Calls {
  std::mutex lock;
  std::condition_variable changed;
  // Kept in arrival order, so a test can compare the whole sequence, status codes and learned
  // codes mixed.
  std::vector<std::pair<int, std::string>> calls;  // (status, "") or (0, code hex)
  intptr_t user = 0;

  // The manager hands back the user value given to StartLearning, here the address of a Calls. A
  // what of 0 means data points at value bytes of learned code, which are copied as hex at once.
  // Any other what records value as a status. Notifying under the lock wakes Wait only after the
  // entry is visible.
  static int Callback(int what, intptr_t data, int value, intptr_t user) {
    auto* self = reinterpret_cast<Calls*>(user);
    std::lock_guard guard(self->lock);
    if (what == 0) {
      self->calls.emplace_back(0, ToHex(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(value)));
    } else {
      self->calls.emplace_back(value, "");
    }
    self->changed.notify_all();
    return 0;
  }
  // The count is cumulative. Wait(2) after Wait(1) waits for one more call, not two. Returns false
  // if the limit passes first.
  bool Wait(size_t count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock_(lock);
    return changed.wait_for(lock_, limit, [&] { return calls.size() >= count; });
  }
  // Returns a copy taken under the lock, so callers can compare it while the callback keeps
  // appending.
  std::vector<std::pair<int, std::string>> Taken() {
    std::lock_guard guard(lock);
    return calls;
  }
};

class UiRcomPeerTest : public SessionPeerTest {
 protected:
  void TearDown() override {
    // Cleanup comes before the base teardown because Start initialised the manager. Several tests
    // already call it themselves, so a second call has to be harmless.
    UiRcomMgr_Cleanup();
    SessionPeerTest::TearDown();
  }
  // The peer, the session in state 2 as the stream engine brings it, and
  // the manager.
  std::unique_ptr<PeerProcess> Start(const std::string& options = "", bool playing = true) {
    // The options are spliced inside the uircom braces. For example, "\"silent\": true" yields
    // "uircom": {"silent": true}. A peer that failed to start is returned as is, so the test can
    // report peer->error().
    auto peer = StartPeer("\"ravix\": {}, \"uircom\": {" + options + "}");
    if (!peer->running()) return peer;
    Target(*peer);
    if (playing) {
      // States go 1 then 2 in that order. With playing false the session stays in state 0, which
      // the state-2 test relies on.
      EXPECT_EQ(0, tlxRavixMgr_ChangeState(1));
      EXPECT_EQ(0, tlxRavixMgr_ChangeState(2));
    }
    EXPECT_EQ(0, UiRcomMgr_Init());
    return peer;
  }
  static void Inject(PeerProcess& peer, const std::string& frameBytes) {
    // Wraps the raw frame in a "UiRcom" message and has the peer send it over the link, so the
    // manager receives it as if from the base. The ASSERT returns only from this helper.
    ASSERT_EQ("done", peer.Command("{\"do\": \"send\", \"via\": \"link\", \"hex\": \"" +
                                   Hex(Message("UiRcom", 0, frameBytes)) + "\"}"));
  }
  // (phase, code hex) of each code block and -1 for each release, in order.
  static std::vector<std::pair<int, std::string>> Sent(PeerProcess& peer) {
    std::vector<std::pair<int, std::string>> sent;
    // Records accumulate from peer start, so callers slice off the entries they had before. Other
    // uircom_ records, such as learning or config, are skipped.
    for (const std::string& line : Records(peer, {"uircom_"})) {
      if (line.find("uircom_code") != std::string::npos) {
        sent.emplace_back(static_cast<int>(RecordNumber(line, "phase")), RecordText(line, "code"));
      } else if (line.find("uircom_release") != std::string::npos) {
        sent.emplace_back(-1, "");
      }
    }
    return sent;
  }
};

TEST(UiRcomRules, FramesAndConfigurationChecks) {
  uint8_t frame[kRcomFrameMax];
  const uint8_t data[3] = {1, 2, 3};
  // Kind 1 frames are 4 header bytes, the data, and one sum byte. For the data 1, 2, 3 that gives
  // 01, 00 03 (length), 04 (1+0+3), the data, then 06 (1+2+3). Kind 2 frames have no trailing sum,
  // hence 7 bytes.
  ASSERT_EQ(8, UiRcom_Frame(1, data, 3, frame));
  EXPECT_EQ("0100030401020306", ToHex(frame, 8));
  ASSERT_EQ(7, UiRcom_Frame(2, data, 3, frame));
  EXPECT_EQ("02000305010203", ToHex(frame, 7));
  std::vector<uint8_t> big(276, 0xFF);
  // 275 data bytes is the largest accepted length. Both 276 and 0 are refused.
  EXPECT_EQ(kRcomSendParameterError, UiRcom_Frame(1, big.data(), 276, frame));
  EXPECT_EQ(kRcomSendParameterError, UiRcom_Frame(1, big.data(), 0, frame));
  ASSERT_EQ(280, UiRcom_Frame(1, big.data(), 275, frame));
  // The length 275 is 0x0113, and the check byte is 1+0x01+0x13 = 0x15. The trailer is the data
  // sum truncated to 8 bits.
  EXPECT_EQ("01011315", ToHex(frame, 4));
  EXPECT_EQ(static_cast<uint8_t>(275 * 0xFF), frame[279]);

  char key[13];
  // The text plus its NUL needs 13 bytes. A 12-byte buffer is refused with -1 rather than
  // truncated, and id 4096 is not answered.
  EXPECT_EQ(0, tlxUiRcomMgr_GetParameter(4097, key, 13));
  EXPECT_STREQ("BrandolQuist", key);
  EXPECT_EQ(-1, tlxUiRcomMgr_GetParameter(4097, key, 12));
  EXPECT_EQ(-1, tlxUiRcomMgr_GetParameter(4096, key, 13));
}

// A good configuration block with names in both entries.
std::vector<uint8_t> ConfigBlock() {
  // The zero fill leaves a NUL after every text, which the checker stops at. Entries start at 6
  // and 139, each with a kind byte, a name at +5 and a model text at +69.
  std::vector<uint8_t> block(kRcomConfigBlock, 0);
  block[0] = 1;
  block[1] = 2;
  std::memcpy(block.data() + 2, "RC01", 4);
  for (int entry : {6, 139}) {
    block[entry] = 1;
    std::memcpy(block.data() + entry + 5, "Maker Co.", 9);
    std::memcpy(block.data() + entry + 69, "Model-1 (x)", 11);
  }
  return block;
}

TEST(UiRcomRules, ConfigurationBlockCheck) {
  struct Case {
    const char* what;
    int offset;
    uint8_t value;
    bool valid;
  };
  // Bytes 0 and 1 have upper bounds of 1 and 2, and kind 3 is refused in either entry. Text bytes
  // are refused below 0x20, at 0x7F or above, and for '"', ',', ':' and '='. Offset 218 is the
  // last character of the second model text. Byte 21 lies past the NUL that ends the first name at
  // 20, and byte 3 is inside "RC01", so neither is checked.
  const Case cases[] = {
      {"good", 0, 1, true},           {"byte 0 is 0", 0, 0, true},     {"byte 0 is 2", 0, 2, false},
      {"input 2", 1, 2, true},        {"input 3", 1, 3, false},        {"kind 3", 6, 3, false},
      {"second kind 3", 139, 3, false}, {"control", 11, 0x1F, false},  {"byte 0x7F", 11, 0x7F, false},
      {"byte 0xC0", 80, 0xC0, false}, {"quote", 144, '"', false},      {"comma", 208, ',', false},
      {"colon", 11, ':', false},      {"equals", 144 + 64 + 10, '=', false},
      {"after the NUL", 21, ',', true}, {"model text unchecked", 3, ',', true},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh good block with one byte changed, so a failure names exactly
    // one rule.
    std::vector<uint8_t> block = ConfigBlock();
    block[c.offset] = c.value;
    EXPECT_EQ(c.valid, UiRcomMgr_ConfigValid(block.data())) << c.what;
  }
}

TEST_F(UiRcomPeerTest, CodesGoOutWithPressAndReleaseTiming) {
  auto peer = Start();
  ASSERT_TRUE(peer->running()) << peer->error();
  const uint8_t a[5] = {0xA1, 2, 3, 4, 5}, b[5] = {0xB1, 2, 3, 4, 5}, c[5] = {0xC1, 2, 3, 4, 5};
  // Ignored lengths and unknown kinds.
  const std::vector<uint8_t> longCode(256, 7);
  EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(1, a, 4));
  EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(6, longCode.data(), 256));
  // Kind 7 is the only one of the three that is refused outright.
  EXPECT_EQ(-1, tlxUiRcomMgr_SendCommand(7, a, 5));

  struct Case {
    const char* what;
    std::function<void()> presses;
    std::vector<std::pair<int, std::string>> sent;
  };
  const std::string ha = "a102030405", hb = "b102030405", hc = "c102030405";
  // Phase 1 marks the code that a release follows while it is still pending. A code that has gone
  // out on its own carries phase 0, as with a and b sent 100 ms apart, or a held for 500 ms.
  const Case cases[] = {
      {"press and release at once",
       [&] {
         EXPECT_EQ(0, tlxUiRcomMgrSend(a, 5));
         EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(2, nullptr, 0));
       },
       {{1, ha}, {-1, ""}}},
      // Presses and holds well away from the 250 ms repeat delay, so a
      // loaded machine's late wake-ups do not turn one into the other.
      {"presses every 100 ms",
       [&] {
         for (const uint8_t* code : {a, b}) {
           EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(1, code, 5));
           std::this_thread::sleep_for(std::chrono::milliseconds(ScaledMs(100)));
         }
         EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(1, c, 5));
         EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(2, nullptr, 0));
       },
       {{0, ha}, {0, hb}, {1, hc}, {-1, ""}}},
      {"press, 500 ms, release",
       [&] {
         EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(1, a, 5));
         std::this_thread::sleep_for(std::chrono::milliseconds(ScaledMs(500)));
         // Nothing is pending any more, and still the release keeps its
         // 20 ms after the last block.
         const auto start = std::chrono::steady_clock::now();
         EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(2, nullptr, 0));
         EXPECT_GE(ElapsedMs(start), ScaledMs(20));
       },
       {{0, ha}, {-1, ""}}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    // Counted per case so each case is compared only with the records it caused.
    const size_t before = Sent(*peer).size();
    cs.presses();
    ASSERT_TRUE(WaitUntil([&] { return Sent(*peer).size() >= before + cs.sent.size(); }));
    // The extra wait lets any surplus block or second release arrive and fail the equality below,
    // instead of passing because the count was merely reached.
    std::this_thread::sleep_for(std::chrono::milliseconds(ScaledMs(500)));
    const auto sent = Sent(*peer);
    const std::vector<std::pair<int, std::string>> now(sent.begin() + static_cast<long>(before), sent.end());
    EXPECT_EQ(cs.sent, now);
  }
  // A long code is a 260-byte block of kind 6.
  const std::vector<uint8_t> code(200, 0x5A);
  EXPECT_EQ(0, tlxUiRcomMgrSend(code.data(), 200));
  EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(2, nullptr, 0));
  // The peer reports a 200-byte code as kind 6 with length 200.
  ASSERT_TRUE(WaitRecords(*peer, {"uircom_code", "\"kind\": 6", "\"length\": 200"}, 1));
}

TEST_F(UiRcomPeerTest, SealedCodesAreOpenedFirst) {
  auto peer = Start();
  ASSERT_TRUE(peer->running()) << peer->error();
  struct Case {
    std::string plain;
    int kind;
    int sentKind;
  };
  // The kind sent follows the opened length, not the kind passed in. Five opened bytes go out as
  // kind 1 even when given as kind 6, and ten stay kind 6.
  const Case cases[] = {{"0102030405", 6, 1}, {"0102030405060708090a", 6, 6}, {"a0a1a2a3a4", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    const size_t before = Records(*peer, {"uircom_sealed"}).size();
    ASSERT_EQ("done", peer->Command("{\"do\": \"uircom_seal\", \"hex\": \"" + c.plain + "\"}"));
    ASSERT_TRUE(WaitRecords(*peer, {"uircom_sealed"}, before + 1));
    // The latest sealed record is the one just produced, since the count was taken before the seal
    // command.
    std::vector<uint8_t> sealed = FromHex(RecordText(Records(*peer, {"uircom_sealed"}).back(), "sealed"));
    EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(c.kind, sealed.data(), static_cast<int>(sealed.size())));
    EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(2, nullptr, 0));
    ASSERT_TRUE(WaitRecords(*peer, {"uircom_code", c.plain}, 1));
    EXPECT_EQ(1u, Records(*peer, {"uircom_code", c.plain, "\"kind\": " + std::to_string(c.sentKind)}).size());
    // Spoiled, it does not open and nothing goes out.
    sealed[sealed.size() / 2] ^= 1;
    const size_t codes = Records(*peer, {"uircom_code"}).size();
    // A code that does not open is refused before anything is sent. The release still goes out and
    // is awaited, so the count check below runs after the manager has handled both calls.
    EXPECT_EQ(-1, tlxUiRcomMgr_SendCommand(c.kind, sealed.data(), static_cast<int>(sealed.size())));
    const size_t releases = Records(*peer, {"uircom_release"}).size();
    EXPECT_EQ(0, tlxUiRcomMgr_SendCommand(2, nullptr, 0));
    ASSERT_TRUE(WaitRecords(*peer, {"uircom_release"}, releases + 1));
    EXPECT_EQ(codes, Records(*peer, {"uircom_code"}).size());
  }
  const uint8_t empty[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(-1, tlxUiRcomMgr_SendCommand(1, empty, 4)) << "the marker alone opens to nothing";
}

TEST_F(UiRcomPeerTest, LearningWithoutAnswersEndsWithStatus6) {
  auto peer = Start("\"silent\": true");
  ASSERT_TRUE(peer->running()) << peer->error();
  Calls calls;
  // With the base silent, StartLearning returns 2 and the callback gets status 6 once.
  EXPECT_EQ(2, tlxUiRcomMgr_StartLearning(&Calls::Callback, 0, reinterpret_cast<intptr_t>(&calls)));
  ASSERT_TRUE(calls.Wait(1));
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{6, ""}}), calls.Taken());
  std::this_thread::sleep_for(std::chrono::milliseconds(ScaledMs(3000)));
  // After the wait the peer has seen the learning start with id 51 and mode 1 exactly six times,
  // so the manager repeats it and then stops.
  EXPECT_EQ(6u, Records(*peer, {"uircom_learning", "\"id\": 51", "\"mode\": 1"}).size());
  // The manager is idle again, so a retry with the base answering learns.
  ASSERT_EQ("done", peer->Command("{\"do\": \"uircom_set\", \"silent\": false}"));
  EXPECT_EQ(0, tlxUiRcomMgr_StartLearning(&Calls::Callback, 0, reinterpret_cast<intptr_t>(&calls)));
  EXPECT_EQ(0, tlxUiRcomMgr_StopLearning(1));
}

TEST_F(UiRcomPeerTest, ARefusedCaptureStartStaysInLearningSoARetryCaptures) {
  const std::string code = "0011223344556677";
  auto peer = Start("\"capture_result\": 1, \"learned\": {\"code\": \"" + code + "\"}");
  ASSERT_TRUE(peer->running()) << peer->error();
  Calls calls;
  ASSERT_EQ(0, tlxUiRcomMgr_StartLearning(&Calls::Callback, 0, reinterpret_cast<intptr_t>(&calls)));
  // The refused capture reports status 2 without ending learning, which is why the second
  // StartCapture can still succeed.
  ASSERT_EQ(0, tlxUiRcomMgr_StartCapture());
  ASSERT_TRUE(calls.Wait(1));
  ASSERT_EQ("done", peer->Command("{\"do\": \"uircom_set\", \"capture_result\": 0}"));
  EXPECT_EQ(0, tlxUiRcomMgr_StartCapture());
  // Cumulative count: this waits for the learned code after the earlier status.
  ASSERT_TRUE(calls.Wait(2));
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{2, ""}, {0, code}}), calls.Taken());
  EXPECT_EQ(0, tlxUiRcomMgr_StopLearning(1));
}

TEST_F(UiRcomPeerTest, AStopTheBaseRefusesReachesTheCallbackBeforeTheStopReturns) {
  auto peer = Start();
  ASSERT_TRUE(peer->running()) << peer->error();
  Calls calls;
  ASSERT_EQ(0, tlxUiRcomMgr_StartLearning(&Calls::Callback, 0, reinterpret_cast<intptr_t>(&calls)));
  ASSERT_EQ("done", peer->Command("{\"do\": \"uircom_set\", \"learn_result\": 1}"));
  const auto start = std::chrono::steady_clock::now();
  // StopLearning returns 0 even though the base refuses. By then the callback has already received
  // status 3, so the check after it needs no wait.
  EXPECT_EQ(0, tlxUiRcomMgr_StopLearning(1));
  // The answer ends the wait, well before its 5000 ms.
  EXPECT_LT(ElapsedMs(start), ScaledMs(2500));
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{3, ""}}), calls.Taken());
  EXPECT_TRUE(WaitRecords(*peer, {"uircom_learning", "\"id\": 51", "\"mode\": 0"}, 1));
  // The callback is forgotten and the manager idle: a new start is answered
  // (refused, as the base now answers) on the new callback only.
  Calls again;
  // Learning is now refused at start, so the call returns 2 and status 2 goes only to the new
  // Calls. The old one keeps its single entry.
  EXPECT_EQ(2, tlxUiRcomMgr_StartLearning(&Calls::Callback, 0, reinterpret_cast<intptr_t>(&again)));
  ASSERT_TRUE(again.Wait(1));
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{{2, ""}}), again.Taken());
  EXPECT_EQ(1u, calls.Taken().size());
}

TEST_F(UiRcomPeerTest, LearningAndCapture) {
  struct Case {
    const char* what;
    std::string options;
    int flags;
    int start;
    std::vector<std::pair<int, std::string>> calls;  // after a capture
  };
  const std::string code = "0011223344556677";
  const Case cases[] = {
      {"learned plain", "\"learned\": {\"code\": \"" + code + "\"}", 0, 0, {{0, code}}},
      {"error 2", "\"learned\": {\"code\": \"" + code + "\", \"error\": 2}", 0, 0, {{5, ""}}},
      {"error 1", "\"learned\": {\"code\": \"" + code + "\", \"error\": 1}", 0, 0, {{4, ""}}},
      {"length beyond the frame", "\"learned\": {\"code\": \"" + code + "\", \"length\": 9}", 0, 0, {{4, ""}}},
      {"length beyond 256", "\"learned\": {\"code\": \"" + std::string(2 * 260, 'e') + "\"}", 0, 0, {{4, ""}}},
      {"capture refused", "\"capture_result\": 1", 0, 0, {{2, ""}}},
      {"learning refused", "\"learn_result\": 1", 0, 2, {{2, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto peer = Start(c.options);
    ASSERT_TRUE(peer->running()) << peer->error();
    Calls calls;
    EXPECT_EQ(c.start, tlxUiRcomMgr_StartLearning(&Calls::Callback, c.flags, reinterpret_cast<intptr_t>(&calls)));
    if (c.start == 0) {
      // A second start while learning returns 3 and leaves the first callback in place.
      EXPECT_EQ(3, tlxUiRcomMgr_StartLearning(&Calls::Callback, 0, 0)) << "learning already";
      EXPECT_EQ(0, tlxUiRcomMgr_StartCapture());
    }
    ASSERT_TRUE(calls.Wait(c.calls.size()));
    EXPECT_EQ(c.calls, calls.Taken());
    // Refusals are not acknowledged. Every other outcome, errors included, gets the id 53 record.
    if (c.start == 0 && c.calls[0].first != 2) {
      EXPECT_TRUE(WaitRecords(*peer, {"uircom_learning", "\"id\": 53"}, 1)) << "the learned data is acknowledged";
    }
    EXPECT_EQ(0, tlxUiRcomMgr_StopLearning(1));
    UiRcomMgr_Cleanup();
    // Back to state 0 so the next case's Start can run states 1 and 2 again against its own peer.
    EXPECT_EQ(0, tlxRavixMgr_ChangeState(0));
  }
}

TEST_F(UiRcomPeerTest, ASealedLearnedCodeOpensInThePeer) {
  const std::string code = "8899aabbccddeeff00";
  auto peer = Start("\"learned\": {\"code\": \"" + code + "\"}");
  ASSERT_TRUE(peer->running()) << peer->error();
  Calls calls;
  // Flags 1 makes the learned code come back sealed, led by four 0xFF bytes. The peer opening it
  // to the plain code shows that the sealing round-trips.
  ASSERT_EQ(0, tlxUiRcomMgr_StartLearning(&Calls::Callback, 1, reinterpret_cast<intptr_t>(&calls)));
  ASSERT_EQ(0, tlxUiRcomMgr_StartCapture());
  ASSERT_TRUE(calls.Wait(1));
  const auto taken = calls.Taken();
  ASSERT_EQ(0, taken[0].first);
  EXPECT_EQ("ffffffff", taken[0].second.substr(0, 8));
  ASSERT_EQ("done", peer->Command("{\"do\": \"uircom_open\", \"hex\": \"" + taken[0].second + "\"}"));
  ASSERT_TRUE(WaitRecords(*peer, {"uircom_opened"}, 1));
  EXPECT_EQ(code, RecordText(Records(*peer, {"uircom_opened"})[0], "hex"));
  // Capture stop and learning stop go out with their modes.
  ASSERT_EQ(0, tlxUiRcomMgr_StartCapture());
  EXPECT_EQ(0, tlxUiRcomMgr_StopCapture());
  EXPECT_EQ(0, tlxUiRcomMgr_StopLearning(1));
  EXPECT_TRUE(WaitRecords(*peer, {"uircom_learning", "\"id\": 52", "\"mode\": 1"}, 1));
  EXPECT_TRUE(WaitRecords(*peer, {"uircom_learning", "\"id\": 51", "\"mode\": 0"}, 1));
}

TEST_F(UiRcomPeerTest, CaptureAndConfigurationNeedSessionState2) {
  auto peer = Start("", false);
  ASSERT_TRUE(peer->running()) << peer->error();
  for (int state : {0, 1}) {
    SCOPED_TRACE(state);
    if (state == 1) {
      ASSERT_EQ(0, tlxRavixMgr_ChangeState(1));
    }
    // In states 0 and 1, starts return 3 while stops return 0, and the configuration is refused
    // with -1.
    EXPECT_EQ(3, tlxUiRcomMgr_StartCapture());
    EXPECT_EQ(0, tlxUiRcomMgr_StopCapture());
    EXPECT_EQ(3, tlxUiRcomMgr_StartLearning(&Calls::Callback, 0, 0));
    EXPECT_EQ(0, tlxUiRcomMgr_StopLearning(0));
    EXPECT_EQ(-1, UiRcomMgr_SetConfig(ConfigBlock().data()));
  }
  ASSERT_EQ(0, tlxRavixMgr_ChangeState(2));
  // In state 2 the checks move on to the manager's own state: capture needs learning, and the stop
  // needs a capture.
  EXPECT_EQ(3, tlxUiRcomMgr_StartCapture()) << "not learning";
  EXPECT_EQ(3, tlxUiRcomMgr_StopCapture()) << "not capturing";
  UiRcomMgr_Cleanup();
  EXPECT_EQ(3, tlxUiRcomMgr_StartCapture()) << "no manager";
  EXPECT_EQ(3, tlxUiRcomMgr_StopCapture());
  EXPECT_EQ(3, tlxUiRcomMgr_StartLearning(&Calls::Callback, 0, 0));
  // None of the refused calls reached the peer.
  EXPECT_EQ(0u, Records(*peer, {"uircom_frame"}).size());
}

TEST_F(UiRcomPeerTest, ConfigurationMessage) {
  auto peer = Start();
  ASSERT_TRUE(peer->running()) << peer->error();
  std::vector<uint8_t> bad = ConfigBlock();
  bad[11] = ':';
  // The colon at offset 11 fails the block check, so nothing is sent.
  EXPECT_EQ(-1, UiRcomMgr_SetConfig(bad.data()));
  const std::vector<uint8_t> block = ConfigBlock();
  EXPECT_EQ(0, UiRcomMgr_SetConfig(block.data()));
  const auto configs = Records(*peer, {"uircom_config"});
  ASSERT_EQ(1u, configs.size()) << "the bad block was not sent";
  EXPECT_EQ(273, RecordNumber(configs[0], "size"));
  // The message carries one 0x36 byte before the unchanged block.
  EXPECT_EQ("36" + ToHex(block.data(), block.size()), RecordText(configs[0], "data"));
  ASSERT_EQ("done", peer->Command("{\"do\": \"uircom_set\", \"config_status\": 3}"));
  // A non-zero status from the base makes SetConfig return -1.
  EXPECT_EQ(-1, UiRcomMgr_SetConfig(block.data()));
  ASSERT_EQ("done", peer->Command("{\"do\": \"uircom_set\", \"silent\": true}"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(-1, UiRcomMgr_SetConfig(block.data()));
  // A silent base makes SetConfig wait out about 3500 scaled ms. The lower bound allows 10 % for
  // timer granularity, and the upper bound adds scheduling slack.
  EXPECT_GE(ElapsedMs(start), ScaledMs(3500) * 9 / 10);
  EXPECT_LT(ElapsedMs(start), ScaledMs(3500) + kSchedulingSlackMs);
}

TEST_F(UiRcomPeerTest, MalformedFramesOfTheBaseAreDropped) {
  auto peer = Start("\"silent\": true");
  ASSERT_TRUE(peer->running()) << peer->error();
  auto frame = [](std::vector<uint8_t> data) {
    uint8_t out[kRcomFrameMax];
    const int size = UiRcom_Frame(1, data.data(), static_cast<int>(data.size()), out);
    return std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
  };
  // Data 154, 0 give the kind 1 frame 01 00 02 03 9a 00 9a.
  const std::string good = frame({154, 0});
  std::string badHeader = good, badFooter = good, longLength = good, shortFrame = good.substr(0, 6);
  badHeader[3] ^= 1;
  badFooter.back() ^= 1;
  // Length 0x0114 = 276 with a matching check byte, so only the length rule can reject it. The
  // short frame keeps 6 of the 7 bytes and lacks its sum.
  longLength[1] = 1;
  longLength[2] = 20;  // 276
  longLength[3] = static_cast<char>(1 + 1 + 20);
  std::thread answers([&] {
    // The injections are delayed until SetConfig is waiting, so each one reaches a manager that
    // expects an answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(ScaledMs(500)));
    for (const std::string& bad : {badHeader, badFooter, longLength, shortFrame, frame({0})}) Inject(*peer, bad);
  });
  // None of the five frames counts as an answer.
  EXPECT_EQ(-1, UiRcomMgr_SetConfig(ConfigBlock().data())) << "no good answer came";
  answers.join();
  // The task still runs: a frame whose data begins with 0 did not end it.
  std::thread answer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ScaledMs(500)));
    Inject(*peer, good);
  });
  // The good frame injected after the same delay is accepted, which shows the receiving task
  // survived the bad ones.
  EXPECT_EQ(0, UiRcomMgr_SetConfig(ConfigBlock().data()));
  answer.join();
  EXPECT_NE(-1, taskNameToId("tUiRcom"));
}

TEST_F(UiRcomPeerTest, NoThreadRemainsAfterTheShutDown) {
  auto peer = Start();
  ASSERT_TRUE(peer->running()) << peer->error();
  ASSERT_EQ(0, TvMgr_Init(0));
  EXPECT_NE(-1, taskNameToId("tUiRcom"));
  EXPECT_NE(-1, taskNameToId("tTvMgr"));
  // tRavixMsg appears later than the other tasks, so it is polled for instead of checked once.
  EXPECT_TRUE(WaitUntil([] { return taskNameToId("tRavixMsg") != -1; }));
  UiRcomMgr_Cleanup();
  TvMgr_Cleanup();
  RavixMgr_Cleanup();
  for (const char* name : {"tUiRcom", "tTvMgr", "tTvMgrEv", "tRavix", "tRavixMsg"}) {
    // Each task, including the two not named at start, must end after the three cleanups.
    // TearDown's further UiRcomMgr_Cleanup then runs with no manager left.
    EXPECT_TRUE(WaitTaskEnded(name)) << name;
  }
}

}  // namespace
}  // namespace tlx::link::test
