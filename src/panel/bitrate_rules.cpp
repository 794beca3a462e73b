/*
 * Turns the quality dialog's starting values, its mode buttons and its applied controls into plain
 * data, with no window. Values come from a bit-rate code whose units digit is the preset and whose
 * rest is the rate class. PanelBitrateInit turns them into control states and combo indexes.
 * PanelBitrateMode gives what each mode button shows. PanelBitrateApply reads the combo texts back
 * into the same values and builds the record to post. Combo texts are matched as whole entries, as
 * a leading width, or read only by their leading digits.
 */
#include "panel/bitrate_rules.h"

#include <algorithm>
#include <string_view>

namespace {

// The units digit that means custom parameters; a code's rate class plus 7 is written back when
// custom is chosen.
constexpr int kUnitsCustom = 7;
// The preset shown when the units digit is 0, 7, 8 or 9.
constexpr int kShownPresetOtherwise = 5;

// The leading decimal digits of an entry ("1000", "48"); 0 for "auto" and
// anything else without them. Entries are short: at most six digits count.
int EntryNumber(const CString& text) {
  int value = 0;
  // Reading stops at the first non-digit, so "44.1" gives 44, "320x240" gives 320 and "auto" gives
  // 0.
  for (int i = 0; i < text.GetLength() && i < 6; ++i) {
    const WCHAR c = text.GetString()[i];
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// The index of `text` in `entries`, 0 when it is not there; with `prefix`
// the first entry that begins with it.
template <size_t N>
int EntryIndex(const std::array<const char16_t*, N>& entries, const CString& text, bool prefix = false) {
  const std::u16string_view wanted(text.GetString(), static_cast<size_t>(text.GetLength()));
  for (size_t i = 0; i < N; ++i) {
    const std::u16string_view entry(entries[i]);
    // An empty text never matches by prefix, so an empty width string cannot pick the first size
    // by accident.
    if (prefix ? entry.starts_with(wanted) && !wanted.empty() : entry == wanted) return static_cast<int>(i);
  }
  // Not found and found at index 0 give the same answer, so a missing value selects the first
  // entry.
  return 0;
}

CString Number(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

}  // namespace

SPanelBitrateValues PanelBitrateValues(int code, BOOL autoBitrate, BOOL autoSelectable, int sampleRate,
                                       int audioBitrate, int width, int height, int frameRate, BOOL useAvc,
                                       BOOL avcAvailable) {
  SPanelBitrateValues values;
  // Code 1253 gives units 3, preset 3 and rate class 1250; code 1007 gives units 7 and rate class
  // 1000.
  const int units = code % 10;
  values.preset = units >= 1 && units <= 6 ? units : kShownPresetOtherwise;
  values.rateClass = code - units;
  values.custom = units == kUnitsCustom && avcAvailable;
  // Code 1007 without AVC falls back to automatic rather than custom, and shows preset 5.
  values.automatic = autoBitrate || (units == kUnitsCustom && !avcAvailable);
  values.autoSelectable = autoSelectable;
  values.sampleRate = sampleRate;
  values.audioBitrate = audioBitrate;
  values.width = width;
  values.height = height;
  values.frameRate = frameRate;
  values.useAvc = useAvc;
  values.avcAvailable = avcAvailable;
  return values;
}

SPanelBitrateInit PanelBitrateInit(const SPanelBitrateValues& values) {
  SPanelBitrateInit init{};
  // Preset 5 gives button 21631.
  init.presetButton = kBitratePreset1 + values.preset - 1;
  if (values.custom) {
    init.modeButton = kBitrateCustom;
  } else {
    init.modeButton = values.automatic ? kBitrateAutomatic : kBitrateManual;
  }
  init.look.presetsEnabled = !values.automatic;
  init.look.presetGroupShown = !values.custom && !values.automatic;
  init.look.customGroupShown = values.custom;
  init.look.automaticNoteShown = !values.custom && values.automatic;
  init.automaticEnabled = values.autoSelectable;
  init.avcChecked = values.useAvc;
  init.avcShown = values.avcAvailable;
  init.customEnabled = values.avcAvailable;

  // 96000 bit/s gives "96", index 2; 0 gives "auto", which is not among the audio entries, so
  // index 0 ("48") is selected.
  init.audioBitrate = EntryIndex(kBitrateAudioBitrates, values.audioBitrate != 0 ? Number(values.audioBitrate / 1000)
                                                                                 : CString(kBitrateAutoEntry));
  // Any rate other than 24000 or 44100, 0 included, looks up "auto", which is not in the
  // sample-rate list, so index 0 ("24") is selected.
  const WCHAR* sampleRate = kBitrateAutoEntry;
  if (values.sampleRate == 24000) sampleRate = u"24";
  if (values.sampleRate == 44100) sampleRate = u"44.1";
  init.sampleRate = EntryIndex(kBitrateSampleRates, CString(sampleRate));
  init.videoBitrate =
      EntryIndex(kBitrateVideoBitrates, values.rateClass != 0 ? Number(values.rateClass) : CString(kBitrateAutoEntry));
  init.frameRate = EntryIndex(kBitrateFrameRates, Number(values.frameRate));
  // The width alone is matched against the start of each entry: 640 finds "640x240" (index 2),
  // while 720 finds nothing and selects "160x120".
  init.size = EntryIndex(kBitrateSizes, Number(values.width), true);
  return init;
}

SPanelBitrateLook PanelBitrateMode(int button, BOOL& custom) {
  custom = button == kBitrateCustom;
  if (button == kBitrateAutomatic) return {FALSE, FALSE, FALSE, TRUE};
  // Any button other than automatic or custom is treated as manual.
  return {TRUE, !custom, custom, FALSE};
}

STLXPC_PANEL_BITRATE PanelBitrateApply(SPanelBitrateValues& values, const SPanelBitrateControls& controls) {
  // With no preset checked (0) the preset from the opening stays.
  if (controls.checkedPreset >= 1 && controls.checkedPreset <= 6) values.preset = controls.checkedPreset;
  values.automatic = controls.automatic;
  values.useAvc = controls.useAvc;

  // "96" gives 96000; a text without leading digits gives 0, meaning automatic.
  values.audioBitrate = EntryNumber(controls.audioBitrate) * 1000;
  if (controls.sampleRate.Compare(kBitrateAutoEntry) == 0) {
    values.sampleRate = 0;
  } else {
    // Any text that is neither the automatic entry nor "44.1" counts as 24 kHz.
    values.sampleRate = controls.sampleRate.Compare(u"44.1") == 0 ? 44100 : 24000;
  }
  values.rateClass = EntryNumber(controls.videoBitrate);
  values.frameRate = EntryNumber(controls.frameRate);
  const std::u16string_view size(controls.size.GetString(),
                                 static_cast<size_t>(std::min(controls.size.GetLength(), 3)));
  values.width = 0;
  values.height = 0;
  if (size == u"320") {
    values.width = 320;
    values.height = 240;
  } else if (size == u"160") {
    values.width = 160;
    values.height = 120;
  } else if (size == u"640" || size == u"720") {
    values.width = size == u"640" ? 640 : 720;
    values.height = 240;
  }

  STLXPC_PANEL_BITRATE record{};
  // Custom is the flag in values as the caller left it; the controls do not change it here.
  if (values.custom) {
    // Rate class 1000 gives code 1007 with automatic off; rate class 0 gives code 7 with automatic
    // on.
    record.nCode = values.rateClass + kUnitsCustom;
    record.nAutoBitrate = values.rateClass == 0 ? TRUE : FALSE;
  } else {
    // Rate class 1250 with preset 3 gives code 1253.
    record.nCode = values.rateClass + values.preset;
    record.nAutoBitrate = values.automatic;
  }
  record.nAudioBitrate = values.audioBitrate;
  record.nAudioSampleRate = values.sampleRate;
  record.nVideoWidth = values.width;
  record.nVideoHeight = values.height;
  record.nFrameRate = values.frameRate;
  record.nUseAvc = values.useAvc;
  return record;
}

// 512 gives "512 kbps".
CString PanelRateText(int kbps) {
  CString text;
  text.Format("%d kbps", kbps);
  return text;
}
