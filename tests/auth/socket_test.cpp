// The socket primitives on connected socket pairs, with a writer thread
// playing the base station.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "auth/http_client.h"

using namespace tlx::auth;

namespace {

using namespace std::chrono_literals;

using tlx::win32::Descriptor;

// A connected pair of stream sockets.
struct Pair {
  // Both ends are owned by Descriptors and close with the Pair.
  Pair() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    ends[0].reset(fds[0]);
    ends[1].reset(fds[1]);
  }
  Descriptor ends[2];
};

class SocketPair : public ::testing::Test {
 protected:
  // Joins a writer the test left running, since destroying a joinable std::thread ends the
  // process.
  void TearDown() override {
    if (writer_.joinable()) writer_.join();
  }

  int reader() const { return pair_.ends[0].get(); }
  int writer() const { return pair_.ends[1].get(); }
  // Closing the writing end makes the reader see end of stream once the queued bytes are read.
  void CloseWriter() { pair_.ends[1].reset(); }

  // Writes the pieces with a pause before each after the first; shuts the
  // writing side down at the end when asked.
  void Write(std::vector<std::string> pieces, bool shutDown = false) {
    // The 30 ms pause makes each piece arrive as a separate read. A failed ASSERT inside the
    // thread only returns from the lambda.
    writer_ = std::thread([this, pieces = std::move(pieces), shutDown] {
      for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(30ms);
        ASSERT_EQ(send(writer(), pieces[i].data(), pieces[i].size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(pieces[i].size()));
      }
      if (shutDown) shutdown(writer(), SHUT_WR);
    });
  }

