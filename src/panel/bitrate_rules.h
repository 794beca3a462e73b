// What the quality dialog decides without its window: the values it starts
// from, what its controls show for them, what its modes show, and the record
// its controls give. Pure functions; the dialog only draws what they say.
#pragma once

#include <array>

#include "common/tlx_pc_cmn_app_messages.h"
#include "mfc/cstring.h"

// The dialog's controls.
inline constexpr int kBitrateAutomatic = 21625;
inline constexpr int kBitrateManual = 21626;
inline constexpr int kBitratePreset1 = 21627;  // to 21632, presets 1 to 6
inline constexpr int kBitratePreset6 = 21632;
inline constexpr int kBitrateCustom = 26003;
inline constexpr int kBitrateUseAvc = 26006;
inline constexpr int kBitrateAudioBitrate = 11384;
inline constexpr int kBitrateSampleRate = 11383;
inline constexpr int kBitrateVideoBitrate = 22147;
inline constexpr int kBitrateFrameRate = 22148;
inline constexpr int kBitrateSize = 22149;
inline constexpr int kBitrateActualVideo = 11382;
inline constexpr int kBitrateActualAudio = 11385;
inline constexpr int kBitrateApply = 11381;
inline constexpr int kBitrateDefaults = 26008;
inline constexpr int kBitrateSpeedTest = 26016;
inline constexpr int kBitrateSpeedResult = 26017;
inline constexpr int kBitrateAutomaticNote = 26018;

// The three that take turns in one place: the note on what automatic means
// (26018), the preset buttons with their labels, and the custom parameters
// with theirs.
inline constexpr std::array kBitratePresetGroup{21627, 21628, 21629, 21630, 21631, 21632, 21636, 21637};
inline constexpr std::array kBitrateCustomGroup{22147, 22148, 22149, 11383, 11384, 22158, 22159, 22160,
                                                22161, 22162, 22163, 22146, 26004, 26005, 26008};

// The combo boxes' entries, in order. The automatic entry shows in the
// user's language; applying reads no number from it, whatever it says.
inline constexpr const char16_t* kBitrateAutoEntry = u"auto";
inline constexpr std::array<const char16_t*, 6> kBitrateAudioBitrates{u"48", u"64", u"96", u"128", u"192", u"256"};
inline constexpr std::array<const char16_t*, 2> kBitrateSampleRates{u"24", u"44.1"};
inline constexpr std::array<const char16_t*, 13> kBitrateVideoBitrates{
    kBitrateAutoEntry, u"100", u"200", u"300", u"500", u"850", u"1000", u"1250", u"1500", u"1750", u"2000",
    u"2500", u"3000"};
inline constexpr std::array<const char16_t*, 3> kBitrateFrameRates{u"5", u"15", u"30"};
inline constexpr std::array<const char16_t*, 3> kBitrateSizes{u"160x120", u"320x240", u"640x240"};

// The dialog's values.
struct SPanelBitrateValues {
  int preset = 5;      // 1 to 6
  int rateClass = 0;   // the code without its units digit
  BOOL automatic = FALSE;
  BOOL autoSelectable = FALSE;
  int sampleRate = 0;  // Hz, 0 automatic
  int audioBitrate = 0;  // bit/s, 0 automatic
  int width = 320;
  int height = 240;
  int frameRate = 30;
  BOOL custom = FALSE;
  BOOL useAvc = TRUE;
  BOOL avcAvailable = FALSE;
};

// The values of a bit-rate code and the stream values. The units digit is
// the preset; 7 is custom, which stands only when AVC is available (else
// automatic is set); units that name no preset (0, 7, 8, 9) show preset 5.
SPanelBitrateValues PanelBitrateValues(int code, BOOL autoBitrate, BOOL autoSelectable, int sampleRate,
                                       int audioBitrate, int width, int height, int frameRate, BOOL useAvc,
                                       BOOL avcAvailable);

// What a mode shows: the preset buttons enabled, and which of the three in
// the shared place is shown.
struct SPanelBitrateLook {
  BOOL presetsEnabled;
  BOOL presetGroupShown;
  BOOL customGroupShown;
  BOOL automaticNoteShown;
};

// What the controls show when the dialog opens. Combo entries are indexes
// into the lists above; a value not in its list selects the first entry.
struct SPanelBitrateInit {
  int presetButton;  // 21627 to 21632
  int modeButton;    // 21625 automatic, 21626 presets or 26003 custom
  SPanelBitrateLook look;
  BOOL automaticEnabled;
  BOOL avcChecked;
  BOOL avcShown;
  BOOL customEnabled;
  int audioBitrate;
  int sampleRate;
  int videoBitrate;
  int frameRate;
  int size;  // found by the width as the entry's beginning
};
SPanelBitrateInit PanelBitrateInit(const SPanelBitrateValues& values);

// What the mode buttons do: 21625 (automatic) disables the presets and
// shows the automatic note, 21626 enables them and shows the preset group,
// 26003 enables them and shows the custom group. `custom` becomes whether custom
// parameters are chosen.
SPanelBitrateLook PanelBitrateMode(int button, BOOL& custom);

// What the controls say when the user applies.
struct SPanelBitrateControls {
  int checkedPreset;  // 1 to 6, 0 when none is checked
  BOOL automatic;     // 21625 checked
  BOOL useAvc;
  CString audioBitrate;
  CString sampleRate;
  CString videoBitrate;
  CString frameRate;
  CString size;
};

// Takes the controls into the values (the video bit rate is the rate
// class) and answers the record to apply: custom gives code rate class + 7,
// automatic when the rate class is 0; otherwise rate class + preset with
// automatic as checked.
STLXPC_PANEL_BITRATE PanelBitrateApply(SPanelBitrateValues& values, const SPanelBitrateControls& controls);

// How the dialog writes a rate in kbit/s, measured or streamed: "%d kbps".
CString PanelRateText(int kbps);

// The entries 26008 selects: "48", "24", "auto", "30" and "320x240".
inline constexpr int kBitrateDefaultAudioBitrate = 0;
inline constexpr int kBitrateDefaultSampleRate = 0;
inline constexpr int kBitrateDefaultVideoBitrate = 0;
inline constexpr int kBitrateDefaultFrameRate = 2;
inline constexpr int kBitrateDefaultSize = 1;
