/*
 * Holds an infra-red code as a byte vector and converts it to and from text. `set` copies raw
 * bytes, `fromText` turns the text fields of a table line into bytes, and `hexDump` writes them
 * back out as spaced hexadecimal pairs. `set` and the plain-text branch of `fromText` give an
 * empty code rather than a partial one when the input cannot be used.
 */
#include "remote/data/rcn_ir_code.h"

#include <new>

#include "remote/data/hex_text.h"
#include "remote/data/rcn_fields.h"

namespace {

// Characters at 0x80 or above give -1 before the cast, so a wide character is never cut down to an
// ASCII digit; U+0131, for example, would otherwise become 0x31, '1'.
int digitOf(char16_t c) { return c < 0x80 ? tlxHexDigitValue(static_cast<char>(c)) : -1; }

}  // namespace

void RcnIrCode::set(const uint8_t* bytes, int length) {
  if (bytes == nullptr || length <= 0) {
    bytes_.clear();
    return;
  }
  try {
    // A failed allocation leaves an empty code here instead of throwing to the caller.
    bytes_.assign(bytes, bytes + length);
  } catch (const std::bad_alloc&) {
    bytes_.clear();
  }
}

std::string RcnIrCode::hexDump() const {
  const std::string hex = tlxBytesToHex(bytes_.data(), length());
  std::string text;
  // Two hexadecimal characters in become three out, so this is the exact final size: 5 bytes give
  // 10 characters and then 15.
  text.reserve(hex.size() / 2 * 3);
  for (size_t at = 0; at < hex.size(); at += 2) text.append(hex, at, 2).append(1, ' ');
  return text;
}

RcnIrCode RcnIrCode::fromText(bool formatCode, std::u16string_view first, std::u16string_view second,
                              std::u16string_view third) {
  RcnIrCode code;
  if (formatCode) {
    const uint32_t a = tlxRcnHex(first);
    const uint32_t b = tlxRcnHex(second);
    const uint32_t c = tlxRcnHex(third);
    // For first "1A", second "0203" and third "0405", the bytes are 1A 03 02 05 04. Bits above the
    // low 8 of `a` and above the low 16 of `b` and `c` are dropped.
    code.bytes_ = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(b >> 8),
                   static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)};
    return code;
  }
  // A run cut short or longer than a code holds would send a code other than
  // the table's: it gives none.
  if (third.size() % 2 != 0 || third.size() > 2 * static_cast<size_t>(kMaxTextCode)) return code;
  std::vector<uint8_t> bytes;
  bytes.reserve(third.size() / 2);
  for (size_t at = 0; at < third.size(); at += 2) {
    const int high = digitOf(third[at]);
    const int low = digitOf(third[at + 1]);
    // The bytes gather in a local vector, so a bad digit anywhere returns the code still empty,
    // with nothing half-filled.
    if (high < 0 || low < 0) return code;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  code.bytes_ = std::move(bytes);
  return code;
}
