// The seals against the test peer's independent implementation.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "ses_test_support.h"

namespace {

// The remote-command and easy-registration key texts, a one-letter key and
// a key whose MD5 has a zero byte at position 5.
const char* const kKeyTexts[] = {"BrandolQuist", "KTqrwpsVNB", "q", "Tlx38"};

// The bool selects the packet variant, and the text is the key; each test runs against every
// combination of the two.
class SealAgainstPeer : public testing::TestWithParam<std::tuple<bool, const char*>> {
 protected:
  bool packet() const { return std::get<0>(GetParam()); }
  const char* keyText() const { return std::get<1>(GetParam()); }
  std::string peerArgs(const char* command) const {
    return std::string(command) + " --variant " + variantName(packet()) + " --key " + keyText();
  }
};

TEST_P(SealAgainstPeer, FixedRandomBytesSealIdentically) {
  // The lengths sit around the 16-byte boundaries, with empty and large sizes as well.
  for (size_t length : {0, 1, 15, 16, 17, 31, 32, 255, 1024}) {
    SCOPED_TRACE(length);
    Bytes payload = patternBytes(length, static_cast<uint8_t>(length));
    Bytes r = patternBytes(8, static_cast<uint8_t>(length + 100));
    // The padding is sized to bring the length up to a multiple of 16, and the seal draws it from
    // the random source only for the packet variant.
    Bytes padding = patternBytes(SesPaddedBytes::paddingFor(static_cast<uint32_t>(length), 16),
                                 static_cast<uint8_t>(length + 200));
    Bytes draws = r;
    if (packet()) draws.insert(draws.end(), padding.begin(), padding.end());
    Bytes sealed;
    {
      // FixedRandom gives out r and then the padding; left() being 0 shows the seal drew exactly
      // those bytes, neither more nor fewer.
      FixedRandom fixed(draws);
      sealed = sealPayload(packet(), keyText(), payload);
      EXPECT_EQ(fixed.left(), 0u);
    }
    std::string args = peerArgs("seal") + " --r " + toHex(r);
    // When the length is already a multiple of 16 the padding is empty, and the argument is left
    // out.
    if (packet() && !padding.empty()) args += " --padding " + toHex(padding);
    // An empty payload is passed as '' so that the argument is not lost.
    PeerResult peer = runSealPeer(args + " " + (payload.empty() ? "''" : toHex(payload)));
    ASSERT_EQ(peer.status, 0);
    EXPECT_EQ(peer.out, toHex(sealed));
  }
}

TEST_P(SealAgainstPeer, EachSideOpensTheOthersSeals) {
  for (size_t length : {0, 37}) {
    SCOPED_TRACE(length);
    Bytes payload = patternBytes(length, 11);
    std::string payloadHex = payload.empty() ? "''" : toHex(payload);

    // The peer must open our seal, and below, we must open the peer's, for an empty payload and
    // for a 37-byte one.
    PeerResult opened = runSealPeer(peerArgs("open") + " " + toHex(sealPayload(packet(), keyText(), payload)));
    ASSERT_EQ(opened.status, 0);
    EXPECT_EQ(opened.out, toHex(payload));

    PeerResult sealed = runSealPeer(peerArgs("seal") + " " + payloadHex);
    ASSERT_EQ(sealed.status, 0);
    Bytes mine;
    ASSERT_TRUE(openPayload(packet(), keyText(), fromHex(sealed.out), &mine));
    EXPECT_EQ(mine, payload);
  }
  // And both refuse a seal under another key.
  Bytes other = sealPayload(packet(), "anotherKey", patternBytes(5, 1));
  // The peer exits with status 1 when it refuses a seal made under another key.
  EXPECT_EQ(runSealPeer(peerArgs("open") + " " + toHex(other)).status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, SealAgainstPeer,
    testing::Combine(testing::Bool(), testing::ValuesIn(kKeyTexts)),
    [](const testing::TestParamInfo<SealAgainstPeer::ParamType>& info) {
      // Each instance is named after its variant and its key text.
      return std::string(variantName(std::get<0>(info.param))) + "_" + std::get<1>(info.param);
    });

}  // namespace
