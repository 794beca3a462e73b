#include "settings/tlx_pc_set_tv_data.h"

#include <new>
#include <string>

#include "remote_data/rcn_text_reader.h"
#include "settings/number_text.h"
#include "settings/setup_resource_ids.h"
#include "settings/tlx_pc_setup_if.h"
#include "settings/tv_table_text.h"

namespace {

using tlx::settings::TvTableLine;
using tlx::settings::TvTableSyntax;
using tlx::settings::WideToInt;

constexpr int kModule = 4;  // the settings library
constexpr int kClass = 2;   // this class

// Failure sites (line, error id).
struct FailureSite {
  int line;
  int errId;
};
constexpr FailureSite kNoResourceHandle{372, 5};
constexpr int kTableErrId = 6;
constexpr int kTableNotFoundLine = 485;
constexpr int kTableNotLoadedLine = 495;
constexpr int kTableEmptyLine = 505;
constexpr int kTableNotLockedLine = 515;
constexpr FailureSite kNoMemoryForPrefecture{589, 7};
constexpr FailureSite kNoMemoryForLocalArea{625, 7};
constexpr FailureSite kNoMemoryForChannelList{732, 8};
constexpr FailureSite kNoMemoryForStation{864, 10};

// A channel line's slot: the number from the first column; when it is not
// 0, the second number from the second column and the label from the third,
// up to the separator. A slot of number 0 stays empty.
void ReadSlot(const TvTableLine& line, STLXPC_SET_ONE_CH_INFO& slot) {
  const int number = WideToInt(line.Column(0));
  if (number == 0) return;
  slot.nChNum = number;
  slot.nChNum2 = WideToInt(line.Column(1));
  slot.strLabel = line.UpToSeparator(line.Rest(2));
}

// The first "\n" of a label text becomes a line break.
CString WithLineBreak(CString text) {
  const int escape = text.Find(u"\\n");
  if (escape >= 0) text = text.Left(escape) + CString(u"\n") + text.Mid(escape + 2);
  return text;
}

}  // namespace

// Where reading a table stands between its lines, and the site an
// allocation failure of the current line is recorded at.
struct CTlxPcSetTVData::TableState {
  FailureSite site;
  int list = -1;               // 20866: the channel list being filled, -1 before the first section line
  int slot = 0;                // 20866, 20867: the next slot to fill
  bool channelLines = false;   // 20867: between a section line and its twelfth channel line
};

CTlxPcSetTVData::CTlxPcSetTVData() : m_nPrefectureCount(-1), m_errInfo(kModule, kClass, 0, 0, 0) {}

CTlxPcSetTVData::~CTlxPcSetTVData() = default;

void CTlxPcSetTVData::vClear() {
  m_prefectures.clear();
  m_locals.clear();
  m_channelLists.clear();
  m_defaultList = TVDATA_CHANNEL_LIST{};
  m_labels.clear();
  m_stations.clear();
  m_currentLocals.clear();
  m_nPrefectureCount = -1;
}

void CTlxPcSetTVData::vSetError(int line, int errId, int reserve) {
  m_errInfo.vSetErrInfo(kModule, kClass, line, errId, reserve);
  if (CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance()) setUp->pSetLastErrorInfo(&m_errInfo);
}

void CTlxPcSetTVData::vGetLastErrorInfo(CTlxPcCmnErrInfo& info) const { info = m_errInfo; }

HRSRC CTlxPcSetTVData::pFindSetFile(HMODULE module, UINT id) {
  return FindResourceA(module, MAKEINTRESOURCEA(id), tlx::settings::kTvTableType);
}

BOOL CTlxPcSetTVData::bLoad() {
  vClear();
  TvTableSyntax syntax;
  syntax.comment.LoadString(tlx::settings::kTvCommentMarkId);
  syntax.marker.LoadString(tlx::settings::kTvSectionMarkId);
  syntax.separator.LoadString(tlx::settings::kTvSeparatorId);
  HINSTANCE module = AfxGetResourceHandle();
  if (module == nullptr) {
    vSetError(kNoResourceHandle.line, kNoResourceHandle.errId, 0);
    return FALSE;
  }
  for (UINT id : {tlx::settings::kTvPrefecturesId, tlx::settings::kTvChannelListsId, tlx::settings::kTvStationsId,
                  tlx::settings::kTvDefaultListId}) {
    if (!bLoadTable(module, id, syntax)) return FALSE;
  }
  return TRUE;
}

BOOL CTlxPcSetTVData::bLoadTable(HMODULE module, UINT id, const TvTableSyntax& syntax) {
  const int reserve = static_cast<int>(id);
  HRSRC resource = pFindSetFile(module, id);
  if (resource == nullptr) {
    vSetError(kTableNotFoundLine, kTableErrId, reserve);
    return FALSE;
  }
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) {
    vSetError(kTableNotLoadedLine, kTableErrId, reserve);
    return FALSE;
  }
  const DWORD size = SizeofResource(module, resource);
  if (size == 0) {
    vSetError(kTableEmptyLine, kTableErrId, reserve);
    return FALSE;
  }
  const void* data = LockResource(loaded);
  if (data == nullptr) {
    vSetError(kTableNotLockedLine, kTableErrId, reserve);
    return FALSE;
  }
  TableState state;
  state.site = id == tlx::settings::kTvPrefecturesId ? kNoMemoryForPrefecture
               : id == tlx::settings::kTvStationsId  ? kNoMemoryForStation
                                                      : kNoMemoryForChannelList;
  try {
    // Base64 never decodes to more bytes than it has, so the text always
    // fits the reader's buffer.
    RcnTextReader reader;
    reader.tlxRcnLoadText(size, data);
    // The last line may come without a break: reading ends only at a 0
    // with nothing read.
    std::u16string line;
    while (reader.tlxRcnGetLine(line) != 0 || !line.empty()) vReadLine(id, CString(line.c_str()), syntax, state);
  } catch (const std::bad_alloc&) {
    vSetError(state.site.line, state.site.errId, 0);
    return FALSE;
  }
  return TRUE;
}

