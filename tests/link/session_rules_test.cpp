// The pure rules of the stream-session and TV managers: rate values and
// class changes, channel bands, the picture word, the bilingual table, the
// bit-rate adaptation and the auto-preset result table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>

#include "link/control/ravix_mgr.h"
#include "link/control/tv_mgr.h"
#include "link/network/hnet_mgr.h"

namespace tlx::link {
namespace {

// Each case gives a setting, a bit-rate string and a base type with the rate RavixMgr_RateValue
// must return; for example, setting 2 with "a100b200" expects 200, and setting 1 under type 3
// expects 100.
TEST(SessionRules, RateValues) {
  struct Case {
    int setting;
    const char* bitrates;
    int baseType;
    int rate;
  };
  const Case cases[] = {
      {2107, "", 2, 2100},         {2107, "a100b200", 2, 2100}, {2, "a100b200", 2, 200},
      {1, "a100b200", 3, 100},     {3, "a100b200", 2, 300},     {2, "7,0,9", 2, 200},
      {0, "a100b200", 2, 0},       {10, "", 3, 0},              {6, "", 2, 1500},
      {6, "", 3, 3000},            {5, "", 3, 850},             {8, "400", 2, 300},
      {9, "", 3, 300},             {4, "1:2:3:0", 2, 500},      {4, "1:2:3:4444", 2, 4444},
  };
  for (const Case& c : cases) {
    // The message prints all three inputs so that a failing row can be found among the cases.
    EXPECT_EQ(c.rate, RavixMgr_RateValue(c.setting, c.bitrates, c.baseType))
        << c.setting << " \"" << c.bitrates << "\" type " << c.baseType;
  }
}

// A change is 1 or 0. The base type can decide it: 2 to 6 counts as a change under type 3 but not
// under type 2.
TEST(SessionRules, ClassChanges) {
  struct Case {
    int from, to, baseType, change;
  };
  const Case cases[] = {
      {1, 1, 7, 0}, {1, 2, 2, 1}, {2, 1, 2, 1}, {11, 5001, 2, 0}, {2, 6, 2, 0}, {2, 6, 3, 1},
      {6, 7, 2, 0}, {6, 7, 3, 1}, {7, 6, 3, 1}, {7, 8, 3, 0},     {5, 8, 3, 0}, {0, 1, 0, 0},
      {8, 6, 9, 0}, {3, 6, 9, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.change, RavixMgr_ClassChange(c.from, c.to, c.baseType)) << c.from << " -> " << c.to << " type " << c.baseType;
  }
}

// The good and bad lists hold each band's edge channels. Band 2 accepts 1 to 62 and 113 to 163 and
// rejects the gap between them. Bands 3, 8 and -1 accept none of the tested channels.
TEST(TvRules, ChannelsByBand) {
  struct Case {
    int band;
    std::initializer_list<int> good, bad;
  };
  const Case cases[] = {
      {0, {2, 69}, {1, 70}},   {4, {2, 69}, {1, 70}},   {6, {2, 69}, {1, 70}},
      {1, {1, 125}, {0, 126}}, {5, {1, 125}, {0, 126}}, {7, {1, 125}, {0, 126}},
      {2, {1, 62, 113, 163}, {0, 63, 112, 164}},        {3, {}, {1, 2, 62, 69}},
      {8, {}, {2}},            {-1, {}, {2}},
  };
  for (const Case& c : cases) {
    for (int channel : c.good) EXPECT_TRUE(TvMgr_ValidChannel(c.band, channel)) << c.band << "/" << channel;
    for (int channel : c.bad) EXPECT_FALSE(TvMgr_ValidChannel(c.band, channel)) << c.band << "/" << channel;
  }
}

// Going by the cases, a -1 fills its six-bit field with ones, and any other value is offset by 16
// and kept to six bits. For example, 1 gives 17, -16 gives 0 and 47 gives 63.
TEST(TvRules, PictureWords) {
  struct Case {
    int values[5];
    uint32_t word;
  };
  const Case cases[] = {
      // Fields: second << 26, first << 20, third << 14, fourth << 8, table entry << 2.
      {{0, 0, 0, 0, 0}, 16u << 26 | 16u << 20 | 16u << 14 | 16u << 8 | 0u << 2},
      {{1, 2, 3, 4, 14}, 18u << 26 | 17u << 20 | 19u << 14 | 20u << 8 | 58u << 2},
      {{-1, -1, -1, -1, -1}, 0xFFFFFFFCu},
      {{-16, 47, -1, 5, 20}, 63u << 26 | 0u << 20 | 63u << 14 | 21u << 8 | 58u << 2},
      {{15, -1, 0, -1, -5}, 63u << 26 | 31u << 20 | 16u << 14 | 63u << 8 | 0u << 2},
      {{0, 0, 0, 0, 7}, 16u << 26 | 16u << 20 | 16u << 14 | 16u << 8 | 29u << 2},
      // Values at the ends of the int range keep their low six bits.
      {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX}, 15u << 26 | 15u << 20 | 16u << 14 | 15u << 8 | 58u << 2},
  };
  // The cast compares the word as unsigned, so a set top bit, as in 0xFFFFFFFC, does not turn the
  // expectation negative.
  for (const Case& c : cases) {
    EXPECT_EQ(c.word, static_cast<uint32_t>(TvMgr_PictureWord(c.values)))
        << c.values[0] << " " << c.values[1] << " " << c.values[2] << " " << c.values[3] << " " << c.values[4];
  }
}

TEST(TvRules, BilingualTableAndKinds) {
  // Rows are kinds 0 to 8 and columns are the current mode 0 to 2. Each entry is the mode that
  // follows.
  const int table[9][3] = {{0, 1, 2}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 2, 2},
                           {2, 2, 0}, {1, 2, 1}, {1, 2, 0}, {-1, -1, -1}};
  for (int kind = 0; kind < 9; ++kind) {
    for (int mode = 0; mode < 3; ++mode) EXPECT_EQ(table[kind][mode], TvMgr_NextBilingual(kind, mode)) << kind << mode;
  }
  // Kind 9 lies past the nine rows and gets -1.
  EXPECT_EQ(-1, TvMgr_NextBilingual(9, 0));
  // A mode outside the columns (kind 8's -1 among them) reads as mode 0.
  for (int mode : {-1, 3}) {
    EXPECT_EQ(0, TvMgr_NextBilingual(0, mode)) << mode;
    EXPECT_EQ(2, TvMgr_NextBilingual(5, mode)) << mode;
    EXPECT_EQ(-1, TvMgr_NextBilingual(8, mode)) << mode;
  }
  // Kinds past the table take the region's kind.
  for (int kind : {9, 64, 127}) {
    // Kinds 9 and up are replaced by the region's kind: region 0 gives 3 and region 1 gives 7.
    EXPECT_EQ(3, TvMgr_BilingualKind(kind, 0)) << kind;
    EXPECT_EQ(7, TvMgr_BilingualKind(kind, 1)) << kind;
  }
  for (int region : {0, 2, 0x10, 0x15}) EXPECT_EQ(3, TvMgr_BilingualKind(0, region)) << region;
  for (int region : {1, 3}) EXPECT_EQ(7, TvMgr_BilingualKind(0, region)) << region;
  EXPECT_EQ(5, TvMgr_BilingualKind(5, 1));
  // 0x85 has 5 in its low bits, but bit 7 set sends it to the region's kind instead.
  EXPECT_EQ(3, TvMgr_BilingualKind(0x85, 0)) << "bit 7 set";
  EXPECT_EQ(7, TvMgr_BilingualKind(0x85, 3));
}

