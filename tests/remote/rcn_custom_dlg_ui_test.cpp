// The custom remote window at work, over the region's own bundle with the
// "User" slot of the VCR kind, the link library's stand-in giving the codes
// the base station's receiver learned, scripted message boxes and the real
// name dialog, learn prompt and save question driven as a user would: a key
// learns its code (a captioned key asks for its caption first) and then
// shows its border, the capture's statuses show their messages and end the
// window where they should, and closing saves only after a change, asking
// again while the save fails. Also the name dialog's limits.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "messages/tlx_pc_message.h"
#include "rcn_modal_script.h"
#include "rcn_window_fixture.h"
#include "remote/data/rcd_codec.h"
#include "remote/data/rcn_code_modes.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/rcn_custom_dlg.h"

namespace rcn_test {
namespace {

// Kind 1's TV/VCR key (command 20969, captioned 21143).
constexpr int kCaptionedKey = 21530;
constexpr UINT kCustomCaption = 23600;  // the three small dialogs'

// Boxes answered from a queue; `onShow` runs as each comes up.
class HookedPresenter : public tlx::messages::ScriptedPresenter {
 public:
  int Present(const tlx::messages::MessageBoxRequest& request) override {
    if (onShow) onShow(request);
    return ScriptedPresenter::Present(request);
  }
  std::function<void(const tlx::messages::MessageBoxRequest&)> onShow;
};

// Types `text` into `widget` a character at a time, as an input method
// hands its characters over.
void TypeText(QWidget* widget, const QString& text) {
  for (QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &release);
  }
}

std::vector<UINT> IdsOf(const std::vector<tlx::messages::MessageBoxRequest>& shown) {
  std::vector<UINT> ids;
  for (const auto& box : shown) ids.push_back(box.id);
  return ids;
}

class RcnCustomWindow : public RcnWindowTest {
 protected:
  void SetUp() override {
    RcnWindowTest::SetUp();
    slot_ = modelOf(kRcnCustomMakerId, kVcr);
    ASSERT_NE(slot_, -1);
    remocon_->vSetSelectRcnInfo(slot_, -1, -1, -1);
    file_ = store_.path() / tlxUtf8Of(db().tlxRcnGetCustomFileName(1, 1, slot_));
  }

  CTlxPcRcnCustomDlg* window() {
    auto* window = dynamic_cast<CTlxPcRcnCustomDlg*>(remocon_->pGetCustomRcnDlgHWnd());
    return window != nullptr && window->GetSafeHwnd() != nullptr && window->IsWindowVisible() ? window : nullptr;
  }
  // The small dialog of class T while it is up.
  template <typename T>
  static T* up() {
    const std::u16string caption = tlxRcnLoadString(static_cast<int>(kCustomCaption));
    auto* dialog = dynamic_cast<T*>(CWnd::FromHandle(FindWindowW(u"#32770", caption.c_str())));
    return dialog != nullptr && dialog->IsWindowVisible() ? dialog : nullptr;
  }
  // Types `key` on `window` made the active window first, as the user's
  // click on it would.
  static void typeOn(CWnd& window, Qt::Key key) {
    activate(window);
    type(window, key);
  }
  static void click(CWnd& dialog, int id) {
    QTest::mouseClick(dialog.GetDlgItem(id)->GetWidget(), Qt::LeftButton, {}, QPoint(5, 5));
  }
  void clickKey(int identifier) {
    QWidget* key = keyOf(*window(), identifier);
    ASSERT_NE(key, nullptr) << identifier;
    QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(8, 8));
  }
  // The learn entry of `command` in the running window.
  const RcnLearnEntry& entry(int command) { return *window()->learnList().pFind(tlxRcnLoadString(command)); }

  // Runs the window for the input's preset slot with the script; false
  // (with the step that stalled) when the script did not run through.
  ::testing::AssertionResult run(ModalScript& script) {
    const bool ran = script.run([&] { shown_ = remocon_->bShowCustomRcnWindow(1, 1, POINT{40, 40}); },
                                [&] { remocon_->bDestroyRemoteWindow(); });
    if (!ran) return ::testing::AssertionFailure() << "stalled at: " << script.stalled();
    return ::testing::AssertionSuccess();
  }

