// The remote-control interface with recording windows: its lifetime, showing
// and closing the remote windows with their failures, the selection handed to
// them, the texts and checks of the remotes chosen, the two dialogs, the TV
// remote, the finder across a reload and power-on from a sealed learned file.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/tlx_pc_cmn_err_info.h"

#include "remote/data/rcn_read_data.h"
#include "remote/rcn_tv_channel_state.h"
#include "remote/remocon_log.h"
#include "remocon_if_fixture.h"

namespace rcn_test {
namespace {

using Lines = std::vector<std::string>;

// The show position used by most tests. It reaches the window as "position remote 30,40", and the
// interface still reports it after the window closes.
constexpr POINT kAt{30, 40};

class RemoconIf : public RemoconIfTest {};

// The protected window operation, reached as a member of the interface.
struct TvWindowAccess : CTlxPcRemoconIf {
  using CTlxPcRemoconIf::bCreateUsTvRcnWindow;
  using CTlxPcRemoconIf::bPostTvSetMessage;
};

// The interface is a single instance. bDelete returns TRUE whether or not there is one to delete,
// and a second pCreate hands back the existing instance.
TEST_F(RemoconIf, OneInstanceFromTheFirstCreateUntilDelete) {
  EXPECT_TRUE(CTlxPcRemoconIf::bDelete()) << "nothing to delete";
  CTlxPcRemoconIf& remocon = create();
  EXPECT_EQ(&remocon, CTlxPcRemoconIf::pCreate());
  EXPECT_EQ(&remocon, CTlxPcRemoconIf::pGetInstance());
  // Seven remotes in all: the four preset models from kInterfaceRegion, then the three stored
  // files.
  EXPECT_EQ(kRemoteCount, static_cast<int>(remocon.vGetReadDataPoint()->models().size()));
  EXPECT_EQ(0, remocon.nGetLastErrorCode());
  EXPECT_TRUE(CTlxPcRemoconIf::bDelete());
  EXPECT_EQ(nullptr, CTlxPcRemoconIf::pGetInstance());
  EXPECT_TRUE(CTlxPcRemoconIf::bDelete());
}

// Until a record is attached, vGetLastErrorInfo leaves the caller's record as it was.
TEST_F(RemoconIf, TheErrorRecordAndTheDisplayedKinds) {
  CTlxPcRemoconIf& remocon = create();
  CTlxPcCmnErrInfo out(9, 9, 9, 9, 9);
  remocon.vGetLastErrorInfo(out);
  EXPECT_EQ(9, out.nGetLine()) << "no record attached: untouched";
  CTlxPcCmnErrInfo attached(3, 4, 5, 6, 7);
  remocon.pSetLastErrorInfo(&attached);
  remocon.vGetLastErrorInfo(out);
  // Only the first four fields are copied from the attached record; the reserve field keeps the
  // caller's 9.
  EXPECT_EQ((std::vector<int>{3, 4, 5, 6, 9}),
            (std::vector<int>{out.nGetProId(), out.nGetClassId(), out.nGetLine(), out.nGetErrId(), out.nGetReserve()}));

  // After (3, 7, 7) the displayed remote reads back as 7. The pair 3 and 7 compares equal in
  // either order, while 3 and 3 does not.
  remocon.vSetRcnDisplayingInfo(3, 7, 7);
  EXPECT_EQ(7, remocon.nGetDisplayingRcnInfo());
  EXPECT_TRUE(remocon.bCompareRcnInfo(3, 7));
  EXPECT_TRUE(remocon.bCompareRcnInfo(7, 3));
  EXPECT_FALSE(remocon.bCompareRcnInfo(3, 3));
}

// The database's answers as the settings and the wizard get them: texts as
// CString, lists as vectors of the database's records.
TEST_F(RemoconIf, TheDatabaseThroughTheInterface) {
  CTlxPcRemoconIf& remocon = create();
  std::vector<std::string> makers;
  for (const tag_STLXPC_RCN_ONE_MAKER_INFO* maker : *remocon.pGetMakerList()) {
    makers.push_back(std::to_string(maker->makerId) + " " + utf8(maker->name));
  }
  // The list ends with maker 1000 "Unnamed", which kInterfaceRegion's maker table does not
  // contain.
  EXPECT_EQ((Lines{"5 Alpha", "121 Custom", "1000 Unnamed"}), makers);
  std::vector<std::string> models;
  for (const tag_STLXPC_RCN_ONE_MAKER_MODEL_INFO* model : *remocon.pGetMakerModelList(1, 1, 121, 0)) {
    models.push_back(std::to_string(model->allIndex) + " " + utf8(model->name));
  }
  // With these arguments only the models of maker 121 come back, by all-index, each name carrying
  // a leading "+".
  EXPECT_EQ((Lines{"2 +Slot A", "3 +Slot B"}), models);
  EXPECT_TRUE(remocon.pGetTvRcnMakerList()->empty());

  CString text, second;
  EXPECT_TRUE(remocon.bGetMakeNameFromId(121, text));
  EXPECT_EQ("Custom", text.ToUtf8());
  // Maker 7 is not in the tables, so the lookup fails.
  EXPECT_FALSE(remocon.bGetMakeNameFromId(7, text));
  EXPECT_TRUE(remocon.bGetModelNameFromId(5, 11, text, &second));
  EXPECT_EQ("Player", text.ToUtf8());
  EXPECT_EQ(kPlayer, remocon.nGetAllIndexFromId(5, 11));
  // A remote can also be found by maker name and model name: "Custom"/"My deck" resolves to the
  // learned file's index 4.
  EXPECT_EQ(kMyDeck, remocon.nGetAllIndexFromName(u"Custom", u"My deck", 1));
  int maker = 0, number = 0;
  EXPECT_TRUE(remocon.bGetMakeModelIdFromAllIndex(kSlotB, &maker, &number));
  EXPECT_EQ(121, maker);
  EXPECT_EQ(12, number);
  // Every all-index, files included, must give a non-empty model key that maps back to the same
  // index.
  for (int index = 0; index < kRemoteCount; ++index) {
    const CString key = remocon.strGetLastModelKey(index);
    EXPECT_FALSE(key.IsEmpty()) << index;
    EXPECT_EQ(index, remocon.nGetLastModelIdx(key)) << key.ToUtf8();
  }
  // An index past the end has no key, and an empty key maps to -1.
  EXPECT_EQ("", remocon.strGetLastModelKey(kRemoteCount).ToUtf8());
  EXPECT_EQ(-1, remocon.nGetLastModelIdx(u""));
  EXPECT_TRUE(remocon.bCheckCustomRemoconMaker(121));
  // Slot A (121/1) has a learned file, custom0001.rcd, so its reset check succeeds and its label
  // is that file's name, "My deck".
  EXPECT_TRUE(remocon.bCheckCustomRemoconResetFile(1, 1, kSlotA));
  EXPECT_EQ("My deck", remocon.strGetCustomRemoconLabel(1, 1, kSlotA).ToUtf8());
  EXPECT_EQ(1, remocon.nCheckPresetModelName(u"Deck"));

  // The list file holds one tab-separated entry. The call returns FALSE, yet it appends
  // "fresh.rcd" after the caller's own "kept" entry rather than replacing the list.
  writeWhole(store_.path() / "list.txt", "fresh.rcd\tVCR\t3\t4\t5\t6\t7\t8\t0\n");
  std::vector<CString> names = {u"kept"};
  EXPECT_FALSE(remocon.bFindNewCustomFile(tlxUtf16Of((store_.path() / "list.txt").string()).c_str(), names));
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ("fresh.rcd", names[1].ToUtf8());
  // ParseRedirectFile returns the text after the tab on the line whose first field is the
  // requested key.
  writeWhole(store_.path() / "redirect.txt", "URL\thttp://example.invalid/\n");
  CString value;
  EXPECT_TRUE(remocon.ParseRedirectFile(tlxUtf16Of((store_.path() / "redirect.txt").string()).c_str(), "URL", value));
  EXPECT_EQ("http://example.invalid/", value.ToUtf8());

  // Forgetting what a slot was taught.
  remocon.vRestCustomRemoconFile(1, 1, kSlotA);
  // The label is checked only after a reload, so the file read before the reset is not used.
  remocon.vReLoadRemoconFile();
  EXPECT_EQ("", remocon.strGetCustomRemoconLabel(1, 1, kSlotA).ToUtf8());
}

// With none of the four tables present, creation fails and leaves no instance behind.
TEST_F(RemoconIf, ARegionWithoutTheDatabaseGivesNoInstance) {
  region({.makers = std::nullopt, .codes = std::nullopt, .kindPairs = std::nullopt, .rawCodes = std::nullopt});
  EXPECT_EQ(nullptr, CTlxPcRemoconIf::pCreate());
  EXPECT_EQ(nullptr, CTlxPcRemoconIf::pGetInstance());
}

// Each case starts a fresh interface whose remote window is scripted to fail at one step. The
// expected error codes are 1 when no object is made, 4 when the window is not created (the object
// is then deleted), and 5 when the window is not visible.
TEST_F(RemoconIf, ShowingTheRemoteWindowAndItsFailures) {
  struct Case {
    const char* what;
    WindowScript script;
    BOOL result;
    int error;
    int shown;
    bool kept;  // the window exists afterwards
    Lines lines;
  };
  // These lines are common to every case that gets an object: input 1 with Deck at all-index 0 in
  // the first slot, the position from kAt, then creation.
  const Lines made = {"make remote", "info remote 1 1 0 -1 -1 -1", "position remote 30,40", "create remote 20845"};
  auto with = [&](Lines more) {
    Lines lines = made;
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  const Case cases[] = {
      {"shown", {}, TRUE, 0, 1, true, with({"show remote 5"})},
      {"no object", {.noObject = true}, FALSE, 1, 0, false, {"make remote"}},
      {"no window", {.noWindow = true}, FALSE, 4, 0, false, with({"deleted remote"})},
      {"not visible", {.invisible = true}, FALSE, 5, 0, true, with({"show remote 5"})},
  };
  // Each case deletes the interface and empties the transcript so that the next create() starts
  // clean.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTlxPcRemoconIf& remocon = create();
    windows_->remote = c.script;
    remocon.vSetSelectRcnInfo(kDeck, -1, -1, -1);
    EXPECT_EQ(c.result, remocon.bShowRcnWindow(1, kAt));
    EXPECT_EQ(c.error, remocon.nGetLastErrorCode());
    EXPECT_EQ(c.shown, remocon.bGetRcnDlgDispFlag());
    EXPECT_EQ(c.lines, transcript_.take());
    EXPECT_EQ(c.kept, remocon.pGetRcnDlgHWnd() != nullptr);
    CTlxPcRemoconIf::bDelete();
    transcript_.take();
  }
}

// Only input 1 has a selection, so inputs 2 and 3 fail before any window is made, which leaves the
// transcript empty.
TEST_F(RemoconIf, AShownWindowStaysAndClosingItDeletesItAndTellsTheMainWindow) {
  CTlxPcRemoconIf& remocon = create();
  remocon.vSetSelectRcnInfo(kDeck, -1, -1, -1);
  EXPECT_FALSE(remocon.bShowRcnWindow(2, kAt)) << "nothing chosen for input 2";
  EXPECT_FALSE(remocon.bShowRcnWindow(3, kAt));
  EXPECT_EQ(Lines{}, transcript_.take());
  ASSERT_TRUE(remocon.bShowRcnWindow(1, kAt));
  transcript_.take();
  EXPECT_TRUE(remocon.bShowRcnWindow(1, POINT{1, 2}));
  EXPECT_EQ(Lines{}, transcript_.take()) << "showing while shown changes nothing";

  // Closing also deletes the object and posts SHOWREMOCON to the main window, in that order.
  EXPECT_TRUE(remocon.bCloseRcnWindow());
  EXPECT_EQ((Lines{"close remote", "deleted remote", "SHOWREMOCON"}), transcript_.take());
  EXPECT_EQ(0, remocon.bGetRcnDlgDispFlag());
  EXPECT_EQ(nullptr, remocon.pGetRcnDlgHWnd());
  // The position kept is the first show's (30, 40). The second call at (1, 2) came while the
  // window was already shown, so it changed nothing.
  EXPECT_EQ(30, remocon.bGetRcnDispPos()->x);
  EXPECT_EQ(40, remocon.bGetRcnDispPos()->y);

  // A window left unshown is destroyed before the next is made.
  windows_->remote.invisible = true;
  // The invisible window is kept after the failure. That is why the next successful show begins by
  // destroying it.
  EXPECT_FALSE(remocon.bShowRcnWindow(1, kAt));
  windows_->remote.invisible = false;
  transcript_.take();
  EXPECT_TRUE(remocon.bShowRcnWindow(1, kAt));
  const Lines lines = transcript_.take();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ((Lines{"destroy remote", "deleted remote", "make remote"}), Lines(lines.begin(), lines.begin() + 3));

  // Deleting the interface closes the shown window first.
  CTlxPcRemoconIf::bDelete();
  EXPECT_EQ((Lines{"close remote", "deleted remote", "SHOWREMOCON"}), transcript_.take());
}

// The selection is Slot A, Slot B, Deck, none. The window receives 4 and 5 in place of 2 and 3,
// because each slot has its own learned file.
TEST_F(RemoconIf, TheWindowIsGivenTheLearnedFilesRemotesAndTheSelectionStays) {
  CTlxPcRemoconIf& remocon = create();
  remocon.vSetSelectRcnInfo(kSlotA, kSlotB, kDeck, -1);
  ASSERT_TRUE(remocon.bShowRcnWindow(2, kAt));
  EXPECT_EQ("info remote 2 1 4 5 0 -1", transcript_.take().at(1));
  remocon.bCloseRcnWindow();

  // Without its learned file a remote is shown as it is.
  std::filesystem::remove(store_.path() / learnedFile(12));
  transcript_.take();
  ASSERT_TRUE(remocon.bShowRcnWindow(2, kAt));
  EXPECT_EQ("info remote 2 1 4 3 0 -1", transcript_.take().at(1));
  // The interface's stored selection keeps the preset indexes; only the window's copy is mapped.
  const int* selection = remocon.vGetRcnSetInfo();
  EXPECT_EQ((std::vector<int>{kSlotA, kSlotB, kDeck, -1}), std::vector<int>(selection, selection + 4));
}

// The log sink is swapped for the call and restored afterwards, so that only this show's log lines
// are captured.
TEST_F(RemoconIf, AUserRemoteChosenOnlyAsTheCustomRemoteGoesToItsPlugIn) {
  CTlxPcRemoconIf& remocon = create();
  std::vector<std::string> log;
  const tlx::remote::LogSink previous = tlx::remote::SetLogSink([&](const std::string& line) { log.push_back(line); });
  remocon.vSetSelectRcnInfo(-1, kPlugRemote, -1, -1);
  // No plug-in is registered here: the plug-in's path is what it looks for.
  EXPECT_TRUE(remocon.bShowRcnWindow(1, kAt));
  tlx::remote::SetLogSink(previous);
  EXPECT_EQ(Lines{}, transcript_.take()) << "no remote window";
  EXPECT_EQ(Lines{"UserRemote: ModulePath is not defined in the registry!!"}, log);
  EXPECT_EQ(0, remocon.bGetRcnDlgDispFlag());
}

// An input with nothing chosen still has a default text. Choosing a preset gives the text for its
// kind, and a preset with a learned file (Slot A) gives the file's name even when a custom remote
// is also chosen.
TEST_F(RemoconIf, WhatIsChosenForAnInput) {
  CTlxPcRemoconIf& remocon = create();
  struct Case {
    int preset;
    int custom;
    int input;
    BOOL set;
    BOOL hasText;
    const char* text;
  };
  // An index of 9 counts as unchosen. With a valid custom remote beside it, the custom remote
  // wins. Inputs 0 and 3 are outside the two inputs and never report a choice.
  const Case cases[] = {
      {-1, -1, 1, FALSE, TRUE, "Video one"},
      {-1, -1, 2, FALSE, TRUE, "Video two"},
      {kDeck, -1, 1, TRUE, TRUE, "Video recorder"},
      {-1, kPlayer, 1, TRUE, TRUE, "Disc player"},
      {kSlotA, kPlayer, 1, TRUE, TRUE, "My deck"},
      // An index beyond the database counts as none.
      {kRemoteCount + 2, -1, 1, FALSE, FALSE, ""},
      {kRemoteCount + 2, kPlayer, 1, TRUE, TRUE, "Disc player"},
      {-5, -1, 1, FALSE, FALSE, ""},
      {kDeck, kDeck, 0, FALSE, FALSE, ""},
      {kDeck, kDeck, 3, FALSE, FALSE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.preset) + " " + std::to_string(c.custom) + " input " + std::to_string(c.input));
    // The pair goes into the slots of the input under test. For the out-of-range inputs it fills
    // both inputs' slots.
    if (c.input == 2) {
      remocon.vSetSelectRcnInfo(-1, -1, c.preset, c.custom);
    } else if (c.input == 1) {
      remocon.vSetSelectRcnInfo(c.preset, c.custom, -1, -1);
    } else {
      remocon.vSetSelectRcnInfo(c.preset, c.custom, c.preset, c.custom);
    }
    EXPECT_EQ(c.set, remocon.bIsRcnSet(c.input));
    // The text starts non-empty so that the cases expecting "" show that a failing call clears it.
    CString text = u"left over";
    EXPECT_EQ(c.hasText, remocon.bGetVideoText(c.input, text));
    EXPECT_EQ(c.text, text.ToUtf8());
  }
}

// A file remote's all-index is its place in name order, which a learned
// file saved before it or files removed before it move. Across a reload the
// remotes chosen for the inputs and the TV, and the caller's, keep their
// model keys and device texts; one whose file is gone is chosen no more.
TEST_F(RemoconIf, TheRemotesChosenKeepTheirRemotesAcrossAReload) {
  // The selection is Plug remote (6), none, My player (5), Deck (0), with My deck (4) as the TV
  // remote. The caller also holds 6.
  CTlxPcRemoconIf& remocon = create();
  remocon.vSetSelectRcnInfo(kPlugRemote, -1, kMyPlayer, kDeck);
  remocon.vSetSelectTVRcnInfo(1, 1, 4, kMyDeck, nullptr, nullptr);
  int held = kPlugRemote;
  auto chosen = [&] {
    const int* select = remocon.vGetRcnSetInfo();
    return std::vector<int>{select[0], select[1], select[2], select[3], remocon.vGetTvRcnSetInfo()[0], held};
  };
  auto keys = [&] {
    std::vector<std::string> out;
    for (int index : chosen()) out.push_back(remocon.strGetLastModelKey(index).ToUtf8());
    return out;
  };
  auto texts = [&] {
    CString first, second;
    remocon.bGetVideoText(1, first);
    remocon.bGetVideoText(2, second);
    return Lines{first.ToUtf8(), second.ToUtf8()};
  };
  const std::vector<std::string> before = keys();
  ASSERT_EQ(texts(), (Lines{"Plug remote", "My player"}));

  // A new learned file sorts before both file remotes.
  storeFile(learnedFile(5), rcdRemote(fileHeader("VCR", "Custom", "My tuner"), {"POWER\tOn\t15"}));
  // Indexes the caller holds are passed as pointers, and the reload rewrites them in place: held
  // goes 6→7.
  int* held1[] = {&held};
  remocon.vReLoadRemoconFile(held1);
  EXPECT_EQ(chosen(), (std::vector<int>{kPlugRemote + 1, -1, kMyPlayer + 1, kDeck, kMyDeck, kPlugRemote + 1}));
  EXPECT_EQ(keys(), before);
  EXPECT_EQ(texts(), (Lines{"Plug remote", "My player"}));

  // Two files before them go, the TV remote's among them.
  int tuner = kMyDeck + 1;
  std::u16string name;
  // Index 5 must be the new tuner file before it is removed, so that the pointer below tracks the
  // right remote.
  ASSERT_TRUE(remocon.vGetReadDataPoint()->tlxRcnGetCustomLabel(tuner, name));
  ASSERT_EQ(name, u"My tuner");
  // Once custom0001 and custom0005 are gone, custom0012 is 4 and user.rcd is 5. My deck's file no
  // longer exists, so the TV remote and the pointer to the tuner both become -1.
  std::filesystem::remove(store_.path() / learnedFile(1));
  std::filesystem::remove(store_.path() / learnedFile(5));
  int* held2[] = {&held, &tuner};
  remocon.vReLoadRemoconFile(held2);
  EXPECT_EQ(chosen(), (std::vector<int>{kPlugRemote - 1, -1, kMyPlayer - 1, kDeck, -1, kPlugRemote - 1}));
  EXPECT_EQ(tuner, -1);
  std::vector<std::string> kept = before;
  // The gone TV remote's index of -1 has no model key, so that entry becomes empty.
  kept[4].clear();
  EXPECT_EQ(keys(), kept);
  EXPECT_EQ(texts(), (Lines{"Plug remote", "My player"}));
}

// With the "custom" prefix the files sort as custom0001 (4), custom0012 (5), custom0099 (6),
// user.rcd (7). With the "user" prefix they sort as custom0001 (4), custom0012 (5), user.rcd (6),
// user0012 (7). Only a chosen file named with the current prefix maps back to a preset: for
// example, 7 under "user" names model 12 of maker 121, which is Slot B (3).
TEST_F(RemoconIf, TheFindDialogsChoiceAndTheLearnedFilesItMapsBack) {
  struct Case {
    const char* prefix;
    int chosen;
    int expected;
  };
  const Case cases[] = {
      {"custom", -1, 99},  // cancelled: untouched
      {"custom", kDeck, kDeck},
      {"custom", kMyPlayer, kSlotB},  // "custom0012.rcd" stands for 121/12
      {"custom", kMyDeck, kSlotA},
      {"user", 7, kSlotB},            // "user0012.rcd"
      {"user", kMyPlayer, kMyPlayer},  // "custom0012.rcd" is no learned file there
      {"custom", 6, 6},               // "custom0099.rcd": no such preset
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + " " + std::to_string(c.chosen));
    region_.customPrefix = c.prefix;
    const std::string extra = c.prefix == std::string("user") ? "user0012.rcd" : "custom0099.rcd";
    storeFile(extra, rcdRemote(fileHeader("DVD", "Custom", "Extra"), {}));
    // create() installs region_ again, so each case's prefix takes effect in the new interface.
    CTlxPcRemoconIf& remocon = create();
    windows_->findResult = c.chosen;
    int index = 99;
    EXPECT_TRUE(remocon.bShowFindRemoteWindow(&index));
    EXPECT_EQ(c.expected, index);
    EXPECT_EQ((Lines{"make find", "modal find", "ended find", "deleted find"}), transcript_.take());
    CTlxPcRemoconIf::bDelete();
    // The case's extra file is removed so that it does not shift the next case's indexes.
    std::filesystem::remove(store_.path() / extra);
  }
  // When no dialog object is made, the call fails with error 1 and leaves the caller's index
  // untouched.
  CTlxPcRemoconIf& remocon = create();
  windows_->find.noObject = true;
  int index = 99;
  EXPECT_FALSE(remocon.bShowFindRemoteWindow(&index));
  EXPECT_EQ(1, remocon.nGetLastErrorCode());
  EXPECT_EQ(99, index);
}

