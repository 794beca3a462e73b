/*
 * Turns text commands from other programs into main-frame messages, replies and notices.
 * bParseCommand splits a command with ParseExtCommand and hands it, by group, to one handler. That
 * handler either posts through the host, or reads the panel and answers the sender with
 * bSendReply. Connect and disconnect requests leave their sender queued until the frame takes it
 * with hTakeRequester, and vReplyRefused answers a refusal. Windows that send Notify:set join
 * m_subscribers, which vBroadcastNotify walks for the connection and capture notices.
 */
#include "app/ext_control.h"

#include <algorithm>
#include <cstdio>

#include "app/ext_command.h"
#include "common/tlx_pc_cmn_app_messages.h"
#include "win32/text.h"

namespace {

// The channel indices of the two video inputs; below them the TV channels.
constexpr int kVideo1 = 12;
constexpr int kVideo2 = 13;
constexpr int kLastTvChannel = 11;

// WM_TLXAPP_SETCHINDEX's kinds.
constexpr WPARAM kSelectIndex = 0;
// Only kSelectIndex carries an index in lParam; the two step kinds post 0.
constexpr WPARAM kNextChannel = 1;
constexpr WPARAM kPreviousChannel = 2;

// Replies spell booleans as 1 or 0, so any nonzero BOOL reads as 1.
std::string Flag(BOOL value) { return value ? "1" : "0"; }

}  // namespace

BOOL CTlxPcAppExtControl::bParseCommand(const void* data, size_t size, HWND sender) {
  STLXAPP_EXT_COMMAND command;
  // A block without ':' is dropped silently, and the caller still gets TRUE, just as for unknown
  // groups and actions.
  if (!ParseExtCommand(data, size, &command)) return TRUE;
  if (command.group == "TV-CHANNEL") {
    vChannel(command.action, command.value);
  } else if (command.group == "TV-VOLUME") {
    vVolume(command.action, command.value, sender);
  } else if (command.group == "Ravix") {
    vRavix(command.action, sender);
  } else if (command.group == "RMCON") {
    if (command.action == "quickresp") vPost(WM_TLXAPP_REMOTEBUTTON, 1, 1);
  } else if (command.group == "CAPTURE") {
    vCapture(command.action, sender);
  } else if (command.group == "Misc") {
    // The version reply goes out only while a panel exists, converted from UTF-16 to UTF-8 for the
    // byte reply.
    CTlxPcAppExtPanel* panel = m_host.pPanel();
    if (command.action == "get" && panel != nullptr) {
      CString version;
      panel->vGetVersion(version);
      vReply(sender, "Misc:version=" + tlx::win32::Utf16ToUtf8(version.GetString()));
    }
  } else if (command.group == "Notify") {
    vNotify(command.action, command.value, sender);
  }
  return TRUE;
}

void CTlxPcAppExtControl::vChannel(const std::string& action, const std::string& value) {
  if (action == "up") {
    vPost(WM_TLXAPP_SETCHINDEX, kNextChannel, 0);
  } else if (action == "down") {
    vPost(WM_TLXAPP_SETCHINDEX, kPreviousChannel, 0);
  } else if (action == "video1") {
    vPost(WM_TLXAPP_SETCHINDEX, kSelectIndex, kVideo1);
  } else if (action == "video2") {
    vPost(WM_TLXAPP_SETCHINDEX, kSelectIndex, kVideo2);
  } else if (action == "index") {
    const int index = ExtCommandNumber(value);
    // A value without digits reads as 0 and so selects channel 0; a negative value or one above 11
    // posts nothing.
    if (index >= 0 && index <= kLastTvChannel) vPost(WM_TLXAPP_SETCHINDEX, kSelectIndex, index);
  } else if (action == "tv" || action == "input") {
    CTlxPcAppExtPanel* panel = m_host.pPanel();
    if (panel == nullptr) return;
    const int lastTv = panel->nGetLastTvIndex();
    if (action == "tv") {
      // -1 means no TV channel has been used, and then "tv" does nothing.
      if (lastTv != -1) vPost(WM_TLXAPP_SETCHINDEX, kSelectIndex, lastTv);
      return;
    }
    // The inputs in turn: a TV channel (or none), video 1, video 2, the TV.
    const int current = panel->nGetChIndex();
    // -1 (none) also falls here, so the cycle from nothing starts at video 1; an index above 13
    // posts nothing.
    if (current <= kLastTvChannel) {
      vPost(WM_TLXAPP_SETCHINDEX, kSelectIndex, kVideo1);
    } else if (current == kVideo1) {
      vPost(WM_TLXAPP_SETCHINDEX, kSelectIndex, kVideo2);
    } else if (current == kVideo2) {
      // Back to the last TV channel, or to channel 0 when the panel remembers none.
      vPost(WM_TLXAPP_SETCHINDEX, kSelectIndex, lastTv != -1 ? lastTv : 0);
    }
  }
}

void CTlxPcAppExtControl::vVolume(const std::string& action, const std::string& value, HWND sender) {
  if (action == "up") {
    vPost(WM_TLXAPP_SETVOLUME, 0, TLXAPP_VOLUME_UP);
  } else if (action == "down") {
    vPost(WM_TLXAPP_SETVOLUME, 0, TLXAPP_VOLUME_DOWN);
  } else if (action == "set") {
    vPost(WM_TLXAPP_SETVOLUME, 0, TlxAppVolumeLevel(ExtCommandNumber(value)));
  } else if (action == "muting") {
    vPost(WM_TLXAPP_MUTE, 0, 0);
  } else if (action == "sub") {
    vPost(WM_TLXAPP_MULTISOUND, 0, 0);
  } else if (action == "get") {
    CTlxPcAppExtPanel* panel = m_host.pPanel();
    if (panel == nullptr) return;
    // The reply looks like "TV-VOLUME:muting=1,volume=7000", with the panel's raw level.
    vReply(sender, "TV-VOLUME:muting=" + Flag(panel->bIsMuting()) + ",volume=" + std::to_string(panel->lGetVolume()));
  }
}

