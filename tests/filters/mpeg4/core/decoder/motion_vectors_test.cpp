// Motion-vector arithmetic and the vector state: component decoding against
// the code tables, the predictor and chroma rules, and the candidates of one-
// and four-vector macroblocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "filters/mpeg4/core/dsp.h"
#include "filters/mpeg4/core/motion_vectors.h"
#include "filters/mpeg4/core/picture.h"
#include "filters/mpeg4/support/bit_writer.h"

namespace tlx::mpeg4 {
namespace {

using test::BitWriter;
using test::WriteVectorDifference;

// Wraps a writer's bytes in a BitReader; the eight zero bytes of padding fall inside the reader's
// end, so bits read beyond what the writer put come back as zeros within the vector.
struct Reader {
  std::vector<uint8_t> bytes;
  BitReader reader;
  explicit Reader(const BitWriter& writer) : bytes(writer.bytes()) {
    bytes.resize(bytes.size() + 8, 0);
    BitReaderInit(reader, bytes.data(), 0, bytes.data() + bytes.size());
  }
  // BitPositionBits counts bits from address zero, so taking away eight times the buffer's address
  // leaves the bits read since its start; a reader at byte 2, bit 3 gives 19.
  uint64_t consumed() const { return BitPositionBits(reader) - 8 * reinterpret_cast<uintptr_t>(bytes.data()); }
};

// The range wrap written out: the sum moved by whole periods into the range.
int32_t Wrapped(int32_t sum, uint32_t rSize) {
  // The legal range is [-low, low): for r_size 0 that is [-32, 32), so 31 + 1 = 32 moves down by
  // 64 to -32, and for r_size 1, 1 + 63 = 64 moves to -64.
  const int32_t low = 32 << rSize;
  while (sum < -low) sum += 2 * low;
  while (sum >= low) sum -= 2 * low;
  return sum;
}

// Writes each difference from -limit to limit with every r_size from 0 to 6, decodes it against a
// random predictor, and checks both the value after the range wrap and that exactly the written
// bits were read.
TEST(VectorComponent, EveryCodeResidualAndSignRoundTrips) {
  std::mt19937 rng(5);
  for (uint32_t rSize = 0; rSize <= 6; ++rSize) {
    const int32_t limit = 32 << rSize;
    // Step 1 covers every difference for r_size 0 and 1; larger ranges take random steps of 1 to 7
    // to keep the loop short.
    for (int32_t difference = -limit; difference <= limit; difference += (rSize < 2 ? 1 : 1 + int32_t(rng() % 7))) {
      // rng() % (2 * limit) lies in [0, 2 * limit), so the predictor lies in [-limit, limit - 1],
      // the decoder's own range.
      const int32_t predictor = int32_t(rng() % uint32_t(2 * limit)) - limit;
      BitWriter writer;
      WriteVectorDifference(writer, difference, rSize);
      const size_t bits = writer.bitCount();
      // Without these trailing bits a decoder that read one bit too many would still see only
      // padding zeros, and the consumed count would not show it.
      writer.Put(0xA5, 8);  // whatever follows is not read
      Reader r(writer);
      uint32_t status = 0;
      const int32_t value = DecodeVectorComponent(r.reader, rSize, predictor, status);
      ASSERT_EQ(status, 0u);
      ASSERT_EQ(r.consumed(), bits) << "difference " << difference << " r_size " << rSize;
      ASSERT_EQ(value, Wrapped(predictor + difference, rSize)) << "difference " << difference << " r_size " << rSize;
    }
  }
}

// Each case sits at an edge of a range: one step past either end of r_size 0, the largest value
// r_size 1 keeps, and the step that wraps it.
TEST(VectorComponent, CasesOfTheRangeRules) {
  struct Case {
    const char* name;
    uint32_t rSize;
    int32_t predictor;
    int32_t difference;
    int32_t expected;
  } cases[] = {
      {"31 + 1 wraps to -32", 0, 31, 1, -32},
      {"-32 - 1 wraps to 31", 0, -32, -1, 31},
      {"r_size 2, code -3, residual 1 is -10", 2, 0, -10, -10},
      {"r_size 1 keeps 63", 1, 0, 63, 63},
      {"r_size 1 wraps 64 to -64", 1, 1, 63, -64},
  };
  for (const Case& c : cases) {
    BitWriter writer;
    WriteVectorDifference(writer, c.difference, c.rSize);
    Reader r(writer);
    uint32_t status = 0;
    EXPECT_EQ(DecodeVectorComponent(r.reader, c.rSize, c.predictor, status), c.expected) << c.name;
    EXPECT_EQ(status, 0u) << c.name;
  }
}

// Each pattern is no valid code: the call must hand back the predictor, 7, unchanged, set status
// to 0x100 and leave the reader where it was.
TEST(VectorComponent, InvalidCodeConsumesNothing) {
  for (uint32_t bits : {0x00000000u, 0x00100000u, 0x00080000u}) {
    BitWriter writer;
    writer.Put(bits, 32);
    Reader r(writer);
    uint32_t status = 0;
    EXPECT_EQ(DecodeVectorComponent(r.reader, 0, 7, status), 7);
    EXPECT_EQ(status, 0x100u);
    EXPECT_EQ(r.consumed(), 0u);
  }
}

TEST(VectorRules, ChromaAndPredictorCases) {
  // Pairs of luma vector and expected chroma vector, among them 3 to 1, 4 to 2 and -5 to -3.
  const std::pair<int32_t, int32_t> one[] = {{3, 1}, {4, 2}, {-5, -3}, {0, 0}, {1, 1}, {-1, -1}, {2, 1}};
  for (auto [luma, chroma] : one) EXPECT_EQ(ChromaFromOneVector(luma), chroma) << luma;
  // Pairs of the sum of four luma vectors and the chroma vector: 14 and 16 both give 2, 19 gives
  // 3, and -19 gives -3.
  const std::pair<int32_t, int32_t> four[] = {{14, 2}, {16, 2}, {19, 3}, {-19, -3}, {2, 0}, {3, 1}, {30, 4}};
  for (auto [sum, chroma] : four) EXPECT_EQ(ChromaFromFourVectors(sum), chroma) << sum;

  // The third field is the valid flag; the entry named invalid has 0 there, so its (100, 100) must
  // never show up in a result.
  const VectorEntry a{2, 5, 1, 0}, b{6, -1, 1, 0}, invalid{100, 100, 0, 0}, c{-3, 9, 1, 0};
  struct Case {
    const char* name;
    VectorEntry a, b, c;
    int32_t x, y;
  } cases[] = {
      {"none valid", invalid, invalid, invalid, 0, 0},
      {"one valid", invalid, c, invalid, -3, 9},
      {"two valid: the third counts as zero", a, b, invalid, 2, 0},
      {"three valid: the median", a, b, c, 2, 5},
  };
  // With a = (2, 5) and b = (6, -1) and the third counted as zero, the medians are x = 2 of {2, 6,
  // 0} and y = 0 of {5, -1, 0}; with c = (-3, 9) they are 2 and 5; every result is marked valid.
  for (const Case& t : cases) {
    const VectorEntry p = PredictVector(t.a, t.b, t.c);
    EXPECT_EQ(p.x, t.x) << t.name;
    EXPECT_EQ(p.y, t.y) << t.name;
    EXPECT_EQ(p.valid, 1) << t.name;
  }
}

// Direct mode scales the co-located vector by the B-VOP's times. A damaged
// or hostile stream can put the B-VOP anywhere in time: its vectors then
// point past every border (held to the limit) but never turn round, and the
// field distances never wrap.
TEST(VectorRules, DirectVectorCases) {
  // Forward and backward vectors that run past the border must come out as exactly this limit,
  // with the sign of the case.
  constexpr int32_t L = kDirectVectorLimit;
  const struct {
    const char* name;
    int32_t m, delta, trb, trd;
    int32_t forward, backward;
  } cases[] = {
      {"halfway", 6, 0, 1, 2, 3, -3},
      {"truncated toward zero", -5, 0, 1, 2, -2, 2},
      {"with a delta: backward is forward minus the vector", 4, 1, 1, 2, 3, -1},
      {"far after its references", 2047, 0, 1 << 30, 1, L, L},
      {"far after, with a delta", 3, 2, INT32_MAX, 1, L, L},
      {"negative distances", 1000, 0, INT32_MIN, -1, L, L},
      {"far before its references", 2047, 0, -(1 << 30), 1, -L, -L},
  };
  // Each case runs with the vector and delta negated as well, and expects the negated result in
  // all four blocks and both components; -5 with trb 1 and trd 2 gives forward -2 and backward 2,
  // both truncated toward zero.
  for (const auto& c : cases) {
    for (const int32_t sign : {1, -1}) {
      MacroblockVectorRecord colocated;
      for (auto& vector : colocated.vectors) vector[0] = vector[1] = sign * c.m;
      const DirectVectors d = ComputeDirectVectors(colocated, sign * c.delta, sign * c.delta, c.trb, c.trd);
      for (int b = 0; b < 4; ++b) {
        for (int k = 0; k < 2; ++k) {
          EXPECT_EQ(d.forward[b][k], sign * c.forward) << c.name << " sign " << sign;
          EXPECT_EQ(d.backward[b][k], sign * c.backward) << c.name << " sign " << sign;
        }
      }
    }
  }

  // The first row shows plain distances: past 0, current 3, future 5 give 6 and 10; the others put
  // the times at the ends of int32_t and expect the listed values rather than a wrapped sum.
  const struct {
    int32_t past, current, future;
    int32_t trbField, trdField;
  } distances[] = {
      {0, 3, 5, 6, 10},
      {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX - 1, 0},
      {INT32_MAX, INT32_MIN, -1, -(INT32_MAX - 1), -(INT32_MAX - 1)},
  };
  for (const auto& t : distances) {
    MotionVectorState state;
    SetFieldDistances(state, 1, t.past, t.current, t.future);
    EXPECT_EQ(state.trbField, t.trbField) << t.past << " " << t.current;
    EXPECT_EQ(state.trdField, t.trdField) << t.past << " " << t.future;
  }
}

// A state over two macroblock columns with real pictures to predict into.
struct VectorBench {
  // Tables, two 32 by 32 pictures and vector rows two macroblocks wide and two high, set up in
  // that order so the state has its prediction kernels and pictures before any vector is decoded.
  DspTables tables;
  PlainPicture current;
  PlainPicture reference;
  MotionVectorState state;