// whileModal runs inside the modal loop. There the dialog is reachable, and bDestroyRemoteWindow
// cancels it from outside.
TEST_F(RemoconIf, TheCustomDialogEditsOneSlotAndIsCancelledFromOutside) {
  CTlxPcRemoconIf& remocon = create();
  remocon.vSetSelectRcnInfo(kSlotA, kSlotB, -1, -1);
  bool whileRunning = false;
  windows_->whileModal = [&] {
    whileRunning = remocon.pGetCustomRcnDlgHWnd() != nullptr;
    remocon.vSetShowRcnCustomDlg(1);
    EXPECT_TRUE(remocon.bDestroyRemoteWindow());
  };
  // Input 1's custom remote is Slot B, and its learned file is custom0012.rcd. In the info line
  // only the slot being edited shows the file's index 5; Slot A stays 2.
  EXPECT_TRUE(remocon.bShowCustomRcnWindow(1, 2, POINT{5, 6}));
  EXPECT_TRUE(whileRunning);
  EXPECT_EQ((Lines{"make custom", "file custom custom0012.rcd", "info custom 1 2 2 5 -1 -1", "position custom 5,6",
                   "modal custom", "cancel custom", "ended custom", "deleted custom"}),
            transcript_.take());
  EXPECT_EQ(nullptr, remocon.pGetCustomRcnDlgHWnd());
  // The flag set during the dialog is cleared once the dialog ends.
  EXPECT_FALSE(remocon.bIsShowRcnCustomDlg());

  // While the flag says one is shown, nothing is.
  windows_->whileModal = nullptr;
  // While the flag is set, the call returns TRUE but the dialog is made and deleted without
  // running.
  remocon.vSetShowRcnCustomDlg(1);
  EXPECT_TRUE(remocon.bShowCustomRcnWindow(1, 1, kAt));
  EXPECT_EQ((Lines{"make custom", "deleted custom"}), transcript_.take());
  remocon.vSetShowRcnCustomDlg(0);
  remocon.vSetSelectRcnInfo(kSlotA, kSlotB, -1, -1);
  EXPECT_FALSE(remocon.bShowCustomRcnWindow(2, 1, kAt)) << "nothing chosen for input 2";
  transcript_.take();

  // The find dialog is cancelled the same way.
  windows_->whileModal = [&] { remocon.bDestroyRemoteWindow(); };
  int index = -1;
  remocon.bShowFindRemoteWindow(&index);
  EXPECT_EQ((Lines{"make find", "modal find", "cancel find", "ended find", "deleted find"}), transcript_.take());
}