TEST(TvRules, BitRateAdaptation) {
  for (const auto& [level, rate] : {std::pair{0, 140}, {1, 120}, {5, 120}, {2, 80}, {3, 50}, {6, 50}, {4, 20}, {7, 20},
                                    {8, 20}}) {
    // Levels 5 to 8 repeat the rates of levels 1, 3, 4 and 4.
    EXPECT_EQ(rate, TvMgr_LevelRate(true, 99, level)) << level;
  }
  // With the first argument false, the rate passed in comes back unchanged.
  EXPECT_EQ(99, TvMgr_LevelRate(false, 99, 0));
  // The minimum: 20 off WLAN or below the signal threshold, else 60.
  EXPECT_EQ(20, TvMgr_MinimumRate(0, kConnRavix));
  EXPECT_EQ(20, TvMgr_MinimumRate(0, kConnEther));
  EXPECT_EQ(60, TvMgr_MinimumRate(0, kConnWlan));
  EXPECT_EQ(60, TvMgr_MinimumRate(-60, kConnWlan));
  EXPECT_EQ(20, TvMgr_MinimumRate(-61, kConnWlan));
  // Only the low byte is read, as a signed value, so 0x1C3 counts as -61 and falls below -60.
  EXPECT_EQ(20, TvMgr_MinimumRate(0x1C3, kConnWlan)) << "low byte 0xC3 is -61";
  // The optimal rate after errors, never below the minimum of the rate.
  for (const auto& [rate, type, optimal] : {std::tuple{140, kConnRavix, 70}, {100, kConnRavix, 50},
                                            {99, kConnRavix, 50}, {51, kConnRavix, 50}, {50, kConnRavix, 20},
                                            {20, kConnRavix, 20}, {100, kConnWlan, 60}, {50, kConnWlan, 60},
                                            {140, kConnWlan, 70}}) {
    // For example, 140 over Ravix gives 70. On WLAN, 100 gives 60, the WLAN minimum, rather than
    // 50.
    EXPECT_EQ(optimal, TvMgr_OptimalRate(rate, type)) << rate << " type " << type;
  }
  // After the network was down (ms, unscaled in this program).
  for (const auto& [downMs, code] : {std::pair{0L, 90}, {1800L, 90}, {1801L, 110}, {3600L, 110}, {3601L, 140},
                                     {-1L, 140}}) {
    // With 90, 140 and 20 given, up to 1800 ms keeps 90 and up to 3600 ms gives 110. Longer waits,
    // or a negative one, give 140.
    EXPECT_EQ(code, TvMgr_RateAfterDown(90, 140, 20, downMs)) << downMs;
  }
  EXPECT_EQ(60, TvMgr_RateAfterDown(90, 80, 60, 2000)) << "not below the minimum";
}

