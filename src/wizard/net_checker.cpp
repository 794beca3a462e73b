/*
 * Checks whether a host takes a TCP connect on a port. A dotted address is used as it is; a name
 * goes to a resolver thread that bStartResolve starts and ResolverMain runs, and the check waits
 * on the semaphore for at most the name time-out before it reads the result under m_lock. The
 * resolver thread and vRelease test m_hThread and set or read m_bDeleteWhenDone under that same
 * lock, so whichever of them finds the other done deletes the checker. The look-up function sits
 * in an atomic that tests may swap.
 */
#include "wizard/net_checker.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <atomic>
#include <cerrno>

#include "win32/sockets.h"
#include "win32/synch.h"
#include "win32/threads.h"

namespace {

// getaddrinfo is safe on any thread, where gethostbyname is not.
bool SystemResolver(const std::string& host, in_addr_t* address) {
  // Only IPv4 stream results are asked for, so the first entry's address fits the in_addr_t
  // out-parameter as a sockaddr_in.
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return true;
}

// ResolverMain loads this once per look-up, so a resolver swapped in by SetResolver applies from
// the next look-up on.
std::atomic<TlxPcWzdResolver> g_resolver{SystemResolver};

}  // namespace

// Initial count 0 and maximum 1: at most one finished look-up waits to be taken. If creation fails
// the handle stays null; bStartResolve then refuses every name, while dotted addresses still get
// checked.
CTlxPcWzdNetChecker::CTlxPcWzdNetChecker() : m_hSemaphore(CreateSemaphore(nullptr, 0, 1, nullptr)) {}

CTlxPcWzdNetChecker::~CTlxPcWzdNetChecker() {
  if (m_hThread != nullptr) CloseHandle(m_hThread);
  if (m_hSemaphore != nullptr) CloseHandle(m_hSemaphore);
}

TlxPcWzdResolver CTlxPcWzdNetChecker::SetResolver(TlxPcWzdResolver resolver) {
  // A null argument puts the system resolver back, so ResolverMain never loads a null function.
  return g_resolver.exchange(resolver != nullptr ? resolver : SystemResolver);
}

BOOL CTlxPcWzdNetChecker::bCheckHostReachable(const CString& host, int port) {
  // Cleared first, so every FALSE return leaves bIsReachable FALSE.
  m_bReachable = FALSE;
  if (port < 1 || port > 65535) return FALSE;
  const std::string name = host.ToUtf8();
  // inet_addr gives INADDR_NONE for anything that is not a dotted address, such as a host name,
  // which then goes to the resolver thread.
  in_addr_t address = inet_addr(name.c_str());
  if (address == INADDR_NONE) {
    // On a time-out the thread runs on: m_hThread stays set, so later checks of names fail at
    // bStartResolve until it ends, and the count it leaves is consumed by the next start.
    if (!bStartResolve(name) || WaitForSingleObject(m_hSemaphore, m_nNameTimeoutMs) != WAIT_OBJECT_0) return FALSE;
    std::lock_guard lock(m_lock);
    // -1 means the resolver did not find the name.
    if (m_nNameResult != 1) return FALSE;
    address = m_address;
  }
  tlx::win32::Descriptor socket = tlx::win32::OpenSocket(AF_INET, SOCK_STREAM);
  if (!socket) return FALSE;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = address;
  // The connect runs without blocking and gives up at the connect time-out;
  // a refused one ends at once.
  const int error = tlx::win32::ConnectWithin(socket.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to,
                                              tlx::win32::DeadlineAfter(m_nConnectTimeoutMs));
  // EISCONN also counts as a finished connect.
  m_bReachable = error == 0 || error == EISCONN;
  // TRUE means the check ran; an unreachable host still returns TRUE with m_bReachable FALSE.
  return TRUE;
}

BOOL CTlxPcWzdNetChecker::bStartResolve(const std::string& host) {
  if (m_hSemaphore == nullptr) return FALSE;
  std::lock_guard lock(m_lock);
  // One look-up at a time: a thread left over from a check that gave up blocks new ones.
  if (m_hThread != nullptr) return FALSE;
  m_strHost = host;
  m_nNameResult = 0;
  // A count left by a look-up whose check had given up is consumed.
  WaitForSingleObject(m_hSemaphore, 0);
  // The lock held here is also taken by the thread at its end, so the thread cannot close and
  // clear m_hThread before this function has stored it and returned.
  m_hThread = CreateThread(nullptr, 0, &CTlxPcWzdNetChecker::ResolverMain, this, CREATE_SUSPENDED, &m_dwThreadId);
  if (m_hThread == nullptr) return FALSE;
  ResumeThread(m_hThread);
  return TRUE;
}

DWORD CTlxPcWzdNetChecker::ResolverMain(void* self) {
  auto* checker = static_cast<CTlxPcWzdNetChecker*>(self);
  in_addr_t address = 0;
  // m_strHost is read without the lock; bStartResolve writes it before the thread starts and never
  // while one runs.
  const bool found = g_resolver.load()(checker->m_strHost, &address);
  bool deleteNow = false;
  {
    // The thread's end and its test of the delete-when-done flag are one
    // step against vRelease's test and set: exactly one side deletes.
    std::lock_guard lock(checker->m_lock);
    checker->m_nNameResult = found ? 1 : -1;
    checker->m_address = address;
    // The result, the count, the cleared handle and the read of the flag all happen under one
    // lock, so vRelease sees either a running thread or a finished one, never half of each.
    ReleaseSemaphore(checker->m_hSemaphore, 1, nullptr);
    CloseHandle(checker->m_hThread);
    checker->m_hThread = nullptr;
    deleteNow = checker->m_bDeleteWhenDone;
  }
  // Deleted only after the guard has released m_lock, since the mutex is a member of the object
  // being deleted.
  if (deleteNow) delete checker;
  return 0;
}

void CTlxPcWzdNetChecker::vRelease() {
  bool deleteNow = false;
  {
    std::lock_guard lock(m_lock);
    // No thread left: the user deletes now; otherwise the flag tells the thread to delete when it
    // ends.
    deleteNow = m_hThread == nullptr;
    m_bDeleteWhenDone = !deleteNow;
  }
  if (deleteNow) delete this;
}

bool CTlxPcWzdNetChecker::bResolverRunning() {
  std::lock_guard lock(m_lock);
  return m_hThread != nullptr;
}
