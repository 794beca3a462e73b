/*
 * Reads fixed-size narrow fields into CString, and cuts a CString's UTF-8 form to a field's limit.
 */
#include "settings/link_text.h"

#include <cstring>

#include "win32/text.h"

namespace tlx::settings {

CString FieldText(const char* field, size_t size) {
  const void* zero = std::memchr(field, '\0', size);
  const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - field) : size;
  return CString(tlx::win32::Utf8ToUtf16(std::string_view(field, length)).c_str());
}

std::string NarrowPrefix(const CString& text, size_t maxBytes) {
  std::string narrow = text.ToUtf8();
  if (narrow.size() <= maxBytes) return narrow;
  size_t cut = maxBytes;
  // A byte 10xxxxxx continues the character before it.
  while (cut > 0 && (static_cast<unsigned char>(narrow[cut]) & 0xC0) == 0x80) --cut;
  narrow.resize(cut);
  return narrow;
}

}  // namespace tlx::settings
