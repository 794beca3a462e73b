// The base-station list without its window: the rows' records, filled from
// the connection history, merged with what discovery reports, and the
// preparation of a connection to a row, on the real settings objects. Each
// change answers what the list's window must do about it.
//
// A row that holds a history entry remembers that entry's history key
// (BASESETINFO::CreateKey), kept up to date when a merge or a connection
// re-keys the entry: forgetting the row removes the entry with that key,
// wherever it stands in the history by then. A row without a remembered key
// removes no entry, whatever its flags say.
//
// User-interface thread.
#pragma once

#include <vector>

#include "mfc/cstring.h"
#include "settings/tlx_pc_setup_base_set_info.h"
#include "settings/tlx_pc_setup_connect_info.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "win32/types.h"

// What nInit's flags ask for.
inline constexpr int WZD_BASELIST_LOAD_HISTORY = 0x1;   // the history's base stations become rows
inline constexpr int WZD_BASELIST_ADD_FOUND = 0x2;      // base stations discovery finds are added as rows

// The model family's icon of a row: 3 for the second family, else 2.
inline constexpr int WZD_BASELIST_ICON_FIRST = 2;
inline constexpr int WZD_BASELIST_ICON_SECOND = 3;
// Whether a model name is of the second family ("HX-R20", "HX-R10" or
// "HX-KT20" anywhere in it).
bool TlxPcWzdIsSecondFamily(const CString& modelName);

// What a click at (x, y) of the list's client area asks for: nothing below
// the last row (or without a row height), else connecting to the row left of
// the property mark's column, its properties from that column on.
enum class EWzdListClick { kNone, kConnect, kProperty };
EWzdListClick TlxPcWzdListClick(int x, int y, int rowHeight, int rows, int markX);

// What the list's window must do after a merge.
struct SWzdMergeOutcome {
  int nRedrawRow = -1;    // a row whose contents changed, -1 none
  int nAppendedRow = -1;  // the row added at the end, -1 none
  bool bRowChanged = false;  // the selected row changed: WM_TLXBASELIST_ROWCHANGED
};

// What forgetting a row did to it.
enum class EWzdForget { kNone, kRowKept, kRowDeleted };

class BaseListModel {
 public:
  struct Row {
    BASESETINFO record;
    CString historyKey;  // the history entry's key; empty when the row holds none
  };

  // Works on the data manager's connection history.
  explicit BaseListModel(CTlxPcSetUpDataManager& settings);

  // Empties the rows and loads the history from the registry; with
  // WZD_BASELIST_LOAD_HISTORY every entry, in history order, becomes a row
  // marked as kept in the history. `flags` also decide whether merges add
  // rows.
  void vFill(int flags);

  int nGetCount() const { return static_cast<int>(m_rows.size()); }
  // Row `n`; null outside the rows.
  const Row* pGetRow(int n) const;
  // The text and icon type a row shows: the user's nickname, else the one the
  // base station reported.
  static CString strRowText(const BASESETINFO& record);
  static int nRowIcon(const BASESETINFO& record);

  // Merges a record discovery reported; `selected` is the row the window
  // shows selected (-1 none). Rows found by base id, else by address and
  // port; a history row whose base station answers on another port keeps
  // its place and the answer becomes a row of its own (unless a later row
  // has that address and port already); a history row whose address, port
  // or base id changed re-keys its history entry, and the history is saved.
  SWzdMergeOutcome Merge(const BASESETINFO& found, int selected);

  // Makes row `n`'s base station the current settings: the monitored port,
  // the history entry (added, or updated and moved to the front, with an
  // automatic nickname for a new one), the data manager's current base, the
  // remote control's remotes, and the history saved. FALSE for a row that
  // does not exist; otherwise `wasInHistory` tells whether the history had
  // it.
  BOOL bConnect(int n, BOOL& wasInHistory);
  // Row `n`'s record and identity; FALSE outside the rows.
  BOOL bGet(int n, BASESETINFO& record, CONNECTIONINFO& connection) const;
  // Row `n` takes the record, with the address, port and base id of
  // `connection`; FALSE outside the rows.
  BOOL bUpdate(int n, const BASESETINFO& record, const CONNECTIONINFO& connection);
  // Appends a row for the record; its index.
  int nAdd(const BASESETINFO& record);
  // Forgets row `n`: its history entry goes (by its remembered key) and the
  // history is saved; a row that answered discovery stays without its
  // history mark and base id, any other row goes.
  EWzdForget Forget(int n);

 private:
  // The index of the history entry with that key; -1 when none.
  int nHistoryIndex(const CString& key) const;
  // The next automatic nickname number, written back to the registry.
  UINT nNextBaseCount();

  CTlxPcSetUpDataManager& m_settings;
  CTlxPcSetupConnectInfo& m_history;
  std::vector<Row> m_rows;
  int m_nFlags = 0;
};
