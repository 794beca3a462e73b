// CTlxPcSetupConnectInfo: the base stations the player connected to, most
// recent first, at most ten, each with a full record of the base station.
//
// In the application key the history is the text value "ConnectHistory", a
// line per entry (base id, address, port, extra number, extra flag, separated
// by TAB, each line ended by "\n"), and a subkey "set0" to "set9" per entry
// holding the entry's record with its identity. Records are kept by their
// history key (BASESETINFO::CreateKey), each with a reference count.
//
// Used from the user-interface thread only.
#pragma once

#include <map>
#include <vector>

#include "common/tlx_pc_cmn_reg_key.h"
#include "mfc/cstring.h"
#include "settings/tlx_pc_setup_base_set_info.h"
#include "win32/types.h"

struct CONNECTHISTORY_ENTRY {
  CString strIpAddr;   // address or host of the base station
  CString strPortNum;  // port as decimal text
  CString strBaseId;   // may be empty
  int nExtra = 0;      // kept and written back as it is
  bool bExtra = false;  // kept and written back as it is
};

inline constexpr int CONNECTHISTORY_MAX = 10;

class CTlxPcSetupConnectInfo {
 public:
  CTlxPcSetupConnectInfo();
  virtual ~CTlxPcSetupConnectInfo();
  CTlxPcSetupConnectInfo(const CTlxPcSetupConnectInfo&) = delete;
  CTlxPcSetupConnectInfo& operator=(const CTlxPcSetupConnectInfo&) = delete;

  // Replaces the entries with those of the registry and stores the record of
  // each subkey that loads with an address. FALSE only when the application
  // key cannot be opened.
  BOOL bLoad();
  // Writes the entries and their records: the subkeys are made anew. An
  // entry whose base id, address or port holds a TAB or a line feed would
  // not read back as written: it is left out with its record, and stays in
  // the list. Whether the "ConnectHistory" value was written; FALSE when the
  // application key cannot be opened.
  BOOL bSave();

  // Entry `index` (0 the most recent); with `record`, also the record kept
  // for it. FALSE for an index outside the list, or when a record is asked
  // for and none is kept.
  BOOL bGetHistory(int index, CONNECTHISTORY_ENTRY& entry, BASESETINFO* record) const;
  // The entry that matches (address, port, base id); with `record`, also the
  // record kept for it when there is one. FALSE for an empty address, port
  // 0, or no match.
  BOOL bFindHistory(const CString& address, int port, const CString& baseId, CONNECTHISTORY_ENTRY& entry,
                    BASESETINFO* record) const;
  // Puts the entry first and keeps the record. A matching entry moves to the
  // front; otherwise, with ten entries, the oldest is dropped and its record
  // released. TRUE.
  BOOL bAddHistory(const CONNECTHISTORY_ENTRY& entry, const BASESETINFO& record);
  // Writes the record of entry `index` into the subkey of that index under
  // `key` (made when missing). TRUE also when no record is kept for the
  // entry; FALSE for a null key, an index outside the list or a subkey that
  // cannot be made.
  BOOL bSaveBaseSetInfo(CTlxPcCmnRegKey* key, int index);
  // Keeps a copy of the record under its key. A record already kept under
  // that key is replaced and its reference count carried over; a new one
  // starts with 1.
  void vStoreBaseSetInfo(const BASESETINFO& record);
  // Drops a reference of the record under `key`; TRUE when that was its
  // last and the record is gone, FALSE otherwise or when there is none.
  BOOL bReleaseBaseSetInfo(const CString& key);
  // Removes entry `index`; the entries behind it move up. Its record stays
  // kept (it is no longer saved). An index outside the list removes nothing.
  void vRemoveHistory(int index);
  // Re-keys the entry that matches `entry` to the record's identity. FALSE
  // when the record's base id, address and port are the entry's (nothing
  // changes). Otherwise the record under the entry's old key loses a
  // reference; then FALSE when no entry matches, else the entry takes the
  // record's identity, the record is kept under its new key, and TRUE.
  BOOL bUpdateHistoryEntry(const CONNECTHISTORY_ENTRY& entry, const BASESETINFO& record);

 private:
  // The index of the entry that matches the probe, -1 when none.
  int nFindEntry(const CONNECTHISTORY_ENTRY& probe) const;
  static CString strEntryKey(const CONNECTHISTORY_ENTRY& entry);

  std::vector<CONNECTHISTORY_ENTRY> m_entries;
  std::map<CString, BASESETINFO> m_records;  // by history key
};