// Slot A alone gives no TV remote, so the TV window is refused.
TEST_F(RemoconIf, TheTvRemoteAndTheChannelWindow) {
  CTlxPcRemoconIf& remocon = create();
  remocon.vSetSelectRcnInfo(kSlotA, -1, -1, -1);
  EXPECT_FALSE(remocon.bShowTvRcnWindow(kAt)) << "no TV remote";

  // Mode 1: the TV remote is shown as input 1's remote for the call.
  int flags[RcnTvChannelState::kCableChannels] = {};
  remocon.vSetSelectTVRcnInfo(1, 1, 4, kDeck, flags, flags);
  EXPECT_TRUE(remocon.bShowTvRcnWindow(kAt));
  EXPECT_EQ("info remote 1 1 0 -1 -1 -1", transcript_.take().at(1));
  // Deck is passed as input 1's remote only for this show; the stored selection still holds Slot
  // A.
  EXPECT_EQ(kSlotA, remocon.vGetRcnSetInfo()[0]);
  remocon.bCloseRcnWindow();
  transcript_.take();

  // Another mode: the channel-entry window, which takes the channel keys.
  remocon.vSetSelectTVRcnInfo(2, 1, 4, -1, flags, flags);
  EXPECT_TRUE(remocon.bShowTvRcnWindow(POINT{7, 8}));
  EXPECT_EQ((Lines{"make tv", "position tv 7,8", "create tv 20859", "show tv 5"}), transcript_.take());
  EXPECT_EQ(1, remocon.bGetRcnDlgDispFlag());
  // While the channel window is shown, vSetTvCh forwards the character as a key: '1' arrives as
  // code 49.
  remocon.vSetTvCh('1');
  EXPECT_EQ(Lines{"key tv 49"}, transcript_.take());
  EXPECT_TRUE(remocon.bCloseRcnWindow());
  EXPECT_EQ((Lines{"close tv", "deleted tv", "SHOWREMOCON"}), transcript_.take());
  remocon.vSetTvCh('1');
  EXPECT_EQ(Lines{}, transcript_.take()) << "the keys are the state's again";

  // Its failures as the remote window's; made hidden, it is not shown.
  windows_->tv.noObject = true;
  // The call returns TRUE even though no window was made; the failure shows only in the error
  // code, 1.
  EXPECT_TRUE(remocon.bShowTvRcnWindow(kAt)) << "whatever the window gave";
  EXPECT_EQ(1, remocon.nGetLastErrorCode());
  windows_->tv.noObject = false;
  transcript_.take();
  // The protected member is reached through a member pointer of TvWindowAccess and called on the
  // interface.
  auto createTv = &TvWindowAccess::bCreateUsTvRcnWindow;
  EXPECT_TRUE((remocon.*createTv)(0));
  EXPECT_EQ((Lines{"make tv", "create tv 20859", "show tv 0"}), transcript_.take());
  EXPECT_EQ(0, remocon.bGetRcnDlgDispFlag());
  // Creating again while a window exists destroys the old one first. This time the window is
  // shown, and the display flag becomes 1.
  EXPECT_TRUE((remocon.*createTv)(1));
  EXPECT_EQ((Lines{"destroy tv", "deleted tv", "make tv", "create tv 20859", "show tv 5"}), transcript_.take());
  EXPECT_EQ(1, remocon.bGetRcnDlgDispFlag());
  // Posting the TV settings does nothing.
  auto postTv = &TvWindowAccess::bPostTvSetMessage;
  EXPECT_TRUE((remocon.*postTv)());
  EXPECT_EQ(Lines{}, transcript_.take());
}

