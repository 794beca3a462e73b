// The find-remote dialog at work, run by the remote-control interface with
// the link library's stand-in giving captured codes: over the fixture
// preset bundle the list shows the presets that hold every code pressed with
// their count, a repeated set keeps the user's choice, a code no preset
// holds and a damaged code show their texts, choosing gives the preset's
// all-index and cancelling none. Over the region's own bundle no preset
// holds a code: only a remote taught in the custom remote window is found.
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "rcn_modal_script.h"
#include "rcn_window_fixture.h"
#include "remote/data/rcn_code_modes.h"
#include "remote/rcn_find_remote_dlg.h"
#include "remote/rcn_learn_list.h"

namespace rcn_test {
namespace {

constexpr UINT kFindCaption = 23601;

class FindRemoteBase : public RcnWindowTest {
 protected:
  using RcnWindowTest::RcnWindowTest;

  // The dialog while it is up.
  static CTlxPcRcnFindRemoteDlg* dialog() {
    const std::u16string caption = tlxRcnLoadString(static_cast<int>(kFindCaption));
    auto* found = dynamic_cast<CTlxPcRcnFindRemoteDlg*>(CWnd::FromHandle(FindWindowW(u"#32770", caption.c_str())));
    return found != nullptr && found->IsWindowVisible() ? found : nullptr;
  }
  static QTreeWidget* list() { return qobject_cast<QTreeWidget*>(dialog()->GetDlgItem(22137)->GetWidget()); }
  static std::string textOf(int id) { return dialog()->GetDlgItem(id)->GetWindowTextString().ToUtf8(); }
  static bool shown(int id) { return dialog()->GetDlgItem(id)->IsWindowVisible() != FALSE; }
  // The list's rows, "maker / model" each.
  static std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (int n = 0; n < list()->topLevelItemCount(); ++n) {
      out.push_back(list()->topLevelItem(n)->text(0).toStdString() + " / " +
                    list()->topLevelItem(n)->text(1).toStdString());
    }
    return out;
  }
  static void click(int id) {
    QTest::mouseClick(dialog()->GetDlgItem(id)->GetWidget(), Qt::LeftButton, {}, QPoint(5, 5));
  }

  // A captured code as the base station's receiver gives it, and a damaged
  // one (status 4); each is followed by the dialog asking for the next.
  void capture(const std::string& bytes) {
    link_.FireLearning(0, bytes, static_cast<int>(bytes.size()));
    ++fired_;
  }
  void damaged() {
    link_.FireLearning(1, "", 4);
    ++fired_;
  }
  // Whether the dialog asked for a code after each one fired.
  bool askedAgain() { return link_.CountCalls("tlxUiRcomMgr_StartCapture") - starts_ == fired_ + 1; }

  // Runs the dialog through the interface with the script; the index it
  // gave (`index_`, -2 when untouched).
  ::testing::AssertionResult run(ModalScript& script) {
    index_ = -2;
    fired_ = 0;
    starts_ = link_.CountCalls("tlxUiRcomMgr_StartCapture");
    const bool ran = script.run([&] { remocon_->bShowFindRemoteWindow(&index_); },
                                [&] { remocon_->bDestroyRemoteWindow(); });
    if (!ran) return ::testing::AssertionFailure() << "stalled at: " << script.stalled();
    return ::testing::AssertionSuccess();
  }

  int index_ = -2;
  int fired_ = 0;
  int starts_ = 0;
};

class FindRemoteFixture : public FindRemoteBase {
 protected:
  FindRemoteFixture() : FindRemoteBase(TLX_REGION_FIXTURE_DIR) {}

