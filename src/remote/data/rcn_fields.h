// The fields of the remote database's table lines and of its list files: the
// text splitter, trimming, and numbers read as the tables write them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Splits `text` at each occurrence of `separator`, keeping empty fields: n
// separators give n + 1 fields. An empty separator gives the text as one
// field.
std::vector<std::u16string> tlxRcnSplitFields(std::u16string_view text, std::u16string_view separator);

// The tokens of `text` between runs of any of `characters`; empty tokens are
// skipped.
std::vector<std::u16string> tlxRcnTokens(std::u16string_view text, std::u16string_view characters);

// `text` without blanks, tabs, line ends and other control characters at
// either end.
std::u16string tlxRcnTrim(std::u16string_view text);

// The decimal number at the start of `text` (blanks before it and a sign
// allowed, reading stops at the first non-digit): 0 when there is none, held
// to the int range.
int tlxRcnDecimal(std::u16string_view text);
// The same read without holding it to the int range (held to the int64
// range instead).
int64_t tlxRcnDecimal64(std::u16string_view text);

// The hexadecimal number at the start of `text` (blanks before it allowed,
// digits of either case, reading stops at the first non-digit), its low 32
// bits; 0 when there is none.
uint32_t tlxRcnHex(std::u16string_view text);

// `text` in lower case (every script that has case).
std::u16string tlxRcnLower(std::u16string_view text);

// Whether `text` begins with `prefix`.
inline bool tlxRcnStartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