// The finder answers only between vOpenFindRemote and a reload. Before that it returns 0 and
// leaves the vector alone.
TEST_F(RemoconIf, TheFinderWorksOnlyWhileOpenAndGoesBeforeAReload) {
  CTlxPcRemoconIf& remocon = create();
  const char deckPower[] = {0x0a, 0x0b};
  std::vector<int> found = {-7};
  EXPECT_EQ(0, remocon.nFindRemote(&found, deckPower, 2, -1)) << "before vOpenFindRemote";
  EXPECT_EQ(std::vector<int>{-7}, found);

  remocon.vOpenFindRemote();
  EXPECT_EQ(1, remocon.nFindRemote(&found, deckPower, 2, -1));
  // The match is appended after the existing -7: maker 5 and model 10, which is Deck, whose first
  // power code is 0a 0b.
  EXPECT_EQ((std::vector<int>{-7, 5, 10}), found);

  remocon.vReLoadRemoconFile();
  // The reload closed the finder, so it answers 0 again and adds nothing to the vector.
  EXPECT_EQ(0, remocon.nFindRemote(&found, deckPower, 2, -1));
  EXPECT_EQ(3u, found.size());
  remocon.vOpenFindRemote();
  // With a null vector the match is still counted.
  EXPECT_EQ(1, remocon.nFindRemote(nullptr, deckPower, 2, -1));
  remocon.vClearFindRemote();
  EXPECT_EQ(0, remocon.nFindRemote(nullptr, nullptr, 0, -1));
  remocon.vCloseFindRemote();
}

