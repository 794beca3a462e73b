#include "remote/rcn_capture_session.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "link/tlx_bcf_api.h"

namespace {

// The plain function the link library calls: hands the event to the session
// given as the user value.
int tlxRcnCaptureCallback(int what, intptr_t data, int value, intptr_t user) {
  auto* session = reinterpret_cast<RcnCaptureSession*>(user);
  if (session == nullptr) return 0;
  return session->OnLearnEvent(what, reinterpret_cast<const unsigned char*>(data), value);
}

constexpr int kLearnedCode = 0;
constexpr int kLearnStatus = 1;

}  // namespace

RcnCaptureSession::RcnCaptureSession(HWND window, UINT message) : window_(window), message_(message) {}

RcnCaptureSession::~RcnCaptureSession() { Kept(TlxBcfApi().tlxUiRcomMgr_StopLearning(1)); }

BOOL RcnCaptureSession::Open(BOOL flag) {
  return Kept(TlxBcfApi().tlxUiRcomMgr_StartLearning(tlxRcnCaptureCallback, flag != FALSE ? 1 : 0,
                                                     reinterpret_cast<intptr_t>(this)));
}

BOOL RcnCaptureSession::Close() { return Kept(TlxBcfApi().tlxUiRcomMgr_StopLearning(1)); }

BOOL RcnCaptureSession::Start() { return Kept(TlxBcfApi().tlxUiRcomMgr_StartCapture()); }

BOOL RcnCaptureSession::Cancel() { return Kept(TlxBcfApi().tlxUiRcomMgr_StopCapture()); }

int RcnCaptureSession::GetLastError() const {
  std::lock_guard guard(lock_);
  return lastError_;
}

void RcnCaptureSession::SetTarget(HWND window, UINT message) {
  std::lock_guard guard(lock_);
  window_ = window;
  message_ = message;
}

BOOL RcnCaptureSession::Kept(int result) {
  if (result == 0) return TRUE;
  std::lock_guard guard(lock_);
  lastError_ = result;
  return FALSE;
}

int RcnCaptureSession::OnLearnEvent(int kind, const unsigned char* data, int value) {
  // Posting under the lock: once SetTarget returns, nothing more goes to the
  // window it replaced.
  std::lock_guard guard(lock_);
  if (kind == kLearnStatus) {
    lastError_ = value;
    if (window_ != nullptr) PostMessage(window_, message_, static_cast<WPARAM>(value), 0);
    return 0;
  }
  // A code without bytes would read as a status: it is not passed on.
  if (kind != kLearnedCode || window_ == nullptr || data == nullptr || value <= 0) return 0;
  // Each message carries its own copy: the link library reuses its buffer for
  // the next code, which may come before this message is handled.
  auto* copy = new (std::nothrow) uint8_t[static_cast<size_t>(value)];
  if (copy == nullptr) return 0;
  std::memcpy(copy, data, static_cast<size_t>(value));
  const LPARAM code = reinterpret_cast<LPARAM>(copy);
  if (!PostMessage(window_, message_, static_cast<WPARAM>(value), code,
                   [](WPARAM, LPARAM undelivered) { FreePostedCode(undelivered); })) {
    FreePostedCode(code);
  }
  return 0;
}

void RcnCaptureSession::FreePostedCode(LPARAM code) { delete[] reinterpret_cast<uint8_t*>(code); }
