/*
 * Removes the pending entry from the connection history by matching address, port and base id,
 * saving only when a row matched.
 */
#include "wizard/pending_history.h"

void CTlxPcWzdPendingHistory::vDrop(CTlxPcSetupConnectInfo* history) {
  if (!m_entry) return;
  // Copied and cleared first, so the entry stops being pending even with no history or no match.
  const CONNECTHISTORY_ENTRY pending = *m_entry;
  m_entry.reset();
  if (history == nullptr) return;
  CONNECTHISTORY_ENTRY entry;
  for (int index = 0; history->bGetHistory(index, entry, nullptr); ++index) {
    if (entry.strIpAddr == pending.strIpAddr && entry.strPortNum == pending.strPortNum &&
        entry.strBaseId == pending.strBaseId) {
      history->vRemoveHistory(index);
      history->bSave();
      return;
    }
  }
}
