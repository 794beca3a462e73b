// The command mirror over the copy-data transport and the text-command
// mailslot through the platform mailslot's writer. The commands land in a
// recorder in place of the library's exports.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/api/command_mailslot.h"
#include "link/control/command_mirror.h"
#include "link_test_support.h"
#include "ses/ses_coding.h"
#include "win32/copy_data.h"
#include "win32/mailslot.h"
#include "win32/synch.h"

namespace tlx::link {
namespace {

using Clock = std::chrono::steady_clock;

// Builds the hex text of `length` bytes; a negative length counts as zero. The buffer holds
// 2*length characters plus one slot for what the encoder writes after them, and that slot is
// dropped. For 5 bytes, 11 characters are made and 10 are kept. The expected lines below, such as
// "aabb", show the encoder's digits are lowercase.
std::string Hex(const void* data, int length) {
  std::string text(static_cast<size_t>(2 * std::max(length, 0)) + 1, '\0');
  sesHexEncode(data, std::max(length, 0), text.data());
  text.pop_back();
  return text;
}

// Sizes the buffer as four characters per started group of three bytes plus one, then trims it to
// the length the encoder returns. For 5 bytes: (5+2)/3 = 2 groups, so 8 characters plus 1.
std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  text.resize(static_cast<size_t>(sesBase64Encode(bytes.data(), static_cast<int>(bytes.size()), text.data())));
  return text;
}

TEST(CommandMirror, TheComparatorReceivesEachCommandAsText) {
  // Called first so this test does not reuse a lookup an earlier test remembered.
  tlxCommandMirrorForget();
  std::mutex lock;
  std::vector<std::string> texts;
  std::vector<DWORD> sizes;
  bool anonymous = true;
  // The endpoint answers to this pair of names. Its callback records each message's text and byte
  // count, and keeps `anonymous` true only while every message has dwData 0 and an anonymous
  // sender.
  auto endpoint = win32::CopyDataEndpoint::Create(
      {"TRCMainForm", "Remote Command Comparator"},
      [&](const win32::CopyDataAddress& sender, const COPYDATASTRUCT& data) -> LRESULT {
        std::lock_guard guard(lock);
        // Read as a C string, so each message must carry its terminating zero; the check on
        // sizes[0] confirms cbData counts it.
        texts.emplace_back(static_cast<const char*>(data.lpData));
        sizes.push_back(data.cbData);
        anonymous = anonymous && data.dwData == 0 && win32::IsAnonymousCopyDataSender(sender);
        return 1;
      });
  ASSERT_NE(endpoint, nullptr);
  const uint8_t code[] = {1, 2, 3, 4, 5};
  // Three cases: five bytes, no bytes with a null pointer, and 3000 bytes, which is longer than
  // the text can hold.
  tlxCommandMirror(1, code, 5);
  tlxCommandMirror(2, nullptr, 0);
  const std::vector<uint8_t> longCode(3000, 0xAB);
  tlxCommandMirror(6, longCode.data(), static_cast<int>(longCode.size()));

  // No wait comes before these checks, so each tlxCommandMirror call must have delivered its
  // message before it returned.
  std::lock_guard guard(lock);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "cmdid=1\ndata=0102030405\n");
  EXPECT_EQ(sizes[0], texts[0].size() + 1);
  EXPECT_EQ(texts[1], "cmdid=2\ndata=\n");
  // The cut text fills the mirror text exactly: kMirrorTextSize - 1 characters plus the
  // terminator, which is the cbData checked below.
  EXPECT_EQ(texts[2].size(), static_cast<size_t>(kMirrorTextSize - 1)) << "a long code is cut to the text";
  EXPECT_EQ(texts[2].rfind("cmdid=6\ndata=abab", 0), 0u);
  EXPECT_EQ(sizes[2], static_cast<DWORD>(kMirrorTextSize));
  EXPECT_TRUE(anonymous);
}

TEST(CommandMirror, WithoutAComparatorItIsLookedForOnce) {
  tlxCommandMirrorForget();
  // The counter is read before the calls, so only the lookups these calls cause are counted.
  const int before = tlxCommandMirrorLookups();
  const uint8_t code[] = {1};
  for (int i = 0; i < 3; ++i) tlxCommandMirror(1, code, 1);
  // Three sends with no endpoint present make a single lookup; the failed result is kept and
  // reused.
  EXPECT_EQ(tlxCommandMirrorLookups(), before + 1);
  // A comparator that comes later is not seen.
  std::atomic<int> received{0};
  auto endpoint = win32::CopyDataEndpoint::Create({"TRCMainForm", "Remote Command Comparator"},
                                                  [&](const win32::CopyDataAddress&, const COPYDATASTRUCT&) {
                                                    ++received;
                                                    return LRESULT{1};
                                                  });
  ASSERT_NE(endpoint, nullptr);
  // The missing endpoint stays remembered: this send neither reaches the new endpoint nor makes a
  // lookup.
  tlxCommandMirror(1, code, 1);
  EXPECT_EQ(received.load(), 0);
  EXPECT_EQ(tlxCommandMirrorLookups(), before + 1);
}

