// The shell's command line: the options "-d <value>" and "-l <language
// code>" read into one zero-filled record.
#pragma once

#include "win32/types.h"

// 268 wide characters: the -d value in the first 260, the -l code in the last
// 8, each zero-terminated inside its field.
struct STLXAPP_COMMAND_LINE {
  static constexpr int kDataLength = 260;
  static constexpr int kLanguageLength = 8;
  WCHAR szData[kDataLength];
  WCHAR szLanguage[kLanguageLength];
};
static_assert(sizeof(STLXAPP_COMMAND_LINE) == 268 * sizeof(WCHAR));

// Fills `record` (zeroed first) from `commandLine` (null: empty). Tokens are
// separated by blanks and tabs; a token that starts with a double quote runs
// to the next one (or the end) and is taken without them, and the text glued
// to its closing quote is skipped. A token starting with '-' and then 'd' or
// 'l' makes that option pending (another "-x" leaves it as it was); the next
// token that does not start with '-' is its value, cut to 259 or 7
// characters, and clears it. A value with no option pending is ignored.
void vParseCommandLine(const WCHAR* commandLine, STLXAPP_COMMAND_LINE& record);
