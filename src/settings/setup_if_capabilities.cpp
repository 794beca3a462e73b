// The settings interface's refresh of a base station's record: what the
// registered base station reports about itself, and what the local network
// found about a base station of the history.
#include "link/tlx_bcf_api.h"
#include "settings/tlx_pc_setup_if.h"

namespace {

// The capability records of the registered base station.
constexpr unsigned kCapabilityLine = 1;
constexpr unsigned kCapabilityVideoSystem = 2;
constexpr unsigned kCapabilityRcomFunctions = 3;

// Its registration values: the text of line i is value kLineTextValue + i.
constexpr int kLineTextValue = 2;
constexpr int kModelNameValue = 6;
constexpr int kBaseIdValue = 8;

constexpr int kTunerLine = 0;
constexpr int kVideoLine = 1;
constexpr int kNotReported = -1;
// Two video inputs, each with two remotes: the pairs of the remote indexes.
constexpr int kVideoInputs = 2;

// A registration value of the link library; empty when it has none.
CString RegValue(int type) {
  const char* text = TlxBcfApi().tlxRegist_GetRegValue(type);
  return CString(text != nullptr ? text : "");
}

}  // namespace

BOOL CTlxPcSetUpIF::bUpdateBaseCapabilities(BASESETINFO* record) {
  BASESETINFO current;
  BASESETINFO* target = record;
  if (target == nullptr) {
    if (!m_pDataMng->bGetCurBaseSet(&current, nullptr)) return FALSE;
    target = &current;
  }
  if (const CString model = RegValue(kModelNameValue); !model.IsEmpty()) target->strBaseModelName = model;
  if (const CString id = RegValue(kBaseIdValue); !id.IsEmpty()) target->strBaseId = id;

  const TlxBcfApiTable& link = TlxBcfApi();
  int remotes[BASESETINFO_REMOCON_MAX];
  m_pDataMng->vGetRemoconIndex(remotes);
  bool reported[BASESETINFO_LINE_MAX] = {};
  bool anyReported = false;
  int videoLines = 0;
  for (int i = 0; i < BASESETINFO_LINE_MAX; ++i) {
    TLX_CAP_LINE_INFO line{};
    if (link.tlxRegist_GetBaseCapability(kCapabilityLine, i, &line) != 0) continue;
    reported[i] = anyReported = true;
    BASESETINFO_LINE& entry = target->stLineInfo[i];
    entry.nType = line.type;
    if (line.type == kTunerLine) {
      entry.nBLI = line.air;
      entry.strText = RegValue(kLineTextValue + i);
    } else if (line.type == kVideoLine && videoLines < kVideoInputs) {
      // The first video line's remotes are video input 1's, the second's
      // video input 2's; a third has no place.
      remotes[2 * videoLines] = CapToRemoteIndex(&line.equip[0]);
      remotes[2 * videoLines + 1] = CapToRemoteIndex(&line.equip[1]);
      ++videoLines;
    }
  }
  for (int i = 0; i < BASESETINFO_LINE_MAX && anyReported; ++i) {
    if (!reported[i]) target->stLineInfo[i].nType = kNotReported;
  }
  target->UpdateLineInfo();
  m_pDataMng->vSetRemoconIndex(remotes);

  int functions = 0;
  if (link.tlxRegist_GetBaseCapability(kCapabilityRcomFunctions, 0, &functions) == 0) {
    target->nRcomFunctions = functions;
  }
  TLX_CAP_VIDEO_SYSTEM video{};
  if (link.tlxRegist_GetBaseCapability(kCapabilityVideoSystem, 0, &video) == 0) {
    // In order: the default colour system, its priority, the supported mask,
    // the picture configuration's version and the configuration.
    target->nColorSystemPriority = video.formatFirst;
    target->SetDefaultColorSystem(static_cast<eBaseColorSystem>(video.formatSecond), video.formatThird);
    target->nPictConfVersion = video.pictureControlMode;
    target->nPictConf = video.pictureControlMask;
  }

  if (record != nullptr) return TRUE;
  m_pDataMng->GetBaseSet(current);
  current.UpdateLineInfo();
  m_pDataMng->SetBaseSet(current, false);
  CONNECTHISTORY_ENTRY entry;
  BASESETINFO kept;
  if (m_pDataMng->GetConnInfo()->bFindHistory(current.strIpAddr, current.GetPortNumInteger(), current.strBaseId, entry,
                                              &kept) &&
      kept.IsValidKey()) {
    current.strNickName = kept.strNickName;
  }
  m_pDataMng->bSaveCurBaseSet(&current, nullptr, false);
  m_pDataMng->SaveConnectHistory();
  return TRUE;
}

void CTlxPcSetUpIF::vUpdateBaseInfo(const BASESETINFO& record) {
  CTlxPcSetupConnectInfo* history = m_pDataMng->GetConnInfo();
  CONNECTHISTORY_ENTRY entry;
  BASESETINFO stored;
  // A history entry without a record of its own leaves nothing to update.
  if (!history->bFindHistory(record.strIpAddr, record.GetPortNumInteger(), record.strBaseId, entry, &stored) ||
      !stored.IsValidKey()) {
    return;
  }
  bool changed = false;
  bool identity = false;
  const int onLan = record.nHistoryFlags & BASESETINFO_HISTORY_ON_LAN;
  if ((stored.nHistoryFlags & BASESETINFO_HISTORY_ON_LAN) != onLan) {
    stored.nHistoryFlags = (stored.nHistoryFlags & ~BASESETINFO_HISTORY_ON_LAN) | onLan;
    changed = true;
  }
  if (stored.strBaseId != record.strBaseId) {
    stored.strBaseId = record.strBaseId;
    changed = identity = true;
  }
  if (stored.strDDNSDomainName != record.strDDNSDomainName && !stored.strBaseId.IsEmpty()) {
    stored.strDDNSDomainName = record.strDDNSDomainName;
    changed = identity = true;
  }
  if (!changed) return;
  entry.strBaseId = stored.strBaseId;
  history->bAddHistory(entry, stored);
  if (identity) m_pDataMng->SaveBaseSetInfo(0);
}