// What the commands called, one line each.
struct Calls {
  // Guards `lines`, which the mailslot reader's calls append to while the test thread reads them.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> lines;
};

Calls& calls() {
  // A function-local static, so the captureless recorder lambdas can reach it without any state of
  // their own.
  static Calls c;
  return c;
}

void Add(const std::string& line) {
  std::lock_guard guard(calls().lock);
  calls().lines.push_back(line);
  // Wakes CallsUntilEnd, which waits for its end mark to show up as the last line.
  calls().changed.notify_all();
}

// Aggregate initialisation fills the actions by position, so the lambdas must follow the field
// order of TlxCommandActions. Each one records its arguments as a single line and returns 0.
const TlxCommandActions kRecorder = {
    [](int cmdId, const char* data, int length) {
      // A command sent without data arrives as a null pointer and is recorded as "-", so "RMCON:2"
      // gives "send 2 -".
      Add("send " + std::to_string(cmdId) + " " + (data == nullptr ? "-" : Hex(data, length)));
      return 0;
    },
    [](int input, int mode, int channel, int p4, int p5) {
      Add("select " + std::to_string(input) + " " + std::to_string(mode) + " " + std::to_string(channel) + " " +
          std::to_string(p4) + " " + std::to_string(p5));
      return 0;
    },
    [](int n) {
      Add("start " + std::to_string(n));
      return 0;
    },
    [] {
      Add("cancel");
      return 0;
    },
    [] {
      Add("finish");
      return 0;
    },
    [](int channelType, unsigned* out) {
      // The whole work buffer may be written.
      std::memset(out, 0xEE, 163);
      // Only the channel type is recorded; the bytes written through `out` are never checked.
      Add("result " + std::to_string(channelType));
      return 0;
    },
};

class CommandMailslotTest : public testing::Test {
 protected:
  void SetUp() override {
    // A sanitizer starts a helper thread of its own with the first thread it
    // sees; let that happen before threads are counted.
    std::thread([] {}).join();
    // SetUp is also called between cases inside a test, so clearing the lines here makes each case
    // start from an empty record.
    std::lock_guard guard(calls().lock);
    calls().lines.clear();
  }
  // Runs even after a failed assertion, so the mailslot never stays open into the next test.
  void TearDown() override { tlxCommandMailslotStop(); }

