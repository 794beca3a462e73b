// Scenario rows against the peer: clock wraps and steps, marker frames, a
// late first frame, an oversized frame, BYE on one stream, a closed GET
// connection, and the statistics.
#include <gtest/gtest.h>

#include "platform/rtsp/peer/peer_record.h"
#include "source_graph.h"

namespace tlx::dshow::test {
namespace {

using tlx::test::PeerProcess;

// The peer's stamps of one medium, unwrapped from the first one on.
std::vector<long long> Stamps(const PeerProcess& peer, const std::string& medium) {
  // Unwraps 32-bit stamps. A drop of more than 2^31 from the previous stamp adds 2^32 to the base.
  // For example, 4294967000 followed by 200 yields 4294967496. A small step back such as -40 is
  // kept as it is.
  std::vector<long long> stamps;
  long long base = 0;
  // At -1 nothing is compared for the first stamp, which starts at base 0.
  long long previous = -1;
  for (const PeerEvent& e : PeerEvents(peer.RecordLines(), "frame")) {
    if (e["medium"] != medium) continue;
    const long long stamp = e.number("stamp");
    if (previous >= 0 && previous - stamp > (1LL << 31)) base += 1LL << 32;
    previous = stamp;
    stamps.push_back(stamp + base);
  }
  return stamps;
}

// Plays a scenario to the end of both streams.
struct Played {
  // Plays the scenario to the end of both renderers, then stops. renderers[0] holds audio and
  // renderers[1] video.
  explicit Played(const std::string& stream, const StreamMedia& media = kMpeg4Media)
      : peer(StreamScenario(media, stream)) {
    EXPECT_TRUE(peer.running()) << peer.error();
    g.Use(media, peer.port());
    EXPECT_EQ(g.Run(), S_OK);
    EXPECT_TRUE(g.WaitForEnd(g.renderers[0], 20000));
    EXPECT_TRUE(g.WaitForEnd(g.renderers[1], 20000));
    EXPECT_EQ(g.Stop(), S_OK);
    audio = g.renderers[0]->Samples();
    video = g.renderers[1]->Samples();
  }
  PeerProcess peer;
  SourceGraph g;
  std::vector<ReceivedSample> audio, video;
};

TEST(PeerScenario, AWrapOfTheMillisecondClockKeepsTimesRisingAndAligned) {
  // The offset puts the stamps so close to 2^32 that they wrap during the stream, as the assertion
  // below checks.
  Played p(R"(, "stamp_offset": 4294966000)");
  const auto audioStamps = Stamps(p.peer, "audio"), videoStamps = Stamps(p.peer, "video");
  ASSERT_EQ(p.video.size(), videoStamps.size());
  ASSERT_EQ(p.audio.size(), audioStamps.size());
  ASSERT_GT(videoStamps.back(), 1LL << 32) << "the stamps wrap mid-stream";
  // Stamps are in milliseconds, so × 10000 gives 100-ns units. One offset must fit every sample of
  // both media, which shows that the wrap did not shift either one.
  const REFERENCE_TIME offset = p.video[0].start - videoStamps[0] * 10000;
  for (size_t i = 0; i < p.video.size(); ++i) EXPECT_EQ(p.video[i].start - videoStamps[i] * 10000, offset) << i;
  for (size_t i = 0; i < p.audio.size(); ++i) EXPECT_EQ(p.audio[i].start - audioStamps[i] * 10000, offset) << i;
}

TEST(PeerScenario, OneStampSteppingBackMovesOnlyItsSample) {
  // Video frame 20 is sent 40 ms early and nothing else changes.
  Played p(R"(, "faults": {"stamp_steps": [{"medium": "video", "frame": 20, "delta": -40}]})");
  const auto stamps = Stamps(p.peer, "video");
  ASSERT_EQ(p.video.size(), stamps.size());
  const REFERENCE_TIME offset = p.video[0].start - stamps[0] * 10000;
  for (size_t i = 0; i < p.video.size(); ++i) {
    EXPECT_EQ(p.video[i].start - stamps[i] * 10000, offset) << i;
    // The other samples keep to the 30-per-second grid of i × 1000 / 30 ms. For example, i = 3
    // gives 100 ms, or 1000000 units. Sample 20 alone sits 40 ms, or 400000 units, early.
    EXPECT_EQ(p.video[i].start, static_cast<REFERENCE_TIME>(i * 1000 / 30) * 10000 + offset - (i == 20 ? 400000 : 0))
        << i;
  }
}

TEST(PeerScenario, MarkerFramesMakeExactlyTheNextAudioStartsOdd) {
  // Marker frames are sent before audio frames 10 and 20.
  Played p(R"(, "faults": {"marker_before_audio": [10, 20]})");
  ASSERT_GT(p.audio.size(), 20u);
  for (size_t i = 0; i < p.audio.size(); ++i) {
    // Only those two audio samples get an odd media start. Each media start differs from the
    // sample start by at most one.
    EXPECT_EQ(p.audio[i].mediaStart % 2, (i == 10 || i == 20) ? 1 : 0) << i;
    EXPECT_LE(p.audio[i].mediaStart - p.audio[i].start, 1);
  }
}

TEST(PeerScenario, AnOversizedVideoFrameIsDroppedAndTheRestArrivesWhole) {
  // Video frame 5 is replaced by a 614400-byte frame.
  Played p(R"(, "faults": {"oversized_video": {"frame": 5, "size": 614400}})");
  auto packets = Packets(Fixture(kMpeg4Media.video));
  // The expected video is the fixture without its sixth packet, and every other packet must arrive
  // byte for byte.
  packets.erase(packets.begin() + 5);
  ASSERT_EQ(p.video.size(), packets.size());
  for (size_t i = 0; i < packets.size(); ++i) {
    EXPECT_TRUE(std::string(p.video[i].bytes.begin(), p.video[i].bytes.end()) == packets[i]) << i;
  }
}

TEST(PeerScenario, AFirstFrameLateByThreeSecondsIsWaitedForTwo) {
  PeerProcess peer(StreamScenario(kMpeg4Media, R"(, "faults": {"pause_after_play_ms": 3000})"));
  ASSERT_TRUE(peer.running()) << peer.error();
  SourceGraph g;
  g.Use(kMpeg4Media, peer.port());
  ASSERT_EQ(g.Run(), S_OK);
  // Two seconds, not the three the peer holds the frame back: when the wait
  // ended the peer had sent no packet yet (it records each before sending).
  // Against the peer's own hold, not a bound of the clock, which a loaded
  // machine breaks (the stamps below pin the two seconds exactly).
  ASSERT_TRUE(g.WaitForEvent(EC_TLX_FRAME_READY, 10000));
  EXPECT_TRUE(PeerEvents(peer.RecordLines(), "rtp").empty()) << "the wait ended with the first frame";
  ASSERT_TRUE(g.WaitForEnd(g.renderers[1], 20000));
  g.Stop();
  SteadyClock::time_point connected{}, ready{};
  for (const GraphEvent& e : g.Events()) {
    if (e.code == EC_TLX_CONNECT_END) connected = e.at;
    if (e.code == EC_TLX_FRAME_READY) ready = e.at;
  }
  // FRAME_READY must come at least 1900 ms after CONNECT_END, as the peer's hold requires.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(ready - connected).count(), 1900);
  const auto stamps = Stamps(peer, "video");
  const auto video = g.renderers[1]->Samples();
  ASSERT_FALSE(video.empty());
  // The first video sample starts 1990 to 2100 ms after its stamp, so the wait is built into the
  // sample times.
  const REFERENCE_TIME offsetMs = (video[0].start - stamps[0] * 10000) / 10000;
  EXPECT_GE(offsetMs, 1990);
  EXPECT_LE(offsetMs, 2100);
}

TEST(PeerScenario, ByeOnAudioEndsTheAudioPinWhileVideoPlaysOn) {
  // The peer sends BYE on audio after 10 frames and keeps streaming video.
  PeerProcess peer(StreamScenario(kMpeg4Media, R"(, "end": "hold", "faults": {"bye_after_frames": {"audio": 10}})"));
  ASSERT_TRUE(peer.running()) << peer.error();
  SourceGraph g;
  g.Use(kMpeg4Media, peer.port());
  ASSERT_EQ(g.Run(), S_OK);
  // The audio renderer must end with exactly those 10 samples.
  ASSERT_TRUE(g.WaitForEnd(g.renderers[0], 5000));
  EXPECT_EQ(g.renderers[0]->Samples().size(), 10u);
  const size_t before = g.renderers[1]->Samples().size();
  // Video samples must keep arriving after the audio pin has ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_GT(g.renderers[1]->Samples().size(), before) << "video plays on";
  EXPECT_EQ(g.Stop(), S_OK);
}

TEST(PeerScenario, AClosedGetConnectionEndsTheLoopAndStopStillCompletes) {
  // The peer closes the GET connection after 30 frames.
  PeerProcess peer(StreamScenario(kMpeg4Media, R"(, "faults": {"close_after_frames": 30})"));
  ASSERT_TRUE(peer.running()) << peer.error();
  SourceGraph g;
  g.Use(kMpeg4Media, peer.port());
  ASSERT_EQ(g.Run(), S_OK);
  ASSERT_TRUE(g.WaitForEvent(EC_TLX_LOOP_ENDED, 5000));
  SteadyClock::time_point ended{};
  for (const GraphEvent& e : g.Events()) {
    if (e.code == EC_TLX_LOOP_ENDED) ended = e.at;
  }
  const auto closed = PeerEvents(peer.RecordLines(), "frame");
  EXPECT_GE(closed.size(), 30u);
  // The loop must have ended recently, not at some stale moment. Stop must still succeed.
  EXPECT_LT(SteadyClock::now() - ended, std::chrono::seconds(5));
  EXPECT_EQ(g.Stop(), S_OK);
}

TEST(PeerScenario, StatisticsComeEverySecondWithTheReceivedRates) {
  PeerProcess peer(StreamScenario(kMpeg4Media, R"(, "end": "loop")"));
  ASSERT_TRUE(peer.running()) << peer.error();
  SourceGraph g;
  g.Use(kMpeg4Media, peer.port());
  ASSERT_EQ(g.Run(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));
  DWORD videoRate = 0, audioRate = 0;
  // The first out-parameter receives the video rate and the second the audio rate.
  EXPECT_EQ(g.control->GetActualBitrate(&videoRate, &audioRate), S_OK);
  // A null video pointer is refused with E_POINTER.
  EXPECT_EQ(g.control->GetActualBitrate(nullptr, &audioRate), E_POINTER);
  EXPECT_EQ(g.Stop(), S_OK);

  // The payload rates the peer sent, in kbit/s.
  double bytes[2] = {0, 0};
  for (const std::string medium : {"audio", "video"}) {
    for (const auto& packet : Packets(Fixture(medium == "audio" ? kMpeg4Media.audio : kMpeg4Media.video))) {
      // A bool indexes the array here: audio adds to bytes[0] and video to bytes[1].
      bytes[medium == "video"] += static_cast<double>(packet.size());
    }
  }
  // Bytes × 8 / 2000 converts to kbit/s over the two seconds. For example, 50000 bytes gives 200
  // kbit/s.
  const double audioSent = bytes[0] * 8 / 2000, videoSent = bytes[1] * 8 / 2000;  // two-second fixtures
  std::vector<GraphEvent> statistics;
  for (const GraphEvent& e : g.Events()) {
    if (e.code == EC_TLX_STATISTICS) statistics.push_back(e);
  }
  // About 4 s of play at one report per second allows 3 to 5 statistics events.
  EXPECT_GE(statistics.size(), 3u);
  EXPECT_LE(statistics.size(), 5u);
  ASSERT_GE(statistics.size(), 2u);
  const GraphEvent& last = statistics.back();
  // The last report carries audio in param1 and video in param2. Like the queried rates, each must
  // lie within a factor of two of what was sent.
  EXPECT_GT(static_cast<double>(last.param1), audioSent / 2);
  EXPECT_LT(static_cast<double>(last.param1), audioSent * 2);
  EXPECT_GT(static_cast<double>(last.param2), videoSent / 2);
  EXPECT_LT(static_cast<double>(last.param2), videoSent * 2);
  EXPECT_GT(audioRate, audioSent / 2);
  EXPECT_LT(audioRate, audioSent * 2);
  EXPECT_GT(videoRate, videoSent / 2);
  EXPECT_LT(videoRate, videoSent * 2);
}

}  // namespace
}  // namespace tlx::dshow::test
