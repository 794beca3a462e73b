// Authenticated single requests against the test peer, and curl as a digest
// client nobody here wrote.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "auth/digest.h"
#include "peer_fixture.h"
#include "auth/tlx_authentication.h"
#include "win32/sockets.h"

using namespace tlx::auth;

namespace {

using tlx::test::JsonValue;
using tlx::test::PeerTest;

// The nonce the peer is told to use, which the expected Authorization header quotes back.
const std::string kRequestNonce = "fedcba9876543210fedcba9876543210";

// Everything the server sends until it closes or goes quiet for a second.
std::string ReadAnswer(int fd) {
  // Collects the answer until the peer goes quiet for a second, closes, or fails. It also stops
  // once "\r\n\r\nspeed" has arrived, meaning the header and the scenario's body, so a kept-alive
  // connection does not cost the extra second.
  std::string answer;
  char buffer[4096];
  pollfd entry{fd, POLLIN, 0};
  while (poll(&entry, 1, 1000) == 1) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    answer.append(buffer, static_cast<size_t>(got));
    if (answer.find("\r\n\r\nspeed") != std::string::npos) break;
  }
  return answer;
}

using RequestAuthentication = PeerTest;

TEST_F(RequestAuthentication, ChallengeThenTheAuthorisedRequestOnASecondConnection) {
  // The peer challenges with kRequestNonce and answers the speedtest request with the body
  // "speed".
  Start(tlx::test::HttpScenario("\"nonce\": \"" + kRequestNonce + "\", \"speedtest\": {\"body\": \"speed\"}"));
  const tlx::win32::Descriptor connection(
      TlxRavixRequestAuthentication("127.0.0.1", port(), "GET", "/tlx/speedtest?tm=1"));
  // The returned descriptor is the connection on which the authorised 200 answer is then read.
  ASSERT_TRUE(connection);
  const std::string answer = ReadAnswer(connection.get());
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
  EXPECT_TRUE(answer.ends_with("\r\n\r\nspeed")) << answer;

  const std::string hostLine = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  const auto heads = RequestHeads();
  const auto auths = Events("auth");
  // Two requests reached the peer, and it checked digest credentials exactly once.
  ASSERT_EQ(heads.size(), 2u);
  ASSERT_EQ(auths.size(), 1u);
  EXPECT_EQ(JsonValue(auths[0], "ok"), "true");
  // The first request carries no credentials, asks for the connection to close, and names the
  // client in User-Agent.
  EXPECT_EQ(heads[0], "GET /tlx/speedtest?tm=1 HTTP/1.1\r\n" + hostLine +
                          "User-Agent: Telvara\r\nProxy-Connection: Keep-Alive\r\nConnection: close\r\n"
                          "Pragma: no-cache\r\nCache-control: no-cache, no-store\r\n\r\n");
  // The second request drops User-Agent, keeps the connection alive, and sends nc 00000001 with
  // the response the peer logged in its auth event.
  EXPECT_EQ(heads[1], "GET /tlx/speedtest?tm=1 HTTP/1.1\r\n" + hostLine +
                          "Proxy-Connection: Keep-Alive\r\nConnection: Keep-Alive\r\n"
                          "Authorization: Digest username=\"001122334455\", realm=\"Ravix\", uri=\"/tlx/speedtest?tm=1\", "
                          "algorithm=MD5, nonce=\"" + kRequestNonce + "\", qop=\"auth\", nc=00000001, response=\"" +
                          JsonValue(auths[0], "response") + "\"\r\n"
                          "Pragma: no-cache\r\nCache-control: no-cache, no-store\r\n\r\n");
  std::vector<std::string> connections;
  for (const std::string& line : Events("request")) connections.push_back(JsonValue(line, "conn"));
  // The peer tags each request with its connection. Different tags show the authorised request
  // went over a new connection.
  EXPECT_NE(connections[0], connections[1]);
}

