/*
 * Tests RTPSource's packet checks and its two ways of cutting a stream into frames: by the marker
 * bit (kMarkerMode, a default layout) and by AU headers (kAacHbr, and a 32-bit size layout further
 * down). ReceiverFixture plays the source into a CollectingSink from the start and records whether
 * the sink's after-playing callback ran. The queue and stack tests build the source alone, so
 * frames arrive with no request pending. Rows compare the delivered bytes, the truncation and the
 * malformed, dropped-packet and dropped-frame counters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rtp_builder.h"
#include "rtsp/rtp_source.h"
#include "test_environment.h"

namespace {

constexpr AuHeaderLayout kMarkerMode{};
// The same three numbers as the fmtp line in the client test's description: 13, 3 and 3.
constexpr AuHeaderLayout kAacHbr{13, 3, 3};

struct ReceiverFixture {
  explicit ReceiverFixture(AuHeaderLayout layout, unsigned maxSize = 100000)
      : source(*t.env, 97, 90000, layout), sink(*t.env, maxSize) {
    sink.startPlaying(source, [](void* d) { static_cast<ReceiverFixture*>(d)->afterPlaying = true; }, this);
  }
  void Feed(const std::string& packet) {
    source.handleInterleavedPacket(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
  }
  std::vector<std::string> Frames() const {
    std::vector<std::string> out;
    for (const auto& f : sink.frames) out.push_back(f.data);
    return out;
  }
  TestEnvironment t;
  RTPSource source;
  CollectingSink sink;
  bool afterPlaying = false;
};

TEST(RtpPacket, MalformedAndForeignPacketsAreDroppedAndCounted) {
  // Builds a bare 12-byte fixed header from its first two bytes; sequence number, timestamp and
  // SSRC stay zero.
  auto header = [](uint8_t b0, uint8_t b1) {
    std::string p(12, '\0');
    p[0] = static_cast<char>(b0);
    p[1] = static_cast<char>(b1);
    return p;
  };
  struct Row {
    const char* name;
    std::string packet;
    bool accepted;
    std::string payload;
  } rows[] = {
      {"version 1", header(0x40, 0x80 | 97) + "abc", false, ""},
      {"CC 15 with an extension",
       header(0x9F, 0x80 | 97) + std::string(60, 'c') + std::string("\x00\x00\x00\x01", 4) + "xxxx" + "pay",
       true, "pay"},
      {"padding", header(0xA0, 0x80 | 97) + "data" + std::string("\x00\x00\x03", 3), true, "data"},
      {"padding count beyond the payload", header(0xA0, 0x80 | 97) + "ab" + std::string("\x09", 1), false, ""},
      {"padding count zero", header(0xA0, 0x80 | 97) + "ab" + std::string("\x00", 1), false, ""},
      {"11 bytes", header(0x80, 0x80 | 97).substr(0, 11), false, ""},
      {"CSRC list beyond the packet", header(0x83, 0x80 | 97) + "12345678", false, ""},
      {"extension length beyond the packet",
       header(0x90, 0x80 | 97) + std::string("\x00\x00\x00\x05", 4) + "short", false, ""},
      {"foreign payload type", header(0x80, 0x80 | 96) + "abc", false, ""},
  };
  // Each row's second byte sets the marker and payload type 97, the type the fixture's source was
  // made with, except the foreign row's 96. In the padding row the last byte, 3, strips three
  // bytes and leaves "data". A padding count of zero, or one larger than the payload, is refused.
  // The CC 15 row must skip 60 CSRC bytes and a one-word extension before reaching "pay".
  for (const Row& row : rows) {
    ReceiverFixture f(kMarkerMode);
    f.Feed(row.packet);
    EXPECT_EQ(f.source.numMalformedPackets(), row.accepted ? 0u : 1u) << row.name;
    if (row.accepted) {
      EXPECT_EQ(f.Frames(), std::vector<std::string>{row.payload}) << row.name;
    } else {
      EXPECT_TRUE(f.Frames().empty()) << row.name;
      // A refused packet leaves no trace in the reception statistics either.
      EXPECT_EQ(f.source.receptionStatsDB().totNumPacketsReceived(), 0u) << row.name;
    }
  }
}

TEST(RtpFraming, MarkerModeJoinsPacketsAndDropsBrokenFrames) {
  struct Packet {
    uint16_t seq;
    uint32_t ts;
    bool marker;
    const char* payload;
  };
  struct Row {
    const char* name;
    std::vector<Packet> packets;
    std::vector<std::string> frames;
  } rows[] = {
      {"three-packet frame", {{1, 100, false, "aa"}, {2, 100, false, "bb"}, {3, 100, true, "cc"}}, {"aabbcc"}},
      {"gap inside a frame",
       {{1, 100, false, "aa"}, {3, 100, true, "cc"}, {4, 200, false, "dd"}, {5, 200, true, "ee"}},
       {"ddee"}},
      {"gap before the middle of a frame",
       {{1, 100, true, "aa"}, {3, 200, false, "cc"}, {4, 200, true, "dd"}, {5, 300, true, "ee"}},
       {"aa", "ee"}},
      {"timestamp change without marker",
       {{1, 100, false, "aa"}, {2, 200, false, "bb"}, {3, 200, true, "cc"}},
       {"bbcc"}},
      {"sequence wrap inside a frame",
       {{65534, 7, false, "aa"}, {65535, 7, false, "bb"}, {0, 7, true, "cc"}, {1, 8, true, "dd"}},
       {"aabbcc", "dd"}},
  };
  // In marker mode a frame is every packet of one timestamp up to the one with the marker. A
  // missing sequence number, or a new timestamp before the marker, drops the partial frame, and
  // the next frame starts clean. 65535 followed by 0 counts as consecutive.
  for (const Row& row : rows) {
    ReceiverFixture f(kMarkerMode);
    for (const Packet& p : row.packets) f.Feed(RtpPacket({p.seq, p.ts, p.marker}, p.payload));
    EXPECT_EQ(f.Frames(), row.frames) << row.name;
  }
}

TEST(RtpFraming, FrameLargerThanTheRequestIsCutAndTheCutReported) {
  ReceiverFixture f(kMarkerMode, 1000);
  const std::string frame(1100, 'v');
  // 1100 bytes go into a 1000-byte sink in two packets; the first 1000 bytes arrive and truncated
  // records the 100 that were cut.
  f.Feed(RtpPacket({1, 5, false}, frame.substr(0, 700)));
  f.Feed(RtpPacket({2, 5, true}, frame.substr(700)));
  ASSERT_EQ(f.sink.frames.size(), 1u);
  EXPECT_EQ(f.sink.frames[0].data, frame.substr(0, 1000));
  EXPECT_EQ(f.sink.frames[0].truncated, 100u);
}

TEST(RtpFraming, AuHeaderMode) {
  const std::string big(3000, 'B');
  struct Row {
    const char* name;
    std::vector<std::string> packets;
    std::vector<std::string> frames;
    uint64_t malformed;
  } rows[] = {
      {"one AU", {RtpPacket({1, 0, true, 97}, AuPayload({"hello"}))}, {"hello"}, 0},
      {"five AUs", {RtpPacket({1, 0, true, 97}, AuPayload({"a", "bb", "ccc", "dddd", "eeeee"}))},
       {"a", "bb", "ccc", "dddd", "eeeee"}, 0},
      {"one AU over three packets",
       {RtpPacket({1, 0, false, 97}, AuPayload({big.substr(0, 1000)}, 3000)),
        RtpPacket({2, 0, false, 97}, AuPayload({big.substr(1000, 1000)}, 3000)),
        RtpPacket({3, 0, true, 97}, AuPayload({big.substr(2000)}, 3000))},
       {big}, 0},
      {"fragment with a packet lost",
       {RtpPacket({1, 0, false, 97}, AuPayload({big.substr(0, 1000)}, 3000)),
        RtpPacket({3, 0, true, 97}, AuPayload({big.substr(2000)}, 3000)),
        RtpPacket({4, 1024, true, 97}, AuPayload({"next"}))},
       {"next"}, 0},
      {"AU-headers-length 15", {RtpPacket({1, 0, true, 97}, std::string("\x00\x0f\x00\x28", 4) + "hello")}, {}, 1},
      {"AU headers beyond the payload", {RtpPacket({1, 0, true, 97}, std::string("\x00\x40\x00", 3))}, {}, 1},
      {"sizes not matching", {RtpPacket({1, 0, true, 97}, AuPayload({"abc", "d"}).substr(0, 8))}, {}, 1},
      {"no AU-headers-length", {RtpPacket({1, 0, true, 97}, "x")}, {}, 1},
  };
  // A packet may hold several AUs, or one fragment of an AU whose header gives the whole size,
  // 3000 here. A lost fragment drops that AU without counting the packet as malformed. AU headers
  // that do not fit the payload, or sizes that do not match it, count one malformed packet and
  // deliver nothing.
  for (const Row& row : rows) {
    ReceiverFixture f(kAacHbr);
    for (const std::string& p : row.packets) f.Feed(p);
    EXPECT_EQ(f.Frames(), row.frames) << row.name;
    EXPECT_EQ(f.source.numMalformedPackets(), row.malformed) << row.name;
  }
}

// A sender may announce an AU of up to 2^32 - 1 bytes (sizelength=32) and
// send it in fragments without end: an AU over the frame limit is dropped
// packet by packet as it comes, and the stream goes on.
TEST(RtpFraming, AuLargerThanTheFrameLimitIsDroppedAsItComes) {
  constexpr AuHeaderLayout kWideSizes{32, 0, 0};
  constexpr size_t kPiece = 60000;
  // One packet of an AU announced as `whole` bytes, carrying `piece`.
  auto fragment = [](uint16_t seq, bool marker, uint32_t whole, const std::string& piece) {
    std::string payload;
    // An AU-headers-length of 32 bits, so one header that is just the 32-bit size under
    // kWideSizes.
    PutBe16(&payload, 32);
    PutBe32(&payload, whole);
    return RtpPacket({seq, 5, marker, 97}, payload + piece);
  };
  struct Row {
    const char* name;
    uint32_t announced;
    size_t sent;  // bytes sent in fragments of kPiece, the last with the marker unless `unended`
    bool unended;
    size_t frameSize;  // of the AU delivered, 0 for none
  } rows[] = {
      {"4 MiB is joined", RTPSource::kMaxFrameBytes, RTPSource::kMaxFrameBytes, false, RTPSource::kMaxFrameBytes},
      {"4 MiB + 1 is dropped", RTPSource::kMaxFrameBytes + 1, RTPSource::kMaxFrameBytes + 1, false, 0},
      {"0xFFFFFFF0 announced, 6 MB sent without a marker", 0xFFFFFFF0u, 100 * kPiece, true, 0},
  };
  for (const Row& row : rows) {
    ReceiverFixture f(kWideSizes);
    uint16_t seq = 0;
    for (size_t at = 0; at < row.sent; at += kPiece) {
      // Pieces of kPiece bytes whose letter changes with seq; the last piece is shorter when sent
      // is not a multiple of kPiece.
      const std::string piece(std::min(kPiece, row.sent - at), static_cast<char>('a' + seq % 26));
      // The marker goes on the piece that reaches sent, unless the row leaves the AU unended.
      f.Feed(fragment(seq++, !row.unended && at + kPiece >= row.sent, row.announced, piece));
    }
    const uint64_t packets = seq;
    std::string next;
    PutBe16(&next, 32);
    PutBe32(&next, 4);
    // A small AU under a new timestamp follows the big one and must arrive whatever became of the
    // big one.
    f.Feed(RtpPacket({seq, 6, true, 97}, next + "next"));
    ASSERT_EQ(f.sink.frames.size(), row.frameSize > 0 ? 2u : 1u) << row.name;
    if (row.frameSize > 0) {
      // The sink takes 100000 bytes, so the 4 MiB frame arrives cut; data plus truncated gives
      // back its whole size.
      EXPECT_EQ(f.sink.frames[0].data.size() + f.sink.frames[0].truncated, row.frameSize) << row.name;
      EXPECT_EQ(f.source.numDroppedPackets(), 0u) << row.name;
    } else {
      // Each fragment of an over-limit AU counts as a dropped packet: 70 for 4 MiB + 1 (4194305
      // bytes in 60000-byte pieces) and 100 for the unended AU.
      EXPECT_EQ(f.source.numDroppedPackets(), packets) << row.name;
    }
    EXPECT_EQ(f.sink.frames.back().data, "next") << row.name;
    EXPECT_EQ(f.source.numDroppedFrames(), 0u) << row.name;
    EXPECT_EQ(f.source.numMalformedPackets(), 0u) << row.name;
  }
}

TEST(RtpFraming, QueueKeepsTheNewestFramesWhileNoRequestIsPending) {
  constexpr size_t kMiB = 1024 * 1024;
  struct Row {
    const char* name;
    size_t frames;
    size_t frameSize;
    size_t kept;  // the newest ones
  } rows[] = {
      {"40 small frames", 40, 1, RTPSource::kMaxQueuedFrames},
      {"8 frames of 1 MiB", 8, kMiB, 4},
      {"3 frames of 4 MiB", 3, RTPSource::kMaxFrameBytes, 1},
  };
  // Nothing asks for frames while they arrive, so the source queues them. The rows show the queue
  // bounded both in count (kMaxQueuedFrames) and in bytes: 1 MiB frames keep 4 and 4 MiB frames
  // keep 1. The oldest go first and count as dropped frames.
  for (const Row& row : rows) {
    TestEnvironment t;
    RTPSource source(*t.env, 97, 90000, kMarkerMode);
    uint16_t seq = 0;
    for (size_t i = 0; i < row.frames; ++i) {
      const std::string frame(row.frameSize, static_cast<char>('a' + i));
      for (size_t at = 0; at < frame.size(); at += 60000) {
        // Frame i is split into 60000-byte packets that share timestamp i, with the marker on the
        // packet that reaches the frame's end.
        std::string p = RtpPacket({seq++, static_cast<uint32_t>(i), at + 60000 >= frame.size()}, frame.substr(at, 60000));
        source.handleInterleavedPacket(reinterpret_cast<const uint8_t*>(p.data()), p.size());
      }
    }
    EXPECT_EQ(source.numDroppedFrames(), row.frames - row.kept) << row.name;
    CollectingSink sink(*t.env, 100);
    // startPlaying hands over the queued frames before it returns, as the check that follows
    // relies on.
    sink.startPlaying(source, nullptr, nullptr);
    ASSERT_EQ(sink.frames.size(), row.kept) << row.name;
    for (size_t k = 0; k < row.kept; ++k) {
      // The kept frames are the newest, in arrival order: with 40 frames, the first one delivered
      // is frame 40 − kept.
      EXPECT_EQ(sink.frames[k].data[0], static_cast<char>('a' + row.frames - row.kept + k)) << row.name;
      // Each kept frame arrives cut by the 100-byte sink, so its size plus truncated must equal
      // the whole frame.
      EXPECT_EQ(sink.frames[k].data.size() + sink.frames[k].truncated, row.frameSize) << row.name;
    }
  }
}

// Requests made from inside the frame callback over many queued frames are
// served by one loop: the stack does not grow with the number of frames.
TEST(RtpFraming, RequestsFromTheCallbackDoNotDeepenTheStack) {
  TestEnvironment t;
  RTPSource source(*t.env, 97, 90000, kAacHbr);
  struct Counter {
    RTPSource* source;
    unsigned char buffer[16];
    int frames = 0;
    uintptr_t firstDepth = 0;
    uintptr_t maxDepthDiff = 0;
  } counter{&source, {}};
  // static lets the captureless lambda name itself when it asks again. The address of a local
  // marks how deep each call sits on the stack.
  static FramedSource::afterGettingFunc* after = [](void* d, unsigned, unsigned, timeval, unsigned) {
    auto* c = static_cast<Counter*>(d);
    int marker;
    const auto depth = reinterpret_cast<uintptr_t>(&marker);
    if (c->frames++ == 0) c->firstDepth = depth;
    const uintptr_t diff = depth > c->firstDepth ? depth - c->firstDepth : c->firstDepth - depth;
    if (diff > c->maxDepthDiff) c->maxDepthDiff = diff;
    c->source->getNextFrame(c->buffer, sizeof c->buffer, after, c, nullptr, nullptr);
  };
  // 10 000 AUs arrive in packets of 100 while nothing is asked; then one
  // request drains what the queue kept, and later packets go straight out.
  std::vector<std::string> aus(100, "au");
  for (uint16_t i = 0; i < 100; ++i) {
    std::string p = RtpPacket({i, i, true, 97}, AuPayload(aus));
    // By now 50 packets, 5000 AUs, have arrived unasked; the request comes before packet 50 is
    // handled.
    if (i == 50) source.getNextFrame(counter.buffer, sizeof counter.buffer, after, &counter, nullptr, nullptr);
    source.handleInterleavedPacket(reinterpret_cast<const uint8_t*>(p.data()), p.size());
  }
  // The queue kept 32 of the first 5000 AUs; the later 50 packets deliver all 100 of theirs each,
  // because the callback always asks again.
  EXPECT_EQ(counter.frames, 32 + 50 * 100);
  // Across all 5032 calls, the depth may differ from the first call's by less than 4096 bytes.
  EXPECT_LT(counter.maxDepthDiff, 4096u);
}

TEST(MediaSink, StopsOnRequestAndReportsTheSourcesClosure) {
  ReceiverFixture f(kMarkerMode);
  // The fixture already plays this source, so a second start is refused.
  EXPECT_FALSE(f.sink.startPlaying(f.source, nullptr, nullptr)) << "already playing";
  // Closure runs the sink's after-playing callback and detaches the sink from its source.
  f.source.handleClosure();
  EXPECT_TRUE(f.afterPlaying);
  EXPECT_EQ(f.sink.source(), nullptr);

  ReceiverFixture g(kMarkerMode);
  // After stopPlaying the source awaits nothing, so a packet makes no frame and the after-playing
  // callback does not run.
  g.sink.stopPlaying();
  EXPECT_FALSE(g.source.isCurrentlyAwaitingData());
  g.Feed(RtpPacket({1, 1, true}, "x"));
  EXPECT_TRUE(g.sink.frames.empty());
  EXPECT_FALSE(g.afterPlaying);
}

}  // namespace
