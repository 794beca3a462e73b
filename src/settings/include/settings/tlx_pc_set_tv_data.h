// CTlxPcSetTVData: the region's TV channel reference data, read from four
// tables of the region resource library (type "TLXPC_SETUP_SET_FILE"): the
// prefectures with their local areas (20865), a channel list per local area
// (20866), the station list (20868), and the default channel list with the
// label texts (20867).
//
// Each table is Base64 of UTF-16LE text, read line by line. Three strings of
// the resource library give the tables' syntax: the comment mark (a line is
// cut at its first), the section mark (a line that begins with it and the
// separator right after it is a section line, whose payload follows them)
// and the column separator. The first column of a line is the text before
// its first separator (empty when it has none); each further column begins
// after the separator that ends the one before. "Up to the separator" means
// the text before the next separator, or all of it when that separator is
// missing or comes first.
//
// Used from the user-interface thread only.
#pragma once

#include <vector>

#include "common/tlx_pc_cmn_err_info.h"
#include "mfc/cstring.h"
#include "resources/tlx_pc_resource.h"
#include "settings/tlx_pc_setup_channel.h"
#include "win32/types.h"

namespace tlx::settings {
struct TvTableSyntax;
class TvTableLine;
}  // namespace tlx::settings

struct TVDATA_PREFECTURE {
  int nIndex = 0;  // 0 upward in table order
  CString strName;
};

struct TVDATA_LOCAL {
  int nPrefectureIndex = -1;  // the prefecture the area lies in
  CString strName;
  CString strKey;  // the label its channel list is found by
};

// A channel list: named by the local-area label a channel plan is matched
// by, with twelve slots (their enabled flags are not set here).
struct TVDATA_CHANNEL_LIST {
  CString strName;
  STLXPC_SET_ONE_CH_INFO stChannel[TLXPC_SETUP_CH_MAX];
};

struct TVDATA_LABEL {
  CString strKey;
  CString strText;
};

struct TVDATA_STATION {
  int nNumber = 0;
  CString strName;
  CString strKey;
};

class CTlxPcSetTVData {
 public:
  CTlxPcSetTVData();
  virtual ~CTlxPcSetTVData();
  CTlxPcSetTVData(const CTlxPcSetTVData&) = delete;
  CTlxPcSetTVData& operator=(const CTlxPcSetTVData&) = delete;

  // Empties the tables, then reads the syntax strings and the tables 20865,
  // 20866, 20868 and 20867 from the current resource handle, in that order.
  // Stops at the first failure with FALSE, the failure in the error record
  // and the tables holding what was read so far.
  BOOL bLoad();
  // Empties every table.
  void vClear();

  // The lists point into this object and stay valid until the next load or
  // clear (the local list until the next bGetLocalList).
  // The prefectures; FALSE when there are none.
  BOOL bGetPrefectureList(const std::vector<TVDATA_PREFECTURE>*& list) const;
  // The local areas of a prefecture, in table order; FALSE when it has none.
  BOOL bGetLocalList(int prefecture, const std::vector<TVDATA_LOCAL>*& list);
  // The first channel list of that name; FALSE (and null) for an empty name
  // or none.
  BOOL bFindLocalChannelList(const CString& name, const TVDATA_CHANNEL_LIST*& list) const;
  const TVDATA_CHANNEL_LIST* pGetDefaultChannelList() const;
  // The stations; FALSE when there are none.
  BOOL bGetStationList(const std::vector<TVDATA_STATION>*& list) const;
  // The text of the first label pair with that key; FALSE when none.
  BOOL bGetChannelLabel(const CString& key, CString& text) const;

  // The last failure (module 4, class 2): the failure site's line, the error
  // id and, for a table, its id in the reserve field. A settings interface,
  // when one exists, is handed each failure as it happens.
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) const;

 protected:
  // Looks table `id` up in the module (every table lookup goes through here).
  virtual HRSRC pFindSetFile(HMODULE module, UINT id);

 private:
  struct TableState;

  // Reads one table; FALSE with the failure recorded.
  BOOL bLoadTable(HMODULE module, UINT id, const tlx::settings::TvTableSyntax& syntax);
  void vReadLine(UINT id, const CString& text, const tlx::settings::TvTableSyntax& syntax, TableState& state);
  void vReadPrefectureLine(const tlx::settings::TvTableLine& line, TableState& state);
  void vReadChannelListLine(const tlx::settings::TvTableLine& line, TableState& state);
  void vReadStationLine(const tlx::settings::TvTableLine& line);
  void vReadDefaultListLine(const tlx::settings::TvTableLine& line, TableState& state);
  void vSetError(int line, int errId, int reserve);

  std::vector<TVDATA_PREFECTURE> m_prefectures;
  std::vector<TVDATA_LOCAL> m_locals;
  std::vector<TVDATA_CHANNEL_LIST> m_channelLists;
  TVDATA_CHANNEL_LIST m_defaultList;
  std::vector<TVDATA_LABEL> m_labels;
  std::vector<TVDATA_STATION> m_stations;
  std::vector<TVDATA_LOCAL> m_currentLocals;  // the last bGetLocalList's
  int m_nPrefectureCount;                     // the last prefecture's index, -1 before any
  CTlxPcCmnErrInfo m_errInfo;
};
