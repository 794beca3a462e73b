/*
 * Keeps the list's rows, each a BASESETINFO record plus the key of the connection-history entry it
 * holds, and keeps them in step with the data manager's history. vFill rebuilds the rows from the
 * history. Merge folds each discovery answer into a matching row or appends one, and re-keys and
 * saves the history entry when the row's identity changes. bConnect makes a row the current base
 * and moves its entry to the front of the history. Forget drops the entry found by the row's
 * remembered key. Rows reach entries only through historyKey and nHistoryIndex, so every step that
 * changes an entry's address, port or base id also rewrites the keys that rows remember.
 */
#include "wizard/base_list_model.h"

#include "remote/tlx_pc_remocon_if.h"
#include "settings/tlx_pc_setup_params.h"
#include "wizard/wizard_ids.h"

namespace {

// The automatic nickname numbers run from 1 to this, then start again.
constexpr UINT kBaseCountMax = 1000;

// The monitored port's kind for a base station on the local network.
constexpr int kMonitorKindLocal = 1;

// Copies `from` into `to` when they differ; whether it did.
template <typename T>
bool Take(T& to, const T& from) {
  if (to == from) return false;
  to = from;
  return true;
}

// Builds the entry's key from its base id, address and port, in the form rows keep in historyKey
// and nHistoryIndex compares.
CString KeyOf(const CONNECTHISTORY_ENTRY& entry) {
  return BASESETINFO::CreateKey(entry.strBaseId, entry.strIpAddr, entry.strPortNum);
}

}  // namespace

bool TlxPcWzdIsSecondFamily(const CString& modelName) {
  return modelName.Find(u"HX-R20") >= 0 || modelName.Find(u"HX-R10") >= 0 || modelName.Find(u"HX-KT20") >= 0;
}

EWzdListClick TlxPcWzdListClick(int x, int y, int rowHeight, int rows, int markX) {
  // The row is y / rowHeight: with rowHeight 32, y 70 gives row 2, which is kNone when rows is 2.
  // A negative y is refused first because integer division would turn -10 into row 0.
  if (rowHeight <= 0 || y < 0 || y / rowHeight >= rows) return EWzdListClick::kNone;
  return x < markX ? EWzdListClick::kConnect : EWzdListClick::kProperty;
}

BaseListModel::BaseListModel(CTlxPcSetUpDataManager& settings)
    : m_settings(settings), m_history(*settings.GetConnInfo()) {}

CString BaseListModel::strRowText(const BASESETINFO& record) {
  return record.strNickName.IsEmpty() ? record.strReportedNickName : record.strNickName;
}

int BaseListModel::nRowIcon(const BASESETINFO& record) {
  return TlxPcWzdIsSecondFamily(record.strBaseModelName) ? WZD_BASELIST_ICON_SECOND : WZD_BASELIST_ICON_FIRST;
}

const BaseListModel::Row* BaseListModel::pGetRow(int n) const {
  return n >= 0 && n < nGetCount() ? &m_rows[static_cast<size_t>(n)] : nullptr;
}

void BaseListModel::vFill(int flags) {
  m_rows.clear();
  m_nFlags = flags;
  // The history is reloaded even when no history rows are wanted, so Merge, bConnect and Forget
  // work on what the registry holds now.
  m_settings.LoadConnectHistory();
  if ((flags & WZD_BASELIST_LOAD_HISTORY) == 0) return;
  CONNECTHISTORY_ENTRY entry;
  // A call with a null record only tests whether the index exists and ends the loop when it does
  // not. The call inside the loop then fetches the stored record.
  for (int index = 0; m_history.bGetHistory(index, entry, nullptr); ++index) {
    Row row;
    // An entry whose record is not kept still shows where it is reached.
    m_history.bGetHistory(index, entry, &row.record);
    // The entry's address, port and base id override the stored record's. The row's identity then
    // matches the key remembered below.
    row.record.strIpAddr = entry.strIpAddr;
    row.record.strPortNum = entry.strPortNum;
    row.record.strBaseId = entry.strBaseId;
    // Replaces the flags: a filled row is kept in the history but not yet seen on the LAN.
    row.record.nHistoryFlags = BASESETINFO_HISTORY_KEPT;
    row.historyKey = KeyOf(entry);
    m_rows.push_back(std::move(row));
  }
}

