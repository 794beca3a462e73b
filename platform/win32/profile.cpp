/*
 * Answers private-profile lookups by reading the whole file on each call, turning it into UTF-8
 * text and scanning it line by line. ReadValue ties the steps together: FindFileNoCase resolves
 * the path, ReadProfile loads and decodes the file, FindValue picks the value. The string calls
 * copy the value or the trimmed default with CopyTruncated, and the integer calls parse it with
 * ParseInt. The W calls narrow their arguments and take the same path.
 */
#include "win32/profile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "win32/files.h"
#include "win32/paths.h"
#include "win32/synch.h"
#include "win32/text.h"

namespace tlx::win32 {
namespace {

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // Only spaces and tabs count as blanks; an all-blank text gives "".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The file's text as UTF-8, or nothing when it cannot be read.
std::optional<std::string> ReadProfile(const std::string& fileName) {
  // A missing or non-regular file gives "" here, so it reads as missing.
  const std::string path = FindFileNoCase(fileName);
  if (path.empty()) return std::nullopt;
  const OwnedFileStream file = OpenOwnedFileStream(path, "rb");
  if (!file) return std::nullopt;
  std::string bytes;
  // One byte over the limit is asked for, so a file that fills the buffer is known to be too
  // large.
  bytes.resize(kProfileMaxFileSize + 1);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  if (std::ferror(file.get()) || bytes.size() > kProfileMaxFileSize) return std::nullopt;
  // A UTF-16 file with the FF FE mark; an odd last byte is dropped by the halving.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string wide((bytes.size() - 2) / 2, u'\0');
    std::memcpy(wide.data(), bytes.data() + 2, wide.size() * 2);
    return Utf16ToUtf8(wide);
  }
  // The UTF-8 byte-order mark is removed so it does not stick to the first line.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  return bytes;
}

// The value of key in section, or nothing when either is missing.
std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key) {
  const std::string wantedSection = FoldCase(Trim(section));
  const std::string wantedKey = FoldCase(Trim(key));
  bool inSection = false;
  bool sectionSeen = false;
  size_t start = 0;
  // "\r\n" splits into a line and an empty one, which is skipped.
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == ';') continue;
    // A header after the wanted section ends the search with nothing, so a key under a later
    // section of the same name is never read.
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // A header without ']' takes the rest of the line as its name.
      const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? close : close - 1));
      // Only the first section of a name counts.
      if (inSection) return std::nullopt;
      inSection = !sectionSeen && FoldCase(name) == wantedSection;
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection) continue;
    const size_t equals = line.find('=');
    // Lines without '=' and keys of another name are passed over; the key is trimmed and folded
    // like the wanted one.
    if (equals == std::string_view::npos || FoldCase(Trim(line.substr(0, equals))) != wantedKey) continue;
    std::string_view value = Trim(line.substr(equals + 1));
    // Only a matching pair of quotes at both ends goes: "My Player" with its quotes gives My
    // Player, while 'a" keeps both marks.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> ReadValue(const char* section, const char* key, const char* fileName) {
  if (section == nullptr || key == nullptr || fileName == nullptr) return std::nullopt;
  const std::optional<std::string> text = ReadProfile(fileName);
  return text ? FindValue(*text, section, key) : std::nullopt;
}

// Digits are read until the first other character and wrap modulo 2^32 on overflow; "0x" with no
// digits after it gives 0.
UINT ParseInt(const std::string& text, INT defaultValue) {
  // Only an empty text gives the default; "abc" gives 0.
  if (text.empty()) return static_cast<UINT>(defaultValue);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  UINT value = 0;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    for (i += 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      value = value * 16 + static_cast<UINT>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
  } else {
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      value = value * 10 + static_cast<UINT>(text[i] - '0');
  }
  // A minus negates in unsigned arithmetic: "-5" gives 4294967291, which reads as -5 once cast to
  // INT.
  return negative ? 0u - value : value;
}

}  // namespace
}  // namespace tlx::win32

using namespace tlx::win32;

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
  const std::optional<std::string> value = ReadValue(section, key, fileName);
  // The default is trimmed like a value read from the file.
  const std::string text = value ? *value : std::string(Trim(defaultValue != nullptr ? defaultValue : ""));
  return CopyTruncated(std::string_view(text), buffer, size);
}

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName) {
  if (section == nullptr || key == nullptr || fileName == nullptr) {
    return CopyTruncated(std::u16string_view(defaultValue != nullptr ? defaultValue : u""), buffer, size);
  }
  const std::string narrowDefault = defaultValue != nullptr ? NarrowText(defaultValue) : std::string();
  const std::string sectionName = NarrowText(section);
  const std::string keyName = NarrowText(key);
  const std::string file = NarrowText(fileName);
  const std::optional<std::string> value = ReadValue(sectionName.c_str(), keyName.c_str(), file.c_str());
  const std::u16string text = Utf8ToUtf16(value ? *value : std::string(Trim(narrowDefault)));
  return CopyTruncated(std::u16string_view(text), buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  // A missing value becomes "", which ParseInt turns into the default.
  return ParseInt(ReadValue(section, key, fileName).value_or(""), defaultValue);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  if (section == nullptr || key == nullptr || fileName == nullptr) return static_cast<UINT>(defaultValue);
  const std::string sectionName = NarrowText(section);
  const std::string keyName = NarrowText(key);
  const std::string file = NarrowText(fileName);
  return ParseInt(ReadValue(sectionName.c_str(), keyName.c_str(), file.c_str()).value_or(""), defaultValue);
}
