/*
 * Keeps the connection history in memory and in the registry: an ordered list of at most
 * CONNECTHISTORY_MAX entries, newest first, and a map of base-station records keyed by each
 * record's own key with a reference count. bLoad reads the list from one multi-line string value
 * and the records from the numbered subkeys. bSave deletes those subkeys, rewrites the string and
 * writes each listed entry's record under the subkey of its list position. bAddHistory,
 * bUpdateHistoryEntry and vRemoveHistory change only memory, so bSave must follow for a change to
 * last. Entries are found by base id, or by address and port.
 */
#include "settings/tlx_pc_setup_connect_info.h"

#include <memory>

#include "settings/number_text.h"
#include "settings/tlx_pc_setup_reg_key.h"
#include "win32/registry.h"

namespace {

// The string value that holds the whole list, one TAB-separated line per entry.
constexpr const char16_t* kHistoryValue = u"ConnectHistory";

// The subkey of history entry `index`: "set0" to "set9".
CString SubkeyName(int index) {
  CString name;
  name.Format(u"%s%d", u"set", index);
  return name;
}

// The TAB-separated columns of one history line; columns that are missing
// read empty.
std::vector<CString> Columns(const CString& line, size_t count) {
  std::vector<CString> columns(count);
  int start = 0;
  for (CString& column : columns) {
    if (start > line.GetLength()) break;
    const int tab = line.Find(u'\t', start);
    column = tab < 0 ? line.Mid(start) : line.Mid(start, tab - start);
    // With no TAB left, start jumps past the end, so the next pass breaks and the remaining
    // columns keep their empty default; "a\tb" with count 5 gives "a", "b", "", "", "".
    start = tab < 0 ? line.GetLength() + 1 : tab + 1;
  }
  return columns;
}

// Whether an entry's line reads back as the entry: no column of its text
// holds the TAB between columns or the line feed between lines.
bool bReadsBack(const CONNECTHISTORY_ENTRY& entry) {
  // Only the three text columns are checked; the two numeric columns are written with %d and
  // cannot hold either character.
  for (const CString* column : {&entry.strBaseId, &entry.strIpAddr, &entry.strPortNum}) {
    if (column->Find(u'\t') >= 0 || column->Find(u'\n') >= 0) return false;
  }
  return true;
}

}  // namespace

CTlxPcSetupConnectInfo::CTlxPcSetupConnectInfo() = default;

CTlxPcSetupConnectInfo::~CTlxPcSetupConnectInfo() = default;

CString CTlxPcSetupConnectInfo::strEntryKey(const CONNECTHISTORY_ENTRY& entry) {
  return BASESETINFO::CreateKey(entry.strBaseId, entry.strIpAddr, entry.strPortNum);
}

BOOL CTlxPcSetupConnectInfo::bLoad() {
  // The list is cleared first, so a key that cannot be opened leaves it empty and gives FALSE.
  m_entries.clear();
  std::unique_ptr<CTlxPcCmnRegKey> key(pOpenSetUpRegKey());
  if (key == nullptr) return FALSE;
  const CString text = key->ReadString(kHistoryValue, u"");
  // A line per entry; an empty line ends the list, as does the end of the text.
  int start = 0;
  // Lines past CONNECTHISTORY_MAX are never read.
  while (m_entries.size() < CONNECTHISTORY_MAX && start < text.GetLength()) {
    const int end = text.Find(u'\n', start);
    const CString line = end < 0 ? text.Mid(start) : text.Mid(start, end - start);
    if (line.IsEmpty()) break;
    // Base id, address and port text come first, then the two numbers; absent columns reach
    // WideToInt as empty text.
    const std::vector<CString> columns = Columns(line, 5);
    CONNECTHISTORY_ENTRY entry;
    entry.strBaseId = columns[0];
    entry.strIpAddr = columns[1];
    entry.strPortNum = columns[2];
    entry.nExtra = tlx::settings::WideToInt(columns[3]);
    entry.bExtra = tlx::settings::WideToInt(columns[4]) != 0;
    m_entries.push_back(std::move(entry));
    // Without a final line feed the last line is still taken, and start moves to the end.
    start = end < 0 ? text.GetLength() : end + 1;
  }
  // Records are read by subkey number but stored under their own key, so they pair with entries
  // through strEntryKey, not through position; a missing subkey, a failed load or an invalid key
  // is skipped.
  for (int index = 0; index < CONNECTHISTORY_MAX; ++index) {
    std::unique_ptr<CTlxPcCmnRegKey> subkey(key->OpenKey(SubkeyName(index), KEY_ALL_ACCESS));
    if (subkey == nullptr) continue;
    BASESETINFO record;
    if (record.Load(subkey.get()) && record.IsValidKey()) vStoreBaseSetInfo(record);
  }
  return TRUE;
}

