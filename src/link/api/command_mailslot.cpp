/*
 * Receives text commands on a mailslot and runs them against a copy of the caller's
 * TlxCommandActions. Start creates the slot and a reader thread that polls it, executing each
 * message that fits and discarding longer ones; Stop sets the stop flag under waitLock, wakes the
 * reader, joins it and closes the slot. tlxCommandExecute splits "NAME:arguments" and hands RMCON,
 * TVSELECT and TV-AUTOPRESET to their handlers, ignoring other names. One static Mailslot holds
 * all state, so a process has one reader at most.
 */
#include "link/api/command_mailslot.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "link/os/decimal32.h"
#include "link/os/tlx_log.h"
#include "link/tlx_bcf.h"
#include "ses/ses_coding.h"
#include "win32/mailslot.h"
#include "win32/synch.h"

namespace tlx::link {
namespace {

constexpr int kDecodeBufferSize = 1032;
constexpr int kRemoteKeyBytes = 5;

struct Mailslot {
  std::mutex lock;  // guards start and stop
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::thread reader;
  // Guards stop and is the mutex wake waits with, so a stop set before the reader waits still ends
  // the wait.
  std::mutex waitLock;
  std::condition_variable wake;
  bool stop = false;
  TlxCommandActions actions{};
};

Mailslot& mailslot() {
  static Mailslot m;
  return m;
}

// A field missing from the split reads as 0.
int Number(const std::vector<std::string>& parts, size_t index) {
  return index < parts.size() ? tlxDecimal32(parts[index].c_str()) : 0;
}

void RemoteCommand(const char* arguments, const TlxCommandActions& actions) {
  // Without a comma the arguments are ignored and command 2 is sent, as for kind 2.
  if (std::strchr(arguments, ',') == nullptr) {
    actions.sendCommand(2, nullptr, 0);
    return;
  }
  const std::vector<std::string> parts = tlxSplit(",", arguments);
  const int kind = Number(parts, 0);
  char code[kDecodeBufferSize] = {};
  int length = 0;
  if (parts.size() > 1) {
    // A message holds at most kCommandMessageMax bytes, so its Base64 text
    // decodes well within the buffer.
    const std::string& text = parts[1];
    length = sesBase64Decode(text.c_str(), static_cast<int>(std::min(text.size(), size_t{kCommandMessageMax})), code);
  }
  switch (kind) {
    case 1:
      // Always the first kRemoteKeyBytes bytes of the zeroed buffer, whatever length the decode
      // gave.
      actions.sendCommand(1, code, kRemoteKeyBytes);
      break;
    case 2:
      actions.sendCommand(2, nullptr, 0);
      break;
    case 6:
      actions.sendCommand(6, code, length);
      break;
    default:
      break;
  }
}

void AutoPreset(const char* arguments, const TlxCommandActions& actions) {
  const std::vector<std::string> parts = tlxSplit(",", arguments);
  if (parts.empty()) return;
  const std::string& verb = parts[0];
  if (verb == "start") {
    actions.startAutoPreset(Number(parts, 1));
  } else if (verb == "cancel") {
    actions.cancelAutoPreset();
  } else if (verb == "finish") {
    actions.finishAutoPreset();
  } else if (verb == "result") {
    // Rounded up to whole unsigned values: a size of 10 with a 4-byte unsigned gives 3 elements.
    unsigned result[(TLX_AUTOPRESET_RESULT_SIZE + sizeof(unsigned) - 1) / sizeof(unsigned)] = {};
    actions.getAutoPresetResult(Number(parts, 1), result);
  }
}

void ReadCommands(Mailslot* m) {
  // One byte more than a read can fill, for the terminator written after it.
  std::vector<char> buffer(kCommandMessageMax + 1);
  while (true) {
    {
      std::lock_guard guard(m->waitLock);
      if (m->stop) return;
    }
    DWORD next = MAILSLOT_NO_MESSAGE;
    // A failing query ends the reader; Start runs a new one only after Stop has closed the handle.
    if (!GetMailslotInfo(m->handle, nullptr, &next, nullptr, nullptr)) return;
    if (next == MAILSLOT_NO_MESSAGE) {
      std::unique_lock lock(m->waitLock);
      // Returns early once stop is set, otherwise polls again after kCommandPollMs.
      m->wake.wait_for(lock, std::chrono::milliseconds(kCommandPollMs), [&] { return m->stop; });
      continue;
    }
    DWORD read = 0;
    if (next <= kCommandMessageMax) {
      if (!ReadFile(m->handle, buffer.data(), kCommandMessageMax, &read, nullptr)) return;
      buffer[read] = '\0';
      tlxCommandExecute(buffer.data(), m->actions);
    } else {
      // Too long to execute: read whole at its own size and dropped.
      std::vector<char> dropped(std::min<DWORD>(next, kMailslotMaxMessageSize));
      if (!ReadFile(m->handle, dropped.data(), static_cast<DWORD>(dropped.size()), &read, nullptr)) return;
    }
  }
}

}  // namespace

void tlxCommandExecute(const char* text, const TlxCommandActions& actions) {
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return;
  const std::string name(text, static_cast<size_t>(colon - text));
  const char* arguments = colon + 1;
  if (name == "RMCON") {
    RemoteCommand(arguments, actions);
  } else if (name == "TVSELECT") {
    const std::vector<std::string> parts = tlxSplit(",", arguments);
    actions.selectEx(Number(parts, 0), Number(parts, 1), Number(parts, 2), 0, 0);
  } else if (name == "TV-AUTOPRESET") {
    AutoPreset(arguments, actions);
  }
}

int tlxCommandMailslotStart(const TlxCommandActions& actions) {
  Mailslot& m = mailslot();
  std::lock_guard guard(m.lock);
  // Already running: returns 0 and keeps the earlier actions.
  if (m.handle != INVALID_HANDLE_VALUE) return 0;
  m.handle = CreateMailslotA(kCommandMailslotName, 0, MAILSLOT_WAIT_FOREVER, nullptr);
  if (m.handle == INVALID_HANDLE_VALUE) {
    tlxLog("[ERR] command mailslot not created: %u\n", static_cast<unsigned>(GetLastError()));
    return -1;
  }
  // Set before the thread starts, so the reader sees them.
  m.actions = actions;
  m.stop = false;
  try {
    m.reader = std::thread(ReadCommands, &m);
  } catch (const std::system_error&) {
    // Closing the slot puts the state back as before, so a later Start can retry.
    CloseHandle(m.handle);
    m.handle = INVALID_HANDLE_VALUE;
    return -1;
  }
  return 0;
}

void tlxCommandMailslotStop() {
  Mailslot& m = mailslot();
  std::lock_guard guard(m.lock);
  if (m.handle == INVALID_HANDLE_VALUE) return;
  {
    std::lock_guard waitGuard(m.waitLock);
    m.stop = true;
  }
  m.wake.notify_all();
  // Joined before the handle is closed, so the reader never queries a closed slot.
  m.reader.join();
  CloseHandle(m.handle);
  m.handle = INVALID_HANDLE_VALUE;
}

}  // namespace tlx::link