  // The pixels of the border colour (red) in the edge band of the key that
  // reports `identifier`, as wide as the border.
  int borderPixels(int identifier) {
    constexpr int kBand = 3;
    const QImage shot = grab(*window());
    for (const RcnControlPlace& place : window()->layout().controls) {
      if (!place.visible || place.identifier != identifier) continue;
      const RECT& r = place.rect;
      int count = 0;
      for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
          const bool edge = x < r.left + kBand || x >= r.right - kBand || y < r.top + kBand || y >= r.bottom - kBand;
          count += edge && (shot.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        }
      }
      return count;
    }
    return -1;
  }

  // Fires a learned code, or a status, as the base station's receiver gives
  // it.
  void code(const std::string& bytes) { link_.FireLearning(0, bytes, static_cast<int>(bytes.size())); }
  void status(int value) { link_.FireLearning(1, "", value); }

  // A presenter with no boxes shown yet.
  void freshPresenter() {
    presenter_ = std::make_shared<tlx::messages::ScriptedPresenter>();
    tlx::messages::SetPresenter(presenter_);
  }

  int slot_ = -1;
  std::filesystem::path file_;
  BOOL shown_ = FALSE;
};

TEST_F(RcnCustomWindow, KeysLearnTheirCodesAndTheChangesAreSaved) {
  int borderBefore = -1;
  int borderAfter = -1;
  ModalScript script;
  script
      .then("the window", [&] { return window() != nullptr; },
            [&] {
              borderBefore = borderPixels(rcn_dlg::kPowerKey);
              clickKey(rcn_dlg::kPowerKey);
            })
      // The power key has no caption: the prompt comes at once.
      .then("the prompt", [&] { return up<CTlxPcRcnCustomLearnDlg>() != nullptr; },
            [&] {
              EXPECT_EQ(up<CTlxPcRcnCustomNameDlg>(), nullptr);
              // Centred on the window, and kept on the screen (its client
              // area: the frame is the window layer's).
              CRect prompt;
              CRect owner;
              up<CTlxPcRcnCustomLearnDlg>()->GetWindowRect(&prompt);
              window()->GetWindowRect(&owner);
              EXPECT_NEAR(prompt.top + prompt.Height() / 2, owner.top + owner.Height() / 2, 1);
              POINT client{0, 0};
              up<CTlxPcRcnCustomLearnDlg>()->ClientToScreen(&client);
              EXPECT_GE(client.x, 0);
              EXPECT_LE(prompt.right, GetSystemMetrics(SM_CXSCREEN));
              code("\x4e\x10\x20");
            })
      .then("the power code", [&] { return up<CTlxPcRcnCustomLearnDlg>() == nullptr && entry(kRcnPowerCommandId).learned; },
            [&] {
              EXPECT_EQ(entry(kRcnPowerCommandId).code.hexDump(), "4e 10 20 ");
              borderAfter = borderPixels(rcn_dlg::kPowerKey);
              clickKey(kCaptionedKey);
            })
      .then("the caption", [&] { return up<CTlxPcRcnCustomNameDlg>() != nullptr; },
            [&] {
              auto* edit = qobject_cast<QLineEdit*>(up<CTlxPcRcnCustomNameDlg>()->GetDlgItem(19063)->GetWidget());
              ASSERT_NE(edit, nullptr);
              EXPECT_EQ(edit->text().toStdString(), regionText(21143));
              EXPECT_EQ(edit->selectedText(), edit->text()) << "all of it selected";
              edit->selectAll();
              QTest::keyClicks(edit, "TV");
              click(*up<CTlxPcRcnCustomNameDlg>(), 19056);
            })
      .then("the prompt after the caption", [&] { return up<CTlxPcRcnCustomLearnDlg>() != nullptr; },
            [&] { code("\x4e\x10\x21"); })
      .then("the captioned code", [&] { return up<CTlxPcRcnCustomLearnDlg>() == nullptr && entry(20969).learned; },
            [&] {
              EXPECT_EQ(entry(20969).caption, u"TV");
              EXPECT_GT(borderPixels(kCaptionedKey), 0);
              click(*window(), rcn_dlg::kCloseKey);
            })
      .then("the save question", [&] { return up<CTlxPcRcnCustomFileConfDlg>() != nullptr; },
            [&] { click(*up<CTlxPcRcnCustomFileConfDlg>(), 19002); });
  ASSERT_TRUE(run(script));
  EXPECT_TRUE(shown_);
  EXPECT_EQ(borderBefore, 0);
  EXPECT_GT(borderAfter, 0) << "the learned key's border";
  EXPECT_TRUE(presenter_->shown().empty());
  EXPECT_FALSE(remocon_->bIsShowRcnCustomDlg());

  // The learning was opened once and closed; each capture ended with its
  // code, so none was cancelled.
  EXPECT_EQ(link_.CountCalls("tlxUiRcomMgr_StartLearning"), 1);
  EXPECT_EQ(link_.CountCalls("tlxUiRcomMgr_StartCapture"), 2);
  EXPECT_EQ(link_.CountCalls("tlxUiRcomMgr_StopCapture"), 0);
  EXPECT_GE(link_.CountCalls("tlxUiRcomMgr_StopLearning"), 1);

  const std::string saved = transcript(tlxUtf16Of(file_.string()), kRcdRemoteCodeKey);
  EXPECT_NE(saved.find("code " + regionText(20969) + "|TV|4e1021\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("code " + regionText(kRcnPowerCommandId) + "||4e1020\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("|0\nstop 19"), std::string::npos) << "its checksum passes: " << saved;

  // Loaded again, the database has the taught remote for the slot.
  remocon_->vReLoadRemoconFile();
  EXPECT_NE(db().tlxRcnGetCustomFileIndex(1, 1, slot_), -1);
}

TEST_F(RcnCustomWindow, ADamagedCodeKeepsThePromptAndTheOtherStatusesEndTheWindow) {
  struct Case {
    int status;
    UINT message;
  } cases[] = {{1, 20945}, {2, 22264}, {3, 22264}, {6, 20882}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    freshPresenter();
    ModalScript script;
    script.then("the window", [&] { return window() != nullptr; }, [&] { clickKey(rcn_dlg::kPowerKey); })
        .then("the prompt", [&] { return up<CTlxPcRcnCustomLearnDlg>() != nullptr; }, [&] { status(c.status); });
    ASSERT_TRUE(run(script)) << "the window ends by itself";
    EXPECT_EQ(IdsOf(presenter_->shown()), std::vector<UINT>{c.message});
    EXPECT_EQ(presenter_->shown()[0].style, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_FALSE(std::filesystem::exists(file_)) << "nothing saved";
  }

  freshPresenter();
  const int startsBefore = link_.CountCalls("tlxUiRcomMgr_StartCapture");
  ModalScript script;
  script.then("the window", [&] { return window() != nullptr; }, [&] { clickKey(rcn_dlg::kPowerKey); })
      .then("the prompt", [&] { return up<CTlxPcRcnCustomLearnDlg>() != nullptr; }, [&] { status(4); })
      .then("the message", [&] { return presenter_->shown().size() == 1; },
            [&] {
              EXPECT_EQ(presenter_->shown()[0].id, 22168u);
              EXPECT_NE(up<CTlxPcRcnCustomLearnDlg>(), nullptr) << "the prompt stays";
            })
      .then("the capture again", [&] { return link_.CountCalls("tlxUiRcomMgr_StartCapture") == startsBefore + 2; },
            [&] { code("\x01\x02"); })
      .then("the code", [&] { return up<CTlxPcRcnCustomLearnDlg>() == nullptr && entry(kRcnPowerCommandId).learned; },
            [&] { click(*window(), rcn_dlg::kCloseKey); })
      .then("the save question", [&] { return up<CTlxPcRcnCustomFileConfDlg>() != nullptr; },
            [&] { click(*up<CTlxPcRcnCustomFileConfDlg>(), 19003); });
  ASSERT_TRUE(run(script));
  EXPECT_FALSE(std::filesystem::exists(file_)) << "not saved, as asked";
}

TEST_F(RcnCustomWindow, ClosingWithoutAChangeAsksNothing) {
  ModalScript script;
  script.then("the window", [&] { return window() != nullptr; },
              [&] {
                // The user's cancelled prompt learns nothing and changes
                // nothing.
                clickKey(rcn_dlg::kPowerKey);
              })
      .then("the prompt", [&] { return up<CTlxPcRcnCustomLearnDlg>() != nullptr; },
            [&] { click(*up<CTlxPcRcnCustomLearnDlg>(), 19005); })
      .then("the prompt gone", [&] { return up<CTlxPcRcnCustomLearnDlg>() == nullptr; },
            [&] { typeOn(*window(), Qt::Key_Escape); });
  ASSERT_TRUE(run(script));
  EXPECT_TRUE(presenter_->shown().empty());
  EXPECT_EQ(link_.CountCalls("tlxUiRcomMgr_StopCapture"), 1) << "the cancelled capture";
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(RcnCustomWindow, EscapeInADialogEndsThatDialogAloneAndEnterTakesNoCodeNeverLearned) {
  ModalScript script;
  script.then("the window", [&] { return window() != nullptr; }, [&] { clickKey(kCaptionedKey); })
      .then("the caption", [&] { return up<CTlxPcRcnCustomNameDlg>() != nullptr; },
            [&] { typeOn(*up<CTlxPcRcnCustomNameDlg>(), Qt::Key_Escape); })
      .then("the caption gone", [&] { return up<CTlxPcRcnCustomNameDlg>() == nullptr; },
            [&] {
              ASSERT_NE(window(), nullptr) << "the window stays";
              EXPECT_EQ(entry(20969).caption, tlxRcnLoadString(21143));
              EXPECT_EQ(link_.CountCalls("tlxUiRcomMgr_StartCapture"), 0) << "nothing learned";
              clickKey(rcn_dlg::kPowerKey);
            })
      .then("the prompt", [&] { return up<CTlxPcRcnCustomLearnDlg>() != nullptr; },
            [&] {
              // Enter takes no code that never came.
              typeOn(*up<CTlxPcRcnCustomLearnDlg>(), Qt::Key_Return);
              mfc_test::PumpFor(20);
              ASSERT_NE(up<CTlxPcRcnCustomLearnDlg>(), nullptr);
              type(*up<CTlxPcRcnCustomLearnDlg>(), Qt::Key_Escape);
            })
      .then("the prompt gone", [&] { return up<CTlxPcRcnCustomLearnDlg>() == nullptr; },
            [&] {
              ASSERT_NE(window(), nullptr) << "the window stays";
              EXPECT_EQ(link_.CountCalls("tlxUiRcomMgr_StopCapture"), 1) << "the capture given up";
              typeOn(*window(), Qt::Key_Escape);
            });
  ASSERT_TRUE(run(script));
  EXPECT_TRUE(presenter_->shown().empty());
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(RcnCustomWindow, AFailedSaveAsksAgainAndTheWindowStaysUntilItSaves) {
  // The store's folder lies below a regular file until the user repairs it.
  const std::filesystem::path blocker = store_.path() / "TL";
  writeWhole(blocker, "in the way");
  rcdStore().folder = tlxUtf16Of((blocker / "RC_DATA").string() + "/");
  const std::filesystem::path file = blocker / "RC_DATA" / file_.filename();
  auto presenter = std::make_shared<HookedPresenter>();
  tlx::messages::SetPresenter(presenter);
  int asked = 0;
  presenter->onShow = [&](const tlx::messages::MessageBoxRequest& box) {
    EXPECT_EQ(box.id, 22470u);
    EXPECT_EQ(box.style, static_cast<UINT>(MB_RETRYCANCEL));
    if (++asked == 2) std::filesystem::remove(blocker);
  };
  presenter->Answer(IDCANCEL);
  presenter->Answer(IDRETRY);
  ModalScript script;
  script.then("the window", [&] { return window() != nullptr; }, [&] { clickKey(rcn_dlg::kPowerKey); })
      .then("the prompt", [&] { return up<CTlxPcRcnCustomLearnDlg>() != nullptr; }, [&] { code("\x0f"); })
      .then("the code", [&] { return up<CTlxPcRcnCustomLearnDlg>() == nullptr; },
            [&] { click(*window(), rcn_dlg::kCloseKey); })
      .then("the save question", [&] { return up<CTlxPcRcnCustomFileConfDlg>() != nullptr; },
            [&] { click(*up<CTlxPcRcnCustomFileConfDlg>(), 19002); })
      .then("the window kept", [&] { return asked == 1 && up<CTlxPcRcnCustomFileConfDlg>() == nullptr; },
            [&] {
              EXPECT_NE(window(), nullptr);
              click(*window(), rcn_dlg::kCloseKey);
            })
      .then("the save question again", [&] { return up<CTlxPcRcnCustomFileConfDlg>() != nullptr; },
            [&] { click(*up<CTlxPcRcnCustomFileConfDlg>(), 19002); });
  ASSERT_TRUE(run(script));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(RcnCustomWindow, TheNameDialogCountsItsLimitInShiftJisBytes) {
  const QString kana = QString::fromUtf8("\u30a2\u30a4\u30a6\u30a8\u30aa\u30ab\u30ad\u30af");
  struct Case {
    int mode;
    QString typed;
    QString kept;
  } cases[] = {
      {1, "ABCDEFGHIJ", "ABCDEFGH"}, {0, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMN"}, {2, "ABCDEFGH", "ABCDEF"},
      {1, kana, kana.left(4)},       {0, kana, kana.left(7)},                   {2, kana, kana.left(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CTlxPcRcnCustomNameDlg dialog(nullptr);
    dialog.vSetUp(u"", c.mode);
    ModalScript script;
    script.then("the dialog", [&] { return up<CTlxPcRcnCustomNameDlg>() != nullptr; },
                [&] {
                  auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(19063)->GetWidget());
                  TypeText(edit, c.typed);
                  EXPECT_EQ(edit->text(), c.kept);
                  QTest::keyClick(edit, Qt::Key_Return);
                });
    INT_PTR answer = 0;
    ASSERT_TRUE(script.run([&] { answer = dialog.DoModal(); }, [&] { dialog.EndDialog(IDCANCEL); }))
        << script.stalled();
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(QString::fromStdU16String(dialog.strGetText()), c.kept);
  }

  // A remote's name may not be empty: message 20932, and the dialog stays.
  CTlxPcRcnCustomNameDlg dialog(nullptr);
  dialog.vSetUp(u"", 0);
  ModalScript script;
  script.then("the dialog", [&] { return up<CTlxPcRcnCustomNameDlg>() != nullptr; },
              [&] { click(dialog, 19056); })
      .then("the message", [&] { return presenter_->shown().size() == 1; },
            [&] {
              EXPECT_EQ(presenter_->shown()[0].id, 20932u);
              EXPECT_EQ(presenter_->shown()[0].owner, dialog.GetSafeHwnd());
              EXPECT_NE(up<CTlxPcRcnCustomNameDlg>(), nullptr);
              QTest::keyClicks(dialog.GetDlgItem(19063)->GetWidget(), "Den");
              click(dialog, 19056);
            });
  INT_PTR answer = 0;
  ASSERT_TRUE(script.run([&] { answer = dialog.DoModal(); }, [&] { dialog.EndDialog(IDCANCEL); })) << script.stalled();
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(dialog.strGetText(), u"Den");
}

}  // namespace
}  // namespace rcn_test
