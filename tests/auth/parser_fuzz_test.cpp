// Everything that reads bytes from a base station, fed a few thousand inputs
// mutated from valid answers with a fixed seed. Each input sits in a heap
// block of exactly its size, so a read past it is caught by the address
// sanitizer; every call must come back with one of its documented results.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "auth/auth_exchange.h"
#include "auth/digest.h"
#include "auth/http_client.h"
#include "identity_fixture.h"
#include "auth/ravix_spec.h"
#include "auth/registration.h"
#include "state_fixture.h"
#include "win32/sockets.h"

using namespace tlx::auth;

namespace {

// The same code is passed to tlxRegistrationKey for the sealed seeds and to RegistrationAddBase
// below, so the encrypted reply seed and the sealed input of each round are made under the key the
// parser is given.
constexpr char kCode[] = "8372";

// Frames the data as one HTTP chunk: the size in lower-case hex, CRLF, the data, then CRLF. For
// example, 26 bytes give "1a\r\n" followed by the data and "\r\n".
std::string Chunk(const std::string& data) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

// Derives the 16-byte key from kCode and returns the AES output as raw bytes in a string. This is
// how the reply seed and the sealed input of each round are built.
std::string Encrypted(const std::string& text) {
  unsigned char key[16];
  tlxRegistrationKey(kCode, key);
  std::vector<uint8_t> cipher;
  Auth_AES_encrypt(key, reinterpret_cast<const unsigned char*>(text.data()), text.size(), cipher);
  return std::string(cipher.begin(), cipher.end());
}

// The lines end in "\n", "\r\n" and a lone "\r", and the key K appears twice. The base-data parser
// therefore meets each line-end form and a repeated key even in unmutated input.
const std::string kBaseData =
    "STATUS: 1\nREGISTRATION_VER: 1.0\r\nALIAS: Den\rETHER_MAC_ADDR_B: 0A0B0C0D0E0F\nINFO_SERIAL_B: S1\n"
    "INFO_MODEL_B: HX-R10\nK: 1\nK: 2\n";
// A 401 answer carrying a digest challenge. The exchange tests put it in front of the mutated
// text, so the text is read as the answer that follows a challenge.
const std::string kChallenge =
    "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"Ravix\", nonce=\"0123456789abcdef0123456789abcdef\", "
    "algorithm=MD5, domain=\"/ravix/\", qop=\"auth\"\r\n\r\n";

// The valid answers and texts the other tests use, as seeds.
std::vector<std::string> Seeds() {
  // "Registration OK\n" followed by the encrypted base data. The seeds below send it both with a
  // Content-Length and as a single chunk.
  const std::string reply = "Registration OK\n" + Encrypted(kBaseData);
  return {
      kChallenge,
      "HTTP/1.1 200 OK\r\nServer: TLXStreamingServer; model=HX-R10, support=1/2/3, codec=1/2, id=abc, "
      "scaling=0x1, generation=3\r\n\r\n",
      "HTTP/1.1 503 Service Unavailable (in use)\r\nServer:  x;y\r\n a\r\n\tb\r\nContent-Length: 12\r\n\r\nBODY",
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) + "\r\n\r\n" + reply,
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk(reply) + "0\r\n\r\n",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\nRegistration NG: duplicated\r\n0\r\n\r\n",
      R"(Digest cnonce="c1c1", nonce="n2n2", realm='R', username=u, uri="/x", nc=00000001, response="r", password="p")",
      "TLXStreamingClient, model=QZA-K20US, modeltype=0x10, generation=3, support=1/2/3, scaling=1",
      kBaseData,
      "3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n",
  };
}

// Mutations that keep enough structure to get past the first checks: byte
// flips, tokens of the protocol inserted, pieces cut out, doubled or cut off,
// and two seeds spliced together.
class Mutator {
 public:
  // The seeds must not be empty, because Next and the splice mutation take a value modulo their
  // count.
  explicit Mutator(std::vector<std::string> seeds) : seeds_(std::move(seeds)) {}

  // Picks a seed and applies one to four mutations to it. The generator's seed is fixed, so the
  // 3000 inputs are the same on every run.
  std::string Next() {
    std::string text = seeds_[random_() % seeds_.size()];
    const int rounds = 1 + static_cast<int>(random_() % 4);
    for (int i = 0; i < rounds; ++i) Mutate(text);
    return text;
  }

 private:
  // Returns a position from 0 up to and including the size, so an insert can land at the end and a
  // resize can keep the whole text. An empty text gives 0 without drawing a number.
  size_t Position(const std::string& text) { return text.empty() ? 0 : random_() % (text.size() + 1); }

