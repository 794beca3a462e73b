// What the settings window's other pages and the registration dialog decide
// apart from their windows, as tables: the picture page's enabled controls,
// its slider and step rules and its defaults, the radio buttons of the
// aspect, colour-system and automatic-connection pages, the download
// addresses, texts shown literally, and the registration dialog's checks
// and answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tlx_pc_cmn_region.h"
#include "messages/tlx_pc_message.h"
#include "mfc/controls.h"
#include "settings/download_address.h"
#include "settings/literal_text.h"
#include "settings/manual_entry.h"
#include "settings/page_radios.h"
#include "settings/picture_edit.h"

namespace {

using namespace tlx::settings;

// Fills nEnable in order from the list, so the Nth entry sets slider N; entries past the list are
// not written here, and every case below passes all five.
STLXPC_SETUP_PICTURE_CONFIG PictureConfig(int available, std::vector<int> enable) {
  STLXPC_SETUP_PICTURE_CONFIG config;
  config.nAvailable = available;
  for (size_t i = 0; i < enable.size(); ++i) config.nEnable[i] = enable[i];
  return config;
}

// Per the table, every control stays off unless the page is connected, nAvailable is nonzero and
// at least one nEnable entry is set. Then each slider follows its own entry and the second member
// turns on. For example {1, 0, 0, 1, 0} enables brightness and hue. A null config counts as
// nothing adjustable.
TEST(PicturePage, WhichControlsAreEnabled) {
  const PictureEnables none;
  struct Case {
    const char* name;
    bool connected;
    STLXPC_SETUP_PICTURE_CONFIG config;
    PictureEnables enables;
  } cases[] = {
      {"not connected", false, PictureConfig(1, {1, 1, 1, 1, 1}), none},
      {"unsupported", true, PictureConfig(0, {1, 1, 1, 1, 1}), none},
      {"nothing adjustable", true, PictureConfig(1, {0, 0, 0, 0, 0}), none},
      {"all", true, PictureConfig(1, {1, 1, 1, 1, 1}), {{true, true, true, true, true}, true}},
      {"brightness and hue", true, PictureConfig(1, {1, 0, 0, 1, 0}), {{true, false, false, true, false}, true}},
      {"sharpness alone", true, PictureConfig(1, {0, 0, 0, 0, 1}), {{false, false, false, false, true}, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureControlEnables(c.connected, &c.config), c.enables) << c.name;
  EXPECT_EQ(PictureControlEnables(true, nullptr), none);
}

class PictureEditTest : public ::testing::Test {
 protected:
  // The callback records every picture the edit previews, so each test can count previews and
  // compare the last one with values_.
  PictureEditTest() : edit_([this](const STLXPC_SETUP_PICTURE& p) { previews_.push_back(p); }) {
    edit_.vSetValues(values_);
  }
  // The copy keeps the order brightness, contrast, saturation, hue, sharpness, which is the order
  // LastPreview builds. The two compare equal only when the preview carries the edited values.
  std::vector<int> Values() const { return std::vector<int>(values_, values_ + kPictureValueCount); }
  // The values of the last preview, and how many there were.
  std::vector<int> LastPreview() const {
    const STLXPC_SETUP_PICTURE& p = previews_.back();
    return {p.nBrightness, p.nContrast, p.nSaturation, p.nHue, p.nSharpness};
  }

  // values_ and previews_ are declared before edit_, so both already exist when edit_ is built,
  // takes values_ and may call back.
  int values_[kPictureValueCount] = {30, 0, 10, 20, 14};
  std::vector<STLXPC_SETUP_PICTURE> previews_;
  PictureEdit edit_;
};

// nStep clamps position plus delta to the slider's range: 0 to 30 for indices 0 to 3, and 0 to 14
// for sharpness. So index 4 at 14 plus 1 stays 14, while 13 plus 1 gives 14.
TEST_F(PictureEditTest, StepsStayWithinTheRange) {
  struct Case {
    int index;
    int position;
    int delta;
    int next;
  } cases[] = {
      {0, 30, +1, 30},  // the maximum
      {0, 30, -1, 29},
      {1, 0, -1, 0},    // the minimum
      {1, 0, +1, 1},
      {4, 14, +1, 14},  // sharpness stops at 14
      {4, 13, +1, 14},
      {3, 29, +1, 30},
  };
  // Each step is expected to preview exactly once, even when the clamp leaves the value where it
  // was.
  for (const Case& c : cases) {
    const size_t before = previews_.size();
    EXPECT_EQ(edit_.nStep(c.index, c.position, c.delta), c.next) << c.index << " " << c.position;
    EXPECT_EQ(values_[c.index], c.next);
    ASSERT_EQ(previews_.size(), before + 1);
    EXPECT_EQ(LastPreview(), Values());
  }
  int minimum = -1;
  int maximum = -1;
  PictureEdit::vGetRange(4, minimum, maximum);
  EXPECT_EQ(std::vector<int>({minimum, maximum}), std::vector<int>({0, 14}));
  PictureEdit::vGetRange(0, minimum, maximum);
  EXPECT_EQ(std::vector<int>({minimum, maximum}), std::vector<int>({0, 30}));
}

// Every code but SB_ENDSCROLL stores the given position and previews it. SB_ENDSCROLL returns
// false and leaves both the value and the preview count alone.
TEST_F(PictureEditTest, EveryScrollButItsEndTakesThePosition) {
  const UINT taken[] = {SB_LINELEFT, SB_LINERIGHT, SB_PAGELEFT, SB_PAGERIGHT,
                        SB_THUMBPOSITION, SB_THUMBTRACK, SB_TOP, SB_BOTTOM};
  int position = 1;
  for (UINT code : taken) {
    EXPECT_TRUE(edit_.bScroll(2, code, position)) << code;
    EXPECT_EQ(values_[2], position);
    EXPECT_EQ(LastPreview(), Values());
    // A different position for each code shows that each call, not an earlier one, set the value.
    ++position;
  }
  EXPECT_EQ(previews_.size(), std::size(taken));
  EXPECT_FALSE(edit_.bScroll(2, SB_ENDSCROLL, 25));
  EXPECT_EQ(values_[2], position - 1);
  EXPECT_EQ(previews_.size(), std::size(taken));
  // No value without a slider.
  EXPECT_FALSE(edit_.bScroll(5, SB_LINELEFT, 3));
  EXPECT_FALSE(edit_.bScroll(-1, SB_LINELEFT, 3));
}

// The defaults are half of each maximum: 30 / 2 = 15 for the first four sliders and 14 / 2 = 7 for
// sharpness. All five change with a single preview.
TEST_F(PictureEditTest, DefaultPreviewsOnce) {
  edit_.vDefault();
  EXPECT_EQ(Values(), std::vector<int>({15, 15, 15, 15, 7}));
  ASSERT_EQ(previews_.size(), 1u);
  EXPECT_EQ(LastPreview(), Values());

  // Without values nothing moves and nothing is previewed.
  PictureEdit empty([this](const STLXPC_SETUP_PICTURE& p) { previews_.push_back(p); });
  empty.vDefault();
  EXPECT_FALSE(empty.bScroll(0, SB_LINELEFT, 3));
  EXPECT_EQ(empty.nStep(0, 4, 1), 4);
  EXPECT_EQ(previews_.size(), 1u);
}

// AspectRadio maps 0 and 1 to their buttons. ColorSystemRadio maps systems 1 to 7 to buttons 0 to
// 6. Anything else, such as 0, 8 or -3, gives -1. AutoConnectRadio gives button 1 only for flag 0.
TEST(SettingsRadios, EachValueChecksItsButton) {
  // -1 leaves the buttons as they are.
  const std::vector<std::pair<int, int>> aspects = {{0, 0}, {1, 1}, {2, -1}, {-1, -1}};
  for (auto [value, radio] : aspects) EXPECT_EQ(AspectRadio(value), radio) << value;
  const std::vector<std::pair<int, int>> systems = {{0, -1}, {1, 0}, {4, 3}, {7, 6}, {8, -1}, {-3, -1}};
  for (auto [value, radio] : systems) EXPECT_EQ(ColorSystemRadio(value), radio) << value;
  // "On" for every flag but 0, 2 included.
  const std::vector<std::pair<int, int>> flags = {{0, 1}, {1, 0}, {2, 0}};
  for (auto [value, radio] : flags) EXPECT_EQ(AutoConnectRadio(value), radio) << value;

  // nSupported is indexed by system minus one, so entries 0 and 6 mark systems 1 and 7, matching
  // the radios' offset.
  STLXPC_SETUP_COLORSYSTEM_CONFIG config;
  config.nSupported[0] = 1;
  config.nSupported[6] = 1;
  // The supported ones, and the current one besides when it is a colour
  // system at all.
  const struct {
    int current;
    std::vector<int> shown;
  } cases[] = {{1, {1, 7}}, {3, {1, 3, 7}}, {0, {1, 7}}, {8, {1, 7}}, {-1, {1, 7}}};
  for (const auto& c : cases) {
    std::vector<int> shown;
    // Looping from 0 to 8 covers both values just outside the systems, which are never shown even
    // as the current one.
    for (int system = 0; system <= 8; ++system) {
      if (ColorSystemShown(config, system, c.current)) shown.push_back(system);
    }
    EXPECT_EQ(shown, c.shown) << c.current;
  }
}

TEST(SettingsDownloads, TheAddressesUnderTheirBases) {
  CString model;
  CString region;
  // The test expects the region to come back as JP; the address is built as base, "pc/", model,
  // "/", region and "/download.cgi?server=".
  TlxPcCmnGetLangAndModel(model, region);
  ASSERT_EQ("JP", region.ToUtf8());
  const CString base(u"https://downloads.example/");
  const std::string page = "https://downloads.example/pc/" + model.ToUtf8() + "/JP/download.cgi?server=";
  EXPECT_EQ(RemoteDataAddress(base, model, region).ToUtf8(), page + "remote");
  // The server parameter is "remote" or "upgrade&version=" followed by the version. An empty
  // version leaves the parameter's value empty rather than dropping it.
  EXPECT_EQ(UpgradeAddress(base, model, region, u"1.2.3.4").ToUtf8(), page + "upgrade&version=1.2.3.4");
  EXPECT_EQ(UpgradeAddress(base, model, region, u"").ToUtf8(), page + "upgrade&version=");
  // The bases this build was given, each a directory of its server.
  for (const CString& configured : {RemoteDataBase(), UpgradeBase()}) {
    EXPECT_TRUE(configured.ToUtf8().starts_with("https://")) << configured.ToUtf8();
    EXPECT_TRUE(configured.ToUtf8().ends_with("/")) << configured.ToUtf8();
  }
}

// LiteralText doubles every ampersand, so a Windows control shows "&" instead of taking it as a
// mnemonic marker; "&&" becomes four.
TEST(SettingsTexts, AmpersandsAreShownAsWritten) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"A&B", "A&&B"}, {"&&", "&&&&"}, {"AB", "AB"}, {"", ""}, {"&", "&&"}};
  for (auto [text, literal] : cases) EXPECT_EQ(LiteralText(CString(text)).ToUtf8(), literal) << text;
}

