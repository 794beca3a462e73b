/*
 * Parses and formats decimal integers, and colon-separated lists of them, in wide text.
 */
#include "settings/number_text.h"

#include <cstdint>
#include <limits>

namespace tlx::settings {

const WCHAR* ScanWideInt(const WCHAR* text, int* value) {
  *value = 0;
  if (text == nullptr) return nullptr;
  while (*text == u' ' || (*text >= u'\t' && *text <= u'\r')) ++text;
  bool negative = false;
  if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
  if (*text < u'0' || *text > u'9') return nullptr;
  // Past this the value is clamped, so the sum never overflows.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int>::max()} + 1;
  int64_t number = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    // Digits past the limit are still consumed but no longer added, so "99999999999x" returns the
    // position of 'x' with the value INT_MAX.
    if (number <= kLimit) number = number * 10 + (*text - u'0');
  }
  // Negating after the sum lets "-2147483648" reach INT_MIN exactly, since kLimit is one past
  // INT_MAX.
  if (negative) number = -number;
  if (number > std::numeric_limits<int>::max()) number = std::numeric_limits<int>::max();
  if (number < std::numeric_limits<int>::min()) number = std::numeric_limits<int>::min();
  *value = static_cast<int>(number);
  return text;
}

int WideToInt(const WCHAR* text) {
  int value = 0;
  ScanWideInt(text, &value);
  return value;
}

int ScanWideIntList(const WCHAR* text, int* values, int count) {
  int read = 0;
  while (read < count) {
    int value = 0;
    text = ScanWideInt(text, &value);
    if (text == nullptr) break;
    values[read++] = value;
    // With count 3, "3:4x" reads 3 and 4 and gives 2, because 'x' ends the list.
    if (*text != u':') break;
    ++text;
  }
  return read;
}

CString FormatWideIntList(const int* values, int count) {
  CString text;
  for (int i = 0; i < count; ++i) {
    CString number;
    // No separator comes before the first number, so {1, 2} becomes "1:2"; a count of 0 gives an
    // empty text.
    number.Format(i == 0 ? u"%i" : u":%i", values[i]);
    text += number;
  }
  return text;
}

}  // namespace tlx::settings