// A 200 with no challenge, a 401 with no header, a challenge without a nonce, junk, a close, an
// oversized answer, and a URI too long for the digest record. Each must give -1 and leave the
// count of open descriptors as it was.
TEST_F(RequestAuthentication, EveryFailureClosesWhatItOpened) {
  struct {
    const char* answers;  // the scenario's "answers.speedtest" list
    const char* uri;
  } const cases[] = {
      {R"([{"do": "reply", "status": 200, "reason": "OK"}])", "/tlx/speedtest?tm=1"},
      {R"([{"do": "reply", "status": 401, "reason": "Unauthorized", "challenge": false}])", "/tlx/speedtest?tm=1"},
      {R"([{"do": "reply", "status": 401, "reason": "Unauthorized", "headers": [["WWW-Authenticate", "Digest realm=\"Ravix\""]], "challenge": false}])",
       "/tlx/speedtest?tm=1"},
      {R"([{"do": "raw", "text": "junk\r\n\r\n"}])", "/tlx/speedtest?tm=1"},
      {R"([{"do": "close"}])", "/tlx/speedtest?tm=1"},
      {R"([{"do": "oversized", "size": 3000}])", "/tlx/speedtest?tm=1"},
      {"[]", "/tlx/speedtest?this-uri-is-longer-than-the-digest-record-holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    Start(tlx::test::HttpScenario(std::string("\"answers\": {\"speedtest\": ") + c.answers + "}"));
    // The count is taken after Start, so the peer's own descriptors are in both counts.
    const int before = tlx::test::OpenDescriptors();
    EXPECT_EQ(TlxRavixRequestAuthentication("127.0.0.1", port(), "GET", c.uri), -1);
    EXPECT_EQ(tlx::test::OpenDescriptors(), before);
  }
  const int gone = port();
  // With the peer gone, the port is refused. A null host and a null method also give -1 and open
  // nothing.
  peer_.reset();
  const int before = tlx::test::OpenDescriptors();
  EXPECT_EQ(TlxRavixRequestAuthentication("127.0.0.1", gone, "GET", "/tlx/speedtest?tm=1"), -1);
  EXPECT_EQ(TlxRavixRequestAuthentication(nullptr, gone, "GET", "/tlx/speedtest?tm=1"), -1);
  EXPECT_EQ(TlxRavixRequestAuthentication("127.0.0.1", gone, nullptr, "/"), -1);
  EXPECT_EQ(tlx::test::OpenDescriptors(), before);
}

TEST_F(RequestAuthentication, CurlAgreesOnTheDigestResponse) {
  Start(tlx::test::HttpScenario());
  const std::string url = "http://127.0.0.1:" + std::to_string(port()) + "/probe";
  // --noproxy '*' keeps a proxy set in the environment from taking the loopback request.
  // --write-out prints only the final status code.
  const std::string command = "curl --silent --noproxy '*' --digest --user probe:probe --output /dev/null "
                              "--write-out '%{http_code}' '" + url + "'";
  FILE* curl = popen(command.c_str(), "r");
  ASSERT_NE(curl, nullptr);
  char status[16] = {};
  // Reads at most 15 bytes, leaving the zeroed last byte of status unused.
  const size_t got = fread(status, 1, sizeof status - 1, curl);
  const int exit = pclose(curl);
  // Curl must exit normally with status 0.
  ASSERT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << "curl failed: " << exit;
  EXPECT_EQ(std::string(status, got), "200");

  const auto auths = Events("auth");
  ASSERT_EQ(auths.size(), 1u);
  const std::string& p = auths[0];
  EXPECT_EQ(JsonValue(p, "ok"), "true");
  // Recomputing the response from the fields the peer logged, with curl's password "probe", must
  // give what curl sent. This shows tlxDigestResponseText agrees with an outside client.
  EXPECT_EQ(tlxDigestResponseText(JsonValue(p, "username"), JsonValue(p, "realm"), "probe", JsonValue(p, "nonce"),
                                  JsonValue(p, "nc"), JsonValue(p, "cnonce"), JsonValue(p, "qop"), JsonValue(p, "uri")),
            JsonValue(p, "response"));
}

}  // namespace