BOOL CTlxPcSetupConnectInfo::bSave() {
  std::unique_ptr<CTlxPcCmnRegKey> key(pOpenSetUpRegKey());
  if (key == nullptr) return FALSE;
  // Every old record subkey is deleted first, with results ignored, so no record outlives its
  // entry's absence from the list.
  for (int index = 0; index < CONNECTHISTORY_MAX; ++index) RegDeleteKeyW(key->GetKey(), SubkeyName(index));
  CString text;
  for (size_t index = 0; index < m_entries.size(); ++index) {
    const CONNECTHISTORY_ENTRY& entry = m_entries[index];
    // An entry that would load as other columns or entries is left out with
    // its record; it stays in the list in memory.
    if (!bReadsBack(entry)) continue;
    CString line;
    line.Format(u"%s\t%s\t%s\t%d\t%d\n", static_cast<const WCHAR*>(entry.strBaseId),
                static_cast<const WCHAR*>(entry.strIpAddr), static_cast<const WCHAR*>(entry.strPortNum), entry.nExtra,
                entry.bExtra ? 1 : 0);
    text += line;
    // The record goes under the subkey of the entry's position in memory; whether it is written
    // does not change what bSave returns.
    bSaveBaseSetInfo(key.get(), static_cast<int>(index));
  }
  // The result is only that of writing the string value.
  return key->WriteString(kHistoryValue, text);
}

BOOL CTlxPcSetupConnectInfo::bGetHistory(int index, CONNECTHISTORY_ENTRY& entry, BASESETINFO* record) const {
  if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return FALSE;
  entry = m_entries[static_cast<size_t>(index)];
  // With no record asked for, finding the entry is enough to succeed.
  if (record == nullptr) return TRUE;
  const auto kept = m_records.find(strEntryKey(entry));
  // The entry has already been copied out when a missing record makes this FALSE.
  if (kept == m_records.end()) return FALSE;
  *record = kept->second;
  return TRUE;
}

BOOL CTlxPcSetupConnectInfo::bFindHistory(const CString& address, int port, const CString& baseId,
                                          CONNECTHISTORY_ENTRY& entry, BASESETINFO* record) const {
  // An empty address or port 0 never matches.
  if (address.IsEmpty() || port == 0) return FALSE;
  CONNECTHISTORY_ENTRY probe;
  probe.strIpAddr = address;
  probe.strPortNum.Format(u"%d", port);
  probe.strBaseId = baseId;
  const int index = nFindEntry(probe);
  if (index < 0) return FALSE;
  entry = m_entries[static_cast<size_t>(index)];
  if (record != nullptr) {
    const auto kept = m_records.find(strEntryKey(entry));
    // A missing record leaves *record as it was and still gives TRUE.
    if (kept != m_records.end()) *record = kept->second;
  }
  return TRUE;
}

// An entry with the probe's base id matches. When that id is empty, the
// entry is the first with the probe's address and port instead (compared
// each on its own); without an entry of the probe's id nothing matches.
int CTlxPcSetupConnectInfo::nFindEntry(const CONNECTHISTORY_ENTRY& probe) const {
  // Example: with entries {id "X", A, 80} and {id "", B, 81}, a probe of id "", A, 80 finds index
  // 1 in the first pass, and the second pass then returns index 0 because address and port match
  // there.
  int found = -1;
  for (size_t i = 0; i < m_entries.size() && found < 0; ++i) {
    if (m_entries[i].strBaseId == probe.strBaseId) found = static_cast<int>(i);
  }
  if (found < 0 || !probe.strBaseId.IsEmpty()) return found;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].strIpAddr == probe.strIpAddr && m_entries[i].strPortNum == probe.strPortNum) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

