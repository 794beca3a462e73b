#include "panel/panel_clock.h"

#include "win32/timing.h"

namespace {

class CTlxPcPanelSystemClock final : public CTlxPcPanelClock {
 public:
  DWORD GetTickCount() override { return ::GetTickCount(); }
  void Sleep(DWORD ms) override { ::Sleep(ms); }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) override {
    return ::SetTimer(nullptr, id, elapseMs, proc);
  }
  BOOL KillTimer(UINT_PTR id) override { return ::KillTimer(nullptr, id); }
};

}  // namespace

CTlxPcPanelClock& TlxPcPanelSystemClock() {
  // Never destroyed: the controller and mouse-poll threads may still use it
  // while the process ends.
  static auto* clock = new CTlxPcPanelSystemClock();
  return *clock;
}
