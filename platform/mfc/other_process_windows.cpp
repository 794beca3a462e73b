// Windows of other processes, reached through their copy-data endpoints, and
// the handle forms of ShowWindow and SetActiveWindow that serve them and this
// process's windows alike.
#include <map>
#include <memory>
#include <mutex>

#include "mfc/copy_data_window.h"
#include "mfc/internal/message_pump.h"
#include "mfc/internal/other_process_windows.h"
#include "mfc/internal/window_table.h"
#include "mfc/wnd.h"
#include "win32/copy_data.h"
#include "win32/text.h"

namespace tlx::mfc {
namespace {

// What stands for a window of another process in the window table: it takes
// no message of its own.
class OtherProcessWindow : public CWnd {
 public:
  explicit OtherProcessWindow(HWND handle) { m_hWnd = handle; }
  LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

// The windows of other processes found so far, one handle per endpoint. A
// process finds few, and they last as long as it does.
struct OtherWindows {
  std::mutex lock;
  std::map<HWND, win32::CopyDataAddress> addresses;
  std::vector<std::unique_ptr<OtherProcessWindow>> windows;
};

OtherWindows& Others() {
  static auto* others = new OtherWindows();
  return *others;
}

}  // namespace

HWND FindWindowOfOtherProcess(const WCHAR* title) {
  win32::CopyDataAddress found;
  if (title == nullptr || !win32::FindCopyDataEndpoint(nullptr, win32::NarrowText(title).c_str(), &found)) {
    return nullptr;
  }
  OtherWindows& others = Others();
  std::lock_guard lock(others.lock);
  for (const auto& [handle, address] : others.addresses) {
    if (win32::SameCopyDataAddress(address, found)) return handle;
  }
  WindowState state;
  state.topLevel = false;
  state.text = FromWide(title);
  auto window = std::make_unique<OtherProcessWindow>(nullptr);
  const HWND handle = RegisterWindow(window.get(), state);
  window->m_hWnd = handle;
  others.addresses.emplace(handle, found);
  others.windows.push_back(std::move(window));
  return handle;
}

bool OtherProcessRequest(HWND hwnd, UINT request, LPARAM value, LRESULT* answer) {
  win32::CopyDataAddress address;
  {
    OtherWindows& others = Others();
    std::lock_guard lock(others.lock);
    const auto found = others.addresses.find(hwnd);
    if (found == others.addresses.end()) return false;
    address = found->second;
  }
  *answer = 0;
  if (!win32::SendCopyDataRequest(address, request, value, win32::kCopyDataDefaultTimeoutMs, answer)) *answer = 0;
  return true;
}

}  // namespace tlx::mfc

using namespace tlx::mfc;

BOOL ShowWindow(HWND hwnd, int command) {
  if (LRESULT answer = 0; OtherProcessRequest(hwnd, kWindowRequestShow, command, &answer)) {
    return answer != 0 ? TRUE : FALSE;
  }
  WindowState state;
  if (!ReadWindowState(hwnd, &state)) return FALSE;
  if (OnGuiThread()) {
    CWnd* wnd = LookupWindow(hwnd);
    return wnd != nullptr ? wnd->ShowWindow(command) : FALSE;
  }
  RunOnGui([hwnd, command] {
    if (CWnd* wnd = LookupWindow(hwnd)) wnd->ShowWindow(command);
  });
  return state.visible ? TRUE : FALSE;
}

HWND SetActiveWindow(HWND hwnd) {
  if (LRESULT answer = 0; OtherProcessRequest(hwnd, kWindowRequestActivate, 0, &answer)) return nullptr;
  AssertGuiThread();
  CWnd* wnd = LookupWindow(hwnd);
  CWnd* old = wnd != nullptr ? wnd->SetActiveWindow() : nullptr;
  return old != nullptr ? old->GetSafeHwnd() : nullptr;
}
