// The discovery collector: answers from the link library's event thread
// into records that the user-interface thread looks up.
#include "settings/tlx_pc_setup_base_discovery.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "link/tlx_bcf_api.h"
#include "settings/link_text.h"

namespace {

// Holding the reply port this long only tells whether another discovery has
// it.
constexpr int kPortProbeMs = 1;

// Commands to tlxRavixMgr_DiscoverBase: start a search, stop it, or probe the reply port.
constexpr int kDiscoverStart = 1;
constexpr int kDiscoverStop = 2;
constexpr int kDiscoverProbePort = 3;

// Only events with this code carry a found base; others are dropped in vOnDiscoveryEvent.
constexpr int32_t kAnswerCode = 0;

// The answer the link library's record gives, each text read within its
// field.
BASEDISCOVERYINFO AnswerOf(const TLX_DISCOVERED_BASE& base) {
  using tlx::settings::FieldText;
  BASEDISCOVERYINFO answer;
  answer.strIpAddr = FieldText(base.address);
  answer.nPort = base.ravixPort;
  answer.nBaseMode = base.mode;
  answer.strModelName = FieldText(base.model);
  answer.strVersion = FieldText(base.version);
  answer.bDDNSEnable = base.ddnsEnable != 0;
  answer.strRavixHost = FieldText(base.ravixHost);
  answer.strBaseId = FieldText(base.identifier);
  answer.strURL = FieldText(base.url);
  answer.strNickName = FieldText(base.nickname);
  answer.strNonce = FieldText(base.nonce);
  // The result comes from testSecond and the value from testFirst.
  answer.nNACResult = base.testSecond;
  answer.nNACValue = base.testFirst;
  answer.nNetInfo = static_cast<int>(base.netif);
  return answer;
}

// Overwrites every field of the record and resets the rate to 0, so a base that answers again
// replaces its earlier data.
void Fill(BASESETINFO& record, const BASEDISCOVERYINFO& answer) {
  record.strIpAddr = answer.strIpAddr;
  record.SetPortNum(answer.nPort);
  record.nRate = 0;
  record.strBaseModelName = answer.strModelName;
  record.strVersion = answer.strVersion;
  record.bDDNSEnable = answer.bDDNSEnable;
  record.strDDNSDomainName = answer.strRavixHost;
  record.strBaseId = answer.strBaseId;
  record.nBaseMode = answer.nBaseMode;
  record.strURL = answer.strURL;
  record.strReportedNickName = answer.strNickName;
  record.strNonce = answer.strNonce;
  record.nNACResult = answer.nNACResult;
  record.nNACValue = answer.nNACValue;
  record.nNetInfo = answer.nNetInfo;
}

}  // namespace

CTlxPcSetUpBaseDiscovery::CTlxPcSetUpBaseDiscovery() : m_bRunning(false) {}

// Stops a running search, so the link library stops calling into this object before it goes.
CTlxPcSetUpBaseDiscovery::~CTlxPcSetUpBaseDiscovery() { CTlxPcSetUpBaseDiscovery::vStopBaseDiscovery(); }

// Runs on the link library's event thread and drops answers once the search has stopped.
void CTlxPcSetUpBaseDiscovery::OnBaseFound(const BASEDISCOVERYINFO& answer) {
  if (!m_bRunning.load()) return;
  CString port;
  port.Format(u"%d", answer.nPort);
  // Records are keyed by base id, address and port. A known key updates its record in place and a
  // new key is appended. Records are never removed, so the indexes handed out stay valid.
  const CString key = BASESETINFO::CreateKey(answer.strBaseId, answer.strIpAddr, port);
  BASESETINFO* record = nullptr;
  {
    std::lock_guard lock(m_lock);
    for (const std::unique_ptr<BASESETINFO>& kept : m_list) {
      if (kept->GetKey() == key) {
        record = kept.get();
        break;
      }
    }
    if (record == nullptr) {
      m_list.push_back(std::make_unique<BASESETINFO>());
      record = m_list.back().get();
    }
    Fill(*record, answer);
  }
  // Called after the lock is released, with a pointer that stays valid because records are never
  // removed.
  OnBaseUpdated(record);
}