  void Mutate(std::string& text) {
    // Separators, quotes, a NUL byte, 0xff, field names the parsers look for, an oversized
    // Content-Length, a chunk size line and a last chunk, and long runs of a single byte.
    static const std::vector<std::string> kTokens = {
        "\r\n", "\r", "\n", "\r\n\r\n", "\"", "'", ",", " ", "\t", "=", ";", ":", "/", std::string(1, '\0'),
        "\xff", "nonce=", "cnonce=", "realm=\"", "modeltype=", "support=99/31/32", "Content-Length: 3000",
        "Transfer-Encoding: chunked", "Server:", "WWW-Authenticate:", "fffff\r\n", "0\r\n\r\n",
        "Registration OK\n", std::string(300, 'v'), std::string(2100, 'h'), std::string(16, '\0')};
    // Chooses one of six mutations.
    switch (random_() % 6) {
      case 0:
        // The new byte may be NUL, which cuts the text short for the parsers that read C strings.
        if (!text.empty()) text[random_() % text.size()] = static_cast<char>(random_());
        break;
      case 1:
        text.insert(Position(text), kTokens[random_() % kTokens.size()]);
        break;
      case 2: {
        const size_t at = Position(text);
        // Removes up to 39 bytes. The position is at most the size and erase clamps the count, so
        // this never throws.
        text.erase(at, random_() % 40);
        break;
      }
      case 3: {
        const size_t at = Position(text);
        // The source position and the insert position are drawn separately, and substr clamps the
        // copied length to what remains.
        text.insert(Position(text), text.substr(at, random_() % 64));
        break;
      }
      case 4:
        // Cuts the text off at a random point, possibly leaving it empty.
        text.resize(Position(text));
        break;
      default: {
        const std::string& other = seeds_[random_() % seeds_.size()];
        // Joins the head of this text, up to one cut, to the tail of a random seed, from another
        // cut.
        text = text.substr(0, Position(text)) + other.substr(Position(other));
        break;
      }
    }
  }

  std::vector<std::string> seeds_;
  std::mt19937 random_{20261210};
};

// A heap copy of the text with nothing after it but, for the C-string
// parsers, its NUL.
std::unique_ptr<char[]> Exact(const std::string& text, bool withNul) {
  // The block is exactly the text's size, plus one byte only when a NUL is asked for, so a read
  // past the end is caught by the address sanitizer.
  auto copy = std::make_unique<char[]>(text.size() + (withNul ? 1 : 0));
  std::memcpy(copy.get(), text.data(), text.size());
  if (withNul) copy[text.size()] = '\0';
  return copy;
}

