// A registration-info file as page 33 takes it: one sealed record of the
// base station's internet address, port and registration password, opened
// by the link library.
#pragma once

#include <optional>

#include "mfc/cstring.h"

// The longest path a dropped file may have, and the size a file must stay
// below; an empty file is none.
inline constexpr int WZD_REGIST_FILE_PATH_MAX = 1024;
inline constexpr long WZD_REGIST_FILE_SIZE_LIMIT = 4096;

// How many characters page 33's fields take: a field cuts a longer text it is
// given to this length.
inline constexpr int WZD_REGIST_ADDRESS_MAX = 50;
inline constexpr int WZD_REGIST_PORT_MAX = 4;
inline constexpr int WZD_REGIST_PASSWORD_MAX = 16;

// What page 33's fields show of an opened record.
struct SWzdRegistFileFields {
  CString strAddress;
  CString strPort;  // the port as "%d"
  CString strPassword;
};

// The fields from the file at `path`: it is read whole, but never more than
// WZD_REGIST_FILE_SIZE_LIMIT bytes, and opened (TlxBcfApi's
// tlxErdLib_decryptErdInfo). Nothing for a path that is too long, a file
// that cannot be read, is not a regular file (a named pipe, a device), is
// empty or too large, a record that does not open, a record whose address
// or password holds a character that could not be typed into the fields
// (outside codes 32 to 126), and a record whose address, port or password is
// longer than its field takes: cut, it would name another base station, port
// or password.
std::optional<SWzdRegistFileFields> TlxPcWzdReadRegistFile(const CString& path);
