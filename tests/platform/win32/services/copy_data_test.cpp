/*
 * Exercises a cross-process copy-data channel, in which endpoints registered under a window class
 * and title receive COPYDATASTRUCT records and small requests, and senders wait for a result
 * within a timeout. Some tests start the win32_services_helper child to serve an endpoint, and
 * others create one in-process with a handler lambda. A handler may send records back to its
 * caller during the call, and the caller's reply handler runs before SendCopyData returns. Raw
 * Unix sockets reach an endpoint directly to feed it malformed frames, and XDG_RUNTIME_DIR decides
 * which set of endpoints a call can see.
 */
#include "win32/copy_data.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "win32/sockets.h"
#include "win32/synch.h"
#include "win32/internal/unix_socket.h"

namespace {

using tlx::test::ChildProcess;
using tlx::test::TempFolder;
using tlx::win32::CopyDataAddress;
using tlx::win32::CopyDataEndpoint;
using tlx::win32::FindCopyDataEndpoint;
using tlx::win32::SendCopyData;

// Names no other test process uses.
CopyDataAddress Unique(const char* windowClass) {
  // The process id keeps names apart from other test processes: pid 4120 gives "TlxFrame4120" and
  // "Player 4120".
  const std::string process = std::to_string(getpid());
  return {windowClass + process, "Player " + process};
}

// Owns the bytes a record points into, so the record stays valid only while this object lives.
struct Text {
  explicit Text(std::string text) : bytes(std::move(text)) {}
  // cbData counts the terminator, so "still here" gives 11; the identifier defaults to 0x5021.
  COPYDATASTRUCT record(ULONG_PTR identifier = 0x5021) {
    return {identifier, static_cast<DWORD>(bytes.size() + 1), bytes.data()};
  }
  std::string bytes;
};

// Stops at the first zero within cbData, which drops the terminator Text::record counts and reads
// unterminated data up to cbData.
std::string TextOf(const COPYDATASTRUCT& data) {
  const auto* bytes = static_cast<const char*>(data.lpData);
  return std::string(bytes, strnlen(bytes, data.cbData));
}

// Runs the helper child serving an endpoint under the given names; tests check ready before
// sending.
class Server {
 public:
  explicit Server(const CopyDataAddress& address)
      : process_("win32_services_helper", {"copydata-serve", address.windowClass, address.windowTitle}) {
    // ready is set only when the helper's first output line is "0".
    ready = process_.ReadLine() == "0";
  }
  ChildProcess& process() { return process_; }
  bool ready = false;