TEST(TvRules, AutoPresetTable) {
  const int32_t words[5] = {0x00000001, static_cast<int32_t>(0x80000000u), 0x00000102, 0, static_cast<int32_t>(0x80000001u)};
  uint32_t sum = 0;
  for (int32_t w : words) sum += static_cast<uint32_t>(w);
  uint8_t table[kPresetTableSize];
  // Filling with 0xEE makes any entry the call leaves unwritten fail the ASSERT_LE below.
  std::memset(table, 0xEE, sizeof table);
  // The checksum is the unsigned, wrapping sum of the five words. Adding 1 to it, or passing 105
  // instead of 100, is refused below.
  ASSERT_TRUE(TvMgr_PresetTable(100, static_cast<int32_t>(sum), words, table));
  std::string ones;
  for (int i = 0; i < kPresetTableSize; ++i) {
    ASSERT_LE(table[i], 1) << i;
    if (table[i]) ones += std::to_string(i) + " ";
  }
  // Entry index is word number times 32 plus bit number. Word 1's bit 31 gives 63, word 2's 0x102
  // gives 65 and 72, and word 4 gives 128 and 159.
  EXPECT_EQ("0 63 65 72 128 159 ", ones);
  EXPECT_FALSE(TvMgr_PresetTable(100, static_cast<int32_t>(sum + 1), words, table));
  EXPECT_FALSE(TvMgr_PresetTable(105, static_cast<int32_t>(sum), words, table));
  // Identifiers run from 1 to 10000 and wrap back to 1.
  for (const auto& [last, next] : {std::pair{0, 1}, {1, 2}, {9999, 10000}, {10000, 1}}) {
    EXPECT_EQ(next, TvMgr_NextPresetId(last)) << last;
  }
  // The entry counts match each band's highest channel in ChannelsByBand. Bands 3 and 8 have none.
  for (const auto& [band, entries] : {std::pair{0, 69}, {4, 69}, {6, 69}, {1, 125}, {5, 125}, {7, 125}, {2, 163},
                                      {3, 0}, {8, 0}}) {
    EXPECT_EQ(entries, TvMgr_PresetEntries(band)) << band;
  }
}

}  // namespace
}  // namespace tlx::link