// Any empty field gives 20932 with an exclamation icon and port 0, even when the port is also out
// of range. Otherwise a port outside 5021 to 5999 gives 20916 with the parsed port, and "abc"
// parses to 0.
TEST(FirstRegistration, TheEntriesAreCheckedBeforeTheBaseStationIsAsked) {
  struct Case {
    const char* address;
    const char* port;
    const char* password;
    ManualEntryCheck check;
  } cases[] = {
      {"10.0.0.2", "5021", "pw", {0, 0, 5021}},
      {"10.0.0.2", "5999", "pw", {0, 0, 5999}},
      {"", "5021", "pw", {20932, MB_ICONEXCLAMATION, 0}},
      {"10.0.0.2", "", "pw", {20932, MB_ICONEXCLAMATION, 0}},
      {"10.0.0.2", "5021", "", {20932, MB_ICONEXCLAMATION, 0}},
      // An empty entry is told before a port out of range.
      {"10.0.0.2", "5020", "", {20932, MB_ICONEXCLAMATION, 0}},
      {"10.0.0.2", "5020", "pw", {20916, MB_ICONINFORMATION, 5020}},
      {"10.0.0.2", "6000", "pw", {20916, MB_ICONINFORMATION, 6000}},
      {"10.0.0.2", "abc", "pw", {20916, MB_ICONINFORMATION, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckManualEntry(CString(c.address), CString(c.port), CString(c.password)), c.check)
        << c.address << "/" << c.port << "/" << c.password;
  }
}

// Every refusal record carries 4, 4 and 294, then the refusal's code, then the answer in the
// reserve slot. For example -9 gives message 20901 and code 21. Answers -1, -2 and 1 share 20898
// and 24 with -11.
TEST(FirstRegistration, EachRefusalShowsItsMessageAndRecord) {
  struct Case {
    int answer;
    UINT message;
    int code;
  } cases[] = {
      {-12, 20902, 22}, {-11, 20898, 24}, {-10, 20904, 19}, {-9, 20901, 21}, {-8, 20903, 23},
      {-7, 20903, 23},  {-6, 20899, 20},  {-5, 20905, 20},  {-4, 20905, 20}, {-3, 20905, 20},
      {-2, 20898, 24},  {-1, 20898, 24},  {1, 20898, 24},
  };
  for (const Case& c : cases) {
    const ManualRefusal refusal = FirstRegistRefusal(c.answer);
    EXPECT_EQ(refusal.message, c.message) << c.answer;
    const CTlxPcCmnErrInfo& r = refusal.record;
    EXPECT_EQ(std::vector<int>({r.nGetProId(), r.nGetClassId(), r.nGetLine(), r.nGetErrId(), r.nGetReserve()}),
              std::vector<int>({4, 4, 294, c.code, c.answer}))
        << c.answer;
  }
}

}  // namespace
