// CTlxPcWzdPendingHistory: the history entry a registration page added for
// the base station it asked the player to connect to, until the connection
// confirms it. An entry left unconfirmed (the page was left, or the user
// registers again) is removed from the history. The entry is held by its
// identity (address, port and base id) and looked up when it is removed,
// so an entry another step put in front of it is never the one removed.
//
// User-interface thread.
#pragma once

#include <optional>

#include "settings/tlx_pc_setup_connect_info.h"

class CTlxPcWzdPendingHistory {
 public:
  // Holds `entry` as pending.
  void vSet(const CONNECTHISTORY_ENTRY& entry) { m_entry = entry; }
  // The connection confirmed it: it stays.
  void vClear() { m_entry.reset(); }
  BOOL bIsPending() const { return m_entry.has_value(); }
  // Removes the pending entry from `history` and saves the history; the
  // entry is no longer pending. Nothing without one, or when the history
  // no longer holds it.
  void vDrop(CTlxPcSetupConnectInfo* history);

 private:
  std::optional<CONNECTHISTORY_ENTRY> m_entry;
};
