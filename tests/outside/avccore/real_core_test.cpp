// The real core against libavcodec's own decode of the same units.
#include <gtest/gtest.h>

#include <random>

#include "core_driver.h"
#include "support/param_names.h"

namespace tlx::avctest {
namespace {

void ExpectSamePictures(const std::vector<PulledPicture>& got, const std::vector<Picture>& want) {
  // Being an ASSERT in a void helper, a count mismatch ends only this comparison, not the calling
  // test.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    const Picture& g = got[i].picture;
    SCOPED_TRACE(i);
    EXPECT_EQ(g.width, want[i].width);
    EXPECT_EQ(g.height, want[i].height);
    EXPECT_EQ(g.time, want[i].time);
    EXPECT_EQ(g.flags, want[i].flags);
    // The three planes are checked in one expectation, so a failure does not print the plane
    // buffers.
    EXPECT_TRUE(g.y == want[i].y && g.u == want[i].u && g.v == want[i].v);
  }
}

// What every picture of a file must have: its displayed size and its picture flags, e.g. 0 for the
// top-field-first file.
struct Fixture {
  const char* file;
  int width, height;
  int32_t flags;
};

class RealCore : public ::testing::TestWithParam<std::tuple<Fixture, int32_t>> {
 protected:
  // A library that fails to load ends the test here, before any call into it.
  void SetUp() override { ASSERT_TRUE(core_.loaded()); }
  // A fresh library object is made for each test case from the real core's folder.
  CoreLibrary core_{RealCoreFolder()};
};

TEST_P(RealCore, DecodesLikeLibavcodecInDisplayOrder) {
  const auto [fixture, mode] = GetParam();
  const AvcStream stream = ReadAvcStream(FixturePath(fixture.file));
  const auto reference = ReferenceDecode(stream.annexB);
  CoreDriver driver(core_, mode);
  driver.FeedAnnexB(stream.annexB);
  driver.Drain();
  ExpectSamePictures(driver.pulled(), reference);
  for (const PulledPicture& pulled : driver.pulled()) {
    EXPECT_EQ(pulled.picture.width, fixture.width);
    EXPECT_EQ(pulled.picture.height, fixture.height);
    EXPECT_EQ(pulled.picture.flags, fixture.flags);
    EXPECT_EQ(pulled.sequence.width, fixture.width);
  }
  // Display times must rise strictly, so no picture comes out twice or out of order.
  for (size_t i = 1; i < driver.pulled().size(); ++i)
    EXPECT_LT(driver.pulled()[i - 1].picture.time, driver.pulled()[i].picture.time);
  EXPECT_EQ(driver.notShownReports, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealCore,
    ::testing::Combine(::testing::Values(Fixture{"progressive_320x240.mp4", 320, 240, TLXAVC_PICTURE_PROGRESSIVE},
                                         Fixture{"cropped_320x180.mp4", 320, 180, TLXAVC_PICTURE_PROGRESSIVE},
                                         Fixture{"tff_720x480.mp4", 720, 480, 0},
                                         Fixture{"bff_720x480.mp4", 720, 480, TLXAVC_PICTURE_BOTTOM_FIRST}),
                       ::testing::Values(0, 0x100)),
    [](const ::testing::TestParamInfo<RealCore::ParamType>& info) {
      // The name is the file's case name plus the mode: 0 gives "_OneThread" and 0x100 gives
      // "_Threads", so four fixtures make eight cases.
      return ::tlx::test::FileCaseName(std::get<0>(info.param).file) +
             (std::get<1>(info.param) == 0 ? "_OneThread" : "_Threads");
    });

// The parameter sets of an avcC record as units without start codes.
std::vector<std::vector<uint8_t>> ParameterSets(const std::vector<uint8_t>& avcC) {
  std::vector<std::vector<uint8_t>> sets;
  // The record's first five bytes come before the lists. The first list's count is the low five
  // bits of its byte and the second's is the whole byte. Each set is a 16-bit big-endian length
  // followed by that many bytes, e.g. length bytes 0x00 0x19 give a 25-byte set.
  size_t pos = 5;
  for (int list = 0; list < 2 && pos < avcC.size(); ++list) {
    const int count = list == 0 ? avcC[pos++] & 0x1F : avcC[pos++];
    // The inner loop stops once fewer than two bytes remain for a length.
    for (int i = 0; i < count && pos + 2 <= avcC.size(); ++i) {
      const size_t length = (size_t{avcC[pos]} << 8) | avcC[pos + 1];
      sets.emplace_back(avcC.begin() + pos + 2, avcC.begin() + pos + 2 + length);
      pos += 2 + length;
    }
  }
  return sets;
}

TEST(RealCoreSamples, LengthPrefixedSamplesDecodeToTheSamePictures) {
  CoreLibrary core(RealCoreFolder());
  const AvcStream stream = ReadAvcStream(FixturePath("progressive_320x240.mp4"));
  CoreDriver driver(core, 0);
  for (const auto& set : ParameterSets(stream.avcC)) {
    TlxAvcNalResult result{};
    ASSERT_EQ(driver.Unit(set.data(), set.size(), &result), 0);
    // word[1] must equal the whole unit's size.
    EXPECT_EQ(result.word[1], static_cast<int32_t>(set.size()));
  }
  for (const AccessUnit& sample : stream.lengthPrefixed) {
    TlxAvcNalResult result{};
    int32_t status;
    // While the core answers BUSY, its finished pictures are pulled and the same sample is offered
    // again; only a 0 status moves on.
    while ((status = driver.Unit(sample.bytes.data(), sample.bytes.size(), &result)) == TLXAVC_STATUS_BUSY)
      driver.PullAll();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(result.word[1], static_cast<int32_t>(sample.bytes.size()));
    driver.AfterUnit(result, true, sample.time);
    driver.PullAll();
  }
  driver.Drain();
  ExpectSamePictures(driver.pulled(), ReferenceDecode(stream.annexB));
}

// Pictures in a form the core does not put out are dropped, and the calls
// that dropped them say so, in either mode.
TEST(RealCoreSamples, PicturesOfAnotherFormAreDroppedAndReported) {
  CoreLibrary core(RealCoreFolder());
  for (const char* file : {"high444_320x240.mp4", "high10_320x240.mp4"}) {
    for (const int32_t mode : {0, 0x100}) {
      SCOPED_TRACE(::testing::Message() << file << " mode " << mode);
      const AvcStream stream = ReadAvcStream(FixturePath(file));
      CoreDriver driver(core, mode);
      driver.FeedAnnexB(stream.annexB);
      driver.Drain();
      EXPECT_TRUE(driver.pulled().empty());
      EXPECT_GT(driver.notShownReports, 0);
    }
  }
}

// A stream whose frame rate is 2^30 a second: a field count of twice that
// does not fit the timing's 32-bit fields, so no timing is reported, and the
// pictures come out with their own times.
TEST(RealCoreSamples, AFrameRateWhoseFieldsNoCountHoldsGivesNoTiming) {
  CoreLibrary core(RealCoreFolder());
  const AvcStream stream = ReadAvcStream(FixturePath("ticks_320x240.mp4"));
  CoreDriver driver(core, 0);
  driver.FeedAnnexB(stream.annexB);
  driver.Drain();
  EXPECT_FALSE(driver.newTiming);
  // The timing side info is read directly, in case the core wrote a wrapped value without setting
  // newTiming.
  const TlxAvcSideInfoQuery query{-1, TLXAVC_SIDE_TIMING, sizeof(TlxAvcTimingInfo)};
  TlxAvcTimingInfo timing{};
  core.GetSideInfo(driver.handle, &query, &timing);
  EXPECT_GE(timing.denominator, 0) << "a field count wrapped negative";
  ExpectSamePictures(driver.pulled(), ReferenceDecode(stream.annexB));
}

TEST(RealCoreSamples, ALengthPrefixedSampleThatDoesNotTileIsDropped) {
  CoreLibrary core(RealCoreFolder());
  CoreDriver driver(core, 0);
  // The four-byte length prefix claims 9 bytes but only 3 follow, so the sample does not divide
  // into whole units.
  const std::vector<uint8_t> sample = {0, 0, 0, 9, 0x65, 0x88, 0x84};
  TlxAvcNalResult result{};
  // The sample is dropped quietly: status 0, the whole sample counted in word[1], and no picture
  // comes of it.
  EXPECT_EQ(driver.Unit(sample.data(), sample.size(), &result), 0);
  EXPECT_EQ(result.word[1], static_cast<int32_t>(sample.size()));
  driver.Drain();
  EXPECT_TRUE(driver.pulled().empty());
}

// Damaged data is concealed: no crash, no negative status, and from the next
// intact IDR on the pictures are those of the clean stream. What libavcodec
// says of the damage goes to the debug log, never to the terminal.
TEST(RealCoreSamples, DamagedUnitsAreConcealedAndTheNextIdrDecodesClean) {
  CoreLibrary core(RealCoreFolder());
  const AvcStream stream = ReadAvcStream(FixturePath("progressive_320x240.mp4"));
  const auto clean = ReferenceDecode(stream.annexB);
  // A fixed seed makes the same damage happen on every run.
  std::mt19937 random(20);
  testing::internal::CaptureStderr();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<AccessUnit> units(stream.annexB.begin(), stream.annexB.begin() + 12);
    for (AccessUnit& unit : units) {
      switch (round % 3) {
        case 0:  // random bytes in place of the unit, start codes kept
          // Bytes from index 5 on are replaced, so each unit keeps its first five bytes.
          for (size_t i = 5; i < unit.bytes.size(); ++i) unit.bytes[i] = static_cast<uint8_t>(random());
          break;
        case 1:  // truncated
          // The divisor is 2, 3 or 4, so a 120-byte unit keeps 60, 40 or 30 bytes.
          unit.bytes.resize(unit.bytes.size() / (2 + random() % 3));
          break;
        default:  // bit flips
          // Eight single-bit flips after the first four bytes; one bit may be hit twice, which
          // undoes the flip.
          for (int k = 0; k < 8; ++k) unit.bytes[4 + random() % (unit.bytes.size() - 4)] ^= 1 << (random() % 8);
      }
    }
    units.insert(units.end(), stream.annexB.begin() + 12, stream.annexB.end());
    // Damage follows round % 3 and mode follows round % 2, so over six rounds each kind of damage
    // runs once in each mode: round 0 random bytes with mode 0, round 3 random bytes with 0x100,
    // and so on.
    CoreDriver driver(core, round % 2 ? 0x100 : 0);
    driver.FeedAnnexB(units);
    driver.Drain();
    std::vector<PulledPicture> tail;
    for (const PulledPicture& pulled : driver.pulled())
      if (pulled.picture.time >= stream.annexB[12].time) tail.push_back(pulled);
    // The clean decode's last size minus 12 pictures, which are the ones belonging to the
    // undamaged units.
    const std::vector<Picture> cleanTail(clean.end() - static_cast<long>(stream.annexB.size() - 12), clean.end());
    ExpectSamePictures(tail, cleanTail);
  }
  const std::string terminal = testing::internal::GetCapturedStderr();
  // Libavcodec's messages about the damage must not reach standard error.
  EXPECT_EQ(terminal, "");
}

}  // namespace
}  // namespace tlx::avctest
