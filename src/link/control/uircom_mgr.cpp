/*
 * Sends remote-control codes to the base station over the "UiRcom" message group, and runs the
 * code-learning exchange with it. A code press goes through a repeater: its block waits as pending
 * until the next press, a release, or a one-shot 250 ms timer sends it. Learning is a state
 * machine guarded by learnLock. Start, stop, capture and capture-stop messages are kept and resent
 * every 3 s until the base answers, and its answers reach handleMsg on the group's task and move
 * the state. Callbacks are built under learnLock and called after it. UiRcomMgr_Init must succeed
 * before anything is sent, and the waiting calls block on `changed`.
 */
#include "link/control/uircom_mgr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/control/ravix_mgr.h"
#include "link/network/hnet_mgr.h"
#include "link/network/tlx_msg.h"
#include "link/os/task_lib.h"
#include "link/os/timer_lib.h"
#include "link/os/tlx_log.h"
#include "ses/ses_bytes.h"
#include "ses/ses_message.h"
#include "win32/ticks.h"

namespace tlx::link {
namespace {

// How long a pressed block waits for the next press or a release before the repeater timer sends
// it itself.
constexpr int kRepeatMs = 250;
constexpr int kReleaseGapMs = 20;
constexpr int kResendMs = 3000;
constexpr int kResendMax = 5;
constexpr int kLearnWaitMs = 5000;
constexpr int kConfigWaitMs = 3500;
// Returned by Init when the group queue, either timer or the task cannot be made.
constexpr int kTaskMissing = -122;
constexpr int kTaskEndMs = 5000;
// Block sizes: byte 0 is the kind, byte 1 the phase, bytes 2 and 3 the code length (low byte
// first), and the code starts at byte 4, so a short block holds 5 code bytes and a long one 256.
constexpr int kShortBlock = 9;
constexpr int kLongBlock = 260;
constexpr int kNameSize = 64;
// Offsets of the two entries in a configuration block; each entry has a state byte (at most 2) and
// two 64-byte names at +5 and +5+kNameSize.
constexpr int kEntryOffsets[2] = {6, 139};

// Learning states.
enum LearnState : int {
  kIdle = 0,
  kStartSent = 1,
  kLearning = 2,
  kCaptureSent = 3,
  kCapturing = 4,
  kStopSent = 5,
  kCaptureStopSent = 6,
};

// Results of the learning calls.
constexpr int kResultWrongState = 3;
constexpr int kResultNotSent = 6;
constexpr int kResultNoStart = 2;

// Callback statuses.
constexpr int kStatusLearnFailed = 2;
constexpr int kStatusStopFailed = 3;
constexpr int kStatusDataError = 4;
constexpr int kStatusDataRefused = 5;
constexpr int kStatusNoAnswer = 6;

// Waits go through TimeoutMilliseconds, while timer delays (Delay) take the milliseconds as they
// are.
std::chrono::milliseconds Scaled(int ms) {
  return std::chrono::milliseconds(TimeoutMilliseconds(ms, TimeoutUnit::kMilliseconds));
}

// Seconds and nanoseconds with the other two fields zero, e.g. 3000 gives {3, 0, 0, 0} and 250
// gives {0, 250000000, 0, 0}.
TLX_ITIMERSPEC Delay(int ms) { return {ms / 1000, (ms % 1000) * 1000000, 0, 0}; }

// The "UiRcom" group: frames of the base go to the learning handler.
class UiRcomMsg final : public TLXMsg {
 public:
  UiRcomMsg() : TLXMsg("UiRcom", kRcomGroupMax) {}

 protected:
  const void* payload() override { return payload_; }
  int handleMsg(const TLX_MSG_HEADER& header, const uint8_t* payload) override;

 private:
  uint8_t payload_[kRcomGroupMax] = {};
};

// A deferred callback, made under the learning lock and called after it.
using Report = std::function<void()>;

// One instance. Cleanup takes repeatLock and learnLock only while holding lifeLock, never the
// other way round.
struct Manager {
  std::mutex lifeLock;  // start and shut-down
  std::unique_ptr<UiRcomMsg> group;
  int task = 0;
  // Atomic because Ready, SendCode and StopCapture read it without lifeLock.
  std::atomic<bool> exists{false};

