// The text commands other programs send the main frame over WM_COPYDATA:
// GROUP ":" ACTION, optionally "=" VALUE, optionally "," and text that does
// not count, in ASCII. The replies and notices have the same form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct STLXAPP_EXT_COMMAND {
  std::string group;   // before the first ':'
  std::string action;  // after it, up to the first '=' (or ',')
  std::string value;   // after that '=', up to the first ','; empty without '='
};

// Reads the command in a block of `size` bytes: the text ends at its first
// zero byte, or at the block's end. false, leaving `command` alone, for a
// text without ':'.
bool ParseExtCommand(const void* data, size_t size, STLXAPP_EXT_COMMAND* command);

// A decimal number as atoi reads it (blanks first, an optional sign, the
// digits up to the first other character, 0 without digits), held to the
// range of a 32-bit int.
int32_t ExtCommandNumber(std::string_view text);