  VectorBench() {
    InitDspTables(tables, PictureVariant::Plain);
    EXPECT_EQ(current.PictureAllocate(32, 32, 16, 16, kPlaneFormat420), 0u);
    EXPECT_EQ(reference.PictureAllocate(32, 32, 16, 16, kPlaneFormat420), 0u);
    EXPECT_EQ(AllocateMotionVectorRows(state, 2, 2), 0u);
    state.kernels = &tables.prediction;
    SetPictures(state, &current, &reference, nullptr);
  }
  // The vector rows are the only thing released here.
  ~VectorBench() { ReleaseMotionVectorRows(state); }
};

TEST(MotionVectorState, FourVectorsThenOneTakesTheTopRightBlockAsLeft) {
  VectorBench bench;
  BitWriter writer;
  // Macroblock 0, four vectors: top-left (2, 4) from a zero predictor;
  // top-right (6, -2) against predictor top-left; bottom-left (-4, 0)
  // against left (invalid), top-left, top-right = median((0,0),(2,4),(6,-2))
  // = (2, 0); bottom-right (2, 0), the median of (-4,0),(2,4),(6,-2), with a
  // zero difference.
  const int32_t differences[] = {2, 4, 4, -6, -6, 0, 0, 0};
  // All eight differences use r_size 0, so every component stays inside [-32, 32) and no wrap
  // comes into play.
  for (int32_t d : differences) WriteVectorDifference(writer, d, 0);
  // Macroblock 1, one vector with zero difference: its predictor is the
  // only valid candidate, the left macroblock's top-right vector.
  WriteVectorDifference(writer, 0, 0);
  WriteVectorDifference(writer, 0, 0);
  Reader r(writer);
  // Both resets come before the first macroblock, so its left, top and top-right candidates start
  // invalid and the first predictor is zero.
  ResetMotionVectorRows(bench.state);
  ResetMotionVectorPredictors(bench.state);
  ASSERT_EQ(DecodeFourVectors(bench.state, r.reader, 0, 0), 0u);
  ASSERT_EQ(DecodeOneVector(bench.state, r.reader, 1, 0), 0u);
  const MacroblockVectorRecord& first = bench.state.records[0];
  EXPECT_EQ(first.mode, kVectorModeFour);
  const int32_t expected[4][2] = {{2, 4}, {6, -2}, {-4, 0}, {2, 0}};
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(first.vectors[b][0], expected[b][0]) << "block " << b;
    EXPECT_EQ(first.vectors[b][1], expected[b][1]) << "block " << b;
  }
  const MacroblockVectorRecord& second = bench.state.records[1];
  EXPECT_EQ(second.mode, kVectorModeOne);
  // A one-vector macroblock writes its vector into all four entries of its record, which is what
  // the next macroblock's candidates read.
  for (const auto& v : second.vectors) {
    EXPECT_EQ(v[0], 6);
    EXPECT_EQ(v[1], -2);
  }
}

// Allocation only grows: a smaller request keeps the wider row and its allocated width, changes
// only the column count, and still clears the entries in use.
TEST(MotionVectorState, GrowsOnlyAndResetsTheRows) {
  MotionVectorState state;
  ASSERT_EQ(AllocateMotionVectorRows(state, 11, 9), 0u);
  // For 11 columns the count in front of the row is 23, the entries the loop below checks.
  EXPECT_EQ(state.row[-1].x, 23);  // the entry count in front of the row
  state.row[5] = VectorEntry{1, 2, 1, 0};
  ASSERT_EQ(AllocateMotionVectorRows(state, 22, 18), 0u);
  EXPECT_EQ(state.allocatedColumns, 22u);
  EXPECT_EQ(state.recordCapacity, 22u * 18u);
  const VectorEntry* wide = state.row;
  ASSERT_EQ(AllocateMotionVectorRows(state, 11, 9), 0u);
  EXPECT_EQ(state.row, wide);
  EXPECT_EQ(state.allocatedColumns, 22u);
  EXPECT_EQ(state.columns, 11u);
  // The entry set at index 5 before the two later allocations must read as invalid again.
  for (uint32_t i = 0; i < 23; ++i) EXPECT_EQ(state.row[i].valid, 0);
  ReleaseMotionVectorRows(state);
}

}  // namespace
}  // namespace tlx::mpeg4
