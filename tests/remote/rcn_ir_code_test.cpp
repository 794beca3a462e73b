// The infra-red code buffer: its text forms and the block it keeps.
#include <gtest/gtest.h>

#include "remote/data/rcn_ir_code.h"
#include "remote/data/utf_text.h"

namespace {

// In the format case the fields come out as the first field's byte, the second field's two bytes
// low byte first (1a2b gives 2b 1a), the third's bytes, then a trailing 00; the text 104 read as
// hexadecimal keeps only its low byte 04.
TEST(RcnIrCode, FromTableText) {
  struct Case {
    bool formatCode;
    const char16_t* first;
    const char16_t* second;
    const char16_t* third;
    const char* dump;
  };
  const Case cases[] = {
      {false, u"", u"", u"0a1b", "0a 1b "},
      {false, u"", u"", u"0A1b", "0a 1b "},
      {false, u"", u"", u"0a1b2", ""},  // a lone digit at the end
      {false, u"", u"", u"", ""},
      {false, u"", u"", u"0g", ""},
      {true, u"4", u"1a2b", u"ff", "04 2b 1a ff 00 "},
      {true, u"104", u"", u"", "04 00 00 00 00 "},  // the first field's low byte
  };
  for (const Case& c : cases) {
    const RcnIrCode code = RcnIrCode::fromText(c.formatCode, c.first, c.second, c.third);
    // Each byte dumps as two lowercase hex digits and a space, so text that is not valid gives an
    // empty dump.
    EXPECT_EQ(c.dump, code.hexDump()) << (c.formatCode ? "format " : "") << tlxUtf8Of(c.third);
  }
  // 256 bytes at most.
  const std::u16string longest(2 * RcnIrCode::kMaxTextCode, u'f');
  EXPECT_EQ(RcnIrCode::kMaxTextCode, RcnIrCode::fromText(false, u"", u"", longest).length());
  // One pair past the limit empties the code instead of cutting it short.
  EXPECT_TRUE(RcnIrCode::fromText(false, u"", u"", longest + u"ff").empty());
}

TEST(RcnIrCode, AShorterCodeReusesTheBlock) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
  RcnIrCode code;
  code.set(bytes, 6);
  const uint8_t* block = code.data();
  // Two bytes from offset 3 of the array are 04 05, written into the same block.
  code.set(bytes + 3, 2);
  EXPECT_EQ(block, code.data());
  EXPECT_EQ("04 05 ", code.hexDump());
  code.set(bytes, 0);
  EXPECT_TRUE(code.empty());
  // A null source gives length 0 whatever count is passed.
  code.set(nullptr, 3);
  EXPECT_EQ(0, code.length());
}

}  // namespace
