/*
 * Implements the panel's pure decision rules: each function takes plain values and returns a value
 * or result struct, calling no window, setting or stream. Callers apply the results themselves.
 * The channel step keeps the last TV index in step with the index. The volume and quality rules
 * work on the header's constants, and a bit-rate code's units digit, read through
 * bPanelCustomCode, separates presets from custom parameters throughout.
 */
#include "panel/panel_rules.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "panel/panel_states.h"

SPanelChannelStep PanelNewChannelIndex(int index, int lastTvIndex, int type, int value, int count) {
  // The incoming index is recorded as the last TV index when it is not a video input, before any
  // step is taken.
  if (!bPanelVideoIndex(index)) lastTvIndex = index;
  // Next and previous move only through a non-empty list and never from a video input; type 0
  // applies regardless.
  const bool stepping = !bPanelVideoIndex(index) && count > 0;
  if (type == 0) {
    index = value;
  } else if (type == 1 && stepping) {
    // Wraps to 0 at the end: with count 5, index 4 goes to 0 and index 2 to 3; a stored index of
    // -1 goes to 0.
    index = index + 1 < count ? index + 1 : 0;
  } else if (type == 2 && stepping) {
    // An index at or below 0 wraps to the last entry: with count 5, index 0 or -1 goes to 4, and
    // index 3 goes to 2.
    index = (index <= 0 ? count : index) - 1;
  }
  // The new index updates the last TV index too, so an entry that is not a video input, chosen by
  // value, is recorded.
  if (!bPanelVideoIndex(index)) lastTvIndex = index;
  return {index, lastTvIndex};
}

SPanelVolumeStep PanelVolumeCommand(int command, int volume, bool muted) {
  // Only the low byte picks the command; command 3 carries its slider position in the bits from 16
  // up.
  switch (command & 0xFF) {
    case 0:
      return {ePanelVolumeAction::kToggleMute, volume};
    case 1:
      // Up while muted only unmutes and leaves the level as it is.
      if (muted) return {ePanelVolumeAction::kUnmute, volume};
      // A step past the maximum is refused, not clamped: from 9800 up gives 10000, and from 10000
      // up gives nothing.
      if (volume + kPanelVolumeStep > kPanelVolumeMax) return {ePanelVolumeAction::kNone, volume};
      return {ePanelVolumeAction::kLevel, volume + kPanelVolumeStep};
    case 2:
      // Down ignores the mute: from 4400 it gives 4200, and from 4200 it does nothing.
      if (volume - kPanelVolumeStep < kPanelVolumeMin) return {ePanelVolumeAction::kNone, volume};
      return {ePanelVolumeAction::kLevel, volume - kPanelVolumeStep};
    case 3: {
      const int position = command >> 16;
      // (10000 - 4200) / 200 = 29, so positions 0 to 29 map onto 4200 to 10000.
      constexpr int kTopPosition = (kPanelVolumeMax - kPanelVolumeMin) / kPanelVolumeStep;
      if (position < 0 || position > kTopPosition) return {ePanelVolumeAction::kNone, volume};
      // Position 10 gives 4200 + 200 * 10 = 6200.
      const int level = kPanelVolumeMin + kPanelVolumeStep * position;
      return {muted ? ePanelVolumeAction::kUnmuteThenLevel : ePanelVolumeAction::kLevel, level};
    }
    default:
      return {ePanelVolumeAction::kNone, volume};
  }
}

int nPanelLoadedVolume(int stored) {
  const bool inRange = stored >= kPanelVolumeMin && stored <= kPanelVolumeMax;
  // 6200 is in range and (6200 - 4200) % 200 == 0, so it is kept; 6300 is off the grid and loads
  // as 10000.
  return inRange && (stored - kPanelVolumeMin) % kPanelVolumeStep == 0 ? stored : kPanelVolumeMax;
}

int nPanelLoadedChannel(int stored) { return stored >= -1 && stored <= 13 ? stored : -1; }

STLXPC_PANEL_BITRATE PanelLoadedQuality(const STLXPC_PANEL_BITRATE& stored, const STLXPC_PANEL_BITRATE& defaults) {
  // The highest values the player ever asks the base station for: the
  // quality dialog's choices, the line-speed rates and the pictures of the
  // colour systems' presets.
  constexpr int kMaxRateKbps = 3000;
  constexpr int kMaxSampleRate = 48000;
  constexpr int kMaxAudioBitrate = 256000;
  constexpr int kMaxFrameRate = 30;
  constexpr int kMaxWidth = 720;
  constexpr int kMaxHeight = 288;
  const auto within = [](int value, int high) { return value >= 0 && value <= high; };
  STLXPC_PANEL_BITRATE loaded = stored;
  // The step is the units digit; a negative code leaves a remainder of zero or below, so it falls
  // to the default.
  const int step = stored.nCode % 10;
  // Code 1003 has step 3 and rate 1000 and is kept; 3017 has step 7 but rate 3010, above 3000, so
  // it takes defaults.nCode.
  if (step < 1 || step > kPanelCustomStep || !within(stored.nCode - step, kMaxRateKbps)) loaded.nCode = defaults.nCode;
  if (!within(stored.nAudioSampleRate, kMaxSampleRate)) loaded.nAudioSampleRate = defaults.nAudioSampleRate;
  if (!within(stored.nAudioBitrate, kMaxAudioBitrate)) loaded.nAudioBitrate = defaults.nAudioBitrate;
  if (!within(stored.nFrameRate, kMaxFrameRate)) loaded.nFrameRate = defaults.nFrameRate;
  // Width and height are replaced together, so the pair always comes from one source.
  if (!within(stored.nVideoWidth, kMaxWidth) || !within(stored.nVideoHeight, kMaxHeight)) {
    loaded.nVideoWidth = defaults.nVideoWidth;
    loaded.nVideoHeight = defaults.nVideoHeight;
  }
  return loaded;
}