BOOL CTlxPcSetupConnectInfo::bAddHistory(const CONNECTHISTORY_ENTRY& entry, const BASESETINFO& record) {
  CONNECTHISTORY_ENTRY copy = entry;
  // A matching entry is taken out so its replacement goes to the front; its record is not released
  // here.
  const int match = nFindEntry(copy);
  if (match >= 0) {
    m_entries.erase(m_entries.begin() + match);
  } else if (m_entries.size() >= CONNECTHISTORY_MAX) {
    // A full list with no match loses its last, oldest entry, and that entry's record loses a
    // reference.
    bReleaseBaseSetInfo(strEntryKey(m_entries[CONNECTHISTORY_MAX - 1]));
    m_entries.erase(m_entries.begin() + (CONNECTHISTORY_MAX - 1), m_entries.end());
  }
  // The newest entry is always index 0.
  m_entries.insert(m_entries.begin(), std::move(copy));
  vStoreBaseSetInfo(record);
  return TRUE;
}

BOOL CTlxPcSetupConnectInfo::bSaveBaseSetInfo(CTlxPcCmnRegKey* key, int index) {
  if (key == nullptr || index < 0 || static_cast<size_t>(index) >= m_entries.size()) return FALSE;
  const auto kept = m_records.find(strEntryKey(m_entries[static_cast<size_t>(index)]));
  // An entry with no kept record has nothing to write and counts as success.
  if (kept == m_records.end()) return TRUE;
  std::unique_ptr<CTlxPcCmnRegKey> subkey(key->CreateKey(SubkeyName(index)));
  if (subkey == nullptr) return FALSE;
  return kept->second.Save(subkey.get(), true) ? TRUE : FALSE;
}

void CTlxPcSetupConnectInfo::vStoreBaseSetInfo(const BASESETINFO& record) {
  const CString key = record.GetKey();
  const auto kept = m_records.find(key);
  // A new key starts at one reference, and a known key keeps its count, because insert_or_assign
  // below copies the incoming record's count over the stored one.
  const int references = kept == m_records.end() ? 1 : kept->second.nRefCount;
  BASESETINFO& stored = m_records.insert_or_assign(key, record).first->second;
  stored.nRefCount = references;
}

BOOL CTlxPcSetupConnectInfo::bReleaseBaseSetInfo(const CString& key) {
  const auto kept = m_records.find(key);
  // The record is erased only when Deref returns true; a missing key or a false Deref gives FALSE
  // and leaves the map as it is.
  if (kept == m_records.end() || !kept->second.Deref()) return FALSE;
  m_records.erase(kept);
  return TRUE;
}

void CTlxPcSetupConnectInfo::vRemoveHistory(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return;
  // The entry's record stays in the map; only the list shrinks.
  m_entries.erase(m_entries.begin() + index);
}

BOOL CTlxPcSetupConnectInfo::bUpdateHistoryEntry(const CONNECTHISTORY_ENTRY& entry, const BASESETINFO& record) {
  // An identity that is unchanged in base id, address and port gives FALSE and changes nothing.
  if (record.strBaseId == entry.strBaseId && record.strIpAddr == entry.strIpAddr &&
      record.strPortNum == entry.strPortNum) {
    return FALSE;
  }
  // The release comes before the search, so it takes effect even when no entry matches and FALSE
  // follows.
  bReleaseBaseSetInfo(strEntryKey(entry));
  // The search uses the old identity, before the listed entry is rewritten to the record's.
  const int index = nFindEntry(entry);
  if (index < 0) return FALSE;
  CONNECTHISTORY_ENTRY& listed = m_entries[static_cast<size_t>(index)];
  listed.strBaseId = record.strBaseId;
  listed.strIpAddr = record.strIpAddr;
  listed.strPortNum = record.strPortNum;
  // The record is stored under its own key, following vStoreBaseSetInfo's reference rule.
  vStoreBaseSetInfo(record);
  return TRUE;
}
