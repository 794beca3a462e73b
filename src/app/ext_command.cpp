/*
 * Parses the ASCII GROUP:ACTION=VALUE commands into their three parts and reads decimal numbers
 * from them the way atoi would, clamped to 32 bits.
 */
#include "app/ext_command.h"

#include <algorithm>
#include <cstring>
#include <limits>

bool ParseExtCommand(const void* data, size_t size, STLXAPP_EXT_COMMAND* command) {
  const auto* bytes = static_cast<const char*>(data);
  if (bytes == nullptr) size = 0;
  // strnlen stops at the first zero byte inside the block, so bytes after the terminator are never
  // searched.
  const std::string_view text(bytes, size == 0 ? 0 : strnlen(bytes, size));
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view rest = text.substr(colon + 1);
  // Cutting at the first comma before looking for '=' keeps an '=' in the ignored tail out of the
  // value. For example, "A:b,c=d" gives action "b" and an empty value.
  rest = rest.substr(0, rest.find(','));
  const size_t equals = rest.find('=');
  command->group = std::string(text.substr(0, colon));
  command->action = std::string(rest.substr(0, equals));
  command->value = equals == std::string_view::npos ? std::string() : std::string(rest.substr(equals + 1));
  return true;
}

int32_t ExtCommandNumber(std::string_view text) {
  size_t at = 0;
  // The blanks of isspace in the C locale.
  while (at < text.size() && text[at] != '\0' && std::strchr(" \t\n\v\f\r", text[at]) != nullptr) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Capping at 2^31 keeps long digit runs from overflowing int64 while still letting
    // "-2147483648" reach INT32_MIN. "99999999999" clamps to INT32_MAX.
    magnitude = std::min<int64_t>(magnitude * 10 + (text[at] - '0'), kLimit);
  }
  const int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