ePanelQualityApply PanelQualityApply(const STLXPC_PANEL_BITRATE& current, const STLXPC_PANEL_BITRATE& result) {
  // The codes themselves are not compared here, only whether each is custom; an automatic-bit-rate
  // change alone already means kAll.
  const bool sameParameters =
      current.nAutoBitrate == result.nAutoBitrate && current.nAudioBitrate == result.nAudioBitrate &&
      current.nAudioSampleRate == result.nAudioSampleRate && current.nVideoWidth == result.nVideoWidth &&
      current.nVideoHeight == result.nVideoHeight && current.nFrameRate == result.nFrameRate &&
      current.nUseAvc == result.nUseAvc && bPanelCustomCode(current.nCode) == bPanelCustomCode(result.nCode);
  if (!sameParameters) return ePanelQualityApply::kAll;
  // The flag is equal in both by now, so with automatic bit rate on, a changed code alone applies
  // nothing.
  return result.nCode != current.nCode && !current.nAutoBitrate ? ePanelQualityApply::kCodeOnly
                                                                 : ePanelQualityApply::kNothing;
}

STLXPC_PANEL_BITRATE PanelSpeedQuality(const STLXPC_PANEL_BITRATE& quality, unsigned kbps) {
  struct Band {
    unsigned upToKbps;
    int rate;
    int sampleRate;
    int audioBitrate;
    int width;
    int height;
  };
  // The bands ascend by upToKbps, and the last one's UINT_MAX bound means find_if always finds an
  // entry to dereference.
  constexpr Band kBands[] = {{2000, 500, 24000, 48000, 0, 0},
                             {10000, 1000, 44100, 128000, 0, 0},
                             {UINT_MAX, 3000, 44100, 128000, 640, 240}};
  const Band& band = *std::find_if(std::begin(kBands), std::end(kBands),
                                   [kbps](const Band& b) { return kbps <= b.upToKbps; });
  const int step = quality.nCode % 10;
  STLXPC_PANEL_BITRATE result = quality;
  // The step stays and the rate is replaced: code 1003 at 12000 kbps becomes 3003, and at 0 kbps
  // it becomes 503.
  result.nCode = band.rate + step;
  // A custom code keeps its own audio, picture and frame-rate values.
  if (!bPanelCustomCode(quality.nCode)) {
    result.nAudioSampleRate = band.sampleRate;
    result.nAudioBitrate = band.audioBitrate;
    result.nVideoWidth = band.width;
    result.nVideoHeight = band.height;
    result.nFrameRate = 0;
  }
  return result;
}

SPanelConnectFailure PanelConnectFailure(int changeStateError, int errorId) {
  // The controller's error id when the graph could not be built.
  constexpr int kGraphNotBuilt = 24;
  switch (changeStateError) {
    case 0:
      // Error 0 splits on the controller's id: a graph that was not built gets its own message;
      // both cases keep the record.
      return errorId == kGraphNotBuilt ? SPanelConnectFailure{false, 20940, true}
                                       : SPanelConnectFailure{false, 20878, true};
    case 1:
      return {false, 20880, false};
    case 2:
    case 6:
      return {false, 20882, false};
    case 3:
    case 4:
      return {false, 20889, false};
    case 5:
    case 11:
      return {false, 20885, false};
    case 7:
    case 8:
      // Errors 7 and 8 ask for the automatic registration and carry no message.
      return {true, 0, false};
    case 9:
      return {false, 20884, false};
    case 10:
      return {false, 20883, false};
    case 12:
      return {false, 20888, false};
    default:
      // Negative errors and any above 12 get the same general message and record as error 0.
      return {false, 20878, true};
  }
}

POINT PanelRemoconWindowPoint(POINT reported, POINT remembered, const RECT& mainWindow, int screenWidth,
                              int screenHeight) {
  POINT point = reported;
  // Only -1 on both axes means no position; a single -1 is taken as a real coordinate and is only
  // clamped.
  if (point.x == -1 && point.y == -1) point = remembered;
  if (point.x == -1 && point.y == -1) {
    // Zero screen metrics give the top left corner instead of a place beside the main window.
    if (screenWidth == 0 || screenHeight == 0) {
      point = POINT{0, 0};
    } else {
      // With a main window whose right edge is 800 on a 1024 screen, x is 800; with an edge at
      // 900, x is 1024 - 209 = 815.
      point.x = mainWindow.right + kPanelRemoconWidth < screenWidth ? mainWindow.right
                                                                    : screenWidth - kPanelRemoconWidth;
      point.y = mainWindow.top;
    }
  }
  // A screen smaller than the window keeps it at the top left corner.
  point.x = std::max(0, std::min<LONG>(point.x, screenWidth - kPanelRemoconWidth));
  // On a 768-pixel-high screen, y 600 becomes 768 - 511 = 257.
  point.y = std::max(0, std::min<LONG>(point.y, screenHeight - kPanelRemoconHeight));
  return point;
}
