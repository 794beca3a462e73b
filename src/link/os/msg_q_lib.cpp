/*
 * Stores each queue as a ring of fixed-size slots under one mutex, along with three handles. A
 * counting semaphore is what receivers wait on. A manual-reset room event is what senders wait on
 * while the ring is full, and a manual-reset dead event is set at deletion. Put releases the
 * semaphore once per stored message; msgQReceive takes a count before calling Get, which leaves
 * the semaphore alone. Sends and receives hold an Enter/Leave use through QueueUse, so msgQDelete
 * only marks the queue dead and wakes its waiters, and the last user to leave frees it.
 */
#include "link/os/msg_q_lib.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "link/os/task_events.h"
#include "link/os/task_lib.h"
#include "win32/synch.h"
#include "win32/ticks.h"
#include "win32/timing.h"

namespace tlx::link {
namespace {

// The largest depth msgQCreate accepts, and also the semaphore's maximum count.
constexpr LONG kMaximumStored = 10000;

// Holds one Enter of a queue and leaves it on every path out, thrown ones too.
class QueueUse {
 public:
  // Empty for a null or deleted queue, and callers then return -1.
  explicit QueueUse(MSG_Q_ID queue) : queue_(queue != nullptr && queue->Enter() ? queue : nullptr) {}
  ~QueueUse() {
    if (queue_ != nullptr) queue_->Leave();
  }
  QueueUse(const QueueUse&) = delete;
  QueueUse& operator=(const QueueUse&) = delete;
  explicit operator bool() const { return queue_ != nullptr; }

