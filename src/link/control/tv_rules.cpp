// The TV manager's rules: channel ranges, auto-preset identifiers and
// tables, the picture word, bilingual modes and the bit-rate steps.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "link/control/tv_mgr_state.h"
#include "link/network/hnet_mgr.h"
#include "win32/ticks.h"

namespace tlx::link {

using tv::kRegionKr;

namespace {

constexpr int kBitrateLowest = 20;
constexpr int kBitrateConfiguredMin = 60;
// Compared with the low byte of the reference read as a signed byte.
constexpr int kSignalThreshold = -60;

// Indexed by the fifth picture value.
constexpr int kPictureTable[15] = {0, 8, 12, 19, 26, 27, 28, 29, 30, 32, 38, 43, 48, 53, 58};
// One row per kind 0..8, one column per current mode 0..2.
constexpr int kBilingualTable[9][3] = {{0, 1, 2}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 2, 2},
                                       {2, 2, 0}, {1, 2, 1}, {1, 2, 0}, {-1, -1, -1}};

// The sum is taken unsigned: a value near the top of the int range keeps its
// low six bits instead of overflowing.
int PictureField(int value) { return value == -1 ? 63 : static_cast<int>((static_cast<uint32_t>(value) + 16) & 63); }

}  // namespace

// For example, band 2 takes channels 1..62 and 113..163, so channel 100 is refused.
bool TvMgr_ValidChannel(int band, int channel) {
  switch (band) {
    case 0:
    case 4:
    case 6:
      return channel >= 2 && channel <= 69;
    case 1:
    case 5:
    case 7:
      return channel >= 1 && channel <= 125;
    case 2:
      return (channel >= 1 && channel <= 62) || (channel >= 113 && channel <= 163);
    default:
      return false;
  }
}

// For example, 10000 wraps to 1, and 0 or a negative value also gives 1.
int TvMgr_NextPresetId(int last) { return last >= 1 && last < 10000 ? last + 1 : 1; }

int TvMgr_PresetEntries(int band) {
  switch (band) {
    case 0:
    case 4:
    case 6:
      return 69;
    case 1:
    case 5:
    case 7:
      return 125;
    case 2:
      return 163;
    default:
      return 0;
  }
}

// Bits 26..31 hold values[1], 20..25 values[0], 14..19 values[2], 8..13 values[3], 2..7 the table
// entry, and bits 0..1 stay 0. For example, {0,0,0,0,4} gives fields of 16 and an entry of 26, so
// the word is 0x41041068.
int32_t TvMgr_PictureWord(const int values[5]) {
  const int fifth = values[4] == -1 ? 63 : kPictureTable[std::clamp(values[4], 0, 14)];
  const uint32_t word = static_cast<uint32_t>(PictureField(values[1])) << 26 |
                        static_cast<uint32_t>(PictureField(values[0])) << 20 |
                        static_cast<uint32_t>(PictureField(values[2])) << 14 |
                        static_cast<uint32_t>(PictureField(values[3])) << 8 | static_cast<uint32_t>(fifth) << 2;
  return static_cast<int32_t>(word);
}

int TvMgr_NextBilingual(int kind, int mode) {
  if (kind < 0 || kind > 8) return -1;
  // A mode outside the table's columns (-1 after kind 8) reads as mode 0.
  return kBilingualTable[kind][mode >= 0 && mode <= 2 ? mode : 0];
}

int TvMgr_BilingualKind(int parameterKind, int regionCode) {
  // Kinds 9 and above have no row: they take the region's kind, as 0 does.
  if (parameterKind > 0 && parameterKind <= 8) return parameterKind;
  // For example, kind 0 with region code 2 gives 3.
  return regionCode == 1 || regionCode == kRegionKr ? 7 : 3;
}

int TvMgr_LevelRate(bool adapt, int current, int level) {
  // Without adaptation the current rate stays; any level outside 0..6 falls to the lowest rate of
  // 20.
  if (!adapt) return current;
  int rate;
  switch (level) {
    case 0:
      rate = 140;
      break;
    case 1:
    case 5:
      rate = 120;
      break;
    case 2:
      rate = 80;
      break;
    case 3:
    case 6:
      rate = 50;
      break;
    default:
      rate = kBitrateLowest;
      break;
  }
  return std::max(rate, kBitrateLowest);
}

int TvMgr_MinimumRate(int reference, int connType) {
  // For example, a WLAN reference whose low byte is 0xC8 (-56) gives 60, one with 0xB0 (-80) gives
  // 20, and any other connection type gives 20.
  if (connType != kConnWlan || static_cast<int8_t>(reference & 0xFF) < kSignalThreshold) return kBitrateLowest;
  return kBitrateConfiguredMin;
}

int TvMgr_OptimalRate(int rate, int connType) {
  // For example, 130 gives 130/20*10 = 60, 75 gives 50 and 40 gives 20; the result is then raised
  // to the minimum rate, with the rate itself as the reference.
  const int optimal = rate >= 100 ? rate / 20 * 10 : rate <= 50 ? kBitrateLowest : 50;
  return std::max(optimal, TvMgr_MinimumRate(rate, connType));
}

int TvMgr_RateAfterDown(int current, int levelRate, int minimum, long downMs) {
  // Unknown down time keeps the level rate. Up to the first scaled limit the current rate stays;
  // up to the second limit the level rate drops by 30 but not below the minimum (level 80 with
  // minimum 60 gives 60, level 120 gives 90).
  if (downMs < 0) return levelRate;
  if (downMs <= static_cast<long>(TimeoutMilliseconds(1800, TimeoutUnit::kMilliseconds))) return current;
  if (downMs <= static_cast<long>(TimeoutMilliseconds(3600, TimeoutUnit::kMilliseconds))) {
    return std::max(levelRate - 30, minimum);
  }
  return levelRate;
}

bool TvMgr_PresetTable(int32_t status, int32_t checksum, const int32_t words[5], uint8_t table[kPresetTableSize]) {
  uint32_t sum = 0;
  // The sum is taken unsigned, so it wraps instead of overflowing before it is compared with the
  // checksum.
  for (int i = 0; i < 5; ++i) sum += static_cast<uint32_t>(words[i]);
  // On failure the table is left untouched.
  if (status != kTvDone || sum != static_cast<uint32_t>(checksum)) return false;
  std::memset(table, 0, kPresetTableSize);
  // Entry i is bit i%32 of words[i/32]; for example, entry 37 is bit 5 of words[1]. Entries
  // 160..162 keep the zero from memset.
  for (int i = 0; i < 160; ++i) table[i] = (static_cast<uint32_t>(words[i / 32]) >> (i % 32)) & 1;
  return true;
}

}  // namespace tlx::link
