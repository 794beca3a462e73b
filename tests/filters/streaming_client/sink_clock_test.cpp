// Frame sinks fed the way a source delivers frames, and the stream clocks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "filters/streaming_client/filter_sink.h"
#include "filters/streaming_client/stream_clock.h"
#include "rtsp/usage_environment.h"

namespace {

using Clock = std::chrono::steady_clock;

class Sinks : public ::testing::Test {
 protected:
  // The environment is built on the scheduler, so scheduler must stay declared before env: members
  // are initialised in declaration order and destroyed in reverse, env first.
  Sinks() : scheduler(BasicTaskScheduler::createNew()), env(BasicUsageEnvironment::createNew(*scheduler)) {}

  std::unique_ptr<TlxFilterSink> Make(const TlxSinkLayout& layout) {
    // The callback captures this and counts first frames for every sink a test makes, so the
    // counter adds up over all of them.
    return std::make_unique<TlxFilterSink>(*env, layout, [this] { ++firstFrames; });
  }

  // Hands a frame to the sink as its source would.
  static void Deliver(TlxFilterSink& sink, const std::vector<uint8_t>& bytes, unsigned truncated = 0,
                      timeval pt = {5, 250000}) {
    // Deliver follows a source's order: the sink hands out its next buffer, the bytes are copied
    // in, then afterGettingFrame reports the size, the truncated count and the presentation time.
    // The default {5, 250000} is 5.25 s, the 5250 ms used when no header is recognised.
    sink.prepareNextBuffer();
    std::memcpy(sink.nextBuffer(), bytes.data(), bytes.size());
    sink.afterGettingFrame(static_cast<unsigned>(bytes.size()), truncated, pt);
  }

  // Bytes 0..3 get the magic and bytes 8..11 the stamp, low byte first, and everything else stays
  // 0x5A. The bounds cut the header short on small frames: size 11 writes the magic but only bytes
  // 8..10 of the stamp.
  static std::vector<uint8_t> Frame(uint32_t magic, uint32_t stamp, size_t size) {
    std::vector<uint8_t> bytes(size, 0x5A);
    for (int i = 0; i < 4 && i < static_cast<int>(size); ++i) bytes[i] = static_cast<uint8_t>(magic >> (8 * i));
    for (int i = 0; i < 4 && 8 + i < static_cast<int>(size); ++i) bytes[8 + i] = static_cast<uint8_t>(stamp >> (8 * i));
    return bytes;
  }

