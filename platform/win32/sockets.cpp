/*
 * Wraps POSIX sockets with connect, send and receive calls that stop at a Deadline. Each call
 * tries the operation without blocking first. On EAGAIN, or on a connect still under way, it waits
 * with poll through WaitReady and PollUntil. MillisecondsLeft turns the Deadline into a poll
 * time-out, and Deadline::max() becomes -1, meaning no limit. Results are errno values with 0 for
 * success, except ReadSome, which returns a byte count or -1 with errno set. ConnectWithin makes
 * the socket non-blocking for the attempt and puts the caller's flags back afterwards.
 */
#include "win32/sockets.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace tlx::win32 {
namespace {

// Waits for a non-blocking connect in progress and reads its outcome.
int AwaitConnect(int socket, Deadline deadline) {
  // WaitReady gives 1 once the socket is writable, 0 at the deadline, and -1 with errno set on
  // failure.
  const int ready = WaitReady(socket, POLLOUT, deadline);
  if (ready == 0) return ETIMEDOUT;
  if (ready < 0) return errno;
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  if (error != 0) return error;
  // A connect cut short by WakeBlocked can leave no error behind.
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  return getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 ? 0 : ECONNABORTED;
}

// A Unix-domain connect refused for a full queue cannot be polled for; a
// blocking connect with a send time-out waits for room in the queue instead.
int ConnectUnixWaiting(int socket, int flags, const sockaddr* address, socklen_t length, Deadline deadline) {
  timeval saved{};
  socklen_t savedLength = sizeof saved;
  if (getsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &saved, &savedLength) != 0) return errno;
  // The blocking connect uses SO_SNDTIMEO as its timer, so O_NONBLOCK is cleared here;
  // ConnectWithin restores the original flags afterwards.
  if (fcntl(socket, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  int error = EAGAIN;
  // EAGAIN means the send time-out ran out with the queue still full, and EINTR means a signal
  // arrived; both retry with a fresh time-out cut from the same deadline.
  while (error == EAGAIN || error == EINTR) {
    const int left = MillisecondsLeft(deadline);
    if (left == 0) {
      error = ETIMEDOUT;
      break;
    }
    // A zero send time-out means no limit, which is what -1 asks for.
    const timeval wait = left < 0 ? timeval{} : timeval{left / 1000, (left % 1000) * 1000};
    if (setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) != 0) {
      error = errno;
      break;
    }
    error = connect(socket, address, length) == 0 ? 0 : errno;
    // An in-progress result from the blocking call is folded into EAGAIN, so the loop tries again
    // until the deadline passes.
    if (error == EINPROGRESS) error = EAGAIN;
  }
  // The saved time-out is put back whatever the outcome; a failure of this call is not reported.
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &saved, sizeof saved);
  return error;
}

}  // namespace

Deadline DeadlineAfter(uint32_t milliseconds) {
  // 0xFFFFFFFF milliseconds means no deadline; every other value, 0 included, counts from now.
  if (milliseconds == 0xFFFFFFFF) return Deadline::max();
  return SocketClock::now() + std::chrono::milliseconds(milliseconds);
}

