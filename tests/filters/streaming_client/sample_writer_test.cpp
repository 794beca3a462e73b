// The pins' sample writer: every fill leaves the buffer as the payload
// followed by zeros, whatever the buffer held of earlier frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "filters/streaming_client/sample_writer.h"

namespace {

// A frame of `length` bytes that differs from every other frame written.
std::vector<BYTE> Payload(size_t length, int serial) {
  std::vector<BYTE> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<BYTE>(0x80 | ((serial * 7 + i) & 0x7F));
  return bytes;
}

// What the buffer must hold after the fill: the payload, then zeros.
::testing::AssertionResult Holds(const std::vector<BYTE>& buffer, const std::vector<BYTE>& payload) {
  for (size_t i = 0; i < buffer.size(); ++i) {
    const BYTE want = i < payload.size() ? payload[i] : 0;
    if (buffer[i] != want) {
      return ::testing::AssertionFailure() << "byte " << i << " is " << int(buffer[i]) << ", not " << int(want)
                                           << " (payload of " << payload.size() << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(SampleWriter, EveryFillIsThePayloadThenZerosAcrossBuffersInTurn) {
  // Three buffers that start out full of stale bytes, filled in the order an
  // allocator hands them back, with frames that grow, shrink, fill a buffer
  // whole and are empty.
  constexpr size_t kCapacity = 4096;
  std::array<std::vector<BYTE>, 3> buffers;
  for (auto& b : buffers) b.assign(kCapacity, 0xEE);
  struct Step {
    int buffer;
    size_t length;
  };
  const Step steps[] = {{0, 100}, {1, 3000}, {2, 0},    {0, 2000}, {1, 10},   {2, kCapacity},
                        {0, 50},  {1, 10},   {2, 1},    {0, 0},    {1, 4000}, {2, 4095},
                        {0, 1},   {1, 3999}, {2, 2048}, {2, 17}};
  TlxSampleWriter writer;
  int serial = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "fill " << serial << ": buffer " << step.buffer << ", " << step.length
                                      << " bytes");
    const std::vector<BYTE> payload = Payload(step.length, serial++);
    std::vector<BYTE>& buffer = buffers[static_cast<size_t>(step.buffer)];
    writer.Fill(buffer.data(), buffer.size(), payload.data(), payload.size());
    ASSERT_TRUE(Holds(buffer, payload));
  }
}

TEST(SampleWriter, ForgottenOrResizedBuffersAreClearedWhole) {
  constexpr size_t kCapacity = 1024;
  std::vector<BYTE> buffer(kCapacity, 0xEE);
  TlxSampleWriter writer;
  const std::vector<BYTE> small = Payload(16, 1);
  writer.Fill(buffer.data(), kCapacity, small.data(), small.size());
  ASSERT_TRUE(Holds(buffer, small));

  // New memory at the same place after a new commit: stale bytes anywhere.
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  writer.Forget();
  writer.Fill(buffer.data(), kCapacity, small.data(), small.size());
  EXPECT_TRUE(Holds(buffer, small));

  // The same place handed out with another size is another buffer.
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  writer.Fill(buffer.data(), kCapacity / 2, small.data(), small.size());
  EXPECT_TRUE(Holds(std::vector<BYTE>(buffer.begin(), buffer.begin() + kCapacity / 2), small));
}

TEST(SampleWriter, MoreBuffersThanTheTableKeepsStillComeOutClean) {
  // An allocator of many buffers: the table starts afresh, and a buffer it
  // no longer knows is cleared whole.
  constexpr size_t kBuffers = 100, kCapacity = 256;
  std::vector<std::vector<BYTE>> buffers(kBuffers, std::vector<BYTE>(kCapacity, 0xEE));
  TlxSampleWriter writer;
  for (int lap = 0; lap < 3; ++lap) {
    for (size_t i = 0; i < kBuffers; ++i) {
      const std::vector<BYTE> payload = Payload(lap == 0 ? 200 : 8, static_cast<int>(i));
      writer.Fill(buffers[i].data(), kCapacity, payload.data(), payload.size());
      ASSERT_TRUE(Holds(buffers[i], payload)) << "lap " << lap << ", buffer " << i;
    }
  }
}

}  // namespace