  // The repeater.
  std::mutex repeatLock;
  std::vector<uint8_t> pendingBlock;  // under repeatLock; empty: none
  // Numbers the press that armed the repeat timer: if press 7 armed it and press 8 came since, the
  // firing for 7 sends nothing.
  uint64_t pressCount = 0;            // under repeatLock
  int repeatTimer = -1;

  // The learning object.
  std::mutex learnLock;
  std::condition_variable changed;
  int state = kIdle;
  TLX_UIRCOM_CALLBACK callback = nullptr;
  intptr_t user = 0;
  int flags = 0;
  std::vector<uint8_t> kept;  // the message resent until answered; empty: none
  int resends = 0;
  // Same scheme for the resend timer: every kept send and every StopResending raises it, so an
  // older firing finds a stale number.
  uint64_t resendArm = 0;
  int resendTimer = -1;
  bool configAnswered = false;
  int configStatus = -1;
  // The base answered the learning stop (either way).
  bool stopAnswered = false;
  // Callbacks made under the lock and not yet returned; a stop that waits
  // returns only once none is left, so no call comes after it.
  int reporting = 0;
};

Manager& mgr() {
  static Manager instance;
  return instance;
}

// Sends the data as one kind-1 frame to the base: 0, -1, or -128 for a bad
// length.
int SendFrame(const uint8_t* data, int length) {
  Manager& m = mgr();
  uint8_t frame[kRcomFrameMax];
  const int size = UiRcom_Frame(kRcomShort, data, length, frame);
  if (size < 0) {
    tlxLog("[ERR] [UiRcomMgr] UiRcomMgrMsg::send() Parameter error. (size:%d)\n", length);
    return size;
  }
  // The frame goes out through the group with a zero second argument; the result is passed back
  // unchanged.
  return HnetMgr_SendData(m.group.get(), 0, frame, size);
}

// The block is taken by value, so a caller that moves pendingBlock in must still clear it, since a
// moved-from vector is only in a valid but unspecified state.
int SendBlock(std::vector<uint8_t> block, uint8_t phase) {
  block[1] = phase;
  return SendFrame(block.data(), static_cast<int>(block.size()));
}

void RepeatTimer(int, intptr_t press) {
  Manager& m = mgr();
  std::lock_guard guard(m.repeatLock);
  // An empty block or a stale press number means a later press or a release already handled this
  // block.
  if (m.pendingBlock.empty() || static_cast<uint64_t>(press) != m.pressCount) return;
  SendBlock(std::move(m.pendingBlock), 0);
  m.pendingBlock.clear();
}

void Press(std::vector<uint8_t> block) {
  Manager& m = mgr();
  intptr_t press;
  {
    std::lock_guard guard(m.repeatLock);
    // A block still pending from the previous press goes out at once with phase 0 before the new
    // block replaces it.
    if (!m.pendingBlock.empty()) SendBlock(std::move(m.pendingBlock), 0);
    m.pendingBlock = std::move(block);
    press = static_cast<intptr_t>(++m.pressCount);
  }
  // Outside the lock: a restart waits for a firing callback, which takes it.
  timer_connect(m.repeatTimer, RepeatTimer, press);
  const TLX_ITIMERSPEC delay = Delay(kRepeatMs);
  timer_settime(m.repeatTimer, 0, &delay, nullptr);
}

int Release() {
  Manager& m = mgr();
  {
    std::lock_guard guard(m.repeatLock);
    if (!m.pendingBlock.empty()) {
      // Phase 1 marks the block as the last one of the press.
      SendBlock(std::move(m.pendingBlock), 1);
      m.pendingBlock.clear();
    }
  }
  // The release keeps its distance from the last block, also when the
  // repeater sent that block earlier and nothing is pending now.
  std::this_thread::sleep_for(Scaled(kReleaseGapMs));
  const uint8_t release[1] = {kRcomRelease};
  return SendFrame(release, 1);
}

void ResendTimer(int, intptr_t arm);

// Counts a callback made under learnLock as in flight. Under learnLock.
Report InFlight(Manager& m, Report report) {
  if (report) ++m.reporting;
  return report;
}

// Calls a callback counted by InFlight, outside learnLock, and counts it
// done.
void Call(Manager& m, const Report& report) {
  // The count drops only after the callback returns, and the notify wakes a stop that is waiting
  // for reporting to reach 0.
  if (!report) return;
  report();
  std::lock_guard guard(m.learnLock);
  --m.reporting;
  m.changed.notify_all();
}

// Arms the resend timer for the kept message. Outside learnLock.
void ArmResend(uint64_t arm) {
  Manager& m = mgr();
  timer_connect(m.resendTimer, ResendTimer, static_cast<intptr_t>(arm));
  const TLX_ITIMERSPEC delay = Delay(kResendMs);
  timer_settime(m.resendTimer, 0, &delay, nullptr);
}

// Copies callback and user now, so clearing m.callback later does not stop a report already built;
// the callback gets 1 as its first argument and the status as its third, and no callback gives an
// empty Report.
Report StatusReport(Manager& m, int status) {
  TLX_UIRCOM_CALLBACK callback = m.callback;
  const intptr_t user = m.user;
  if (callback == nullptr) return {};
  return [=] { callback(1, 0, status, user); };
}

// Sends a learning message and keeps it for resending. Under learnLock;
// the caller arms the timer with the returned arm number (0: not sent).
uint64_t SendKept(Manager& m, std::vector<uint8_t> message) {
  // A failed send leaves kept, resends and the arm as they were, and returns 0.
  if (SendFrame(message.data(), static_cast<int>(message.size())) != 0) return 0;
  m.kept = std::move(message);
  m.resends = 0;
  return ++m.resendArm;
}

void StopResending(Manager& m) {
  m.kept.clear();
  ++m.resendArm;
}

void ResendTimer(int, intptr_t arm) {
  Manager& m = mgr();
  Report report;
  uint64_t again = 0;
  {
    std::lock_guard guard(m.learnLock);
    if (m.kept.empty() || static_cast<uint64_t>(arm) != m.resendArm) return;
    // The first five firings resend and re-arm; the sixth (resends is 5) or any failed send gives
    // up, puts the state back to idle and reports status 6.
    if (m.resends < kResendMax && SendFrame(m.kept.data(), static_cast<int>(m.kept.size())) == 0) {
      ++m.resends;
      again = ++m.resendArm;
    } else {
      StopResending(m);
      m.state = kIdle;
      report = InFlight(m, StatusReport(m, kStatusNoAnswer));
      m.changed.notify_all();
    }
  }
  // Armed after the lock is released, as ArmResend requires.
  if (again != 0) ArmResend(again);
  Call(m, report);
}

// The learned code of answer 153 (already checked), plain or sealed.
Report Deliver(Manager& m, const uint8_t* code, int length) {
  TLX_UIRCOM_CALLBACK callback = m.callback;
  const intptr_t user = m.user;
  if (callback == nullptr) return {};
  auto bytes = std::make_shared<std::vector<uint8_t>>(code, code + length);
  if (m.flags & 1) {
    SesBytes sealed;
    if (!SesMessage::seal(code, static_cast<size_t>(length), kRcomKeyText, sealed)) {
      return [=] { callback(1, 0, kStatusDataError, user); };
    }
    bytes->assign(sealed.data(), sealed.data() + sealed.size());
  }
  return [=] { callback(0, reinterpret_cast<intptr_t>(bytes->data()), static_cast<int>(bytes->size()), user); };
}

// One good frame's data from the base. Under learnLock.
Report Learning(Manager& m, const uint8_t* d, int n) {
  // d[1] is the result (0 accepted), and d[2] repeats the second byte of the message answered: 1
  // and 0 for a learning start and stop, 0 and 1 for a capture start and stop.
  switch (d[0]) {
    case kRcomLearnAnswer:
      if (n < 3) break;
      if (m.state == kStartSent && d[2] == 1) {
        StopResending(m);
        if (d[1] == 0) {
          m.state = kLearning;
          return {};
        }
        // A refused start returns to idle and reports status 2.
        m.state = kIdle;
        return StatusReport(m, kStatusLearnFailed);
      }
      if (m.state == kStopSent && d[2] == 0) {
        StopResending(m);
        m.stopAnswered = true;
        if (d[1] == 0) {
          m.state = kIdle;
          return {};
        }
        // A refused stop keeps kStopSent and reports status 3; stopAnswered still lets a waiting
        // stop return.
        return StatusReport(m, kStatusStopFailed);
      }
      break;
    case kRcomCaptureAnswer:
      if (n < 3) break;
      if (m.state == kCaptureSent && d[2] == 0) {
        StopResending(m);
        if (d[1] == 0) {
          m.state = kCapturing;
          return {};
        }
        // A refused capture falls back to learning, so capture can be tried again.
        m.state = kLearning;
        return StatusReport(m, kStatusLearnFailed);
      }
      if (m.state == kCaptureStopSent && d[2] == 1) {
        StopResending(m);
        if (d[1] == 0) {
          m.state = kLearning;
          return {};
        }
        return StatusReport(m, kStatusStopFailed);
      }
      break;
    case kRcomLearnedData: {
      // The state returns to learning and the acknowledgement goes out before the data is checked,
      // so a bad record still ends the capture.
      if (m.state != kCapturing) break;
      m.state = kLearning;
      const uint8_t ack[1] = {kRcomLearnedAck};
      SendFrame(ack, 1);
      if (n < 2 || d[1] != 0) return StatusReport(m, n >= 2 && d[1] == 2 ? kStatusDataRefused : kStatusDataError);
      // The code length sits in bytes 5 and 6 (low byte first) and the code starts at byte 7. For
      // example, n 50 with d[5] 40 and d[6] 0 gives length 40, which is at most 43, so bytes 7..46
      // are delivered.
      const int length = n >= 7 ? d[5] | d[6] << 8 : -1;
      if (length < 0 || length > n - 7 || length > kRcomLearnedMax) {
        tlxLog("[ERR] [UiRcomMgr] learned data: length %d does not fit %d bytes\n", length, n);
        return StatusReport(m, kStatusDataError);
      }
      return Deliver(m, d + 7, length);
    }
    // Only recorded here; the notify in handleMsg wakes SetConfig.
    case kRcomConfigAnswer:
      if (n < 2) break;
      m.configStatus = d[1];
      m.configAnswered = true;
      break;
    default:
      tlxLog("[ERR] [UiRcomMgr] Received unknown event.(ID = %d)\n", d[0]);
      break;
  }
  return {};
}

// Frame layout: kind, length high byte, length low byte, then a header checksum equal to their sum
// mod 256, then the data; a short kind adds a footer byte that is the data's sum.
int UiRcomMsg::handleMsg(const TLX_MSG_HEADER& header, const uint8_t* f) {
  const int size = header.length;
  if (size < 5 || size > kRcomGroupMax) {
    tlxLog("[ERR] [UiRcomMgr] msgQRecvAction() Length of command is wrong.(%d)\n", size);
    return 0;
  }
  if (static_cast<uint8_t>(f[0] + f[1] + f[2]) != f[3]) {
    tlxLog("[ERR] [UiRcomMgr] msgQRecvAction() Header's checksum error.\n");
    return 0;
  }
  const int data = f[1] << 8 | f[2];
  const bool footer = f[0] == kRcomShort;
  // The data must be 1..275 bytes and fit the frame; for example, 3 data bytes of the short kind
  // need a size of at least 8.
  if (data >= 276 || data < 1 || 4 + data + (footer ? 1 : 0) > size) {
    tlxLog("[ERR] [UiRcomMgr] msgQRecvAction() Length of command is wrong.(%d)\n", data);
    return 0;
  }
  if (footer) {
    uint8_t sum = 0;
    for (int i = 0; i < data; ++i) sum += f[4 + i];
    if (sum != f[4 + data]) {
      tlxLog("[ERR] [UiRcomMgr] msgQRecvAction() : Footer's checksum error.\n");
      return 0;
    }
  }
  // A data byte 0 would end the loop; the base must not be able to stop it.
  Manager& m = mgr();
  Report report;
  {
    std::lock_guard guard(m.learnLock);
    // The report is built and counted under the lock, so a waiting stop sees it in flight before
    // it is called.
    report = InFlight(m, Learning(m, f + 4, data));
    m.changed.notify_all();
  }
  Call(m, report);
  return 0;
}

// Stops at a NUL or after 64 bytes and rejects control characters, bytes 0x7F and above, and the
// characters " , : =; an empty name passes.
bool NameValid(const uint8_t* name) {
  for (int i = 0; i < kNameSize && name[i] != 0; ++i) {
    const uint8_t c = name[i];
    if (c < 0x20 || c >= 0x7F || c == '"' || c == ',' || c == ':' || c == '=') return false;
  }
  return true;
}

// Needs both the started manager and the Ravix manager in its playing state.
bool Ready() { return mgr().exists && tlxRavixMgr_GetState() == kRavixPlaying; }

// The learning state back to idle, nothing kept. Under learnLock.
void Reset(Manager& m) {
  StopResending(m);
  m.state = kIdle;
  m.changed.notify_all();
}

}  // namespace

// For example, the short kind with data {0x10, 0x20} gives kind, 0, 2, kind+2, 0x10, 0x20, 0x30, a
// size of 7; `out` must hold length plus 5 bytes.
int UiRcom_Frame(int kind, const uint8_t* data, int length, uint8_t* out) {
  if (length < 1 || length > kRcomDataMax) return kRcomSendParameterError;
  const bool footer = kind == kRcomShort;
  const int size = length + (footer ? 5 : 4);
  out[0] = static_cast<uint8_t>(kind);
  out[1] = static_cast<uint8_t>(length >> 8);
  out[2] = static_cast<uint8_t>(length);
  out[3] = static_cast<uint8_t>(out[0] + out[1] + out[2]);
  std::memcpy(out + 4, data, length);
  if (footer) {
    uint8_t sum = 0;
    for (int i = 0; i < length; ++i) sum += data[i];
    out[4 + length] = sum;
  }
  return size;
}

int UiRcomMgr_Init() {
  Manager& m = mgr();
  std::lock_guard guard(m.lifeLock);
  if (m.exists) return 0;
  m.group = std::make_unique<UiRcomMsg>();
  // A timer that cannot be made is marked -1, which keeps the task from being spawned below.
  if (timer_create(0, nullptr, &m.repeatTimer) != 0) m.repeatTimer = -1;
  if (timer_create(0, nullptr, &m.resendTimer) != 0) m.resendTimer = -1;
  m.task = m.group->queue() != nullptr && m.repeatTimer >= 0 && m.resendTimer >= 0
               ? taskSpawn("tUiRcom", 91, 0, 8192, tlxMsgTaskEntry,
                           reinterpret_cast<intptr_t>(static_cast<TLXMsg*>(m.group.get())))
               : -1;
  // Undoes the partial start: deletes any timer that was created and drops the group.
  if (m.task <= 0) {
    tlxLog("[ERR] [UiRcomMgr] Failed to create task.\n");
    for (int* timer : {&m.repeatTimer, &m.resendTimer}) {
      if (*timer >= 0) timer_delete(*timer);
      *timer = -1;
    }
    m.group.reset();
    m.task = 0;
    return kTaskMissing;
  }
  {
    std::lock_guard learn(m.learnLock);
    m.state = kIdle;
    m.callback = nullptr;
    m.kept.clear();
  }
  m.exists = true;
  return 0;
}

// `exists` goes false first so later sends and learning calls refuse; the timers are deleted
// before the task ends, and the callback is cleared last under learnLock.
void UiRcomMgr_Cleanup() {
  Manager& m = mgr();
  std::lock_guard guard(m.lifeLock);
  if (!m.exists) return;
  m.exists = false;
  for (int* timer : {&m.repeatTimer, &m.resendTimer}) {
    timer_delete(*timer);
    *timer = -1;
  }
  {
    std::lock_guard repeat(m.repeatLock);
    m.pendingBlock.clear();
  }
  tlxMsgEndTask(*m.group, m.task, kTaskEndMs);
  m.task = 0;
  m.group.reset();
  std::lock_guard learn(m.learnLock);
  m.callback = nullptr;
  Reset(m);
}

int UiRcomMgr_SendCode(int kind, const uint8_t* code, int length) {
  if (!mgr().exists) return -1;
  SesBytes opened;
  // A code starting with the marker bytes is opened with SesMessage::open first, and a failure or
  // empty result returns -1.
  if (code != nullptr && length > 3 && std::memcmp(code, "\xFF\xFF\xFF\xFF", 4) == 0) {
    if (!SesMessage::open(code, static_cast<size_t>(length), kRcomKeyText, opened) || opened.size() == 0) return -1;
    code = opened.data();
    length = static_cast<int>(opened.size());
    // An opened long code of exactly the minimum length is sent as a short one.
    if (kind == kRcomLong && length == kRcomCodeMin) kind = kRcomShort;
  }
  if (kind == kRcomShort || kind == kRcomLong) {
    // A missing code or an out-of-range length returns 0 without sending.
    if (code == nullptr || length < kRcomCodeMin || length > kRcomCodeMax) return 0;
    std::vector<uint8_t> block(kind == kRcomShort ? kShortBlock : kLongBlock, 0);
    block[0] = static_cast<uint8_t>(kind);
    block[2] = static_cast<uint8_t>(length);
    block[3] = static_cast<uint8_t>(length >> 8);
    // Copies at most the block's code room: 5 bytes for a short block, 256 for a long one.
    std::memcpy(block.data() + 4, code, std::min<size_t>(length, block.size() - 4));
    Press(std::move(block));
    return 0;
  }
  if (kind == kRcomRelease) return Release();
  return -1;
}

int tlxUiRcomMgr_SendCommand(int kind, const uint8_t* code, int length) {
  // A short kind with more than 5 bytes is promoted to long.
  return UiRcomMgr_SendCode(kind == kRcomShort && length > 5 ? kRcomLong : kind, code, length);
}

int tlxUiRcomMgrSend(const uint8_t* code, int length) {
  // Fewer than 6 bytes are sent as a short code, otherwise as a long one.
  return UiRcomMgr_SendCode(length < 6 ? kRcomShort : kRcomLong, code, length);
}

int tlxUiRcomMgr_StartLearning(TLX_UIRCOM_CALLBACK callback, int flags, intptr_t user) {
  if (!Ready()) return kResultWrongState;
  Manager& m = mgr();
  std::unique_lock lock(m.learnLock);
  if (m.state != kIdle) return kResultWrongState;
  m.callback = callback;
  m.user = user;
  m.flags = flags;
  const uint64_t arm = SendKept(m, {kRcomLearn, 1});
  if (arm == 0) return kResultNotSent;
  m.state = kStartSent;
  // Unlocked around ArmResend, which must run outside learnLock.
  lock.unlock();
  ArmResend(arm);
  lock.lock();
  // Waits up to 5 s (scaled) for the answer; only the learning state gives 0. A refusal gives 2,
  // and so does a timeout, which leaves kStartSent with resending still running.
  m.changed.wait_for(lock, Scaled(kLearnWaitMs), [&] { return m.state != kStartSent; });
  return m.state == kLearning ? 0 : kResultNoStart;
}

int tlxUiRcomMgr_StopLearning(int wait) {
  Manager& m = mgr();
  std::unique_lock lock(m.learnLock);
  // Without a ready link nothing is sent: the callback is dropped and the state is reset.
  if (!Ready()) {
    m.callback = nullptr;
    Reset(m);
    return 0;
  }
  int result = 0;
  uint64_t arm = 0;
  // A running capture is stopped first with an unkept frame, then the learning stop is sent and
  // kept.
  if (m.state == kCaptureSent || m.state == kCapturing) {
    if (SendFrame(std::vector<uint8_t>{kRcomCapture, 1}.data(), 2) == 0) {
      m.state = kCaptureStopSent;
    } else {
      result = kResultNotSent;
    }
  }
  // From idle nothing is sent and the call returns 0.
  if (result == 0 && m.state != kIdle) {
    m.stopAnswered = false;
    arm = SendKept(m, {kRcomLearn, 0});
    if (arm != 0) {
      m.state = kStopSent;
    } else {
      result = kResultNotSent;
    }
  }
  if (result != 0) {
    m.callback = nullptr;
    Reset(m);
    return result;
  }
  if (arm != 0) {
    lock.unlock();
    ArmResend(arm);
    lock.lock();
  }
  if (wait) {
    // The callback stays for the answer, so a stop the base refuses reaches
    // the caller (status 3) before this returns.
    m.changed.wait_for(lock, Scaled(kLearnWaitMs),
                       [&] { return (m.state != kStopSent || m.stopAnswered) && m.reporting == 0; });
    // Reset after the wait also ends resending, whether or not the base answered.
    Reset(m);
  }
  // Without `wait` the callback is cleared at once, so StatusReport finds no callback and the
  // stop's answer reports nothing.
  m.callback = nullptr;
  return 0;
}

// Does not wait; the base's answer moves the state to capturing or back to learning.
int tlxUiRcomMgr_StartCapture() {
  if (!Ready()) return kResultWrongState;
  Manager& m = mgr();
  std::unique_lock lock(m.learnLock);
  if (m.state != kLearning) return kResultWrongState;
  const uint64_t arm = SendKept(m, {kRcomCapture, 0});
  if (arm == 0) return kResultNotSent;
  m.state = kCaptureSent;
  lock.unlock();
  ArmResend(arm);
  return 0;
}

int tlxUiRcomMgr_StopCapture() {
  Manager& m = mgr();
  if (!m.exists) return kResultWrongState;
  // While Ravix is not playing, 0 is returned and nothing changes.
  if (tlxRavixMgr_GetState() != kRavixPlaying) return 0;
  std::unique_lock lock(m.learnLock);
  if (m.state != kCaptureSent && m.state != kCapturing) return kResultWrongState;
  const uint64_t arm = SendKept(m, {kRcomCapture, 1});
  if (arm == 0) return kResultNotSent;
  m.state = kCaptureStopSent;
  lock.unlock();
  ArmResend(arm);
  return 0;
}

int tlxUiRcomMgr_GetParameter(int id, char* out, int size) {
  // `size` must hold the whole key text including its terminator.
  if (id != kRcomKeyParameter || out == nullptr || size < static_cast<int>(sizeof kRcomKeyText)) return -1;
  std::memcpy(out, kRcomKeyText, sizeof kRcomKeyText);
  return 0;
}

bool UiRcomMgr_ConfigValid(const uint8_t block[kRcomConfigBlock]) {
  // Byte 0 at most 1, byte 1 at most 2, then each entry's state byte at most 2 and both of its
  // names valid.
  if (block[0] > 1 || block[1] > 2) return false;
  for (int entry : kEntryOffsets) {
    if (block[entry] > 2 || !NameValid(block + entry + 5) || !NameValid(block + entry + 5 + kNameSize)) return false;
  }
  return true;
}

int UiRcomMgr_SetConfig(const uint8_t block[kRcomConfigBlock]) {
  if (block == nullptr || !UiRcomMgr_ConfigValid(block) || !Ready()) return -1;
  Manager& m = mgr();
  uint8_t message[1 + kRcomConfigBlock];
  message[0] = kRcomConfig;
  std::memcpy(message + 1, block, kRcomConfigBlock);
  std::unique_lock lock(m.learnLock);
  // Cleared under the lock before sending, so only an answer to this message can end the wait
  // below.
  m.configAnswered = false;
  if (SendFrame(message, sizeof message) != 0) return -1;
  // Waits up to 3.5 s (scaled); 0 only when the base answered with status 0.
  m.changed.wait_for(lock, Scaled(kConfigWaitMs), [&] { return m.configAnswered; });
  return m.configAnswered && m.configStatus == 0 ? 0 : -1;
}

}  // namespace tlx::link
