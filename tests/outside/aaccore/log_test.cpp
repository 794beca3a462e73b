// What the core tells of units that do not decode as its stream was opened,
// as when a base station sends another sample rate than the one asked for:
// nothing on standard error, libavcodec's lines and the core's own in the
// debug log, the core's only at the first such unit and with their number
// at the close, and silence in their frames. A program of its own: the debug
// log is opened with the process's first line, which must find the folder
// already set.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aaccore/tlxaaccore.h"
#include "outside/aaccore/support/aac_reference.h"
#include "support/debug_log_folder.h"

namespace tlx::aaccore::test {
namespace {

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(AacCoreLog, UnitsOfAnotherRateGiveSilenceAndAreCountedInTheDebugLogOnly) {
  const tlx::test::DebugLogFolder logs;
  AacStream asked = ReadStream("lc_44100_stereo.m4a");
  AacStream sent = ReadStream("lc_24000_stereo.m4a");
  ASSERT_GE(asked.units.size(), 5u);
  ASSERT_GE(sent.units.size(), 30u);

  AacDecHandle core = nullptr;
  ASSERT_EQ(aacDecCreateInstance(&core), 0);
  int channels = 2, bits = 16, rate = 44100, z1 = 0, z2 = 0;
  std::vector<int> order(48, 0);
  ASSERT_EQ(aacDecInit(core, &channels, &bits, &rate, &z1, &z2, 0, 0, 0, 1, 0, 0, order.data()), 0);

  testing::internal::CaptureStderr();
  std::vector<std::vector<int16_t>> frames;
  auto decode = [&](const std::vector<uint8_t>& unit) {
    int in = 0, out = 0, consumed = 0, written = 0;
    ASSERT_EQ(aacDecGetInfo(core, &in, &out, &consumed, &written), 0);
    std::vector<int16_t> pcm(static_cast<size_t>(out) / 2, 0x5555);
    ASSERT_EQ(aacDecMain(core, unit.data(), in, &consumed, reinterpret_cast<unsigned char*>(pcm.data()), out,
                         &written, static_cast<int>(unit.size())),
              0);
    frames.push_back(pcm);
  };
  for (size_t i = 0; i < 5; ++i) decode(asked.units[i]);
  for (size_t i = 0; i < 30; ++i) decode(sent.units[i]);
  ASSERT_EQ(aacDecExit(core), 0);
  ASSERT_EQ(aacDecReleaseInstance(&core), 0);
  const std::string terminal = testing::internal::GetCapturedStderr();

  EXPECT_EQ(terminal, "");
  for (size_t i = 5; i < frames.size(); ++i) {
    EXPECT_TRUE(std::all_of(frames[i].begin(), frames[i].end(), [](int16_t s) { return s == 0; })) << "frame " << i;
  }
  const std::string log = logs.Read("LibavDbg.log");
  EXPECT_NE(log.find("[aac @ "), std::string::npos) << log;
  EXPECT_NE(log.find("AAC core: unit 6 did not decode as 44100 Hz, 2 channels; such units are counted\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("AAC core: 30 of 35 units did not decode as 44100 Hz, 2 channels; each gave a frame of "
                     "silence\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(Occurrences(log, "AAC core:"), 2u) << log;
}

}  // namespace
}  // namespace tlx::aaccore::test
