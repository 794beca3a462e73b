// The preset table and the quality string built from it.
#include <gtest/gtest.h>

#include <string>

#include "engine/quality_presets.h"
#include "engine_ini_fixture.h"

namespace tlx::engine {
namespace {

// The table written out from its description, independently of the
// library's literal strings.
struct Row {
  int vbr, vmbr, vfr, vw, vh, abr, asr;
};

// Builds the expected entry from the table's rules. Step 0 is always empty. Block 0 has its own
// layout with no vtype. The other blocks take a row of rates and sizes, with PAL sizes in blocks 2
// and 3. For example, family 1, block 3, step 2 gives vbr=200000, vmbr=850000, vfr=25, vw=352,
// vh=288, vtype=4, vfl=1809.
std::string Expected(int family, int block, int step) {
  if (step == 0) return "";
  const int familyFlags[] = {273, 1809, 2833};
  // Block 0 is the same for every family. Step 1 is the small 5 fps 160x120 picture, and only step
  // 7 has a maximum rate (1500000) and vfl 281. Audio is always abr 48000, ambr 0, asr 24000, afl
  // 1298.
  if (block == 0) {
    const int vbr[] = {0, 100000, 200000, 300000, 500000, 850000, 1500000, 500000};
    const bool small = step == 1;
    return "DSP/vbr=" + std::to_string(vbr[step]) + ".vmbr=" + (step == 7 ? "1500000" : "0") +
           ".vfr=" + (small ? "5" : "30") + ".vw=" + (small ? "160" : "320") + ".vh=" + (small ? "120" : "240") +
           ".vfl=" + (step == 7 ? "281" : "273") + ".abr=48000.ambr=0.asr=24000.afl=1298.";
  }
  const bool pal = block == 2 || block == 3;
  const Row rows[] = {
      {0, 0, 0, 0, 0, 0, 0},
      {100000, 850000, 5, pal ? 176 : 160, pal ? 144 : 120, 48000, 24000},
      {200000, 850000, pal ? 25 : 30, pal ? 352 : 320, pal ? 288 : 240, 48000, 24000},
      {300000, 850000, pal ? 25 : 30, pal ? 352 : 320, pal ? 288 : 240, 48000, 24000},
      {500000, 850000, pal ? 25 : 30, pal ? 352 : 320, pal ? 288 : 240, 48000, 24000},
      {850000, 850000, pal ? 25 : 30, pal ? 352 : 320, pal ? 288 : 240, 48000, 24000},
      {3000000, 3000000, pal ? 25 : 30, pal ? 352 : 320, pal ? 288 : 240, 128000, 44100},
      {500000, 3000000, pal ? 25 : 30, pal ? 352 : 320, pal ? 288 : 240, 48000, 24000},
  };
  Row row = rows[step];
  // Family 2, block 1 differs from the rows in two places: 15 fps at step 1 and a 640 width at
  // step 6.
  if (family == 2 && block == 1 && step == 1) row.vfr = 15;
  if (family == 2 && block == 1 && step == 6) row.vw = 640;
  // Step 7 adds 8 to the family's flags, so family 2 step 7 gives 2841, the value the automatic
  // test expects.
  const int vfl = familyFlags[family] + (step == 7 ? 8 : 0);
  // In these blocks ambr repeats abr, and vtype is the block number plus one.
  return "DSP/vbr=" + std::to_string(row.vbr) + ".vmbr=" + std::to_string(row.vmbr) +
         ".vfr=" + std::to_string(row.vfr) + ".vw=" + std::to_string(row.vw) + ".vh=" + std::to_string(row.vh) +
         ".vtype=" + std::to_string(block + 1) + ".vfl=" + std::to_string(vfl) + ".abr=" + std::to_string(row.abr) +
         ".ambr=" + std::to_string(row.abr) + ".asr=" + std::to_string(row.asr) + ".afl=1810.";
}

TEST(QualityPresets, EveryEntryMatchesTheTable) {
  for (int family = 0; family < kPresetFamilies; ++family) {
    for (int block = 0; block < kPresetBlocks; ++block) {
      for (int step = 0; step < kPresetSteps; ++step) {
        EXPECT_EQ(PresetEntry(family, block, step), Expected(family, block, step))
            << "family " << family << " block " << block << " step " << step;
      }
    }
  }
  // A family, step or block outside the table yields an empty string, not a fault.
  EXPECT_STREQ(PresetEntry(3, 0, 1), "");
  EXPECT_STREQ(PresetEntry(0, 0, 8), "");
  EXPECT_STREQ(PresetEntry(0, -1, 1), "");
}

// A request with automatic bitrate off, so the code's step is used as it stands.
QualityRequest Manual(int code, int colourSystem, int codec) {
  QualityRequest request;
  request.code = code;
  request.autoBitrate = 0;
  request.colourSystem = colourSystem;
  request.favourableCodec = codec;
  return request;
}

TEST(QualityPresets, ChoosesTheEntryByCodecColourSystemAndStep) {
  // The last digit of 505 is the step. The colour system picks the block, and codec 1, 2 and 4
  // pick families 0, 1 and 2; so this is family 0, block 1, step 5.
  EXPECT_EQ(PresetQuality(Manual(505, 1, 1)),
            "DSP/vbr=850000.vmbr=850000.vfr=30.vw=320.vh=240.vtype=2.vfl=273.abr=48000.ambr=48000.asr=24000.afl=1810.");
  EXPECT_EQ(PresetQuality(Manual(506, 1, 4)), Expected(2, 1, 6));
  EXPECT_EQ(PresetQuality(Manual(502, 3, 2)), Expected(1, 3, 2));
  // Colour systems 0 and 5 name no block here, so the result is empty.
  EXPECT_EQ(PresetQuality(Manual(502, 0, 1)), "");
  EXPECT_EQ(PresetQuality(Manual(502, 5, 1)), "");
}

// Steps 8 and 9 run past the block's eight steps and land on step 0 or 1 of the next block. Past
// the last block of a family, they land in the first block of the next family.
TEST(QualityPresets, CodesEndingIn8Or9ReachIntoTheNextBlock) {
  struct Case {
    int code, colourSystem, codec;
    std::string quality;
  };
  const Case cases[] = {
      {509, 1, 1, Expected(0, 2, 1)},  // step 1 of colour system 2
      {508, 1, 1, ""},                 // step 0 of colour system 2 is empty
      {509, 4, 1, Expected(1, 0, 1)},  // family 0's last block into family 1's first
      {509, 3, 4, Expected(2, 4, 1)},
      {509, 4, 4, ""},  // past the table's end
      {508, 4, 4, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PresetQuality(Manual(c.code, c.colourSystem, c.codec)), c.quality)
        << c.code << " colour system " << c.colourSystem << " codec " << c.codec;
  }
}

TEST(QualityPresets, TunerBlockFollowsAutomaticAvailability) {
  QualityRequest request = Manual(504, 0, 1);
  // A tuner request uses block 0 while automatic is unavailable and block 1 once it is, whatever
  // the colour system.
  request.tvTuner = true;
  EXPECT_EQ(PresetQuality(request), Expected(0, 0, 4));
  request.autoAvailable = 1;
  EXPECT_EQ(PresetQuality(request), Expected(0, 1, 4));
}

TEST(QualityPresets, AutomaticCodeRewritesVideoRateAndKeepsTheMaximum) {
  // Code 1007, automatic available and set, colour system 2, AVC.
  QualityRequest request = Manual(1007, 2, 4);
  request.autoBitrate = 1;
  request.autoAvailable = 1;
  // The table's step 7 rate of 500000 becomes 1000000, while vmbr stays 3000000 and vfl stays
  // 2841.
  EXPECT_EQ(PresetQuality(request),
            "DSP/vbr=1000000.vmbr=3000000.vfr=25.vw=352.vh=288.vtype=3.vfl=2841.abr=48000.ambr=48000.asr=24000.afl="
            "1810.");
}

TEST(QualityPresets, CustomStepRewritesOnlyTheGivenParameters) {
  // Without automatic availability step 7 is looked up as step 3.
  QualityRequest request = Manual(3007, 1, 1);
  request.audioBitrate = 64000;
  request.height = 200;
  // Only the non-zero fields replace table values: height 200 replaces vh, and 64000 fills both
  // abr and ambr.
  EXPECT_EQ(PresetQuality(request),
            "DSP/vbr=3000000.vmbr=3000000.vfr=30.vw=320.vh=200.vtype=2.vfl=273.abr=64000.ambr=64000.asr=24000.afl=1810.");
  request.frameRate = 5;
  request.audioSampleRate = 44100;
  request.width = 160;
  request.audioBitrate = 0;
  // Setting audioBitrate back to 0 restores 48000 for both abr and ambr. The frame rate, width and
  // sample rate take the given values.
  EXPECT_EQ(PresetQuality(request),
            "DSP/vbr=3000000.vmbr=3000000.vfr=5.vw=160.vh=200.vtype=2.vfl=273.abr=48000.ambr=48000.asr=44100.afl=1810.");
}

TEST(QualityPresets, SmallCodeGivesTheComputedRate) {
  QualityRequest request = Manual(7, 1, 1);
  // Only the first 20 characters are compared.
  EXPECT_EQ(PresetQuality(request).substr(0, 20), "DSP/vbr=00000.vmbr=0");
}

TEST(QualityPresets, OverridesComeFromTheIniFile) {
  // [DSPParam] keys are step numbers. When a step has no key, the table entry is used, as 502
  // shows here.
  test::EngineIni ini("[DSPParam]\n3=DSP/vbr=3.\n5=DSP/vbr=5.\n");
  EXPECT_EQ(BuildQualityString(Manual(505, 1, 1)), "DSP/vbr=5.");
  EXPECT_EQ(BuildQualityString(Manual(1007, 1, 1)), "DSP/vbr=3.");  // step 7 reads key "3"
  EXPECT_EQ(BuildQualityString(Manual(502, 1, 1)), Expected(0, 1, 2));
  // Once key 0 exists, it wins for every code, whatever the code's step.
  ini.Rewrite("[DSPParam]\n0=DSP/vbr=0.\n5=DSP/vbr=5.\n");
  for (int code : {501, 505, 1007, 3006}) EXPECT_EQ(BuildQualityString(Manual(code, 1, 1)), "DSP/vbr=0.");
}

TEST(QualityPresets, RewriteDropsEmptyItemsAndEndsWithOneDot) {
  test::EngineIni ini("");
  QualityRequest request = Manual(507, 1, 1);
  // With an empty ini, the string is rebuilt from the table. It must have no empty items, so no
  // "..", and must end on one dot after afl=1810.
  const std::string quality = BuildQualityString(request);
  ASSERT_FALSE(quality.empty());
  EXPECT_EQ(quality.back(), '.');
  EXPECT_EQ(quality.find(".."), std::string::npos);
  EXPECT_EQ(quality.substr(quality.size() - 9), "afl=1810.");
}

}  // namespace
}  // namespace tlx::engine