  // The bytes of the `nth` code of `command` of the preset `allIndex`.
  std::string codeOf(int allIndex, int command, int nth = 0) {
    int kinds[2];
    for (const RcnButtonItem& item : db().tlxRcnGetButtonTable(allIndex, kinds)) {
      if (item.command == tlxRcnLoadString(command) && nth-- == 0) {
        return std::string(reinterpret_cast<const char*>(item.code.data()), static_cast<size_t>(item.code.length()));
      }
    }
    ADD_FAILURE() << "no code";
    return "";
  }
  std::string nameOf(int allIndex) {
    std::u16string maker;
    std::u16string model;
    db().tlxRcnGetModelNames(allIndex, maker, model);
    return tlxUtf8Of(maker) + " / " + tlxUtf8Of(model);
  }
  std::string countText(int n) {
    std::string text = regionText(22167);
    text.replace(text.find('*'), 1, std::to_string(n));
    return text;
  }
};

TEST_F(FindRemoteFixture, TheListNarrowsWithEachCodeAndChoosingGivesThePreset) {
  const int vcr = modelOf(kFixtureMakerA, kVcr);
  const int recorder = modelOf(kFixtureMakerB, tlxRcnFindKindByName(u"DVD_RECORDER"));
  ASSERT_NE(vcr, -1);
  ASSERT_NE(recorder, -1);
  ModalScript script;
  script
      .then("the dialog", [&] { return dialog() != nullptr && askedAgain(); },
            [&] {
              EXPECT_FALSE(shown(22137));
              EXPECT_FALSE(shown(22138));
              EXPECT_EQ(textOf(26001), regionText(22142));
              EXPECT_EQ(textOf(26002), "");
              // PLAY: the VCR's and the recorder's, which has the same code.
              capture(codeOf(vcr, 21013));
            })
      .then("two presets", [&] { return askedAgain() && shown(22137); },
            [&] {
              EXPECT_EQ(rows(), (std::vector<std::string>{nameOf(vcr), nameOf(recorder)}));
              EXPECT_EQ(textOf(26001), regionText(22143));
              EXPECT_EQ(textOf(26002), countText(2));
              EXPECT_TRUE(shown(22138));
              EXPECT_EQ(dialog()->GetDlgItem(22137)->GetWidget(), QApplication::focusWidget());
              EXPECT_EQ(static_cast<CListCtrl*>(dialog()->GetDlgItem(22137))->GetNextItem(-1, LVNI_SELECTED), 0);
              // The user picks the second; the same key again matches the
              // same presets and leaves the choice.
              list()->setCurrentItem(list()->topLevelItem(1));
              capture(codeOf(vcr, 21013));
            })
      .then("the same presets", [&] { return askedAgain(); },
            [&] {
              EXPECT_EQ(static_cast<CListCtrl*>(dialog()->GetDlgItem(22137))->GetNextItem(-1, LVNI_SELECTED), 1);
              // A damaged code shows nothing while there are rows.
              damaged();
              // STOP: the VCR's alone.
              capture(codeOf(vcr, 21011));
            })
      .then("one preset", [&] { return askedAgain() && rows().size() == 1; },
            [&] {
              EXPECT_EQ(rows(), std::vector<std::string>{nameOf(vcr)});
              EXPECT_EQ(textOf(26002), countText(1));
              EXPECT_EQ(static_cast<CListCtrl*>(dialog()->GetDlgItem(22137))->GetNextItem(-1, LVNI_SELECTED), 0);
              click(22138);
            });
  ASSERT_TRUE(run(script));
  EXPECT_EQ(index_, vcr);
  EXPECT_TRUE(presenter_->shown().empty()) << "the damaged code showed nothing";
  // The dialog's capture and finder are closed.
  EXPECT_EQ(remocon_->nFindRemote(nullptr, nullptr, 0, -1), 0);
  EXPECT_GE(link_.CountCalls("tlxUiRcomMgr_StopLearning"), 1);
}

TEST_F(FindRemoteFixture, ACodeNoPresetHoldsAndADamagedCodeShowTheirTexts) {
  const int vcr = modelOf(kFixtureMakerA, kVcr);
  const int tv = modelOf(kFixtureMakerB, tlxRcnFindKindByName(u"TV_ANALOG"));
  ASSERT_NE(tv, -1);
  auto noMatch = [&] {
    EXPECT_EQ(textOf(26001), regionText(22256));
    EXPECT_EQ(textOf(26002), "");
    EXPECT_FALSE(shown(22137));
    EXPECT_FALSE(shown(22138));
  };
  ModalScript script;
  script
      .then("the dialog", [&] { return dialog() != nullptr && askedAgain(); },
            [&] {
              // With no rows a damaged code is worth its message.
              damaged();
            })
      .then("the message", [&] { return askedAgain() && presenter_->shown().size() == 1; },
            [&] {
              EXPECT_EQ(presenter_->shown()[0].id, 22306u);
              EXPECT_EQ(presenter_->shown()[0].owner, dialog()->GetSafeHwnd());
              // A code no preset holds.
              capture(std::string("\xfe\xdc\xba\x98\x76", 5));
            })
      .then("no match", [&] { return askedAgain() && textOf(26001) == regionText(22256); },
            [&] {
              noMatch();
              capture(codeOf(vcr, 21013));
            })
      .then("the presets", [&] { return askedAgain() && shown(22137); },
            [&] {
              // A key of a remote that shares no code with them.
              capture(codeOf(tv, kRcnPowerCommandId));
            })
      .then("no match again", [&] { return askedAgain() && !shown(22137); },
            [&] {
              noMatch();
              click(22139);
            });
  ASSERT_TRUE(run(script));
  EXPECT_EQ(index_, -2) << "cancelled: the index is left alone";
}

TEST_F(FindRemoteFixture, ALearningThatCannotStartEndsTheDialog) {
  link_.SetResult("tlxUiRcomMgr_StartLearning", 6);
  ModalScript script;
  ASSERT_TRUE(run(script));
  EXPECT_EQ(index_, -2);
  ASSERT_EQ(presenter_->shown().size(), 1u);
  EXPECT_EQ(presenter_->shown()[0].id, 20882u);
}

class FindRemoteRegion : public FindRemoteBase {};

TEST_F(FindRemoteRegion, OnlyATaughtRemoteIsFound) {
  const std::string code = "\x4e\x12\x34\x56";
  ModalScript script;
  script.then("the dialog", [&] { return dialog() != nullptr && askedAgain(); }, [&] { capture(code); })
      .then("no match", [&] { return askedAgain(); },
            [&] {
              EXPECT_EQ(textOf(26001), regionText(22256));
              EXPECT_FALSE(shown(22137));
              EXPECT_EQ(list()->topLevelItemCount(), 0);
              click(22139);
            });
  ASSERT_TRUE(run(script));

  // The VCR slot taught that code as its power key, in its learned file.
  const int slot = modelOf(kRcnCustomMakerId, kVcr);
  RcnButtonRow rows[kRcnButtonBufferRows];
  RcnLabelRow labels[kRcnLabelBufferRows];
  tlxRcnLayoutLookup(kVcr, rows, labels);
  RcnLearnList taught;
  taught.vBuild(kVcr, rows, u"Living room", db().tlxRcnGetCustomFileName(1, 1, slot));
  RcnIrCode power;
  power.set(reinterpret_cast<const uint8_t*>(code.data()), static_cast<int>(code.size()));
  taught.vUpdate(tlxRcnLoadString(kRcnPowerCommandId), u"", power, 1);
  ASSERT_TRUE(taught.bSave());
  remocon_->vReLoadRemoconFile();

  ModalScript again;
  again.then("the dialog", [&] { return dialog() != nullptr && askedAgain(); }, [&] { capture(code); })
      .then("the taught remote", [&] { return shown(22137); },
            [&] {
              ASSERT_EQ(list()->topLevelItemCount(), 1);
              EXPECT_EQ(list()->topLevelItem(0)->text(1).toStdString(), "Living room");
              click(22138);
            });
  ASSERT_TRUE(run(again));
  EXPECT_EQ(index_, slot) << "the slot the taught remote is kept for";
}

}  // namespace
}  // namespace rcn_test