  std::string ReadRest() {
    std::string rest;
    char buffer[4096];
    for (;;) {
      // MSG_DONTWAIT ends the loop as soon as nothing is queued, instead of waiting for end of
      // stream.
      const ssize_t got = recv(reader(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (got <= 0) break;
      rest.append(buffer, static_cast<size_t>(got));
    }
    return rest;
  }

  std::string Sent() {
    // The writer is closed first, so the blocking loop ends at end of stream after taking every
    // queued byte.
    CloseWriter();
    std::string all;
    char buffer[4096];
    ssize_t got;
    while ((got = recv(reader(), buffer, sizeof buffer, 0)) > 0) all.append(buffer, static_cast<size_t>(got));
    return all;
  }

  Pair pair_;
  std::thread writer_;
};

TEST_F(SocketPair, ReceiveStopsRightAfterATerminatorSplitAcrossWrites) {
  Write({"HTTP/1.1 200 OK\r\nA: b\r\n\r", "\nBODY"});
  char buffer[2048];
  const std::string header = "HTTP/1.1 200 OK\r\nA: b\r\n\r\n";
  // The terminator is split across the two writes, yet the read stops right after it and leaves
  // BODY queued on the socket.
  ASSERT_EQ(ReceiveSocket(buffer, reader(), sizeof buffer, "\r\n\r\n", 5), static_cast<int>(header.size()));
  EXPECT_EQ(std::string(buffer), header);
  writer_.join();
  EXPECT_EQ(ReadRest(), "BODY");
}

TEST_F(SocketPair, ReceiveFindsTheFirstTerminatorAfterFalseStarts) {
  Write({"a\r\nb\r\n\r", "x\r\n\r\nrest\r\n\r\n"});
  char buffer[64];
  // The "\r\n\r" at the end of the first piece is followed by "x", a false start. The first whole
  // terminator ends at byte 12: seven bytes from the first piece plus "x\r\n\r\n".
  ASSERT_EQ(ReceiveSocket(buffer, reader(), sizeof buffer, "\r\n\r\n", 5), 12);
  EXPECT_STREQ(buffer, "a\r\nb\r\n\rx\r\n\r\n");
  writer_.join();
  EXPECT_EQ(ReadRest(), "rest\r\n\r\n");
}

TEST_F(SocketPair, ReceiveStoresAtMostSizeMinusOne) {
  Write({std::string(100, 'z')});
  writer_.join();
  char buffer[10];
  // With 100 bytes queued and a size of 10, nine bytes plus a NUL are stored even without a
  // terminator. After two such reads, 100 - 18 = 82 bytes remain.
  ASSERT_EQ(ReceiveSocket(buffer, reader(), sizeof buffer, "\r\n\r\n", 1), 9);
  EXPECT_EQ(std::string(buffer), std::string(9, 'z'));
  ASSERT_EQ(ReceiveSocket(buffer, reader(), sizeof buffer, nullptr, 1), 9);
  EXPECT_EQ(ReadRest().size(), 82u);
  // A size of 1 leaves room only for the NUL and a size of 0 for nothing, and both give 0.
  EXPECT_EQ(ReceiveSocket(buffer, reader(), 1, nullptr, 1), 0);
  EXPECT_EQ(ReceiveSocket(buffer, reader(), 0, "\r\n", 1), 0);
}

TEST_F(SocketPair, ReceiveFailsOnTimeOutAndOnClose) {
  Write({"HTTP/1.1 200"});
  writer_.join();
  char buffer[64];
  const auto start = std::chrono::steady_clock::now();
  // The header never completes, so the one-second time-out ends the read with -1. The window of
  // 900 ms to 3 s allows for scheduling.
  EXPECT_EQ(ReceiveSocket(buffer, reader(), sizeof buffer, "\r\n\r\n", 1), -1);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 3s);

  CloseWriter();
  // With the peer closed, the read fails both with a terminator and without one.
  EXPECT_EQ(ReceiveSocket(buffer, reader(), sizeof buffer, "\r\n\r\n", 5), -1);
  EXPECT_EQ(ReceiveSocket(buffer, reader(), sizeof buffer, nullptr, 5), -1);
}

TEST_F(SocketPair, ReceiveFailsAtOnceWhenThePeerLeavesMidTerminator) {
  // What is held back as a possible start of the terminator can never become
  // one once the peer has gone.
  Write({"HTTP/1.1 200 OK\r\n\r"}, true);
  writer_.join();
  char buffer[64];
  const auto start = std::chrono::steady_clock::now();
  // The answer must come well before the five-second time-out. The buffer holds an empty string.
  EXPECT_EQ(ReceiveSocket(buffer, reader(), sizeof buffer, "\r\n\r\n", 5), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_STREQ(buffer, "");
}

TEST_F(SocketPair, ChunkedBodies) {
  struct {
    std::vector<std::string> pieces;
    int capacity;
    int result;
    std::string data;
  } const cases[] = {
      {{"1a\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n"}, 2048, 26, "abcdefghijklmnopqrstuvwxyz"},
      {{"3\r\nabc\r\n", "4\r\nde", "fg\r\n0\r\n", "\r\n"}, 2048, 7, "abcdefg"},
      {{"A\r\n0123456789\r\n0\r\n\r\n"}, 14, 10, "0123456789"},
      {{"0\r\n\r\n"}, 2048, 0, ""},                        // no data at all
      {{"A\r\n0123456789\r\n0\r\n\r\n"}, 13, -1, ""},  // 3 or less left after a chunk
      {{"A\r\n0123456789\r\n0\r\n\r\n"}, 12, -1, ""},  // capacity = size + 2
      {{"zz\r\nabc\r\n0\r\n\r\n"}, 2048, -1, ""},          // not hex
      {{"\r\n0\r\n\r\n"}, 2048, -1, ""},                   // no digits
      {{"000000003\r\nabc\r\n0\r\n\r\n"}, 2048, -1, ""},   // size line too long
      {{"3\r\nabcXY0\r\n\r\n"}, 2048, -1, ""},             // no CRLF after the data
      {{"3\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n"}, 2048, -1, ""},
      {{"3\r\nabc\r\n"}, 2048, -1, ""},                    // ends without the last chunk
      {{"10\r\nshort"}, 2048, -1, ""},
      {{""}, 2048, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pieces.front());
    const Pair pair;
    const int feedSocket = pair.ends[1].get();
    // The feeder sends each piece 5 ms apart and then shuts down writing, so every case also ends
    // the stream.
    std::thread feeder([&] {
      for (const std::string& piece : c.pieces) {
        send(feedSocket, piece.data(), piece.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(5ms);
      }
      shutdown(feedSocket, SHUT_WR);
    });
    // The 16 extra bytes are set to '#', so the check at the end shows nothing was written past
    // the capacity.
    std::vector<char> out(static_cast<size_t>(c.capacity) + 16, '#');
    // The cases show a 10-byte chunk fits a capacity of 14 but not 13 or 12. They also show a
    // trailer, a size line of nine digits, a missing CRLF after the data and a missing last chunk
    // all give -1.
    const int result = tlxHttpReadChunked(pair.ends[0].get(), out.data(), c.capacity, kTlxHttpTimeoutSeconds);
    feeder.join();
    EXPECT_EQ(result, c.result);
    if (result >= 0) {
      EXPECT_EQ(std::string(out.data()), c.data);
    }
    EXPECT_TRUE(std::all_of(out.begin() + c.capacity, out.end(), [](char b) { return b == '#'; }));
  }
}

TEST(HttpChunked, ATrickledBodyEndsAtTheWholeBodysTimeOut) {
  // One-byte chunks, each well within any single read's time-out, for far
  // longer than the body's: the read gives up part-way, where one time-out
  // per read would take every chunk and wait for more.
  constexpr int kChunks = 5000;
  const Pair pair;
  // Tells the feeder to stop once the read has returned, so the join does not wait for all 5000
  // chunks.
  std::atomic<bool> done{false};
  std::atomic<int> sent{0};
  std::thread feeder([&, socket = pair.ends[1].get()] {
    for (int i = 0; i < kChunks && !done; ++i) {
      // Stops if the reader has closed.
      if (send(socket, "1\r\na\r\n", 6, MSG_NOSIGNAL) != 6) break;
      ++sent;
      std::this_thread::sleep_for(2ms);
    }
  });
  // The buffer has room for every byte sent, so only the whole body's one-second limit can end the
  // read. The 5000 chunks at 2 ms take at least ten seconds.
  std::vector<char> out(2 * kChunks);
  const int result = tlxHttpReadChunked(pair.ends[0].get(), out.data(), static_cast<int>(out.size()), 1);
  const int sentBeforeTheEnd = sent;
  done = true;
  feeder.join();
  EXPECT_EQ(result, -1);
  EXPECT_GT(sentBeforeTheEnd, 0);
  EXPECT_LT(sentBeforeTheEnd, kChunks);
}

TEST_F(SocketPair, SendsAreByteExact) {
  // The expected text shows SendHTTP appends the blank line, and adds a Content-Length and the
  // body when one is given.
  ASSERT_EQ(SendHTTP("GET / HTTP/1.1\r\nA: b\r\n", writer(), nullptr), 0);
  ASSERT_EQ(SendHTTP("POST / HTTP/1.1\r\n", writer(), "xyz"), 0);
  const std::string data(26, 'q');
  // A 26-byte chunk gets the size line "1a". A size of 0 sends the last chunk, and a size with
  // null data sends nothing.
  ASSERT_EQ(SendHTTP_chunk(static_cast<int>(data.size()), writer(), data.c_str()), 0);
  ASSERT_EQ(SendHTTP_chunk(0, writer(), data.c_str()), 0);
  ASSERT_EQ(SendHTTP_chunk(5, writer(), nullptr), 0);
  EXPECT_EQ(Sent(), "GET / HTTP/1.1\r\nA: b\r\n\r\n"
                    "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nxyz"
                    "1a\r\n" + data + "\r\n"
                    "0\r\n\r\n");
}

TEST(HttpSend, ToAClosedPeerFailsWithoutSignal) {
  Pair pair;
  pair.ends[1].reset();
  const int sender = pair.ends[0].get();
  // The peer has closed, so each send fails with -1 while the process keeps running, without
  // SIGPIPE.
  EXPECT_EQ(SendHTTP("GET / HTTP/1.1\r\n", sender, nullptr), -1);
  EXPECT_EQ(SendHTTP_chunk(3, sender, "abc"), -1);
  EXPECT_EQ(SendHTTP_chunk(0, sender, nullptr), -1);
}

TEST(HttpConnect, LoopbackListenerRefusedPortAndBadNames) {
  Descriptor listening = tlx::win32::OpenSocket(AF_INET, SOCK_STREAM);
  ASSERT_TRUE(listening);
  const int listener = listening.get();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to port 0 lets the system choose a port, which getsockname then reads back.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);

  EXPECT_TRUE(tlxHttpConnect("127.0.0.1", port));
  listening.reset();
  // Once the listener is closed, the same port is refused.
  EXPECT_FALSE(tlxHttpConnect("127.0.0.1", port));

  for (const char* host : {static_cast<const char*>(nullptr), "", " 127.0.0.1", "\t127.0.0.1", "\x01x"}) {
    // A null host, an empty host, leading blanks and a control byte each fail to connect.
    EXPECT_FALSE(tlxHttpConnect(host, port));
  }
}

}  // namespace
