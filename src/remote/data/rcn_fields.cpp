/*
 * Field helpers for the database's UTF-16 lines: splitting at a separator string, splitting into
 * tokens at a set of characters, trimming, lower-casing through QString, and reading decimal and
 * hexadecimal numbers that stop at the first non-digit. Decimal reads hold an overflow at the
 * type's limit instead of wrapping.
 */
#include "remote/data/rcn_fields.h"

#include <QString>
#include <limits>

#include "mfc/cstring.h"
#include "remote/data/hex_text.h"

namespace {

// Tabs, CR, LF and blanks are all at or below 32.
bool isSpaceOrControl(char16_t c) { return c <= 32; }

// The position after blanks and tabs at the start of `text`.
size_t skipBlanks(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  return at;
}

}  // namespace

std::vector<std::u16string> tlxRcnSplitFields(std::u16string_view text, std::u16string_view separator) {
  std::vector<std::u16string> fields;
  // An empty separator would be found at every position and never advance.
  if (separator.empty()) {
    fields.emplace_back(text);
    return fields;
  }
  size_t from = 0;
  for (size_t at = text.find(separator); at != std::u16string_view::npos; at = text.find(separator, from)) {
    // "a,,b" split at "," gives "a", "", "b"; "a," gives "a" and "".
    fields.emplace_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  fields.emplace_back(text.substr(from));
  return fields;
}

std::vector<std::u16string> tlxRcnTokens(std::u16string_view text, std::u16string_view characters) {
  std::vector<std::u16string> tokens;
  size_t at = 0;
  while (at < text.size()) {
    at = text.find_first_not_of(characters, at);
    if (at == std::u16string_view::npos) break;
    size_t end = text.find_first_of(characters, at);
    if (end == std::u16string_view::npos) end = text.size();
    // "  a  b " with the characters " " gives "a" and "b".
    tokens.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return tokens;
}

std::u16string tlxRcnTrim(std::u16string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isSpaceOrControl(text[begin])) ++begin;
  while (end > begin && isSpaceOrControl(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

int64_t tlxRcnDecimal64(std::u16string_view text) {
  size_t at = skipBlanks(text);
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    const int digit = text[at] - u'0';
    // A value that would pass the int64 maximum stays at it; because it never reaches the minimum,
    // negating it below is defined.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

int tlxRcnDecimal(std::u16string_view text) {
  const int64_t value = tlxRcnDecimal64(text);
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

uint32_t tlxRcnHex(std::u16string_view text) {
  uint32_t value = 0;
  // Non-ASCII units stop the read before the cast, so no wide unit is cut down to a digit.
  for (size_t at = skipBlanks(text); at < text.size() && text[at] < 0x80; ++at) {
    const int digit = tlxHexDigitValue(static_cast<char>(text[at]));
    if (digit < 0) break;
    // The shift drops high bits: "123456789" gives 0x23456789.
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

std::u16string tlxRcnLower(std::u16string_view text) {
  // Going through QString makes toLower cover letters outside ASCII.
  return tlx::mfc::FromWide(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdU16String();
}