 private:
  ChildProcess process_;
};

TEST(CopyData, RepliesArriveBeforeTheSendReturns) {
  const CopyDataAddress address = Unique("TlxFrame");
  Server server(address);
  ASSERT_TRUE(server.ready);

  CopyDataAddress found;
  // Finding by title alone fills found with the full address, which must match the one served.
  ASSERT_TRUE(FindCopyDataEndpoint(nullptr, address.windowTitle.c_str(), &found));
  EXPECT_TRUE(tlx::win32::SameCopyDataAddress(address, found));
  std::vector<std::string> replies;
  auto onReply = [&](const CopyDataAddress& from, const COPYDATASTRUCT& data) -> LRESULT {
    EXPECT_TRUE(tlx::win32::SameCopyDataAddress(address, from));
    EXPECT_EQ(0x5022u, data.dwData);
    replies.push_back(TextOf(data));
    return 5;
  };
  Text command("echo:TV-VOLUME:muting=0,volume=4200");
  LRESULT result = 0;
  // A null own address makes this an anonymous sender; onReply runs for each record sent back
  // during the call, so replies is already filled when this returns.
  ASSERT_TRUE(SendCopyData(found, command.record(), 2000, &result, nullptr, onReply));
  EXPECT_EQ(7, result) << "the handler saw the reply's own result";
  EXPECT_EQ(std::vector<std::string>{"TV-VOLUME:muting=0,volume=4200"}, replies);
}

TEST(CopyData, AReplyMayComeFromAnyThreadOfTheReceiver) {
  // As a window layer does: the endpoint's thread hands the record to another
  // thread, which answers the sender while the endpoint's thread waits.
  const CopyDataAddress address = Unique("TlxFrame");
  // The handler blocks its own thread on another thread's send back to the caller, so the caller
  // must serve replies while its call is still open.
  auto endpoint = CopyDataEndpoint::Create(address, [](const CopyDataAddress& sender, const COPYDATASTRUCT& data) {
    LRESULT answer = 0;
    std::thread ui([&] {
      Text reply("reply to " + TextOf(data));
      // The reply reuses the call's identifier.
      SendCopyData(sender, reply.record(data.dwData), 2000, &answer);
    });
    ui.join();
    // Doubling shows that the reply handler's answer travelled back: 21 becomes 42.
    return answer * 2;
  });
  ASSERT_NE(nullptr, endpoint);
  std::vector<std::string> replies;
  Text command("Ravix:get");
  LRESULT result = 0;
  ASSERT_TRUE(SendCopyData(address, command.record(), 2000, &result, nullptr,
                           [&](const CopyDataAddress&, const COPYDATASTRUCT& data) -> LRESULT {
                             replies.push_back(TextOf(data));
                             return 21;
                           }));
  EXPECT_EQ(42, result);
  EXPECT_EQ(std::vector<std::string>{"reply to Ravix:get"}, replies);
}

TEST(CopyData, EndpointsAreFoundByEitherNameAndOwnedOnce) {
  const CopyDataAddress address = Unique("TlxFrame Class ");
  Server server(address);
  ASSERT_TRUE(server.ready);
  struct Case {
    const char* windowClass;
    const char* windowTitle;
    bool found;
  };
  std::string upperTitle = address.windowTitle;
  // The upper-case title and lower-case class differ from the registered names only in case, and
  // they still find the endpoint.
  for (char& c : upperTitle) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string lowerClass = address.windowClass;
  for (char& c : lowerClass) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Case& c : {Case{lowerClass.c_str(), nullptr, true}, Case{nullptr, upperTitle.c_str(), true},
                        Case{lowerClass.c_str(), upperTitle.c_str(), true},
                        Case{"Other", address.windowTitle.c_str(), false}, Case{"TlxFrame Class", nullptr, false}}) {
    EXPECT_EQ(c.found, FindCopyDataEndpoint(c.windowClass, c.windowTitle, nullptr) != FALSE)
        << (c.windowClass ? c.windowClass : "(any)") << " / " << (c.windowTitle ? c.windowTitle : "(any)");
  }
  // The same names in another case are already taken by the helper, so the create fails with
  // ERROR_ALREADY_EXISTS.
  EXPECT_EQ(nullptr, CopyDataEndpoint::Create({lowerClass, upperTitle}, {}));
  EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
  // Names of 60 characters each are refused with ERROR_FILENAME_EXCED_RANGE.
  EXPECT_EQ(nullptr, CopyDataEndpoint::Create({std::string(60, 'c'), std::string(60, 't')}, {}));
  EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, GetLastError());
}

TEST(CopyData, ADeadOrSlowReceiverFailsInBoundedTime) {
  const CopyDataAddress address = Unique("TlxFrame");
  Server server(address);
  ASSERT_TRUE(server.ready);

  Text sleep("sleep");
  auto started = std::chrono::steady_clock::now();
  // The helper does not answer "sleep" within 200 ms, so the send gives ERROR_TIMEOUT well inside
  // 2 s.
  EXPECT_FALSE(SendCopyData(address, sleep.record(), 200, nullptr));
  EXPECT_EQ(ERROR_TIMEOUT, GetLastError());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

  Text die("die");
  started = std::chrono::steady_clock::now();
  // The helper ends on "die" with exit code 3, and the send fails with ERROR_BROKEN_PIPE long
  // before its 10 s timeout.
  EXPECT_FALSE(SendCopyData(address, die.record(), 10000, nullptr));
  EXPECT_EQ(ERROR_BROKEN_PIPE, GetLastError());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(3, server.process().Wait());

  // Once the helper has exited, no endpoint remains, so the send fails with ERROR_FILE_NOT_FOUND
  // and the lookup fails too.
  EXPECT_FALSE(SendCopyData(address, die.record(), 1000, nullptr));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
  EXPECT_FALSE(FindCopyDataEndpoint(nullptr, address.windowTitle.c_str(), nullptr));
}

