// The player's identity values by item number.
#pragma once

#include <cstddef>

namespace tlx::auth {

// The connection item: where the last authentication or registration went,
// as texts in fixed fields, each NUL-terminated.
struct TLX_SYSINFO_CONNECTION {
  char use[4];     // "1"
  char port[12];   // decimal
  char host[52];   // at most 51 characters
};
static_assert(sizeof(TLX_SYSINFO_CONNECTION) == 68 && offsetof(TLX_SYSINFO_CONNECTION, port) == 4 &&
              offsetof(TLX_SYSINFO_CONNECTION, host) == 16);

// Raw item into a 256-byte buffer: 6 bytes for the MAC addresses, 64 for the
// shared key, the text for the identity and model name (length without NUL),
// the 68-byte connection record, length 0 for any other item. -1 before the
// identity values are registered, and for the connection item when the
// target's host does not fit its field (a host cut short would name another
// machine).
int tlxSysInfoRead(int item, unsigned char* buffer, int* length);

// Item as text into out (zeroed first): the identity as is, the model name
// without its edition letter, everything else as upper-case hex. -1 before
// registration or when the value does not fit; else 0.
int sysInfoRead(int item, char* out, int outLen);

}  // namespace tlx::auth