void Descriptor::reset(int fd) {
  // Resetting to the descriptor already held does not close it; a negative fd_ means none is held.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

Descriptor OpenSocket(int domain, int type, int protocol) {
  // SOCK_CLOEXEC stops the descriptor from passing to exec'd programs; a failed socket() leaves -1
  // in the Descriptor.
  return Descriptor(::socket(domain, type | SOCK_CLOEXEC, protocol));
}

void WakeBlocked(int socket) { ::shutdown(socket, SHUT_RDWR); }

int MillisecondsLeft(Deadline deadline) {
  if (deadline == Deadline::max()) return -1;
  // Rounded up, so a wait of a millisecond or less still waits.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SocketClock::now()).count();
  if (left <= 0) return 0;
  // Clamped, because poll takes an int time-out.
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

int PollUntil(pollfd* entries, nfds_t count, Deadline deadline) {
  for (;;) {
    // Each retry after EINTR recomputes the time-out, so signals cannot stretch the wait past the
    // deadline.
    const int ready = poll(entries, count, MillisecondsLeft(deadline));
    if (ready >= 0 || errno != EINTR) return ready;
  }
}

int WaitReady(int socket, short events, Deadline deadline) {
  pollfd entry{socket, events, 0};
  const int ready = PollUntil(&entry, 1, deadline);
  // Any positive count becomes 1. Error events also count as ready, so the next socket call
  // reports the error itself.
  return ready > 0 ? 1 : ready;
}

int ConnectWithin(int socket, const sockaddr* address, socklen_t length, Deadline deadline) {
  const int flags = fcntl(socket, F_GETFL);
  if (flags < 0) return errno;
  // O_NONBLOCK is set only when missing; `flags` keeps the caller's mode for the restore at the
  // end.
  if ((flags & O_NONBLOCK) == 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) return errno;
  int error = connect(socket, address, length) == 0 ? 0 : errno;
  // EALREADY: an earlier connect on this socket is still under way.
  if (error == EINPROGRESS || error == EINTR || error == EALREADY) {
    error = AwaitConnect(socket, deadline);
  } else if (error == EAGAIN && address->sa_family == AF_UNIX) {
    // Only Unix-domain sockets get the blocking retry; other families return EAGAIN unchanged.
    error = ConnectUnixWaiting(socket, flags, address, length, deadline);
  }
  // A restore failure is reported only when the connect succeeded, so an earlier error is kept.
  if (fcntl(socket, F_SETFL, flags) != 0 && error == 0) error = errno;
  return error;
}

int WriteAll(int socket, const void* data, size_t size, Deadline deadline) {
  const auto* bytes = static_cast<const char*>(data);
  for (;;) {
    // Sent even when empty: on a datagram socket that is a message of its own.
    const ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) {
      bytes += sent;
      size -= static_cast<size_t>(sent);
      if (size == 0) return 0;
      // A zero-byte send while data remains is treated as a closed peer rather than looped on.
      if (sent == 0) return EPIPE;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    const int ready = WaitReady(socket, POLLOUT, deadline);
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0) return errno;
  }
}

int ReadAll(int socket, void* data, size_t size, Deadline deadline) {
  auto* bytes = static_cast<char*>(data);
  // A size of 0 returns 0 at once without calling recv.
  while (size > 0) {
    const ssize_t got = recv(socket, bytes, size, MSG_DONTWAIT);
    if (got > 0) {
      bytes += got;
      size -= static_cast<size_t>(got);
      continue;
    }
    // End of stream before every byte arrived is reported as ECONNRESET; the bytes already read
    // stay in the buffer.
    if (got == 0) return ECONNRESET;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    const int ready = WaitReady(socket, POLLIN, deadline);
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0) return errno;
  }
  return 0;
}

long ReadSome(int socket, void* data, size_t size, Deadline deadline) {
  for (;;) {
    const ssize_t got = recv(socket, data, size, MSG_DONTWAIT);
    // Returns as soon as any data, or 0 at end of stream, is available; it does not try to fill
    // the buffer.
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    const int ready = WaitReady(socket, POLLIN, deadline);
    if (ready == 0) {
      // errno is set so callers see the time-out the same way as other failures.
      errno = ETIMEDOUT;
      return -1;
    }
    if (ready < 0) return -1;
  }
}

namespace {

int GrantedReceiveBuffer(int socket) {
  int granted = 0;
  socklen_t length = sizeof granted;
  if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0) return -1;
  // The value read back can differ from the request, so callers receive the size actually granted.
  return granted;
}

}  // namespace

int SetReceiveBuffer(int socket, int bytes) {
  if (setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0) return -1;
  return GrantedReceiveBuffer(socket);
}

int SetLargeReceiveBuffer(int socket, int bytes) {
  if (setsockopt(socket, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) == 0) return GrantedReceiveBuffer(socket);
  // SO_RCVBUFFORCE needs privilege; on EPERM the ordinary, system-capped request is made instead.
  if (errno != EPERM) return -1;
  return SetReceiveBuffer(socket, bytes);
}

}  // namespace tlx::win32
