/*
 * Tests the task message queue: capacity and first-in first-out order, cutting of long messages,
 * the rule that only a task may receive, racing senders, deletion under blocked callers, and sends
 * that end by cancel or time-out. Every receive that should succeed goes through ReceiveOnTask,
 * because a receive from a plain thread returns -1 at once. Blocking cases first poll
 * win32::WaiterCount on the queue's semaphore or room event, so the deletion, cancel or receive
 * under test starts only once the other side is really waiting.
 */
#include "link/os/msg_q_lib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "link_test_support.h"
#include "win32/synch.h"

namespace tlx::link::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Received {
  // -2 is neither 0 nor -1, so a receive that never ran shows up as neither success nor refusal.
  int result = -2;
  std::string bytes;
};

// Receives one message on a task (a stop check makes receiving a task's job).
Received ReceiveOnTask(MSG_Q_ID queue, int bufferLength, int timeoutTicks) {
  Received received;
  {
    // The task lives in an inner scope, so its end comes before the caller reads `received`.
    TestTask task("tReceiver", [&] {
      std::string buffer(static_cast<size_t>(bufferLength), '\0');
      received.result = msgQReceive(queue, buffer.data(), bufferLength, timeoutTicks);
      received.bytes = buffer;
    });
  }
  return received;
}

int Send(MSG_Q_ID queue, const std::string& text, int timeoutTicks = 0) {
  return msgQSend(queue, text.data(), static_cast<int>(text.size()), timeoutTicks, 0);
}

class MsgQueue : public LinkTest {};

TEST_F(MsgQueue, FullQueueRefusesAtOnceAndOrderIsKept) {
  // Three slots of 16 bytes each.
  MSG_Q_ID queue = msgQCreate(3, 16, 0);
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(Send(queue, "one"), 0);
  EXPECT_EQ(Send(queue, "two"), 0);
  EXPECT_EQ(Send(queue, "three"), 0);
  const auto start = Clock::now();
  // A time-out of 0 refuses a full queue without waiting, so the elapsed time stays under the
  // scheduling slack and the count stays at 3.
  EXPECT_EQ(Send(queue, "four"), -1);
  EXPECT_LT(ElapsedMs(start), kSchedulingSlackMs);
  EXPECT_EQ(msgQNumMsgs(queue), 3);

  // Comparing through c_str() drops the NUL padding of the 16-byte buffer.
  EXPECT_EQ(ReceiveOnTask(queue, 16, 0).bytes.c_str(), std::string("one"));
  // The slot freed by "one" takes "four" behind "two" and "three".
  EXPECT_EQ(Send(queue, "four"), 0);
  for (const char* expected : {"two", "three", "four"}) {
    const Received received = ReceiveOnTask(queue, 16, 0);
    EXPECT_EQ(received.result, 0);
    EXPECT_EQ(received.bytes.c_str(), std::string(expected));
  }
  EXPECT_EQ(ReceiveOnTask(queue, 16, 0).result, -1);
  EXPECT_EQ(msgQDelete(queue), 0);
}

TEST_F(MsgQueue, MessagesAreCutToTheSlotAndToTheReceiveBuffer) {
  struct Case {
    int slotSize;
    int messageLength;
    int bufferLength;
    int kept;  // leading bytes received
  };
  const Case cases[] = {
      {64, 100, 128, 64},  // stored cut to the slot
      {32, 20, 10, 10},    // read cut to the buffer; the rest is lost
      {32, 20, 32, 20},
      {8, 0, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slotSize << ", message " << c.messageLength << ", buffer "
                                    << c.bufferLength);
    MSG_Q_ID queue = msgQCreate(2, c.slotSize, 0);
    std::string message;
    // Letters cycle A to Z, so a cut at the wrong offset would show as changed bytes.
    for (int i = 0; i < c.messageLength; ++i) message += static_cast<char>('A' + i % 26);
    ASSERT_EQ(Send(queue, message), 0);
    ASSERT_EQ(Send(queue, "next"), 0);
    const Received first = ReceiveOnTask(queue, c.bufferLength, 0);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.bytes.substr(0, static_cast<size_t>(c.kept)), message.substr(0, static_cast<size_t>(c.kept)));
    // Past the kept bytes the buffer must hold only NULs. With slot 32, message 20 and buffer 10,
    // bytes 10 to 19 of the message are dropped, not passed on.
    EXPECT_EQ(first.bytes.find_first_not_of('\0', static_cast<size_t>(c.kept)), std::string::npos);
    // The next message must start clean, so a cut part never spills into the message after it.
    EXPECT_EQ(ReceiveOnTask(queue, c.bufferLength, 0).bytes.substr(0, 4), "next");
    msgQDelete(queue);
  }
}

TEST_F(MsgQueue, ThreadThatIsNotATaskGetsMinusOneAndTheMessageStays) {
  MSG_Q_ID queue = msgQCreate(1, 4, 0);
  ASSERT_EQ(Send(queue, "abc"), 0);
  char buffer[4] = {};
  // A wait-forever receive from a thread that is not a task returns -1 at once instead of
  // blocking, and the message stays queued.
  EXPECT_EQ(msgQReceive(queue, buffer, 4, -1), -1);
  EXPECT_EQ(msgQNumMsgs(queue), 1);
  EXPECT_STREQ(ReceiveOnTask(queue, 4, 0).bytes.c_str(), "abc");
  msgQDelete(queue);
}