void CTlxPcSetTVData::vReadLine(UINT id, const CString& text, const TvTableSyntax& syntax, TableState& state) {
  const TvTableLine line(text, syntax);
  if (line.IsEmpty()) return;
  switch (id) {
    case tlx::settings::kTvPrefecturesId:
      vReadPrefectureLine(line, state);
      break;
    case tlx::settings::kTvChannelListsId:
      vReadChannelListLine(line, state);
      break;
    case tlx::settings::kTvStationsId:
      vReadStationLine(line);
      break;
    default:
      vReadDefaultListLine(line, state);
      break;
  }
}

// A section line is a prefecture, named by its payload up to the separator;
// any other line is a local area of the last prefecture: its name in the
// first column, its key in the second up to the separator.
void CTlxPcSetTVData::vReadPrefectureLine(const TvTableLine& line, TableState& state) {
  CString payload;
  if (line.IsSection(payload)) {
    state.site = kNoMemoryForPrefecture;
    ++m_nPrefectureCount;
    m_prefectures.push_back(TVDATA_PREFECTURE{m_nPrefectureCount, line.UpToSeparator(payload)});
  } else {
    state.site = kNoMemoryForLocalArea;
    m_locals.push_back(TVDATA_LOCAL{m_nPrefectureCount, line.Column(0), line.UpToSeparator(line.Rest(1))});
  }
}

// A section line starts a channel list named by its payload up to the
// separator; each of the next twelve lines fills its next slot. Channel
// lines before the first section line or past the twelfth have no slot and
// are left out.
void CTlxPcSetTVData::vReadChannelListLine(const TvTableLine& line, TableState& state) {
  CString payload;
  if (line.IsSection(payload)) {
    TVDATA_CHANNEL_LIST list;
    list.strName = line.UpToSeparator(payload);
    m_channelLists.push_back(std::move(list));
    state.list = static_cast<int>(m_channelLists.size()) - 1;
    state.slot = 0;
  } else if (state.list >= 0 && state.slot < TLXPC_SETUP_CH_MAX) {
    ReadSlot(line, m_channelLists[static_cast<size_t>(state.list)].stChannel[state.slot++]);
  }
}

// A station: its key in the first column, its name in the second, its
// number in the third up to the separator. Lines without a first column
// (also those without a separator) are left out.
void CTlxPcSetTVData::vReadStationLine(const TvTableLine& line) {
  const CString key = line.Column(0);
  if (key.IsEmpty()) return;
  m_stations.push_back(TVDATA_STATION{WideToInt(line.UpToSeparator(line.Rest(2))), line.Column(1), key});
}

// A section line is followed by the default list's twelve channel lines;
// every other line is a label pair: the key in the first column, the text
// all after the first separator. A pair without key or text is left out.
void CTlxPcSetTVData::vReadDefaultListLine(const TvTableLine& line, TableState& state) {
  CString payload;
  if (line.IsSection(payload)) {
    state.channelLines = true;
    state.slot = 0;
  } else if (state.channelLines) {
    ReadSlot(line, m_defaultList.stChannel[state.slot++]);
    state.channelLines = state.slot < TLXPC_SETUP_CH_MAX;
  } else {
    TVDATA_LABEL label{line.Column(0), WithLineBreak(line.Rest(1))};
    if (!label.strKey.IsEmpty() && !label.strText.IsEmpty()) m_labels.push_back(std::move(label));
  }
}

BOOL CTlxPcSetTVData::bGetPrefectureList(const std::vector<TVDATA_PREFECTURE>*& list) const {
  list = &m_prefectures;
  return m_prefectures.empty() ? FALSE : TRUE;
}

BOOL CTlxPcSetTVData::bGetLocalList(int prefecture, const std::vector<TVDATA_LOCAL>*& list) {
  m_currentLocals.clear();
  for (const TVDATA_LOCAL& local : m_locals) {
    if (local.nPrefectureIndex == prefecture) m_currentLocals.push_back(local);
  }
  list = &m_currentLocals;
  return m_currentLocals.empty() ? FALSE : TRUE;
}

BOOL CTlxPcSetTVData::bFindLocalChannelList(const CString& name, const TVDATA_CHANNEL_LIST*& list) const {
  list = nullptr;
  if (name.IsEmpty()) return FALSE;
  for (const TVDATA_CHANNEL_LIST& candidate : m_channelLists) {
    if (candidate.strName == name) {
      list = &candidate;
      return TRUE;
    }
  }
  return FALSE;
}

const TVDATA_CHANNEL_LIST* CTlxPcSetTVData::pGetDefaultChannelList() const { return &m_defaultList; }

BOOL CTlxPcSetTVData::bGetStationList(const std::vector<TVDATA_STATION>*& list) const {
  list = &m_stations;
  return m_stations.empty() ? FALSE : TRUE;
}

BOOL CTlxPcSetTVData::bGetChannelLabel(const CString& key, CString& text) const {
  for (const TVDATA_LABEL& label : m_labels) {
    if (label.strKey == key) {
      text = label.strText;
      return TRUE;
    }
  }
  return FALSE;
}
