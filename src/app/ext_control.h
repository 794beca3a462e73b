// CTlxPcAppExtControl: other programs steer the player with text commands
// over WM_COPYDATA (ext_command.h) and hear from it: the frame hands each
// command here, the command becomes the main-frame message the player's own
// windows post, or a reply to the sender, and the windows that subscribed get
// the notices of the connection and of an infra-red capture. User-interface
// thread.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "mfc/afxwin.h"

// The lParam of the connect and disconnect requests (WM_TLXAPP_CONNECT,
// WM_TLXAPP_DISCONNECT) that another program asked for; the player's own
// windows post 0.
inline constexpr LPARAM TLXAPP_EXT_REQUEST = 1;

// The panel as the commands ask it, and its capture calls (the remote
// control's learning, reported to a window with a message).
class CTlxPcAppExtPanel {
 public:
  virtual ~CTlxPcAppExtPanel() = default;
  // -1 none, 0 to 11 a TV channel, 12 and 13 the video inputs.
  virtual int nGetChIndex() = 0;
  virtual int nGetLastTvIndex() = 0;
  virtual BOOL bIsMuting() = 0;
  // The panel's level, 4200 to 10000.
  virtual long lGetVolume() = 0;
  virtual BOOL bIsRanMovie() = 0;
  virtual void vGetVersion(CString& version) = 0;
  // Each leaves the capture's error in *error when it fails.
  virtual BOOL bOpenCapture(HWND window, UINT message, int* error, BOOL flag) = 0;
  virtual BOOL bCloseCapture(int* error) = 0;
  virtual BOOL bStartCapture(int* error) = 0;
  virtual BOOL bCancelCapture(int* error) = 0;
};

// Where the commands go: the main frame's own messages, and the panel.
class CTlxPcAppExtHost {
 public:
  virtual ~CTlxPcAppExtHost() = default;
  virtual BOOL bPostToFrame(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Null while there is no panel: the commands that ask it do nothing.
  virtual CTlxPcAppExtPanel* pPanel() = 0;
};

class CTlxPcAppExtControl {
 public:
  explicit CTlxPcAppExtControl(CTlxPcAppExtHost& host) : m_host(host) {}

  // The main frame's window: the sender named in every reply and notice, and
  // the window a capture reports to.
  void vSetWindow(HWND frame) { m_hFrame = frame; }

  // Carries out the command in the block of `size` bytes (the text ends at
  // its first zero byte or at the block's end) from `sender` (null when the
  // message named none). A command this player does not know does nothing.
  // TRUE.
  BOOL bParseCommand(const void* data, size_t size, HWND sender);

  // Sends `text` (`length` bytes, -1 for all of it) with its terminator to
  // `window` as WM_COPYDATA (TLXAPP_COPYDATA_ID) from the frame. FALSE, and
  // nothing sent, for a null window.
  BOOL bSendReply(HWND window, const char* text, int length = -1);
  // Sends `text` to each subscriber that still exists, in the order they
  // subscribed; then forgets the ones that are gone, keeping the order of the
  // rest.
  void vBroadcastNotify(const char* text);
  void vNotifyConnected();
  void vNotifyDisconnected();
  // A learned code (`bytes`, `value` of them), as "CAPTURE:data=" with two
  // upper-case hex digits a byte; without bytes the capture's status `value`,
  // as "CAPTURE:error=<value>".
  void vNotifyCaptureData(WPARAM value, const BYTE* bytes);

  // The program that asked for the oldest connect or disconnect request still
  // on its way to the frame (null when it named no window); the frame takes
  // it as it handles that request.
  HWND hTakeRequester();
  // Tells `requester` that the panel refused its request: "Ravix:error=" and
  // the panel's error id.
  void vReplyRefused(HWND requester, int error);

  // The windows that subscribed, in order; one may stand more than once.
  const std::vector<HWND>& Subscribers() const { return m_subscribers; }

 private:
  void vChannel(const std::string& action, const std::string& value);
  void vVolume(const std::string& action, const std::string& value, HWND sender);
  void vRavix(const std::string& action, HWND sender);
  void vCapture(const std::string& action, HWND sender);
  void vNotify(const std::string& action, const std::string& value, HWND sender);
  void vReply(HWND window, const std::string& text) { bSendReply(window, text.c_str()); }
  void vPost(UINT message, WPARAM wParam, LPARAM lParam) { m_host.bPostToFrame(message, wParam, lParam); }

  CTlxPcAppExtHost& m_host;
  HWND m_hFrame = nullptr;
  std::vector<HWND> m_subscribers;
  // The senders of the connect and disconnect requests posted and not yet
  // handled, oldest first: the frame handles its messages in the order they
  // were posted.
  std::deque<HWND> m_requesters;
};
