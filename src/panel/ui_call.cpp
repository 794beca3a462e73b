#include "panel/ui_call.h"

#include "win32/threads.h"

namespace {

// (call, 0): a heap std::shared_ptr<SCall> the message owns.
constexpr UINT kRunCall = WM_APP + 0x63;

}  // namespace

struct CTlxPcPanelUiCall::SCall {
  explicit SCall(std::function<void()> w) : work(std::move(w)) {}
  std::function<void()> work;
  // Under the hand-over's lock: whether the call ended, and how many closes
  // there had been then.
  bool done = false;
  unsigned closesWhenDone = 0;
};

class CTlxPcPanelUiCall::CCallWnd : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kRunCall) return CWnd::WindowProc(message, wParam, lParam);
    const std::unique_ptr<std::shared_ptr<SCall>> call(reinterpret_cast<std::shared_ptr<SCall>*>(wParam));
    // Nothing of this window is touched once the call ran: a tear-down in a
    // loop the call runs may have destroyed it.
    Instance().vRunQueued(*call);
    return 0;
  }
};

CTlxPcPanelUiCall::CTlxPcPanelUiCall() = default;

CTlxPcPanelUiCall& CTlxPcPanelUiCall::Instance() {
  // Never destroyed: a call may still be running when the process ends.
  static auto* instance = new CTlxPcPanelUiCall;
  return *instance;
}

BOOL CTlxPcPanelUiCall::bOpen() {
  m_nUiThread.store(GetCurrentThreadId());
  {
    std::lock_guard lock(m_lock);
    if (m_hWnd != nullptr) return TRUE;
  }
  if (m_pWnd == nullptr) m_pWnd = std::make_unique<CCallWnd>();
  if (!m_pWnd->CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 0, 0, nullptr, 0)) return FALSE;
  std::lock_guard lock(m_lock);
  m_hWnd = m_pWnd->GetSafeHwnd();
  return TRUE;
}

void CTlxPcPanelUiCall::vClose() {
  {
    std::lock_guard lock(m_lock);
    if (m_hWnd == nullptr) return;
    m_hWnd = nullptr;
    ++m_nCloses;
  }
  m_changed.notify_all();
  // The calls still queued go with the window, unrun.
  m_pWnd->DestroyWindow();
}

BOOL CTlxPcPanelUiCall::bRun(std::function<void()> work) {
  if (GetCurrentThreadId() == m_nUiThread.load()) {
    work();
    return TRUE;
  }
  auto call = std::make_shared<SCall>(std::move(work));
  HWND window;
  unsigned closes;
  {
    std::lock_guard lock(m_lock);
    window = m_hWnd;
    closes = m_nCloses;
  }
  if (window == nullptr) return FALSE;
  auto message = std::make_unique<std::shared_ptr<SCall>>(call);
  const auto dispose = [](WPARAM wParam, LPARAM) { delete reinterpret_cast<std::shared_ptr<SCall>*>(wParam); };
  if (!::PostMessage(window, kRunCall, reinterpret_cast<WPARAM>(message.get()), 0, dispose)) return FALSE;
  message.release();
  std::unique_lock lock(m_lock);
  m_changed.wait(lock, [&] { return call->done || m_nCloses != closes; });
  // A call that ended after a close (inside a loop it ran) went unanswered.
  return call->done && call->closesWhenDone == closes ? TRUE : FALSE;
}

void CTlxPcPanelUiCall::vRunQueued(const std::shared_ptr<SCall>& call) {
  call->work();
  {
    std::lock_guard lock(m_lock);
    call->done = true;
    call->closesWhenDone = m_nCloses;
  }
  m_changed.notify_all();
}