 private:
  MessageQueue* const queue_;
};

}  // namespace

MessageQueue::MessageQueue(int depth, int slotSize, HANDLE semaphore, HANDLE roomEvent, HANDLE deadEvent)
    : depth_(depth),
      slotSize_(slotSize),
      data_(new uint8_t[static_cast<size_t>(depth) * static_cast<size_t>(slotSize)]),
      lengths_(new int32_t[static_cast<size_t>(depth)]()),
      semaphore_(semaphore),
      roomEvent_(roomEvent),
      deadEvent_(deadEvent) {}

MessageQueue::~MessageQueue() {
  CloseHandle(semaphore_);
  CloseHandle(roomEvent_);
  CloseHandle(deadEvent_);
  if (notification_ != nullptr) CloseHandle(notification_);
}

// A negative length stores an empty message and a long one is cut: with 64-byte slots, 100 bytes
// are stored as 64.
bool MessageQueue::Put(const void* data, int length) {
  {
    std::lock_guard lock(lock_);
    if (dead_ || count_ == depth_) return false;
    const int copied = std::clamp(length, 0, slotSize_);
    if (copied > 0) std::memcpy(&data_[static_cast<size_t>(writeIndex_) * slotSize_], data, copied);
    lengths_[writeIndex_] = copied;
    writeIndex_ = (writeIndex_ + 1) % depth_;
    // The ring just filled, so senders block until a Get sets the room event again.
    if (++count_ == depth_) ResetEvent(roomEvent_);
    // The receivers' count first: a task woken by the notification finds the
    // message with a receive that does not wait.
    ReleaseSemaphore(semaphore_, 1, nullptr);
    if (notification_ != nullptr) SetEvent(notification_);
  }
  return true;
}

bool MessageQueue::Get(void* buffer, int length) {
  std::lock_guard lock(lock_);
  if (count_ == 0) return false;
  // A short buffer gets the start of the message and the rest is lost: 64 stored, 16 asked, 16
  // copied, and the slot is freed either way.
  const int copied = std::clamp(length, 0, static_cast<int>(lengths_[readIndex_]));
  if (copied > 0) std::memcpy(buffer, &data_[static_cast<size_t>(readIndex_) * slotSize_], copied);
  readIndex_ = (readIndex_ + 1) % depth_;
  --count_;
  SetEvent(roomEvent_);
  return true;
}

int MessageQueue::Count() {
  std::lock_guard lock(lock_);
  return count_;
}

// Put signals under the same lock, so once this returns no Put touches the old event and the
// caller can close it.
HANDLE MessageQueue::ExchangeNotification(HANDLE event) {
  std::lock_guard lock(lock_);
  return std::exchange(notification_, event);
}

bool MessageQueue::Enter() {
  std::lock_guard lock(lock_);
  if (dead_) return false;
  ++users_;
  return true;
}

void MessageQueue::Leave() {
  bool last;
  {
    std::lock_guard lock(lock_);
    last = --users_ == 0 && dead_;
  }
  // The delete runs after the guard has unlocked, because the mutex is a member of the object
  // being freed.
  if (last) delete this;
}

void MessageQueue::Kill() {
  bool unused;
  {
    std::lock_guard lock(lock_);
    // From here on Enter fails, and the dead event wakes every sender and receiver waiting on the
    // queue.
    dead_ = true;
    unused = users_ == 0;
    SetEvent(deadEvent_);
  }
  if (unused) delete this;
}

MSG_Q_ID msgQCreate(int depth, int maxLength, int) {
  if (depth <= 0 || depth > kMaximumStored || maxLength <= 0) return nullptr;
  // No message is stored yet, so the semaphore starts at 0; the room event starts set because an
  // empty ring has room.
  const HANDLE semaphore = CreateSemaphore(nullptr, 0, kMaximumStored, nullptr);
  const HANDLE roomEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  const HANDLE deadEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (semaphore != nullptr && roomEvent != nullptr && deadEvent != nullptr) {
    auto* queue = new (std::nothrow) MessageQueue(depth, maxLength, semaphore, roomEvent, deadEvent);
    if (queue != nullptr) return queue;
  }
  for (HANDLE made : {semaphore, roomEvent, deadEvent}) {
    if (made != nullptr) CloseHandle(made);
  }
  return nullptr;
}

int msgQDelete(MSG_Q_ID queue) {
  if (queue == nullptr) return -1;
  queue->Kill();
  return 0;
}

int msgQSend(MSG_Q_ID queue, const void* data, int length, int timeoutTicks, int) {
  return msgQSendUnless(queue, data, length, timeoutTicks, nullptr);
}

int msgQSendUnless(MSG_Q_ID queue, const void* data, int length, int timeoutTicks, HANDLE cancel) {
  if (data == nullptr && length > 0) return -1;
  QueueUse use(queue);
  if (!use) return -1;
  const DWORD timeoutMs = TimeoutMilliseconds(timeoutTicks, TimeoutUnit::kTicks);
  const DWORD start = GetTickCount();
  const HANDLE handles[] = {queue->roomEvent(), queue->deadEvent(), cancel};
  const DWORD count = cancel != nullptr ? 3 : 2;
  // The remaining time is recomputed each round: 100 ms allowed with 30 spent leaves a 70 ms wait.
  // Any wake other than the room event gives -1, whether deletion, cancel or time-out. The room
  // event is listed first, so a free slot signalled together with a cancel is still tried.
  for (;;) {
    if (queue->Put(data, length)) return 0;
    DWORD wait = timeoutMs;
    if (timeoutMs != INFINITE) {
      const DWORD spent = GetTickCount() - start;
      if (spent >= timeoutMs) return -1;
      wait = timeoutMs - spent;
    }
    // Several senders may wake for one free slot: the others wait again.
    if (WaitForMultipleObjects(count, handles, FALSE, wait) != WAIT_OBJECT_0) return -1;
  }
}

int msgQReceive(MSG_Q_ID queue, void* buffer, int length, int timeoutTicks) {
  if (buffer == nullptr && length > 0) return -1;
  taskExitIfStopped();
  const HANDLE stopEvent = taskStopEvent();
  if (stopEvent == nullptr) return -1;  // not a task: a stop request is always pending
  int result = -1;
  {
    QueueUse use(queue);
    if (!use) return -1;
    const HANDLE handles[] = {queue->semaphore(), queue->deadEvent(), stopEvent};
    const DWORD wait =
        WaitForMultipleObjects(3, handles, FALSE, TimeoutMilliseconds(timeoutTicks, TimeoutUnit::kTicks));
    if (wait == WAIT_OBJECT_0) {
      // A stop is pending after a count was taken, so the count goes back and the message stays
      // for another receiver.
      if (taskStopRequested()) {
        ReleaseSemaphore(queue->semaphore(), 1, nullptr);  // the message stays for another receiver
      } else {
        result = queue->Get(buffer, length) ? 0 : -1;
      }
    }
  }
  // The queue use ended with the block above, so a task that ends here is no longer one of the
  // queue's users.
  taskExitIfStopped();
  return result;
}

int msgQNumMsgs(MSG_Q_ID queue) { return queue == nullptr ? -1 : queue->Count(); }

int msgQEvStart(MSG_Q_ID queue, uint32_t mask) {
  if (queue == nullptr) return -1;
  const HANDLE event = taskEventCreate(mask);
  if (event == nullptr) return -1;
  // The event it replaces is closed, so a queue keeps at most one notification event.
  taskEventClose(queue->ExchangeNotification(event));
  return 0;
}

int msgQEvStop(MSG_Q_ID queue) {
  if (queue == nullptr) return -1;
  taskEventClose(queue->ExchangeNotification(nullptr));
  return 0;
}

}  // namespace tlx::link
