// The quality dialog's decisions as tables: the values set before a run,
// what the controls show for them, what the mode buttons show, and the
// record the controls give.
#include <gtest/gtest.h>

#include "panel/bitrate_rules.h"

namespace {

// Builds the starting values with the height fixed at 240 and the third and ninth arguments fixed
// to TRUE, so the cases below vary only the code, the automatic flag, AVC and the combo values.
SPanelBitrateValues Values(int code, BOOL autoBitrate, BOOL avcAvailable, int sampleRate = 24000,
                           int audioBitrate = 48000, int width = 320, int frameRate = 30) {
  return PanelBitrateValues(code, autoBitrate, TRUE, sampleRate, audioBitrate, width, 240, frameRate, TRUE,
                            avcAvailable);
}

// The code splits in two: the tens and above give the rate class, and the units digit gives the
// preset. For example, 503 gives class 500 and preset 3, and 98 gives class 90. A units digit of 7
// asks for custom, which holds only with AVC; otherwise automatic is set instead.
TEST(BitrateRules, TheValuesOfACode) {
  const struct {
    int code;
    BOOL autoBitrate;
    BOOL avc;
    int preset, rateClass;
    BOOL automatic, custom;
  } cases[] = {
      {37, FALSE, FALSE, 5, 30, TRUE, FALSE},     // custom needs AVC: automatic instead
      {37, FALSE, TRUE, 5, 30, FALSE, TRUE},
      {1007, TRUE, TRUE, 5, 1000, TRUE, TRUE},
      {503, FALSE, TRUE, 3, 500, FALSE, FALSE},
      {1006, TRUE, FALSE, 6, 1000, TRUE, FALSE},
      {98, FALSE, TRUE, 5, 90, FALSE, FALSE},     // units 8 and 9 show preset 5
      {500, FALSE, TRUE, 5, 500, FALSE, FALSE},   // and so does 0
  };
  // SCOPED_TRACE names the failing code, since all cases share one loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const SPanelBitrateValues v = Values(c.code, c.autoBitrate, c.avc);
    EXPECT_EQ(v.preset, c.preset);
    EXPECT_EQ(v.rateClass, c.rateClass);
    EXPECT_EQ(v.automatic, c.automatic);
    EXPECT_EQ(v.custom, c.custom);
  }
}

TEST(BitrateRules, WhatTheControlsShowWhenTheDialogOpens) {
  // Code 37 without AVC: automatic checked, preset 5, custom disabled, AVC
  // hidden, both groups hidden and what automatic means said in their place.
  SPanelBitrateInit init = PanelBitrateInit(Values(37, FALSE, FALSE));
  EXPECT_EQ(init.modeButton, kBitrateAutomatic);
  // Preset buttons are consecutive ids, so preset n is kBitratePreset1 + n - 1; preset 5 is offset
  // 4.
  EXPECT_EQ(init.presetButton, kBitratePreset1 + 4);
  EXPECT_FALSE(init.customEnabled);
  EXPECT_FALSE(init.avcShown);
  EXPECT_FALSE(init.look.presetsEnabled);
  EXPECT_FALSE(init.look.presetGroupShown);
  EXPECT_FALSE(init.look.customGroupShown);
  EXPECT_TRUE(init.look.automaticNoteShown);

  // With AVC: the custom group.
  init = PanelBitrateInit(Values(37, FALSE, TRUE));
  EXPECT_EQ(init.modeButton, kBitrateCustom);
  EXPECT_TRUE(init.customEnabled);
  EXPECT_TRUE(init.avcShown);
  EXPECT_TRUE(init.look.presetsEnabled);
  EXPECT_FALSE(init.look.presetGroupShown);
  EXPECT_TRUE(init.look.customGroupShown);
  EXPECT_FALSE(init.look.automaticNoteShown);

  // Presets: their group, enabled.
  init = PanelBitrateInit(Values(502, FALSE, TRUE));
  EXPECT_EQ(init.modeButton, kBitrateManual);
  // Code 502 has units digit 2, so the second preset button (offset 1) is checked.
  EXPECT_EQ(init.presetButton, kBitratePreset1 + 1);
  EXPECT_TRUE(init.look.presetsEnabled);
  EXPECT_TRUE(init.look.presetGroupShown);
  EXPECT_FALSE(init.look.customGroupShown);
  EXPECT_FALSE(init.look.automaticNoteShown);

  // The automatic button follows its member; the AVC box its value.
  SPanelBitrateValues values = Values(502, FALSE, TRUE);
  // Both members are overridden after construction, so the init must read them directly rather
  // than derive them from the code.
  values.autoSelectable = FALSE;
  values.useAvc = FALSE;
  init = PanelBitrateInit(values);
  EXPECT_FALSE(init.automaticEnabled);
  EXPECT_FALSE(init.avcChecked);
}

// Each value selects the index of its entry in the matching list. For example, width 640 picks
// entry 2 ("640x240") and frame rate 15 picks entry 1. Rate class 0 picks the video list's first
// entry, "auto".
TEST(BitrateRules, ComboSelectionsOfTheValues) {
  const struct {
    int rateClassCode, sampleRate, audioBitrate, width, frameRate;
    int video, sample, audio, size, frame;  // entries selected
  } cases[] = {
      {1005, 44100, 128000, 640, 15, 6, 1, 3, 2, 1},
      {5, 24000, 0, 320, 30, 0, 0, 0, 1, 2},       // audio 0 shows "48", video class 0 "auto"
      {35, 0, 100000, 160, 5, 0, 0, 0, 0, 0},      // values not in a list select its first entry
      {3005, 48000, 256000, 720, 60, 12, 0, 5, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rateClassCode);
    // The case's code is passed as the whole code, so units digit 5 keeps preset 5 and custom off.
    const SPanelBitrateInit init =
        PanelBitrateInit(Values(c.rateClassCode, FALSE, TRUE, c.sampleRate, c.audioBitrate, c.width, c.frameRate));
    EXPECT_EQ(init.videoBitrate, c.video);
    EXPECT_EQ(init.sampleRate, c.sample);
    EXPECT_EQ(init.audioBitrate, c.audio);
    EXPECT_EQ(init.size, c.size);
    EXPECT_EQ(init.frameRate, c.frame);
  }
  // Size entries carry their height as text, which is why the helper's fixed height 240 matters
  // for the width matches.
  EXPECT_EQ(std::u16string(kBitrateSizes[2]), u"640x240");
  EXPECT_EQ(std::u16string(kBitrateSampleRates[1]), u"44.1");
}