  static void Write(const std::string& text) {
    // Opens the slot as a writer again for each message. ASSERT_NE inside this void helper leaves
    // only the helper, not the test.
    HANDLE writer = CreateFileA(kCommandMailslotName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(writer, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    CloseHandle(writer);
  }

  // Writes an end mark and waits until it ran; the calls before it.
  static std::vector<std::string> CallsUntilEnd() {
    // Messages run in the order they are written, so once the end mark's call appears, every
    // earlier write has already run. The mark is recorded as "select 99 0 0 0 0".
    Write("TVSELECT:99");
    std::unique_lock lock(calls().lock);
    // Gives up after five seconds and returns whatever was recorded, so a lost mark shows up as a
    // failed comparison rather than a hang.
    calls().changed.wait_for(lock, std::chrono::seconds(5),
                             [] { return !calls().lines.empty() && calls().lines.back() == "select 99 0 0 0 0"; });
    std::vector<std::string> lines = calls().lines;
    // Strips the end mark, so a case that calls nothing compares equal to an empty list.
    if (!lines.empty() && lines.back() == "select 99 0 0 0 0") lines.pop_back();
    return lines;
  }
};

TEST_F(CommandMailslotTest, EachCommandCallsItsExport) {
  // Counted after SetUp has started its throwaway thread, so the reader thread is the only
  // difference the later check sees.
  const int threadsBefore = test::ThreadCount();
  ASSERT_EQ(tlxCommandMailslotStart(kRecorder), 0);
  // Cases and the calls each one should make. A two-byte code for command 1 is padded with zeros
  // to five bytes, and a seven-byte code is cut to five. Command 6 keeps all seven bytes, and
  // command 7 calls nothing. Missing TVSELECT fields become 0, and numbers outside 32 bits are
  // clamped to INT_MAX or INT_MIN. Unknown verbs, a space in place of the colon, lowercase and
  // empty text call nothing.
  const struct {
    std::string text;
    std::vector<std::string> calls;
  } cases[] = {
      {"RMCON:1," + Base64({1, 2, 3, 4, 5}), {"send 1 0102030405"}},
      {"RMCON:1," + Base64({0xAA, 0xBB}), {"send 1 aabb000000"}},
      {"RMCON:1," + Base64({1, 2, 3, 4, 5, 6, 7}), {"send 1 0102030405"}},
      {"RMCON:2", {"send 2 -"}},
      {"RMCON:6," + Base64({9, 8, 7, 6, 5, 4, 3}), {"send 6 09080706050403"}},
      {"RMCON:7," + Base64({1, 2}), {}},
      {"TVSELECT:0,1,5", {"select 0 1 5 0 0"}},
      {"TVSELECT:3", {"select 3 0 0 0 0"}},
      // Numbers beyond 32 bits are not wrapped into valid ones.
      {"TVSELECT:0,1,4294967298", {"select 0 1 2147483647 0 0"}},
      {"TVSELECT:4294967297,-4294967295", {"select 2147483647 -2147483648 0 0 0"}},
      {"RMCON:4294967297," + Base64({1, 2, 3, 4, 5}), {}},
      {"TV-AUTOPRESET:start,2", {"start 2"}},
      {"TV-AUTOPRESET:cancel", {"cancel"}},
      {"TV-AUTOPRESET:finish", {"finish"}},
      {"TV-AUTOPRESET:result,1", {"result 1"}},
      {"TV-AUTOPRESET:stop,1", {}},
      {"TVSELECT 0,1,5", {}},
      {"tvselect:1", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // Clears the record, so each case is judged only by its own calls.
    SetUp();
    Write(c.text);
    EXPECT_EQ(CallsUntilEnd(), c.calls) << c.text;
  }
  // A message too long to execute is dropped whole; the next runs as it stands.
  SetUp();
  // An 11-character prefix plus 1990 digits makes 2001 characters, more than the reader executes.
  // The check shows this message is dropped and the next one still runs.
  Write("TVSELECT:7," + std::string(1990, '1'));
  Write("TVSELECT:8");
  EXPECT_EQ(CallsUntilEnd(), std::vector<std::string>{"select 8 0 0 0 0"});
  // The longest message executed.
  SetUp();
  // The prefix "TVSELECT:5,0," is 13 characters, so the message is exactly kCommandMessageMax
  // long. The zero digits parse as channel 0.
  Write("TVSELECT:5,0," + std::string(kCommandMessageMax - 13, '0'));
  EXPECT_EQ(CallsUntilEnd(), std::vector<std::string>{"select 5 0 0 0 0"});

  tlxCommandMailslotStop();
  // The thread count goes back to where it was only if Stop joined the reader thread.
  EXPECT_EQ(test::ThreadCount(), threadsBefore) << "the reader is joined";
  HANDLE writer = CreateFileA(kCommandMailslotName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "the mailslot is closed";
}

TEST_F(CommandMailslotTest, ASlotOwnedElsewhereLeavesTheLibraryWithoutCommands) {
  // Creating the slot first makes this process the owner, so the library's own attempt to create
  // it must fail.
  HANDLE owned = CreateMailslotA(kCommandMailslotName, 0, 0, nullptr);
  ASSERT_NE(owned, INVALID_HANDLE_VALUE);
  const int threadsBefore = test::ThreadCount();
  // The failed start returns -1 and leaves no thread running, and the Stop that follows is
  // accepted.
  EXPECT_EQ(tlxCommandMailslotStart(kRecorder), -1);
  EXPECT_EQ(test::ThreadCount(), threadsBefore);
  tlxCommandMailslotStop();
  CloseHandle(owned);
  // Free again: the library takes it.
  EXPECT_EQ(tlxCommandMailslotStart(kRecorder), 0);
  // A second start while the slot is already held also returns 0, and commands still run once each
  // afterwards.
  EXPECT_EQ(tlxCommandMailslotStart(kRecorder), 0);
  Write("TVSELECT:4");
  EXPECT_EQ(CallsUntilEnd(), std::vector<std::string>{"select 4 0 0 0 0"});
}

}  // namespace
}  // namespace tlx::link
