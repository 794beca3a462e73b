// Learning infra-red codes with the base station's receiver: the session
// turns the link library's learning callback into messages for one window.
//
// The messages: a learned code comes as wParam = its length and lParam = a
// copy of its bytes made for that message; a status of the learning (the link
// library's numbers: 2 learning failed, 3 stopping failed, 4 and 5 data
// errors, 6 no answer) as wParam = the status and lParam = 0. The receiver
// copies what it needs from a code and frees the copy with
// RcnCaptureSession::FreePostedCode; a message that is never delivered (its
// window went first) frees its copy itself.
#pragma once

#include <mutex>

#include "mfc/afxwin.h"

// The custom remote window's and the find-remote dialog's capture messages.
inline constexpr UINT WM_TLXRCN_CAPTURE = WM_USER + 0x400;
inline constexpr UINT WM_TLXRCN_FINDCAPTURE = WM_USER + 0x500;

class RcnCaptureSession {
 public:
  // Aimed at `window` with `message`; a null window receives nothing.
  RcnCaptureSession(HWND window, UINT message);
  // Stops the learning (waiting for the base station's answer), whether or
  // not the session was opened.
  virtual ~RcnCaptureSession();
  RcnCaptureSession(const RcnCaptureSession&) = delete;
  RcnCaptureSession& operator=(const RcnCaptureSession&) = delete;

  // Starts learning (flag non-zero: the codes come sealed). FALSE with the
  // link library's result as the last error when it fails.
  BOOL Open(BOOL flag);
  // Stops learning.
  BOOL Close();
  // Asks for one code.
  BOOL Start();
  // Gives up the code asked for.
  BOOL Cancel();

  // The last non-zero result of a call above, or the last status reported.
  int GetLastError() const;
  // Aims the messages that follow at another window and message.
  void SetTarget(HWND window, UINT message);

  // What the link library reports, on its own thread: kind 0 a learned code
  // (`value` bytes at `data`), kind 1 a status (`value`); other kinds are
  // ignored. Posts the message described above; always 0.
  virtual int OnLearnEvent(int kind, const unsigned char* data, int value);

  // Frees the copy of a code that came as lParam of a capture message.
  static void FreePostedCode(LPARAM code);

 private:
  // Keeps a non-zero result as the last error; TRUE for 0.
  BOOL Kept(int result);

  mutable std::mutex lock_;  // the fields below, read by the link library's thread
  int lastError_ = 0;
  HWND window_;
  UINT message_;
};
