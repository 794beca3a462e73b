// The monitor record: how the panel tells the link library which base station
// the stream connects to (the internet-link category of the player's network
// configuration, tlxAnetMgrAPI_SetConfig(2, 6, record)). The link library
// takes the authentication target from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mfc/cstring.h"

struct STLXPC_PANEL_MONITOR_RECORD {
  uint16_t nConnectKind;  // little-endian; 49 (the text "1") for the internet link
  uint8_t reserved[2];
  char szPort[12];        // the port as decimal text, zero-terminated
  char szAddress[52];     // the address as UTF-8, zero-terminated
};
static_assert(sizeof(STLXPC_PANEL_MONITOR_RECORD) == 68);
static_assert(offsetof(STLXPC_PANEL_MONITOR_RECORD, szPort) == 4);
static_assert(offsetof(STLXPC_PANEL_MONITOR_RECORD, szAddress) == 16);

inline constexpr uint16_t kPanelMonitorConnectKind = 49;

// The record for `address` and `port`: zero-filled, the address cut to at
// most 51 bytes at a character boundary.
STLXPC_PANEL_MONITOR_RECORD PanelMonitorRecord(const CString& address, int port);
