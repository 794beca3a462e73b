// A window for the capture messages: it keeps what each brought, copying a
// code's bytes and freeing the copy as every receiver must.
#pragma once

#include <string>
#include <vector>

#include "remote/rcn_capture_session.h"
#include "support/gui_app.h"

namespace rcn_test {

class CaptureWnd : public mfc_test::RecordingWnd {
 public:
  struct Got {
    UINT message;
    WPARAM wParam;
    std::string code;  // empty for a status
    bool operator==(const Got&) const = default;
  };
  std::vector<Got> got;

  // Lets the event loop run until `count` messages came; false after the
  // time-out.
  bool WaitFor(size_t count) {
    return mfc_test::PumpUntil([&] { return got.size() >= count; });
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_TLXRCN_CAPTURE && message != WM_TLXRCN_FINDCAPTURE) {
      return RecordingWnd::WindowProc(message, wParam, lParam);
    }
    if (lParam == 0) {
      got.push_back({message, wParam, {}});
      return 0;
    }
    got.push_back({message, wParam, std::string(reinterpret_cast<const char*>(lParam), wParam)});
    RcnCaptureSession::FreePostedCode(lParam);
    return 0;
  }
};

}  // namespace rcn_test