SWzdMergeOutcome BaseListModel::Merge(const BASESETINFO& found, int selected) {
  SWzdMergeOutcome outcome;
  // Places are compared by the numbers GetPortNumInteger gives, not by the port text.
  const int port = found.GetPortNumInteger();
  const auto samePlace = [&](const Row& row) {
    return row.record.strIpAddr == found.strIpAddr && row.record.GetPortNumInteger() == port;
  };
  const auto laterSamePlace = [&](int after) {
    for (int i = after + 1; i < nGetCount(); ++i) {
      if (samePlace(m_rows[static_cast<size_t>(i)])) return i;
    }
    return -1;
  };
  // An appended answer has no historyKey, so later merges never re-key an entry for it and Forget
  // removes no entry for it.
  const auto append = [&] {
    Row row;
    row.record = found;
    row.record.nHistoryFlags = BASESETINFO_HISTORY_ON_LAN;
    m_rows.push_back(std::move(row));
    outcome.nAppendedRow = nGetCount() - 1;
  };

  int r = -1;
  // Base ids are matched first and only when the answer has one, so two empty ids never count as a
  // match.
  for (int i = 0; i < nGetCount() && r < 0 && !found.strBaseId.IsEmpty(); ++i) {
    if (m_rows[static_cast<size_t>(i)].record.strBaseId == found.strBaseId) r = i;
  }
  for (int i = 0; i < nGetCount() && r < 0; ++i) {
    if (samePlace(m_rows[static_cast<size_t>(i)])) r = i;
  }
  if (r < 0) {
    // An answer that matches no row is added only when vFill was given WZD_BASELIST_ADD_FOUND.
    // Otherwise the outcome stays at -1, -1, false.
    if ((m_nFlags & WZD_BASELIST_ADD_FOUND) != 0) append();
    return outcome;
  }
  if (m_rows[static_cast<size_t>(r)].record.strBaseId.IsEmpty() || found.strBaseId.IsEmpty()) {
    const int later = laterSamePlace(r);
    if (later >= 0) r = later;
  }
  Row& row = m_rows[static_cast<size_t>(r)];
  BASESETINFO& record = row.record;
  // A base station of the history that answers on another port keeps its
  // stored row; the answer is a row of its own, once.
  if (record.GetPortNumInteger() != port && (record.nHistoryFlags & BASESETINFO_HISTORY_KEPT) != 0) {
    if (laterSamePlace(r) < 0) append();
    return outcome;
  }

  record.nHistoryFlags |= BASESETINFO_HISTORY_ON_LAN;
  bool changed = false;
  // Each Take is combined with |=, which does not short-circuit, so every field is copied even
  // after the first change.
  changed |= Take(record.strBaseModelName, found.strBaseModelName);
  changed |= Take(record.bDDNSEnable, found.bDDNSEnable);
  changed |= Take(record.nBaseMode, found.nBaseMode);
  changed |= Take(record.nNetInfo, found.nNetInfo);
  changed |= Take(record.strVersion, found.strVersion);
  changed |= Take(record.strURL, found.strURL);
  changed |= Take(record.strReportedNickName, found.strReportedNickName);
  bool connection = false;
  // These fields decide the history key or how the base is reached. Only they send the change on
  // to the history entry.
  connection |= Take(record.strBaseId, found.strBaseId);
  connection |= Take(record.strIpAddr, found.strIpAddr);
  connection |= Take(record.strPortNum, found.strPortNum);
  connection |= Take(record.strDDNSDomainName, found.strDDNSDomainName);
  connection |= Take(record.strNonce, found.strNonce);
  connection |= Take(record.nNACResult, found.nNACResult);
  connection |= Take(record.nNACValue, found.nNACValue);
  if (changed || connection) {
    outcome.nRedrawRow = r;
    // bRowChanged is set only when the changed row is the one the window shows selected.
    outcome.bRowChanged = r == selected;
  }
  if (!connection || row.historyKey.IsEmpty()) return outcome;

  // The row's history entry follows the base station: re-keyed, and its
  // record refreshed and saved.
  const int index = nHistoryIndex(row.historyKey);
  if (index < 0) return outcome;
  CONNECTHISTORY_ENTRY entry;
  m_history.bGetHistory(index, entry, nullptr);
  if (m_history.bUpdateHistoryEntry(entry, record)) m_settings.SaveConnectHistory();
  // The row takes the record's new key before the second lookup, so SaveBaseSetInfo gets the index
  // the entry has under that key.
  row.historyKey = record.GetKey();
  m_history.vStoreBaseSetInfo(record);
  m_settings.SaveBaseSetInfo(nHistoryIndex(row.historyKey));
  return outcome;
}

