// CTlxPcWzdNetChecker: whether a host answers a TCP connect on a port, within
// a second for its name and a second for the connect. A name is looked up on
// a short-lived thread of its own, which may outlive a check that gave up
// waiting for it; the checker is therefore never deleted by its user but
// released (vRelease), and whichever of the user and the thread is last
// deletes it.
#pragma once

#include <netinet/in.h>

#include <mutex>
#include <string>

#include "mfc/cstring.h"
#include "win32/types.h"

// Looks a host name up: its first IPv4 address into `address` (network
// order); false when the name is not found.
using TlxPcWzdResolver = bool (*)(const std::string& host, in_addr_t* address);

class CTlxPcWzdNetChecker {
 public:
  CTlxPcWzdNetChecker();
  CTlxPcWzdNetChecker(const CTlxPcWzdNetChecker&) = delete;
  CTlxPcWzdNetChecker& operator=(const CTlxPcWzdNetChecker&) = delete;

  // Tests: the look-up the resolver thread runs (null: the system's).
  // Returns the one it replaces.
  static TlxPcWzdResolver SetResolver(TlxPcWzdResolver resolver);

  // Checks `host` (a dotted IPv4 address, which needs no look-up, or a name)
  // at `port`. TRUE when the check ran: bIsReachable then says whether the
  // connect succeeded. FALSE when it could not run: the name was not found
  // or not within the name time-out, a look-up of an earlier check still
  // runs, the port is not one of 1 to 65535, or no socket could be made.
  BOOL bCheckHostReachable(const CString& host, int port);
  BOOL bIsReachable() const { return m_bReachable; }
  // Starts looking `host` up on the resolver thread; the result is handed
  // over through the semaphore. FALSE when a look-up still runs or the
  // thread cannot be made.
  BOOL bStartResolve(const std::string& host);
  // The user is done with the checker: it is deleted now, or by the resolver
  // thread when that ends.
  void vRelease();

 protected:
  // Through vRelease only.
  virtual ~CTlxPcWzdNetChecker();
  // Whether the resolver thread still runs.
  bool bResolverRunning();

 private:
  static DWORD ResolverMain(void* self);

  // The thread's handle, null once it has ended; with the thread id, the
  // delete-when-done flag, the name result and the address under m_lock.
  HANDLE m_hThread = nullptr;
  DWORD m_dwThreadId = 0;
  DWORD m_nNameTimeoutMs = 1000;
  DWORD m_nConnectTimeoutMs = 1000;
  bool m_bDeleteWhenDone = false;
  HANDLE m_hSemaphore = nullptr;
  BOOL m_bReachable = FALSE;
  std::string m_strHost;  // written before the thread starts, read by it
  in_addr_t m_address = 0;
  int m_nNameResult = 0;  // 0 pending, 1 found, -1 not found
  std::mutex m_lock;
};