BOOL CTlxPcSetUpBaseDiscovery::bStartBaseDiscovery(int arg) {
  // A search that is already running is left alone and reported as started.
  if (m_bRunning.load()) return TRUE;
  const TlxBcfApiTable& link = TlxBcfApi();
  // The probe comes first, so a reply port held by another discovery fails before the callback is
  // attached.
  if (link.tlxRavixMgr_DiscoverBase(kDiscoverProbePort, kPortProbeMs) != 0) return FALSE;
  if (link.tlxEventMgrCallbackAttach(&CTlxPcSetUpBaseDiscovery::vOnDiscoveryEvent, this, EVENT_ID_DISCOVERY) != 0) {
    return FALSE;
  }
  // Running before the search goes out, so its first answer is taken.
  m_bRunning.store(true);
  if (link.tlxRavixMgr_DiscoverBase(kDiscoverStart, arg) != 0) {
    // Detaches the callback and sends the stop command, since the running flag is already set.
    vStopBaseDiscovery();
    return FALSE;
  }
  return TRUE;
}

void CTlxPcSetUpBaseDiscovery::vStopBaseDiscovery() {
  // exchange lets only one caller stop the search, so a stop followed by the destructor stops it
  // once.
  if (!m_bRunning.exchange(false)) return;
  const TlxBcfApiTable& link = TlxBcfApi();
  link.tlxEventMgrCallbackDetach(&CTlxPcSetUpBaseDiscovery::vOnDiscoveryEvent);
  link.tlxRavixMgr_DiscoverBase(kDiscoverStop, 0);
}

void CTlxPcSetUpBaseDiscovery::OnBaseUpdated(BASESETINFO*) {}

template <typename Match>
int CTlxPcSetUpBaseDiscovery::nFind(Match match) const {
  std::lock_guard lock(m_lock);
  for (size_t i = 0; i < m_list.size(); ++i) {
    if (match(*m_list[i])) return static_cast<int>(i);
  }
  return -1;
}

template <typename Match>
int CTlxPcSetUpBaseDiscovery::nWait(Match match, DWORD timeoutMs) const {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const int found = nFind(match);
    if (found >= 0) return found;
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs)) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

int CTlxPcSetUpBaseDiscovery::nFindByBaseId(const CString& baseId) const {
  return nFind([&](const BASESETINFO& record) { return record.strBaseId == baseId; });
}

int CTlxPcSetUpBaseDiscovery::nFindByAddress(const CString& address) const {
  return nFind([&](const BASESETINFO& record) { return record.strIpAddr == address; });
}

int CTlxPcSetUpBaseDiscovery::nFindByMode(int mode) const {
  return nFind([mode](const BASESETINFO& record) { return record.nBaseMode == mode; });
}

int CTlxPcSetUpBaseDiscovery::nWaitByBaseId(const CString& baseId, DWORD timeoutMs) const {
  return nWait([&](const BASESETINFO& record) { return record.strBaseId == baseId; }, timeoutMs);
}

int CTlxPcSetUpBaseDiscovery::nWaitByAddress(const CString& address, DWORD timeoutMs) const {
  return nWait([&](const BASESETINFO& record) { return record.strIpAddr == address; }, timeoutMs);
}

int CTlxPcSetUpBaseDiscovery::nWaitByMode(int mode, DWORD timeoutMs) const {
  return nWait([mode](const BASESETINFO& record) { return record.nBaseMode == mode; }, timeoutMs);
}

BOOL CTlxPcSetUpBaseDiscovery::bGetBase(int index, BASESETINFO& record) const {
  std::lock_guard lock(m_lock);
  // The index is a position in m_list, as returned by the find and wait calls.
  if (index < 0 || static_cast<size_t>(index) >= m_list.size()) return FALSE;
  // Copied under the lock, so later answers do not change the caller's copy.
  record = *m_list[static_cast<size_t>(index)];
  return TRUE;
}

int CTlxPcSetUpBaseDiscovery::nGetCount() const {
  std::lock_guard lock(m_lock);
  return static_cast<int>(m_list.size());
}

// The context is the object passed at attach. Messages that are not discovery events, or too short
// for the event, are ignored.
void CTlxPcSetUpBaseDiscovery::vOnDiscoveryEvent(void* context, const TLX_EVENT_MSG* message) {
  if (context == nullptr || message == nullptr || (message->eventId & EVENT_ID_DISCOVERY) == 0 ||
      message->length < sizeof(TLX_DISCOVERY_EVENT)) {
    return;
  }
  TLX_DISCOVERY_EVENT event;
  // The payload is copied into a local before its fields are read.
  std::memcpy(&event, message->payload, sizeof event);
  if (event.code != kAnswerCode || event.base == nullptr) return;
  static_cast<CTlxPcSetUpBaseDiscovery*>(context)->OnBaseFound(AnswerOf(*event.base));
}