// A socket from which the text can be read, after which the peer has gone.
struct Answer {
  // Sends the whole text and then shuts down only the writing side. The reader sees the text
  // followed by end of stream, while both descriptors stay open until the Answer is destroyed.
  explicit Answer(const std::string& text) {
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    reader.reset(pair[0]);
    writer.reset(pair[1]);
    EXPECT_EQ(send(writer.get(), text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    shutdown(writer.get(), SHUT_WR);
  }
  int socket() const { return reader.get(); }
  tlx::win32::Descriptor reader;
  tlx::win32::Descriptor writer;
};

class ParserFuzz : public tlx::test::AuthStateTest {
 protected:
  void SetUp() override {
    AuthStateTest::SetUp();
    const TLX_SYSINFO_RECORD identity = tlx::test::TestIdentity();
    ASSERT_TRUE(TlxRavixSysInfoRegister(&identity));
    tlxAuthState().observers.push_back(&tlxRegValueSet);
    tlxAuthState().host = "127.0.0.1";
    tlxAuthState().port = 80;
  }
};

TEST_F(ParserFuzz, MutatedAnswersGiveResultsNotFaults) {
  Mutator mutator(Seeds());
  for (int round = 0; round < 3000; ++round) {
    const std::string text = mutator.Next();
    // Prints the failing input with any failed assertion.
    SCOPED_TRACE(::testing::PrintToString(text));

    {
      auto copy = Exact(text, true);
      tlxHttpResponse response;
      // Only 0 and -1 are accepted as results. On 0, the parsed Server and WWW-Authenticate fields
      // and the reason are passed on to their own parsers.
      const int parsed = tlxHttpParseResponse(copy.get(), &response);
      ASSERT_TRUE(parsed == 0 || parsed == -1);
      if (parsed == 0) {
        ASSERT_GE(response.contentLength, 0);
        Ravix_Spec spec;
        ASSERT_EQ(spec.set(response.server), 0);
        // The spec text must end with a NUL inside its array.
        ASSERT_LT(std::strlen(spec.spec), sizeof spec.spec);
        tlxDigestRecord record;
        tlxDigestParse(&record, response.wwwAuthenticate);
        ASSERT_GE(tlxHttpReasonCode(response.reason), -20);
      }
    }
    {
      auto copy = Exact(text, true);
      tlxDigestRecord record;
      // Here the whole text is read as a digest header, for which the result must be 1 whatever
      // the input.
      ASSERT_EQ(tlxDigestParse(&record, copy.get()), 1);
      // A length below the array size means a NUL lies within the field.
      ASSERT_LT(strnlen(record.nonce, sizeof record.nonce), sizeof record.nonce);
      ASSERT_LT(strnlen(record.password, sizeof record.password), sizeof record.password);
      Ravix_Spec spec;
      ASSERT_EQ(spec.set(copy.get()), 0);
      ASSERT_LT(strnlen(spec.model, sizeof spec.model), sizeof spec.model);
      ASSERT_LT(strnlen(spec.id, sizeof spec.id), sizeof spec.id);
      // Only 0 and 7 are accepted from the base-data parser.
      const int base = registration_parse_base_data(copy.get());
      ASSERT_TRUE(base == 0 || base == 7);
    }
    {
      // No NUL is added, because the decrypt and add calls take explicit lengths.
      auto copy = Exact(text, false);
      const auto* bytes = reinterpret_cast<const unsigned char*>(copy.get());
      unsigned char key[16];
      tlxRegistrationKey(kCode, key);
      std::vector<uint8_t> plain;
      ASSERT_EQ(Auth_AES_decrypt(key, bytes, text.size(), plain), 0);
      // The output length is rounded up to a multiple of 16. For example, 17 bytes give 32 and 0
      // bytes give 0.
      ASSERT_EQ(plain.size(), (text.size() + 15) / 16 * 16);
      // The raw text is first given as if it were ciphertext. It is then given sealed, so that the
      // parser decrypts it to exactly the mutated text.
      const int added = RegistrationAddBase(kCode, static_cast<int>(text.size()), bytes);
      ASSERT_TRUE(added == 0 || added == 7);
      const std::string cipher = Encrypted(text);
      auto sealed = Exact(cipher, false);
      const int sealedAdded = RegistrationAddBase(kCode, static_cast<int>(cipher.size()),
                                                  reinterpret_cast<const unsigned char*>(sealed.get()));
      ASSERT_TRUE(sealedAdded == 0 || sealedAdded == 7);
    }
    {
      // The receive primitives, into buffers of exactly their size.
      const int size = round % 2 == 0 ? kTlxHttpHeaderSize : 2 + round % 61;
      auto buffer = std::make_unique<char[]>(static_cast<size_t>(size));
      Answer header(text);
      const int got = ReceiveSocket(buffer.get(), header.socket(), size, "\r\n\r\n", 1);
      // A success stores fewer bytes than the buffer holds and ends them with a NUL.
      ASSERT_TRUE(got == -1 || (got > 0 && got < size));
      if (got > 0) {
        ASSERT_EQ(buffer[got], '\0');
      }

      // Every third round uses the header size. The other rounds use 4 to 43 bytes.
      const int capacity = round % 3 == 0 ? kTlxHttpHeaderSize : 4 + round % 40;
      auto out = std::make_unique<char[]>(static_cast<size_t>(capacity));
      Answer chunked(text);
      const int length = tlxHttpReadChunked(chunked.socket(), out.get(), capacity, 1);
      ASSERT_LT(length, capacity);
      if (length >= 0) {
        ASSERT_EQ(out[length], '\0');
      }
    }
    {
      // Message 0 of an authentication answered by the text, at its challenge
      // or after it.
      for (const std::string& answer : {text, kChallenge + text}) {
        // Resetting the counter makes each exchange start at message 0.
        tlxAuthState().msgCounter = 0;
        Answer reply(answer);
        const int result = tlxRavixAuthExchange(reply.socket());
        ASSERT_LE(result, 0);
        ASSERT_GE(result, -20);
        // Whatever the exchange stored, the base spec text must end inside its array.
        ASSERT_LT(std::strlen(tlxAuthState().baseSpec.spec), sizeof tlxAuthState().baseSpec.spec);
      }
    }
    {
      // A registration whose reply (header and body) is the text.
      Answer reply(kChallenge + text);
      tlxRegistrationRecord record{"tlx_registration", "Den", "8372"};
      // Any result must fall between -13 and 0.
      const int result = tlxRegistrationExchange(reply.socket(), record);
      ASSERT_LE(result, 0);
      ASSERT_GE(result, -13);
    }
  }
}

}  // namespace