// The file is written through the store's writer API rather than as text, so its code is sealed,
// as the encoding line it produces shows.
TEST_F(RemoconIf, ASealedLearnedPowerCodeIsSentPlain) {
  // The learned file written by the store as a learning session would, its
  // codes sealed ("c3") with the store's key.
  RcdHandle writer = tlxRcdOpenWrite(tlxUtf16Of(learnedFile(12)).c_str());
  ASSERT_NE(nullptr, writer);
  RcdHeaderInput header = {0, u"My player", "DVD", nullptr, nullptr, u"Custom", nullptr, nullptr};
  ASSERT_TRUE(tlxRcdWriteHeader(writer, &header));
  const RcdCodeRecord power = codeRecord("POWER", u"On", Bytes{0x5a, 0x11, 0x22});
  ASSERT_TRUE(tlxRcdWriteCode(writer, &power));
  const int withChecksum = kRcdWriteChecksumLine;
  ASSERT_TRUE(tlxRcdWriteChecksum(writer, &withChecksum));
  tlxRcdClose(writer);
  const std::string file = readWhole(store_.path() / learnedFile(12));
  ASSERT_NE(std::string::npos, file.find("RCode-Encoding: base64+c3")) << file;

  link_.SetParameter(0x1001, "BrandolQuist");
  CTlxPcRemoconIf& remocon = create();
  remocon.vReLoadRemoconFile();
  EXPECT_TRUE(remocon.bSendPowerON(1, 2, kSlotB));
  const std::vector<tlx::test::FakeTlxBcfCall> sent = link_.CallsOf("tlxUiRcomMgr_SendCommand");
  ASSERT_EQ(2u, sent.size());
  // The press carries 1 and 3, three being the number of code bytes, together with the plain bytes
  // 5a 11 22. A release with 2 and 0 follows.
  EXPECT_EQ((std::vector<int>{1, 3}), sent[0].ints);
  EXPECT_EQ(std::string("\x5a\x11\x22"), sent[0].bytes);
  EXPECT_EQ((std::vector<int>{2, 0}), sent[1].ints);
}

}  // namespace
}  // namespace rcn_test
