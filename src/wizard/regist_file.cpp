/*
 * Reads a registration-info file into the three texts of page 33's fields. The path length is
 * checked, at most WZD_REGIST_FILE_SIZE_LIMIT bytes are read, and the link library opens the
 * sealed record. The address and password must be printable, and each text must fit its field's
 * length. Each failing step returns nothing, so a caller fills either all three fields or none.
 */
#include "wizard/regist_file.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "link/tlx_bcf_api.h"
#include "win32/files.h"

namespace {

// A text field of the record up to its terminating zero, or to the field's
// end when it has none.
std::string_view FieldText(const char* field, size_t size) {
  // std::find returns field + size when there is no zero, so the view then covers the whole field.
  return std::string_view(field, std::find(field, field + size, '\0') - field);
}

bool Typable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    // Codes 32 to 126 are printable ASCII. An empty text passes, because all_of is true on no
    // characters.
    return code >= 32 && code <= 126;
  });
}

}  // namespace

std::optional<SWzdRegistFileFields> TlxPcWzdReadRegistFile(const CString& path) {
  if (path.IsEmpty() || path.GetLength() > WZD_REGIST_FILE_PATH_MAX) return std::nullopt;
  const tlx::win32::OwnedFileStream file = tlx::win32::OpenOwnedFileStream(path.ToUtf8(), "rb");
  if (!file) return std::nullopt;
  std::vector<char> bytes(WZD_REGIST_FILE_SIZE_LIMIT);
  const size_t size = std::fread(bytes.data(), 1, bytes.size(), file.get());
  // A read that fills the whole buffer means the file is at least the limit long, so it counts as
  // too large.
  if (std::ferror(file.get()) || size == 0 || size >= bytes.size()) return std::nullopt;
  TLX_ERD_INFO record{};
  if (TlxBcfApi().tlxErdLib_decryptErdInfo(bytes.data(), static_cast<int>(size), &record) != 0) return std::nullopt;
  const std::string_view domain = FieldText(record.domain, sizeof record.domain);
  const std::string_view password = FieldText(record.password, sizeof record.password);
  if (!Typable(domain) || !Typable(password)) return std::nullopt;
  SWzdRegistFileFields fields;
  fields.strAddress = CString(std::string(domain).c_str());
  fields.strPort.Format("%d", record.port);
  fields.strPassword = CString(std::string(password).c_str());
  if (fields.strAddress.GetLength() > WZD_REGIST_ADDRESS_MAX || fields.strPort.GetLength() > WZD_REGIST_PORT_MAX ||
      fields.strPassword.GetLength() > WZD_REGIST_PASSWORD_MAX) {
    return std::nullopt;
  }
  return fields;
}