// A connect or disconnect request goes to the frame as the player's own
// windows post it, marked as another program's, so that a refusal is
// answered to the program that asked and does not end the player.
void CTlxPcAppExtControl::vRavix(const std::string& action, HWND sender) {
  if (action == "connect" || action == "disconnect") {
    const UINT request = action == "connect" ? WM_TLXAPP_CONNECT : WM_TLXAPP_DISCONNECT;
    // The sender is queued only when the post succeeded, so the queue holds one entry per request
    // still waiting for the frame. A null sender is queued too and later comes out as null.
    if (m_host.bPostToFrame(request, 0, TLXAPP_EXT_REQUEST)) m_requesters.push_back(sender);
  } else if (action == "get") {
    if (CTlxPcAppExtPanel* panel = m_host.pPanel()) vReply(sender, "Ravix:connection=" + Flag(panel->bIsRanMovie()));
  }
}

void CTlxPcAppExtControl::vCapture(const std::string& action, HWND sender) {
  CTlxPcAppExtPanel* panel = m_host.pPanel();
  if (panel == nullptr) return;
  if (action == "usable") {
    vReply(sender, "CAPTURE:usable=" + Flag(panel->bIsRanMovie()));
    return;
  }
  // The reply depends on error alone: it is sent only when a call sets error nonzero.
  int error = 0;
  if (action == "open") {
    // The capture reports to the frame window, not to the sender.
    panel->bOpenCapture(m_hFrame, WM_TLXAPP_CAPTUREDATA, &error, TRUE);
  } else if (action == "close") {
    panel->bCloseCapture(&error);
  } else if (action == "start") {
    panel->bStartCapture(&error);
  } else if (action == "cancel") {
    panel->bCancelCapture(&error);
  } else {
    return;
  }
  if (error != 0) vReply(sender, "CAPTURE:error=" + std::to_string(error));
}

HWND CTlxPcAppExtControl::hTakeRequester() {
  // Null both for an empty queue and for a request whose sender named no window.
  if (m_requesters.empty()) return nullptr;
  const HWND requester = m_requesters.front();
  m_requesters.pop_front();
  return requester;
}

void CTlxPcAppExtControl::vReplyRefused(HWND requester, int error) {
  // The program may have ended while its request waited.
  if (requester != nullptr && IsWindow(requester)) vReply(requester, "Ravix:error=" + std::to_string(error));
}

void CTlxPcAppExtControl::vNotify(const std::string& action, const std::string& value, HWND sender) {
  // Only "set" is known, and a message without a sender cannot subscribe because nothing could
  // receive the notices.
  if (action != "set" || sender == nullptr) return;
  // Any nonzero value subscribes, every time, so repeated sets list a window more than once; 0 or
  // a non-number unsubscribes.
  if (ExtCommandNumber(value) != 0) {
    m_subscribers.push_back(sender);
    return;
  }
  const auto found = std::find(m_subscribers.begin(), m_subscribers.end(), sender);
  // Only the first entry is removed, so a window subscribed twice needs two unsubscribes.
  if (found != m_subscribers.end()) m_subscribers.erase(found);
}

BOOL CTlxPcAppExtControl::bSendReply(HWND window, const char* text, int length) {
  if (window == nullptr) return FALSE;
  // The block is the text's first `length` bytes and a terminator after them.
  std::string block = length == -1 ? std::string(text) : std::string(text, static_cast<size_t>(std::max(length, 0)));
  // cbData counts the terminator std::string keeps after its data, so the receiver gets a
  // zero-ended block. For example, "Ravix:connection=1" is 18 bytes and is sent as 19.
  COPYDATASTRUCT record{TLXAPP_COPYDATA_ID, static_cast<DWORD>(block.size()) + 1, block.data()};
  ::SendMessage(window, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hFrame), reinterpret_cast<LPARAM>(&record));
  return TRUE;
}

void CTlxPcAppExtControl::vBroadcastNotify(const char* text) {
  // A copy: a subscriber's answer may run commands that change the list.
  const std::vector<HWND> subscribers = m_subscribers;
  for (HWND subscriber : subscribers) {
    if (IsWindow(subscriber)) bSendReply(subscriber, text);
  }
  // Pruning after the loop keeps the order of the rest and drops every entry of a window that is
  // gone.
  std::erase_if(m_subscribers, [](HWND subscriber) { return !IsWindow(subscriber); });
}

void CTlxPcAppExtControl::vNotifyConnected() { vBroadcastNotify("Notify:type=Ravix,action=connected"); }

void CTlxPcAppExtControl::vNotifyDisconnected() { vBroadcastNotify("Notify:type=Ravix,action=disconnected"); }

void CTlxPcAppExtControl::vNotifyCaptureData(WPARAM value, const BYTE* bytes) {
  if (bytes == nullptr) {
    // Without bytes, value is the capture's status, written as a signed int.
    vBroadcastNotify(("CAPTURE:error=" + std::to_string(static_cast<int>(value))).c_str());
    return;
  }
  std::string text = "CAPTURE:data=";
  // Each byte becomes two characters: the bytes 0x0A 0xFF 0x01 give "CAPTURE:data=0AFF01".
  text.reserve(text.size() + 2 * value);
  for (WPARAM i = 0; i < value; ++i) {
    char digits[3];
    // digits holds the two hex characters and the terminator snprintf writes.
    std::snprintf(digits, sizeof(digits), "%02X", bytes[i]);
    text += digits;
  }
  vBroadcastNotify(text.c_str());
}
