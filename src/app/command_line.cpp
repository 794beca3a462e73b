/*
 * Splits a wide command line into blank-separated tokens and stores the values of the -d and -l
 * options in a fixed record. vParseCommandLine keeps track of which option awaits a value from one
 * token to the next, and vStoreValue does each store.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

// A value replaces the option's field whole, cut so its terminator fits.
template <size_t N>
void vStoreValue(const WCHAR* value, size_t length, WCHAR (&field)[N]) {
  // Zero-filling first drops any earlier value for the same option and terminates the copy. For
  // szLanguage (N = 8), a 10-character value keeps its first 7.
  std::fill(std::begin(field), std::end(field), WCHAR{0});
  std::copy_n(value, std::min(length, N - 1), field);
}

}  // namespace

void vParseCommandLine(const WCHAR* commandLine, STLXAPP_COMMAND_LINE& record) {
  std::memset(&record, 0, sizeof(record));
  if (commandLine == nullptr) return;
  WCHAR pending = 0;
  const WCHAR* p = commandLine;
  for (;;) {
    while (IsBlank(*p)) ++p;
    if (*p == 0) return;
    const WCHAR* begin;
    const WCHAR* end;
    if (*p == u'"') {
      begin = ++p;
      while (*p != 0 && *p != u'"') ++p;
      end = p;
      while (*p != 0 && !IsBlank(*p)) ++p;
    } else {
      begin = p;
      while (*p != 0 && !IsBlank(*p)) ++p;
      end = p;
    }
    const size_t length = static_cast<size_t>(end - begin);
    // An option token never becomes a value, so "-d -l de" leaves -l pending and stores "de" as
    // the language.
    if (length > 0 && begin[0] == u'-') {
      if (length > 1 && (begin[1] == u'd' || begin[1] == u'l')) pending = begin[1];
      continue;
    }
    if (pending == u'd') {
      vStoreValue(begin, length, record.szData);
    } else if (pending == u'l') {
      vStoreValue(begin, length, record.szLanguage);
    }
    // Cleared after every value, so a second loose token after it is ignored.
    pending = 0;
  }
}