BOOL BaseListModel::bConnect(int n, BOOL& wasInHistory) {
  if (pGetRow(n) == nullptr) return FALSE;
  const BASESETINFO& row = m_rows[static_cast<size_t>(n)].record;
  const int port = row.GetPortNumInteger();

  // The monitored port is set from the row before the history is touched.
  STLXPC_SETUP_PC_RAVIX_INFO monitor;
  monitor.nKind = kMonitorKindLocal;
  monitor.nPort = port;
  monitor.strIpAddr = row.strIpAddr;
  monitor.strModelName = row.strBaseModelName;
  monitor.strBaseId = row.strBaseId;
  m_settings.vSetMonitorRavixPortInfo(monitor);

  CONNECTHISTORY_ENTRY entry;
  BASESETINFO record;
  wasInHistory = m_history.bFindHistory(row.strIpAddr, port, row.strBaseId, entry, &record);
  // oldKey is used only when the history had the row, since only then was the entry filled.
  const CString oldKey = KeyOf(entry);
  if (wasInHistory) {
    // A stored record without a base id takes the row's id and model name.
    if (record.strBaseId.IsEmpty()) {
      record.strBaseId = row.strBaseId;
      record.strBaseModelName = row.strBaseModelName;
    }
    record.strIpAddr = row.strIpAddr;
    record.strPortNum = row.strPortNum;
    // DDNS name and nickname overwrite the stored values only when the row has them, so empty row
    // fields never erase them.
    if (!row.strDDNSDomainName.IsEmpty()) record.strDDNSDomainName = row.strDDNSDomainName;
    if (!row.strNickName.IsEmpty()) record.strNickName = row.strNickName;
  } else {
    // A base the history lacks starts from the row's identity, and the data manager's GetBaseSet
    // fills in the rest.
    record = CONNECTIONINFO{row.strIpAddr, row.strPortNum, row.strBaseId};
    m_settings.GetBaseSet(record);
    if (record.strNickName.IsEmpty()) {
      CString name;
      name.LoadString(IDS_WZD_BASE_NICKNAME);
      // The nickname is the resource text followed by the next count. For example, a stored count
      // of 4 gives "<text> 5".
      record.strNickName.Format(u"%s %d", static_cast<const WCHAR*>(name), static_cast<int>(nNextBaseCount()));
    }
  }
  record.nNetInfo = row.nNetInfo;
  record.nNACResult = row.nNACResult;

  // The entry takes the record's identity and goes to the front.
  if (wasInHistory) m_history.bUpdateHistoryEntry(entry, record);
  entry.strIpAddr = record.strIpAddr;
  entry.strPortNum = record.strPortNum;
  entry.strBaseId = record.strBaseId;
  m_history.bAddHistory(entry, record);
  if (wasInHistory) {
    // Every row holding the old key is re-pointed, because the entry's identity may have just
    // changed.
    for (Row& other : m_rows) {
      if (other.historyKey == oldKey) other.historyKey = record.GetKey();
    }
  }

  m_settings.SetBaseSet(record, false);
  if (CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance()) {
    remocon->vSetSelectRcnInfo(record.nRemoconIndex[0], record.nRemoconIndex[1], record.nRemoconIndex[2],
                               record.nRemoconIndex[3]);
  }
  // The history is saved last, after the current base and the remotes are set.
  m_settings.SaveConnectHistory();
  return TRUE;
}

BOOL BaseListModel::bGet(int n, BASESETINFO& record, CONNECTIONINFO& connection) const {
  const Row* row = pGetRow(n);
  if (row == nullptr) return FALSE;
  record = row->record;
  // The identity handed out is always the row's own address, port and base id.
  connection = CONNECTIONINFO{row->record.strIpAddr, row->record.strPortNum, row->record.strBaseId};
  return TRUE;
}

BOOL BaseListModel::bUpdate(int n, const BASESETINFO& record, const CONNECTIONINFO& connection) {
  if (pGetRow(n) == nullptr) return FALSE;
  BASESETINFO& row = m_rows[static_cast<size_t>(n)].record;
  row = record;
  // The CONNECTIONINFO is assigned second, so its address, port and base id win over those in
  // `record`.
  row = connection;
  return TRUE;
}

int BaseListModel::nAdd(const BASESETINFO& record) {
  Row row;
  row.record = record;
  // The new row has no historyKey and keeps the flags `record` carries.
  m_rows.push_back(std::move(row));
  return nGetCount() - 1;
}

EWzdForget BaseListModel::Forget(int n) {
  if (pGetRow(n) == nullptr) return EWzdForget::kNone;
  Row& row = m_rows[static_cast<size_t>(n)];
  if (!row.historyKey.IsEmpty()) {
    const int index = nHistoryIndex(row.historyKey);
    // The entry is found by key at call time, so it is removed wherever it now stands. A key no
    // longer in the history removes nothing.
    if (index >= 0) m_history.vRemoveHistory(index);
    row.historyKey.Empty();
  }
  EWzdForget result = EWzdForget::kRowDeleted;
  // A row that answered discovery stays, without the kept flag or base id, so later merges can
  // match it only by place. Other rows are erased, and every row after n moves down by one.
  if ((row.record.nHistoryFlags & BASESETINFO_HISTORY_ON_LAN) != 0) {
    row.record.nHistoryFlags &= ~BASESETINFO_HISTORY_KEPT;
    row.record.strBaseId.Empty();
    result = EWzdForget::kRowKept;
  } else {
    m_rows.erase(m_rows.begin() + n);
  }
  // Saved in both cases, even when no entry was removed.
  m_settings.SaveConnectHistory();
  return result;
}

int BaseListModel::nHistoryIndex(const CString& key) const {
  CONNECTHISTORY_ENTRY entry;
  // A linear scan; the first entry with the key wins.
  for (int index = 0; m_history.bGetHistory(index, entry, nullptr); ++index) {
    if (KeyOf(entry) == key) return index;
  }
  return -1;
}

UINT BaseListModel::nNextBaseCount() {
  UINT count = 0;
  m_settings.bGetBaseCountFromReg(count);
  // Counts wrap: 999 becomes 1000, 1000 becomes 1, and 0 becomes 1. The new value is written back
  // before it is used.
  count = count < kBaseCountMax ? count + 1 : 1;
  m_settings.bSetBaseCountToReg(count);
  return count;
}