// A receiver stuck in its handler stops taking connections; once its queue
// of waiting connections is full, further senders must still give up in time.
TEST(CopyData, AReceiverThatStoppedTakingCallsFailsEachSendInBoundedTime) {
  const CopyDataAddress address = Unique("TlxStuck");
  HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // The handler blocks for up to 10 s, so the endpoint takes no further connections after the
  // first call.
  auto endpoint = CopyDataEndpoint::Create(address, [&](const CopyDataAddress&, const COPYDATASTRUCT&) -> LRESULT {
    WaitForSingleObject(release, 10000);
    return 0;
  });
  ASSERT_NE(nullptr, endpoint);
  constexpr int kSends = 24;  // more than the queue of waiting connections holds
  std::atomic<long long> slowestMs{0};
  std::atomic<int> sent{0};
  std::thread senders([&] {
    for (int i = 0; i < kSends; ++i) {
      Text command("call " + std::to_string(i));
      const auto started = std::chrono::steady_clock::now();
      // Each send has only 50 ms and must fail.
      EXPECT_FALSE(SendCopyData(address, command.record(), 50, nullptr));
      const long long ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
      if (ms > slowestMs) slowestMs = ms;
      ++sent;
    }
  });
  // Polls for up to 400 × 10 ms = 4 s for all sends to finish.
  for (int i = 0; i < 400 && sent < kSends; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  SetEvent(release);  // lets a blocked sender go, so the test ends either way
  senders.join();
  EXPECT_LT(slowestMs, 1000) << "a send waited for the stuck receiver";
  // The endpoint is destroyed before the event its handler waited on is closed.
  endpoint.reset();
  CloseHandle(release);
}

TEST(CopyData, ARegisteredSenderHearsFromTheReceiverLater) {
  const CopyDataAddress address = Unique("TlxFrame");
  Server server(address);
  ASSERT_TRUE(server.ready);

  std::mutex lock;
  std::condition_variable arrived;
  std::vector<std::string> notices;
  const CopyDataAddress own = Unique("TlxClient");
  auto endpoint =
      CopyDataEndpoint::Create(own, [&](const CopyDataAddress& from, const COPYDATASTRUCT& data) -> LRESULT {
        std::lock_guard guard(lock);
        notices.push_back(TextOf(data) + " from " + from.windowTitle);
        arrived.notify_all();
        return 1;
      });
  ASSERT_NE(nullptr, endpoint);
  Text subscribe("subscribe");
  LRESULT result = 0;
  // Passing own as the sender address lets the helper reach this endpoint after the call has
  // returned.
  ASSERT_TRUE(SendCopyData(address, subscribe.record(), 2000, &result, &own));
  std::unique_lock guard(lock);
  ASSERT_TRUE(arrived.wait_for(guard, std::chrono::seconds(5), [&] { return !notices.empty(); }));
  // "notice from #" is 13 characters, so the prefix check covers the whole tag.
  EXPECT_EQ("notice from #", notices.front().substr(0, 13)) << "sent by an anonymous sender";
  EXPECT_EQ("0", server.process().ReadLine());
}

// Records whose bytes carry no terminator of their own, both ways: each
// handler finds one zero byte after cbData, so a reader that stops at the
// terminator cannot run past the record.
TEST(CopyData, AZeroByteFollowsEveryRecordHandedToAHandler) {
  const CopyDataAddress address = Unique("TlxFrame");
  // Reads the byte at index cbData, one past the record's last byte.
  auto terminated = [](const COPYDATASTRUCT& data) {
    return static_cast<const char*>(data.lpData)[data.cbData] == '\0';
  };
  std::string unterminated(4096, 'x');
  bool callTerminated = false;
  auto endpoint = CopyDataEndpoint::Create(address, [&](const CopyDataAddress& sender, const COPYDATASTRUCT& data) {
    callTerminated = terminated(data) && data.cbData == unterminated.size();
    // The reply is 4096 'x' bytes with no terminator, sent back to the caller during the call.
    COPYDATASTRUCT reply{1, static_cast<DWORD>(unterminated.size()), unterminated.data()};
    LRESULT answer = 0;
    SendCopyData(sender, reply, 2000, &answer);
    return answer;
  });
  ASSERT_NE(nullptr, endpoint);
  // cbData counts only the 4096 'x' bytes.
  COPYDATASTRUCT call{0x5021, static_cast<DWORD>(unterminated.size()), unterminated.data()};
  LRESULT result = 0;
  ASSERT_TRUE(SendCopyData(address, call, 2000, &result, nullptr,
                           [&](const CopyDataAddress&, const COPYDATASTRUCT& reply) -> LRESULT {
                             // Returns 1 only if the zero byte follows the reply, and that answer
                             // becomes the call's result through the handler above.
                             return terminated(reply) && reply.cbData == unterminated.size() ? 1 : 0;
                           }));
  EXPECT_TRUE(callTerminated);
  EXPECT_EQ(1, result) << "the reply's handler found the zero byte too";
}

// An anonymous sender's name stands for one call: no endpoint may take it, or
// it would receive what was meant for that caller.
TEST(CopyData, NoEndpointTakesAnAnonymousSendersName) {
  const CopyDataAddress address = Unique("TlxFrame");
  CopyDataAddress sender;
  auto endpoint = CopyDataEndpoint::Create(address, [&](const CopyDataAddress& from, const COPYDATASTRUCT&) {
    sender = from;
    return LRESULT{1};
  });
  ASSERT_NE(nullptr, endpoint);
  Text command("Ravix:get");
  LRESULT result = 0;
  ASSERT_TRUE(SendCopyData(address, command.record(), 2000, &result));
  EXPECT_TRUE(tlx::win32::IsAnonymousCopyDataSender(sender));
  EXPECT_FALSE(tlx::win32::IsAnonymousCopyDataSender(address));
  // Creating an endpoint under an anonymous sender's name fails with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(nullptr, CopyDataEndpoint::Create(sender, {}));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST(CopyData, MalformedCallsAreDroppedAndTheEndpointServesOn) {
  const CopyDataAddress address = Unique("TlxFrame");
  int served = 0;
  auto endpoint = CopyDataEndpoint::Create(address, [&](const CopyDataAddress&, const COPYDATASTRUCT& data) -> LRESULT {
    ++served;
    // Returning cbData makes the final call's result 11 for "still here" plus its terminator.
    return static_cast<LRESULT>(data.cbData);
  });
  ASSERT_NE(nullptr, endpoint);
  tlx::win32::UnixAddress socketAddress;
  // Gives the Unix socket address the endpoint listens on, so frames can be written to it
  // directly.
  ASSERT_EQ(ERROR_SUCCESS, tlx::win32::CopyDataSocketAddress(address, &socketAddress));
  const std::vector<std::string> frames = {
      std::string("\x01\0\0\0\xFF\xFF\xFF\x7F", 8),  // a call claiming 2 GiB
      std::string("\x09\0\0\0\0\0\0\0", 8),          // an unknown kind
      std::string("\x01\0\0\0\x0C\0\0\0"
                  "12345678\xFF\0\0\0",
                  20),             // a name longer than the call
      std::string("\x01\0\0", 3),  // cut short
  };
  for (const std::string& frame : frames) {
    const tlx::win32::Descriptor socket = tlx::win32::OpenSocket(AF_UNIX, SOCK_STREAM);
    const int raw = socket.get();
    ASSERT_EQ(0, connect(raw, socketAddress.sockaddr(), socketAddress.length));
    ASSERT_EQ(static_cast<ssize_t>(frame.size()), send(raw, frame.data(), frame.size(), MSG_NOSIGNAL));
    // Closing the write side gives the endpoint an end of stream right after the frame, which the
    // cut-short frame needs.
    shutdown(raw, SHUT_WR);
    char answer;
    // recv returning 0 means the endpoint closed the connection without writing anything back.
    EXPECT_EQ(0, recv(raw, &answer, 1, 0)) << "dropped without an answer";
  }
  // None of the malformed frames reached the handler.
  EXPECT_EQ(0, served);
  Text command("still here");
  LRESULT result = 0;
  ASSERT_TRUE(SendCopyData(address, command.record(), 2000, &result));
  EXPECT_EQ(11, result);
  EXPECT_EQ(1, served);
}

TEST(CopyData, TheCommandLineClientSendsAText) {
  const CopyDataAddress address = Unique("TlxFrame");
  Server server(address);
  ASSERT_TRUE(server.ready);
  // The client prints the reply text and then the result line, and exits with 0.
  ChildProcess client("tlx_copydata_send", {"--title", address.windowTitle, "echo:Ravix:connection=1"});
  EXPECT_EQ("Ravix:connection=1", client.ReadLine());
  EXPECT_EQ("result -1", client.ReadLine()) << "the client answers a reply with 1, not the 5 the helper wants";
  EXPECT_EQ(0, client.Wait());

  ChildProcess missing("tlx_copydata_send", {"--title", "No Such Window", "Ravix:get"});
  // An unknown title makes the client exit with 1, and a missing --title option makes it exit with
  // 2.
  EXPECT_EQ(1, missing.Wait());
  ChildProcess usage("tlx_copydata_send", {"Ravix:get"});
  EXPECT_EQ(2, usage.Wait());
}

TEST(CopyData, EndpointsAreScopedByTheRuntimeFolder) {
  const CopyDataAddress address = Unique("TlxFrame");
  TempFolder first;
  TempFolder second;
  TempFolder none;
  auto answering = [](LRESULT answer) {
    return [answer](const CopyDataAddress&, const COPYDATASTRUCT&) -> LRESULT { return answer; };
  };
  // XDG_RUNTIME_DIR is read when each endpoint is created, so the same names can live in two
  // folders at once.
  setenv("XDG_RUNTIME_DIR", first.path().c_str(), 1);
  auto firstEndpoint = CopyDataEndpoint::Create(address, answering(1));
  setenv("XDG_RUNTIME_DIR", second.path().c_str(), 1);
  auto secondEndpoint = CopyDataEndpoint::Create(address, answering(2));
  ASSERT_NE(nullptr, firstEndpoint);
  ASSERT_NE(nullptr, secondEndpoint) << "the same names in another runtime folder are free";

  Text command("Ravix:get");
  for (const auto& [folder, answer] : {std::pair{&first, LRESULT{1}}, std::pair{&second, LRESULT{2}}}) {
    setenv("XDG_RUNTIME_DIR", folder->path().c_str(), 1);
    LRESULT result = 0;
    EXPECT_TRUE(FindCopyDataEndpoint(nullptr, address.windowTitle.c_str(), nullptr));
    ASSERT_TRUE(SendCopyData(address, command.record(), 2000, &result));
    EXPECT_EQ(answer, result) << "each folder reaches its own endpoint";
  }
  // An empty folder holds no endpoint, so both the lookup and the send fail.
  setenv("XDG_RUNTIME_DIR", none.path().c_str(), 1);
  EXPECT_FALSE(FindCopyDataEndpoint(nullptr, address.windowTitle.c_str(), nullptr));
  EXPECT_FALSE(SendCopyData(address, command.record(), 2000, nullptr));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
  // The temporary folders go away when the test ends, so later tests in this process must not use
  // them.
  unsetenv("XDG_RUNTIME_DIR");
}

TEST(CopyData, RequestsReachTheOwnerApartFromItsRecords) {
  const CopyDataAddress address = Unique("TlxFrame");
  int records = 0;
  auto endpoint = CopyDataEndpoint::Create(
      address,
      [&](const CopyDataAddress&, const COPYDATASTRUCT&) -> LRESULT {
        ++records;
        return 1;
      },
      [](UINT request, LPARAM value) -> LRESULT { return static_cast<LRESULT>(request) * 100 + value; });
  ASSERT_NE(nullptr, endpoint);
  LRESULT result = 0;
  ASSERT_TRUE(tlx::win32::SendCopyDataRequest(address, 2, 9, 2000, &result));
  EXPECT_EQ(209, result);
  ASSERT_TRUE(tlx::win32::SendCopyDataRequest(address, 3, -1, 2000, &result));
  EXPECT_EQ(299, result) << "a negative value travels whole";
  EXPECT_EQ(0, records);

  const CopyDataAddress plain = Unique("TlxPlain");
  // An endpoint built without handlers still answers requests with 0.
  auto withoutRequests = CopyDataEndpoint::Create(plain, {});
  ASSERT_TRUE(tlx::win32::SendCopyDataRequest(plain, 2, 9, 2000, &result));
  EXPECT_EQ(0, result) << "an endpoint without a request handler answers 0";
  withoutRequests.reset();
  // After reset the names are free, so the request fails with ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(tlx::win32::SendCopyDataRequest(plain, 2, 9, 2000, &result));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
}

}  // namespace
