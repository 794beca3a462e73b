#include "panel/panel_rules.h"

#include <algorithm>

#include "panel/panel_states.h"

SPanelChannelStep PanelNewChannelIndex(int index, int lastTvIndex, int type, int value, int count) {
  if (!bPanelVideoIndex(index)) lastTvIndex = index;
  const bool stepping = !bPanelVideoIndex(index) && count > 0;
  if (type == 0) {
    index = value;
  } else if (type == 1 && stepping) {
    index = index + 1 < count ? index + 1 : 0;
  } else if (type == 2 && stepping) {
    index = (index <= 0 ? count : index) - 1;
  }
  if (!bPanelVideoIndex(index)) lastTvIndex = index;
  return {index, lastTvIndex};
}

SPanelVolumeStep PanelVolumeCommand(int command, int volume, bool muted) {
  switch (command & 0xFF) {
    case 0:
      return {ePanelVolumeAction::kToggleMute, volume};
    case 1:
      if (muted) return {ePanelVolumeAction::kUnmute, volume};
      if (volume + kPanelVolumeStep > kPanelVolumeMax) return {ePanelVolumeAction::kNone, volume};
      return {ePanelVolumeAction::kLevel, volume + kPanelVolumeStep};
    case 2:
      if (volume - kPanelVolumeStep < kPanelVolumeMin) return {ePanelVolumeAction::kNone, volume};
      return {ePanelVolumeAction::kLevel, volume - kPanelVolumeStep};
    case 3: {
      const int position = command >> 16;
      constexpr int kTopPosition = (kPanelVolumeMax - kPanelVolumeMin) / kPanelVolumeStep;
      if (position < 0 || position > kTopPosition) return {ePanelVolumeAction::kNone, volume};
      const int level = kPanelVolumeMin + kPanelVolumeStep * position;
      return {muted ? ePanelVolumeAction::kUnmuteThenLevel : ePanelVolumeAction::kLevel, level};
    }
    default:
      return {ePanelVolumeAction::kNone, volume};
  }
}

int nPanelLoadedVolume(int stored) {
  const bool inRange = stored >= kPanelVolumeMin && stored <= kPanelVolumeMax;
  return inRange && (stored - kPanelVolumeMin) % kPanelVolumeStep == 0 ? stored : kPanelVolumeMax;
}

int nPanelLoadedChannel(int stored) { return stored >= -1 && stored <= 13 ? stored : -1; }

ePanelQualityApply PanelQualityApply(const STLXPC_PANEL_BITRATE& current, const STLXPC_PANEL_BITRATE& result) {
  auto custom = [](int code) { return code % 10 == 7; };
  const bool sameParameters =
      current.nAutoBitrate == result.nAutoBitrate && current.nAudioBitrate == result.nAudioBitrate &&
      current.nAudioSampleRate == result.nAudioSampleRate && current.nVideoWidth == result.nVideoWidth &&
      current.nVideoHeight == result.nVideoHeight && current.nFrameRate == result.nFrameRate &&
      current.nUseAvc == result.nUseAvc && custom(current.nCode) == custom(result.nCode);
  if (!sameParameters) return ePanelQualityApply::kAll;
  return result.nCode != current.nCode && !current.nAutoBitrate ? ePanelQualityApply::kCodeOnly
                                                                 : ePanelQualityApply::kNothing;
}

POINT PanelRemoconWindowPoint(POINT reported, POINT remembered, const RECT& mainWindow, int screenWidth,
                              int screenHeight) {
  POINT point = reported;
  if (point.x == -1 && point.y == -1) point = remembered;
  if (point.x == -1 && point.y == -1) {
    if (screenWidth == 0 || screenHeight == 0) {
      point = POINT{0, 0};
    } else {
      point.x = mainWindow.right + kPanelRemoconWidth < screenWidth ? mainWindow.right
                                                                    : screenWidth - kPanelRemoconWidth;
      point.y = mainWindow.top;
    }
  }
  // A screen smaller than the window keeps it at the top left corner.
  point.x = std::max(0, std::min<LONG>(point.x, screenWidth - kPanelRemoconWidth));
  point.y = std::max(0, std::min<LONG>(point.y, screenHeight - kPanelRemoconHeight));
  return point;
}
