// The speed test: how fast the base station sends to the player. One
// authenticated request for the base station's speed-test resource, whose
// answer (header and body) is read until the base station closes the
// connection; the rate is the bytes received over the time taken. The
// quality dialog's button runs it, and the connect sequence runs it without
// the dialog to choose a bit rate.
#pragma once

#include <cstdint>
#include <functional>

#include "mfc/cstring.h"
#include "win32/types.h"

// What the test runs on: the authenticated request (a connected socket on
// which the request went out, -1 on failure, 0 when the authentication
// library is missing), the tick count in milliseconds (wrapping), the
// longest wait for the next bytes and the longest whole test.
struct STlxPcPanelSpeedTestEnv {
  std::function<int(const char* host, int port, const char* method, const char* uri)> nRequest;
  std::function<DWORD()> dwTickCount;
  DWORD dwWaitLimitMs = 5000;
  DWORD dwDeadlineMs = 30000;
};

inline constexpr int kPanelSpeedTestOk = 200;
inline constexpr int kPanelSpeedTestFailed = -1;

// The speed test's request and the panel's clock: the link library's
// authenticated request through its table and the tick count of the
// collaborator table's clock, with the limits above.
STlxPcPanelSpeedTestEnv TlxPcPanelSpeedTestDefaults();

// Measures the base station at `address` (sent as UTF-8) and `port`: 200
// with the rate in kbit/s when the base station answered 200 and closed the
// connection after sending; -1 with rate 0 when the request failed (a
// result of 0 or below: no descriptor is read or closed), the answer is not
// a 200 (a refusal) or ended before its status, a wait ran past its limit or
// failed, a receive failed, the whole test ran past its deadline, or no
// time passed.
// The socket is closed in every case. Blocks the calling thread for the
// test's length.
int TlxPcPanelSpeedTest(const WCHAR* address, int port, int& rateKbps, const STlxPcPanelSpeedTestEnv& env);

// kbit/s of `bytes` received in `elapsedMs` (above 0): bytes * 8 / ms,
// without overflow, at most INT_MAX.
int TlxPcPanelSpeedRate(uint64_t bytes, DWORD elapsedMs);

// What the quality dialog shows for a test: the rate as the dialog writes
// rates ("%d kbps") for answer 200, else `failure` (a text with one "%d")
// with the answer.
CString TlxPcPanelSpeedTestText(int answer, int rateKbps, const CString& failure);