TEST_F(MsgQueue, RacingSendersLoseNothingAndDuplicateNothing) {
  constexpr int kSenders = 8;
  constexpr int kPerSender = 400;
  struct Message {
    int sender;
    int sequence;
  };
  // 8 senders with 400 messages each, 3200 in all, pass through only 3 slots, so senders block
  // often.
  MSG_Q_ID queue = msgQCreate(3, sizeof(Message), 0);
  std::vector<int> next(kSenders, 0);
  int received = 0;
  bool inOrder = true;
  TestTask receiver("tReceiver", [&] {
    for (; received < kSenders * kPerSender; ++received) {
      Message message{};
      // 600 ticks per receive bound the wait if a message were lost, and the loop ends early.
      if (msgQReceive(queue, &message, sizeof message, 600) != 0) return;
      // Each sender's messages must arrive in its own sequence. A gap or repeat clears inOrder.
      if (message.sender < 0 || message.sender >= kSenders || message.sequence != next[message.sender]) {
        inOrder = false;
        return;
      }
      ++next[message.sender];
    }
  });
  std::vector<std::thread> senders;
  std::atomic<int> failures{0};
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      for (int i = 0; i < kPerSender; ++i) {
        const Message message{s, i};
        // -1 waits for room without limit, so a failure here means the queue refused the message.
        if (msgQSend(queue, &message, sizeof message, -1, 0) != 0) ++failures;
      }
    });
  }
  for (auto& sender : senders) sender.join();
  ASSERT_TRUE(receiver.Join());
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(received, kSenders * kPerSender);
  EXPECT_EQ(msgQNumMsgs(queue), 0);
  msgQDelete(queue);
}

TEST_F(MsgQueue, DeleteReleasesBlockedReceiverAndSenderWithMinusOne) {
  {
    MSG_Q_ID queue = msgQCreate(2, 8, 0);
    int result = 0;
    TestTask receiver("tReceiver", [&] {
      char buffer[8];
      result = msgQReceive(queue, buffer, sizeof buffer, -1);
    });
    // Deleting before the receiver holds the queue would free it under its feet.
    while (win32::WaiterCount(queue->semaphore()) < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Deleting wakes the receiver blocked on the semaphore with -1.
    EXPECT_EQ(msgQDelete(queue), 0);
    ASSERT_TRUE(receiver.Join());
    EXPECT_EQ(result, -1);
  }
  {
    MSG_Q_ID queue = msgQCreate(1, 8, 0);
    ASSERT_EQ(Send(queue, "full"), 0);
    std::atomic<int> result{0};
    std::thread sender([&] { result = Send(queue, "more", -1); });
    // Deleted while the sender waits for a slot.
    while (win32::WaiterCount(queue->roomEvent()) < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(msgQDelete(queue), 0);
    sender.join();
    EXPECT_EQ(result, -1);
  }
}

TEST_F(MsgQueue, AWaitingSenderTakesTheFreedSlotOrEndsAtItsCancelOrTimeOut) {
  MSG_Q_ID queue = msgQCreate(1, 8, 0);
  ASSERT_EQ(Send(queue, "full"), 0);
  // Manual-reset event, initially clear: once set it stays set for the rest of the test.
  const HANDLE cancel = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  auto waitForSender = [&] {
    while (win32::WaiterCount(queue->roomEvent()) < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  std::atomic<int> result{-2};
  // A receiver frees the slot: the waiting message goes in.
  std::thread sender([&] { result = msgQSendUnless(queue, "more", 4, -1, cancel); });
  waitForSender();
  EXPECT_EQ(ReceiveOnTask(queue, 8, 0).bytes.c_str(), std::string("full"));
  sender.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(msgQNumMsgs(queue), 1);
  // The cancel ends the wait and stores nothing.
  result = -2;
  std::thread cancelled([&] { result = msgQSendUnless(queue, "lost", 4, -1, cancel); });
  waitForSender();
  // The cancel ends the wait with -1, and the queue still holds only "more".
  SetEvent(cancel);
  cancelled.join();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(msgQNumMsgs(queue), 1);
  // A time-out of 6 ticks (100 ms) ends it too.
  const auto start = Clock::now();
  EXPECT_EQ(Send(queue, "late", 6), -1);
  // 6 ticks are 100 ms. The lower bound is divided by TickScale() and lowered by 1 ms for
  // rounding.
  EXPECT_GE(ElapsedMs(start), 100 / TickScale() - 1);
  EXPECT_EQ(ReceiveOnTask(queue, 8, 0).bytes.c_str(), std::string("more"));
  CloseHandle(cancel);
  msgQDelete(queue);
}

TEST_F(MsgQueue, NullQueueIsRefused) {
  char buffer[4];
  EXPECT_EQ(msgQSend(nullptr, "x", 1, 0, 0), -1);
  EXPECT_EQ(msgQNumMsgs(nullptr), -1);
  EXPECT_EQ(msgQDelete(nullptr), -1);
  EXPECT_EQ(msgQEvStart(nullptr, 1), -1);
  // The receive also refuses a null queue when made from a task.
  EXPECT_EQ(ReceiveOnTask(nullptr, 4, 0).result, -1);
  EXPECT_EQ(msgQReceive(nullptr, buffer, 4, 0), -1);
}

}  // namespace
}  // namespace tlx::link::test
