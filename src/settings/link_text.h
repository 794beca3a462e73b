// Texts in the link library's records: fields of fixed size whose text ends
// at its first zero or at the field's end, narrow text being UTF-8.
#pragma once

#include <cstddef>
#include <string>

#include "mfc/cstring.h"

namespace tlx::settings {

// The text of a field of `size` bytes: up to its first zero, or all of it
// when it has none. A malformed UTF-8 sequence reads as U+FFFD.
CString FieldText(const char* field, size_t size);
template <size_t N>
CString FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

// The UTF-8 form of `text`, cut at a character boundary to at most
// `maxBytes` bytes.
std::string NarrowPrefix(const CString& text, size_t maxBytes);

}  // namespace tlx::settings
