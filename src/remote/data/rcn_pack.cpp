/*
 * Encodes a text as a region data table. It converts the text to UTF-16LE bytes, writes those as
 * Base64 in lines, and, when asked, scrambles the result in place.
 */
#include "remote/data/rcn_pack.h"

#include <cstdint>

#include "remote/data/rcn_scramble.h"
#include "remote/data/utf_text.h"
#include "ses/ses_coding.h"

namespace {

constexpr size_t kLineLength = 76;

}  // namespace

bool tlxRcnPackText(std::string text, bool scrambled, std::string& table) {
  if (text.empty() || (text.back() != '\n' && text.back() != '\r')) text += '\n';
  std::u16string wide = tlxUtf16Of(text);
  // Invalid UTF-8 does not convert back to the same bytes, so it is rejected here, before `table`
  // is touched.
  if (tlxUtf8Of(wide) != text) return false;
  std::string utf16le;
  for (char16_t unit : wide) {
    utf16le += static_cast<char>(unit & 0xFF);
    utf16le += static_cast<char>(unit >> 8);
  }
  // Four characters for each three bytes, rounded up, plus one byte of room; 10 bytes give 17. The
  // string is then cut to the length the encoder reports.
  std::string base64(4 * ((utf16le.size() + 2) / 3) + 1, '\0');
  base64.resize(static_cast<size_t>(
      sesBase64Encode(utf16le.data(), static_cast<int>(utf16le.size()), base64.data())));
  std::string packed;
  for (size_t at = 0; at < base64.size(); at += kLineLength) {
    packed += base64.substr(at, kLineLength);
    // CR LF follows every complete 76-character line, including a last one of exactly 76. So 152
    // characters give two breaks and 100 characters give one.
    if (at + kLineLength <= base64.size()) packed += "\r\n";
  }
  if (scrambled) {
    RcnScrambleTables tables;
    // The starting value is the packed length including the CR LF pairs, which are scrambled too.
    tables.scramble(reinterpret_cast<uint8_t*>(packed.data()), packed.size(), packed.size());
  }
  table = std::move(packed);
  return true;
}