  std::unique_ptr<BasicTaskScheduler> scheduler;
  std::unique_ptr<BasicUsageEnvironment> env;
  int firstFrames = 0;
};

// Each case builds a fresh sink. A 40-byte frame whose first word is that layout's magic yields
// the stamp from bytes 8..11 and a payload offset of 12. Any other frame falls back to the
// presentation time in ms (5 s + 250000 us = 5250) with offset 0. size and data cover the whole
// frame, header included.
TEST_F(Sinks, InBandHeadersGiveTheStampAndThePayloadStart) {
  struct Case {
    const char* what;
    const TlxSinkLayout& layout;
    std::vector<uint8_t> bytes;
    uint32_t stamp;
    unsigned offset;
  };
  const Case cases[] = {
      {"video header", kVideoSinkLayout, Frame(0xF0F0F0F0, 1234, 40), 1234, 12},
      {"video magic on audio", kAudioSinkLayout, Frame(0xF0F0F0F0, 1234, 40), 5250, 0},
      {"audio header", kAudioSinkLayout, Frame(0xE0E0E0E0, 777, 40), 777, 12},
      {"11 bytes are never a header", kVideoSinkLayout, Frame(0xF0F0F0F0, 0, 11), 5250, 0},
      {"no magic", kVideoSinkLayout, Frame(0x01000000, 1234, 40), 5250, 0},
  };
  for (const Case& c : cases) {
    auto sink = Make(c.layout);
    Deliver(*sink, c.bytes);
    TlxFrameDescr frame;
    ASSERT_EQ(sink->TakeFrame(&frame), TlxFilterSink::Take::kFrame) << c.what;
    EXPECT_EQ(frame.stampMs, c.stamp) << c.what;
    EXPECT_EQ(frame.offset, c.offset) << c.what;
    EXPECT_EQ(frame.size, c.bytes.size()) << c.what;
    EXPECT_EQ(std::memcmp(frame.data, c.bytes.data(), c.bytes.size()), 0) << c.what;
  }
  // Five cases make five sinks, each reporting its first frame once.
  EXPECT_EQ(firstFrames, 5) << "once per sink";
}

TEST_F(Sinks, AMarkerFrameIsNotQueuedAndMarksTheNextAudioFrame) {
  auto sink = Make(kAudioSinkLayout);
  // A 12-byte marker frame is long enough for a header, unlike the 11-byte case above, yet it is
  // neither queued nor given a stamp of its own.
  Deliver(*sink, Frame(0xD0D0D0D0, 0, 12));
  EXPECT_EQ(firstFrames, 1) << "a marker also ends the first-frame wait";
  EXPECT_EQ(sink->queuedFrames(), 0u);
  Deliver(*sink, Frame(0xE0E0E0E0, 10, 30));
  Deliver(*sink, Frame(0xE0E0E0E0, 20, 30));
  TlxFrameDescr frame;
  ASSERT_EQ(sink->TakeFrame(&frame), TlxFilterSink::Take::kFrame);
  // The marker is carried to the next audio frame only: stamp 10 gets it, and stamp 20 below does
  // not.
  EXPECT_TRUE(frame.marker);
  EXPECT_EQ(frame.stampMs, 10u);
  ASSERT_EQ(sink->TakeFrame(&frame), TlxFilterSink::Take::kFrame);
  EXPECT_FALSE(frame.marker);
  // The later frames do not call the first-frame callback again.
  EXPECT_EQ(firstFrames, 1);
}

TEST_F(Sinks, TheVideoQueueDropsAt297AndKeepsWhatItHolds) {
  auto sink = Make(kVideoSinkLayout);
  // 298 frames go into a video queue that holds 297. The newest frame is the one dropped, so the
  // takes below still see stamps 0..296 in order.
  for (uint32_t i = 0; i < 298; ++i) Deliver(*sink, Frame(0xF0F0F0F0, i, 64));
  EXPECT_EQ(sink->queuedFrames(), 297u);
  EXPECT_EQ(sink->framesDropped(), 1u);
  for (uint32_t i = 0; i < 297; ++i) {
    TlxFrameDescr frame;
    ASSERT_EQ(sink->TakeFrame(&frame), TlxFilterSink::Take::kFrame);
    EXPECT_EQ(frame.stampMs, i);
    // Byte 20 lies past the 12-byte header, in the 0x5A filler, so this checks that each kept
    // frame's bytes are intact.
    EXPECT_EQ(frame.data[20], 0x5A);
    sink->ReleaseFrame();
  }
}

TEST_F(Sinks, AFullAudioQueueWaitsForATakeThenDropsUntilOne) {
  auto sink = Make(kAudioSinkLayout);
  // 200 frames fill the audio queue, so the 201st Deliver blocks inside afterGettingFrame and has
  // to run on another thread.
  for (uint32_t i = 0; i < 200; ++i) Deliver(*sink, Frame(0xE0E0E0E0, i, 40));
  // The producer waits, and a take releases it.
  auto producer = std::async(std::launch::async, [&] { Deliver(*sink, Frame(0xE0E0E0E0, 200, 40)); });
  // Still running after 200 ms shows the producer is waiting, not dropping the frame.
  EXPECT_EQ(producer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  TlxFrameDescr frame;
  ASSERT_EQ(sink->TakeFrame(&frame), TlxFilterSink::Take::kFrame);
  sink->ReleaseFrame();
  // Freeing one slot lets the waiting frame in, which brings the queue back to 200 without a drop.
  ASSERT_EQ(producer.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  EXPECT_EQ(sink->queuedFrames(), 200u);
  EXPECT_EQ(sink->framesDropped(), 0u);

  // Full for the whole wait: that frame and the following go at once.
  const auto begin = Clock::now();
  Deliver(*sink, Frame(0xE0E0E0E0, 201, 40));
  // With no take during the wait, Deliver returns only after about kFullQueueWait. The 50 ms of
  // slack tolerates a slightly early wake-up.
  EXPECT_GE(Clock::now() - begin, TlxFilterSink::kFullQueueWait - std::chrono::milliseconds(50));
  const auto again = Clock::now();
  Deliver(*sink, Frame(0xE0E0E0E0, 202, 40));
  // Once a wait has timed out, the next frame to a full queue is dropped at once, so 201 and 202
  // make two drops.
  EXPECT_LT(Clock::now() - again, std::chrono::milliseconds(100));
  EXPECT_EQ(sink->framesDropped(), 2u);
  // A take ends the dropping.
  ASSERT_EQ(sink->TakeFrame(&frame), TlxFilterSink::Take::kFrame);
  sink->ReleaseFrame();
  // After the take, frame 203 is queued again with no new drop.
  Deliver(*sink, Frame(0xE0E0E0E0, 203, 40));
  EXPECT_EQ(sink->framesDropped(), 2u);
  EXPECT_EQ(sink->queuedFrames(), 200u);
}

TEST_F(Sinks, ClosingWakesAWaitingProducerAndAWaitingPinAtOnce) {
  auto full = Make(kAudioSinkLayout);
  for (uint32_t i = 0; i < 200; ++i) Deliver(*full, Frame(0xE0E0E0E0, i, 40));
  // The producer blocks on a full audio sink while the pin blocks in TakeFrame on an empty video
  // sink.
  auto producer = std::async(std::launch::async, [&] { Deliver(*full, Frame(0xE0E0E0E0, 200, 40)); });
  auto empty = Make(kVideoSinkLayout);
  auto pin = std::async(std::launch::async, [&] {
    TlxFrameDescr frame;
    return empty->TakeFrame(&frame);
  });
  // Gives both threads time to reach their waits before the closes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Woken by the close, not by the producer's own time-out (the pin has
  // none): well within half of it, however loaded the machine.
  const auto soon = TlxFilterSink::kFullQueueWait / 2;
  const auto begin = Clock::now();
  full->Close();
  empty->Close();
  ASSERT_EQ(producer.wait_for(soon), std::future_status::ready);
  ASSERT_EQ(pin.wait_for(soon), std::future_status::ready);
  EXPECT_LT(Clock::now() - begin, soon);
  // A pin woken by Close learns it through kClosed rather than a frame.
  EXPECT_EQ(pin.get(), TlxFilterSink::Take::kClosed);
}

TEST_F(Sinks, AFrameWithoutRoomOrCutShortIsDroppedAndTheSinkGoesOn) {
  const TlxSinkLayout tiny{'V', 64, 32, 300, 0xF0F0F0F0u, false};
  auto sink = Make(tiny);
  Deliver(*sink, Frame(0xF0F0F0F0, 1, 20));
  Deliver(*sink, Frame(0xF0F0F0F0, 2, 20));
  // The first two frames stay queued; frames 3 and 4 never come out.
  Deliver(*sink, Frame(0xF0F0F0F0, 3, 20));  // no room for a largest frame
  EXPECT_EQ(sink->framesDropped(), 1u);
  Deliver(*sink, Frame(0xF0F0F0F0, 4, 20), 5);  // cut short by the source
  EXPECT_EQ(sink->framesDropped(), 2u);
  TlxFrameDescr frame;
  // Releasing both frames makes room again, so frame 5 is accepted afterwards.
  for (uint32_t stamp : {1u, 2u}) {
    ASSERT_EQ(sink->TakeFrame(&frame), TlxFilterSink::Take::kFrame);
    EXPECT_EQ(frame.stampMs, stamp);
    sink->ReleaseFrame();
  }
  Deliver(*sink, Frame(0xF0F0F0F0, 5, 20));
  ASSERT_EQ(sink->TakeFrame(&frame), TlxFilterSink::Take::kFrame);
  EXPECT_EQ(frame.stampMs, 5u) << "the sink lives on";
  sink->ReleaseFrame();
  sink->End();
  // After End, a take on the empty sink reports kEnd instead of blocking as the pin above did.
  EXPECT_EQ(sink->TakeFrame(&frame), TlxFilterSink::Take::kEnd);
}

// Unwrap turns millisecond stamps into 100-ns units (x10000). A small step back such as 1000 to
// 960 is taken as it is, not as a wrap. A late stamp from before a wrap keeps the pre-wrap base.
TEST(StreamClocks, UnwrapKeepsTimesRisingAndIgnoresSmallStepsBack) {
  struct Case {
    const char* what;
    std::vector<uint32_t> stamps;
    std::vector<REFERENCE_TIME> times;
  };
  const REFERENCE_TIME wrap = StreamClock::kWrapUnits;
  const Case cases[] = {
      {"wrap", {4294967000u, 100}, {4294967000LL * 10000, 100 * 10000 + wrap}},
      {"step back", {1000, 960, 1040, 1073}, {10000000, 9600000, 10400000, 10730000}},
      {"late stamp from before a wrap", {4294967000u, 100, 4294967200u, 200},
       {4294967000LL * 10000, 100 * 10000 + wrap, 4294967200LL * 10000, 200 * 10000 + wrap}},
  };
  for (const Case& c : cases) {
    StreamClock clock;
    for (size_t i = 0; i < c.stamps.size(); ++i) EXPECT_EQ(clock.Unwrap(c.stamps[i]), c.times[i]) << c.what << i;
  }
  // 4294967000 then 100 rise by 396 ms.
  StreamClock clock;
  const REFERENCE_TIME before = clock.Unwrap(4294967000u);
  // 4294967000 to 2^32 = 4294967296 is 296 ms, and 100 more makes 396. This pins kWrapUnits at
  // 2^32 ms in 100-ns units.
  EXPECT_EQ(clock.Unwrap(100) - before, 396 * 10000);
}

// A peer can make every third stamp a wrap (up by 2^31 - 1 twice, then back
// to 0). A quarter of a million wraps (the 214,749th would take the base past
// 64 bits) leave every time at least 0 and at most half the 64-bit range, so
// the sample times made from it do not overflow either.
TEST(StreamClocks, EndlessWrapsKeepTimesWithin64Bits) {
  StreamClock clock;
  for (int wrap = 0; wrap < 250000; ++wrap) {
    for (const uint32_t stamp : {0u, 0x7FFFFFFFu, 0xFFFFFFFEu}) {
      const REFERENCE_TIME time = clock.Unwrap(stamp);
      ASSERT_GE(time, 0) << "wrap " << wrap;
      ASSERT_LE(time, INT64_MAX / 2) << "wrap " << wrap;
    }
  }
}

TEST(StreamClocks, BothClocksWrappedTakeTheLargerBase) {
  StreamClock audio, video;
  audio.Unwrap(4294967000u);
  audio.Unwrap(10);
  // Only audio has wrapped, so aligning leaves its wrapped flag set until video wraps too.
  StreamClock::AlignWrapped(audio, video);
  EXPECT_TRUE(audio.Wrapped()) << "one wrapped clock waits for the other";
  video.Unwrap(4294967100u);
  video.Unwrap(20);
  // After the wrap to 20, the late 4294967100 is counted on the old base, and 30 continues on the
  // new one, so video stays wrapped once.
  video.Unwrap(4294967100u);  // late: counted before the wrap
  video.Unwrap(30);
  // With both clocks wrapped, aligning clears both flags and gives each the same base of one wrap.
  StreamClock::AlignWrapped(audio, video);
  EXPECT_FALSE(audio.Wrapped());
  EXPECT_FALSE(video.Wrapped());
  EXPECT_EQ(audio.Base(), video.Base());
  EXPECT_EQ(audio.Base(), StreamClock::kWrapUnits);
}

}  // namespace
