// The text files the remote control reads beside its database: the list of
// remote-code files on offer and files of keyed values.
#include <cstdio>
#include <vector>

#include "remote/data/hex_text.h"
#include "remote/data/rcn_fields.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/data/rcn_read_data.h"
#include "remote/data/utf_text.h"
#include "win32/files.h"

namespace {

constexpr size_t kListLineRoom = 2048;
constexpr size_t kKeyedLineRoom = 1024;
constexpr size_t kListFields = 9;

// Reads a text file's lines with a buffer of `room` bytes (a longer line
// comes in pieces), skipping lines that begin with '#' and cutting trailing
// blanks and control characters, until `line` returns false. A file that
// cannot be opened, and what is not a regular file, has no lines.
template <typename Line>
void readTextLines(const char16_t* path, size_t room, Line line) {
  if (path == nullptr) return;
  const tlx::win32::OwnedFileStream file = tlx::win32::OpenOwnedFileStream(tlxUtf8Of(path), "rb");
  if (!file) return;
  std::vector<char> buffer(room);
  while (std::fgets(buffer.data(), static_cast<int>(room), file.get()) != nullptr) {
    if (buffer[0] == '#') continue;
    tlxTrimRight(buffer.data());
    if (!line(std::string(buffer.data()))) break;
  }
}

}  // namespace

bool CTlxPcRcnReadData::bFindNewCustomFile(const char16_t* listFile, std::vector<std::u16string>& names) const {
  readTextLines(listFile, kListLineRoom, [&](const std::string& text) {
    const std::vector<std::u16string> fields = tlxRcnSplitFields(tlxUtf16Of(text), u"\t");
    if (fields.size() < kListFields) return true;
    const std::u16string& name = fields[0];
    auto known = records_.fileChecksums.find(tlxRcnLower(name));
    if (known == records_.fileChecksums.end()) {
      if (tlxRcnFindKindByName(fields[1]) >= 0) names.push_back(name);
      return true;
    }
    // The list puts the newest files first: past the first file already
    // read, every file has been read.
    if (tlxRcnHex(fields[8]) != known->second) names.push_back(name);
    return false;
  });
  return false;
}

bool CTlxPcRcnReadData::ParseRedirectFile(const char16_t* file, const char* key, std::u16string& value) {
  if (key == nullptr) return false;
  const std::string prefix = std::string(key) + '\t';
  bool found = false;
  readTextLines(file, kKeyedLineRoom, [&](const std::string& text) {
    if (text.compare(0, prefix.size(), prefix) != 0) return true;
    value = tlxUtf16Of(std::string_view(text).substr(prefix.size()));
    found = true;
    return false;
  });
  return found;
}