// PanelBitrateMode writes the custom flag through its reference, and only the custom button leaves
// it TRUE. It starts TRUE so the automatic case shows the flag being cleared.
TEST(BitrateRules, TheModeButtons) {
  BOOL custom = TRUE;
  SPanelBitrateLook look = PanelBitrateMode(kBitrateAutomatic, custom);
  EXPECT_FALSE(custom);
  EXPECT_FALSE(look.presetsEnabled || look.presetGroupShown || look.customGroupShown);
  EXPECT_TRUE(look.automaticNoteShown);
  look = PanelBitrateMode(kBitrateManual, custom);
  EXPECT_FALSE(custom);
  EXPECT_TRUE(look.presetsEnabled && look.presetGroupShown && !look.customGroupShown && !look.automaticNoteShown);
  look = PanelBitrateMode(kBitrateCustom, custom);
  EXPECT_TRUE(custom);
  EXPECT_TRUE(look.presetsEnabled && !look.presetGroupShown && look.customGroupShown && !look.automaticNoteShown);
}

// The record's code is the class read from the video text plus a units digit: 7 for custom,
// otherwise the checked preset, or 5 when none is checked. For example, "3000" with no preset
// gives 3005. Texts scale by 1000 ("44.1" gives 44100, "128" gives 128000), "auto" reads as 0, and
// a size outside the list gives 0 by 0.
TEST(BitrateRules, TheRecordTheControlsGive) {
  struct Case {
    const char* name;
    BOOL custom;
    int rateClassBefore;
    SPanelBitrateControls controls;
    STLXPC_PANEL_BITRATE record;
  };
  // In these cases nAutoBitrate is 1 where the video text is "auto", and nUseAvc follows the third
  // control field.
  const Case cases[] = {
      {"custom auto", TRUE, 500, {0, FALSE, TRUE, u"48", u"24", u"auto", u"30", u"320x240"},
       {7, 1, 48000, 24000, 320, 240, 30, 1}},
      {"custom 1000", TRUE, 0, {0, TRUE, FALSE, u"128", u"44.1", u"1000", u"15", u"160x120"},
       {1007, 0, 128000, 44100, 160, 120, 15, 0}},
      {"preset", FALSE, 0, {3, FALSE, TRUE, u"256", u"24", u"500", u"5", u"640x240"},
       {503, 0, 256000, 24000, 640, 240, 5, 1}},
      {"automatic", FALSE, 0, {6, TRUE, TRUE, u"96", u"auto", u"auto", u"auto", u"720x240"},
       {6, 1, 96000, 0, 720, 240, 0, 1}},
      {"no preset checked", FALSE, 0, {0, FALSE, TRUE, u"64", u"24", u"3000", u"30", u"1280x720"},
       {3005, 0, 64000, 24000, 0, 0, 30, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Adding 5 keeps the units digit off 7, so the starting preset is 5 and custom comes only from
    // the case, set just below.
    SPanelBitrateValues values = Values(c.rateClassBefore + 5, FALSE, TRUE);
    values.custom = c.custom;
    const STLXPC_PANEL_BITRATE r = PanelBitrateApply(values, c.controls);
    EXPECT_EQ(r.nCode, c.record.nCode);
    EXPECT_EQ(r.nAutoBitrate, c.record.nAutoBitrate);
    EXPECT_EQ(r.nAudioBitrate, c.record.nAudioBitrate);
    EXPECT_EQ(r.nAudioSampleRate, c.record.nAudioSampleRate);
    EXPECT_EQ(r.nVideoWidth, c.record.nVideoWidth);
    EXPECT_EQ(r.nVideoHeight, c.record.nVideoHeight);
    EXPECT_EQ(r.nFrameRate, c.record.nFrameRate);
    EXPECT_EQ(r.nUseAvc, c.record.nUseAvc);
    // The values keep what was applied: the rate class and the preset.
    EXPECT_EQ(values.rateClass, c.record.nCode / 10 * 10);
  }
}

// 26008's entries are the defaults of the lists.
TEST(BitrateRules, TheCustomDefaults) {
  // Each default index must point at the entry the custom group starts on. Reordering a list means
  // moving its index too, or these checks fail.
  EXPECT_EQ(std::u16string(kBitrateAudioBitrates[kBitrateDefaultAudioBitrate]), u"48");
  EXPECT_EQ(std::u16string(kBitrateSampleRates[kBitrateDefaultSampleRate]), u"24");
  EXPECT_EQ(std::u16string(kBitrateVideoBitrates[kBitrateDefaultVideoBitrate]), u"auto");
  EXPECT_EQ(std::u16string(kBitrateFrameRates[kBitrateDefaultFrameRate]), u"30");
  EXPECT_EQ(std::u16string(kBitrateSizes[kBitrateDefaultSize]), u"320x240");
}

}  // namespace
