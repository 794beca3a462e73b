// CTlxPcSetUpBaseDiscovery: collects the base stations that answer the link
// library's discovery into a list of records, one per base station, so the
// settings can look one up by base id, address or mode.
//
// Answers arrive on the link library's event thread, which alone fills the
// records; the user-interface thread starts, stops and searches. The list
// and every record in it are guarded by the collector's lock; no lock is
// held while OnBaseUpdated runs.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "link/tlx_bcf.h"
#include "mfc/cstring.h"
#include "settings/tlx_pc_setup_base_set_info.h"
#include "win32/types.h"

// One discovery answer as the collector takes it.
struct BASEDISCOVERYINFO {
  CString strIpAddr;  // the sender's address
  int nPort = 0;      // its stream port
  int nBaseMode = 0;  // 0 normal, 1 registration, 2 setup, 3 other
  CString strModelName;
  CString strVersion;
  bool bDDNSEnable = false;
  CString strRavixHost;  // its dynamic-DNS host name
  CString strBaseId;
  CString strURL;
  CString strNickName;
  CString strNonce;
  int nNACResult = 0;  // the network test line's second number
  int nNACValue = 0;   // its first number
  int nNetInfo = 0;    // the network interface
};

class CTlxPcSetUpBaseDiscovery {
 public:
  // How often the waits look again.
  static constexpr DWORD kPollMs = 10;

  CTlxPcSetUpBaseDiscovery();
  // Stops a running collector and frees the records. A subclass whose
  // OnBaseUpdated does something stops the collector in its own destructor,
  // so no answer reaches it while it is being destroyed.
  virtual ~CTlxPcSetUpBaseDiscovery();
  CTlxPcSetUpBaseDiscovery(const CTlxPcSetUpBaseDiscovery&) = delete;
  CTlxPcSetUpBaseDiscovery& operator=(const CTlxPcSetUpBaseDiscovery&) = delete;

  // Takes one answer while running: the record of the same base station
  // (BASESETINFO::CreateKey of the answer's base id, address and port) is
  // filled from it, or a new one appended; then OnBaseUpdated with it.
  virtual void OnBaseFound(const BASEDISCOVERYINFO& answer);
  // Starts collecting: TRUE when running already; FALSE, attaching nothing,
  // when another discovery holds the reply port or the answers cannot be
  // received; else the search starts with `arg` (the link library's wait in
  // milliseconds) and TRUE.
  virtual BOOL bStartBaseDiscovery(int arg);
  // Stops a running collector; once it returns no answer is taken. The
  // records stay.
  virtual void vStopBaseDiscovery();
  // Called on the event thread after each answer with the record it filled,
  // outside the lock. The record is the collector's and stays valid until the
  // collector is destroyed; only the event thread changes it.
  virtual void OnBaseUpdated(BASESETINFO* record);

  // The index of the first record with that base id (case-sensitive),
  // address (case-sensitive) or mode; -1 when none.
  int nFindByBaseId(const CString& baseId) const;
  int nFindByAddress(const CString& address) const;
  int nFindByMode(int mode) const;
  // The same, looking again every kPollMs until it finds one or `timeoutMs`
  // passed since the first look; -1 then.
  int nWaitByBaseId(const CString& baseId, DWORD timeoutMs) const;
  int nWaitByAddress(const CString& address, DWORD timeoutMs) const;
  int nWaitByMode(int mode, DWORD timeoutMs) const;

  // A copy of record `index`; FALSE for an index outside the list.
  BOOL bGetBase(int index, BASESETINFO& record) const;
  int nGetCount() const;

  // The event callback: code 0 with a record is an answer; every other
  // payload (the release code 255, a null record, a short payload) is
  // ignored.
  static void vOnDiscoveryEvent(void* context, const TLX_EVENT_MSG* message);

 private:
  template <typename Match>
  int nFind(Match match) const;
  template <typename Match>
  int nWait(Match match, DWORD timeoutMs) const;

  std::vector<std::unique_ptr<BASESETINFO>> m_list;
  mutable std::mutex m_lock;
  std::atomic<bool> m_bRunning;
};
