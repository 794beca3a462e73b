#include "panel/speed_test.h"

#include <algorithm>
#include <climits>
#include <string>

#include "link/tlx_bcf_api.h"
#include "panel/bitrate_rules.h"
#include "panel/collaborators.h"
#include "win32/sockets.h"
#include "win32/text.h"

namespace {

constexpr const char* kMethod = "GET";
constexpr const char* kResource = "/tlx/speedtest?tm=1";
// What one receive takes at most.
constexpr size_t kReadBytes = 1024;
// "HTTP/1.1 200 ": the answer's status line as far as the byte after its code.
constexpr size_t kStatusBytes = 13;

// The base station granted the request: its answer is "200", the whole code,
// which a space or the line's end follows (the answer may end there too). A
// refusal (a 401 with its challenge, a 503 while it is busy) measures
// nothing, even when the base station closes the connection after it.
bool bGranted(const std::string& status) {
  return status.starts_with("HTTP/") && status.substr(8, 4) == " 200" &&
         (status.size() == kStatusBytes - 1 || status[kStatusBytes - 1] == ' ' ||
          status[kStatusBytes - 1] == '\r' || status[kStatusBytes - 1] == '\n');
}

}  // namespace

STlxPcPanelSpeedTestEnv TlxPcPanelSpeedTestDefaults() {
  return STlxPcPanelSpeedTestEnv{
      .nRequest = [](const char* host, int port, const char* method, const char* uri) {
        return TlxBcfApi().tlxRavixMgr_RequestAuthentication(host, port, method, uri);
      },
      .dwTickCount = [] { return TlxPcPanelGetCollaborators().pClock->GetTickCount(); },
  };
}

int TlxPcPanelSpeedRate(uint64_t bytes, DWORD elapsedMs) {
  if (elapsedMs == 0) return 0;
  // bytes * 8 would overflow only above 2^61 bytes; the rate is capped.
  const uint64_t rate = (std::min<uint64_t>(bytes, UINT64_MAX / 8) * 8) / elapsedMs;
  return static_cast<int>(std::min<uint64_t>(rate, INT_MAX));
}

int TlxPcPanelSpeedTest(const WCHAR* address, int port, int& rateKbps, const STlxPcPanelSpeedTestEnv& env) {
  using namespace tlx::win32;
  rateKbps = 0;
  const std::string host = NarrowText(address);
  const int fd = env.nRequest(host.c_str(), port, kMethod, kResource);
  // 0 is not a socket here (the authentication library is missing, and
  // descriptor 0 is the process's standard input).
  if (fd <= 0) return kPanelSpeedTestFailed;
  const Descriptor socket(fd);

  const DWORD start = env.dwTickCount();
  uint64_t total = 0;
  std::string status;
  char buffer[kReadBytes];
  for (;;) {
    const DWORD elapsed = env.dwTickCount() - start;
    if (elapsed >= env.dwDeadlineMs) return kPanelSpeedTestFailed;
    const DWORD wait = std::min(env.dwWaitLimitMs, env.dwDeadlineMs - elapsed);
    if (WaitReady(socket.get(), POLLIN, DeadlineAfter(wait)) != 1) return kPanelSpeedTestFailed;
    const long got = ReadSome(socket.get(), buffer, sizeof buffer, SocketClock::time_point::min());
    if (got < 0) return kPanelSpeedTestFailed;
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
    if (status.size() < kStatusBytes) {
      status.append(buffer, std::min(static_cast<size_t>(got), kStatusBytes - status.size()));
      if (status.size() == kStatusBytes && !bGranted(status)) return kPanelSpeedTestFailed;
    }
  }
  // An answer that ended before its status code was no measurement; one that
  // ended right after it has its code checked here.
  if (status.size() < kStatusBytes - 1 || !bGranted(status)) return kPanelSpeedTestFailed;
  const DWORD elapsed = env.dwTickCount() - start;
  if (elapsed == 0) return kPanelSpeedTestFailed;
  rateKbps = TlxPcPanelSpeedRate(total, elapsed);
  return kPanelSpeedTestOk;
}

CString TlxPcPanelSpeedTestText(int answer, int rateKbps, const CString& failure) {
  if (answer == kPanelSpeedTestOk) return PanelRateText(rateKbps);
  CString text;
  text.Format(failure.GetString(), answer);
  return text;
}
