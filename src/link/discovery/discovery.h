// Discovery of base stations on the local network: one SEARCH datagram per
// usable interface to the search port, and the task "tDiscovery" that
// collects the NOTIFY answers on the reply socket and the interface sockets
// until a whole time-out passes without a datagram. Each complete answer goes
// to the reporter, in the order the answers came, on the task
// "tDiscoveryReport": the collecting never waits for the reporter, so a
// burst of answers is not lost while the reporter is busy. The sockets that
// hear answers have a receive buffer as large as the system grants for a
// burst. Ports come from the link library's port table.
#pragma once

#include "link/tlx_bcf.h"
#include "win32/types.h"

namespace tlx::link {

// Called on "tDiscoveryReport" for each complete answer, with the interface it came
// on (-1: the reply socket), the record, valid during the call only, and an
// event that a stop of the search signals: a reporter that waits ends its
// wait on it, so a stop never waits for the reporter.
using TlxDiscoveryReporter = void (*)(int ifIndex, const TLX_DISCOVERED_BASE* base, HANDLE stopped);

// Reads the player's model, binds the reply socket, sends the SEARCH on each
// interface and starts the task; timeoutMs 0 or less means 5000. -1, with
// nothing changed, while a search runs; -1 when no reply port can be bound.
int tlxDiscoveryStart(int timeoutMs);
// Ends both tasks (the collecting one is woken and ended before its sockets
// close); answers not reported yet are dropped. 0.
int tlxDiscoveryStop();
// Binds the reply port (with the retries of a start), keeps it `ms`
// milliseconds and closes it; the port bound is the one the next search
// answers on. 0, or -1 when no port could be bound.
int tlxDiscoveryHoldPort(int ms);
// The reporter; null removes it.
void tlxDiscoverySetReporter(TlxDiscoveryReporter reporter);
// True while a search runs: answers are collected or not all reported yet.
bool tlxDiscoveryRunning();
// The port the last bind took (the port table's reply port before any).
int tlxDiscoveryReplyPort();

// The receive buffer, in bytes, the kernel granted the reply socket of the
// last search as it reports it (0 before any search, -1 when none could be
// set).
int tlxDiscoveryReceiveBuffer();

}  // namespace tlx::link
