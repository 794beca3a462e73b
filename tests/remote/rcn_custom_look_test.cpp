// How the custom remote window, its three dialogs and the find-remote dialog
// look in English and Japanese: each grabbed offscreen and written to the
// test output folder, and each text they paint or show checked: its glyphs
// drawn, wholly inside the window and clear of its controls.
#include <QDir>
#include <QLabel>
#include <QTreeWidget>
#include <map>

#include "rcn_modal_script.h"
#include "rcn_window_fixture.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/rcn_custom_dlg.h"
#include "remote/rcn_dlg_paint.h"
#include "remote/rcn_find_remote_dlg.h"
#include "support/param_names.h"

namespace rcn_test {
namespace {

// Each check runs inside a ModalScript step that waits until its condition holds, usually a window
// or dialog being visible, and then grabs, saves and checks it before ending it so that the modal
// call the script started can return. up<T> and the find test's dialog lambda look a dialog up by
// class and loaded caption, so they find it only while it is shown. ExpectPainted measures a
// painted text in the dialog text font and inspects the grabbed pixels of that box, while
// ExpectShown relies on a QLabel's own font metrics. Each test runs once per language parameter.
// kNameColour is the grey that the name key's glyph pixels are compared against.
constexpr QRgb kNameColour = 0xB8B8B8;

// The VCR slot's name as the remote lists show it, which a remote first
// taught in it takes, by language.
const std::map<std::string, std::u16string> kVcrSlotName = {{"1033", u"Video recorder"},
                                                            {"1041", u"ビデオデッキ"}};

// The rectangles of a dialog's visible controls, in its client coordinates.
std::vector<QRect> ControlRects(CWnd& dialog) {
  // Only direct, visible children count, so hidden controls never make a painted text fail the
  // overlap check.
  std::vector<QRect> rects;
  for (QWidget* child : dialog.GetWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) rects.push_back(child->geometry());
  }
  return rects;
}

void Save(const QImage& shot, const std::string& name, const std::string& language) {
  // The folder is created first so that saving does not fail on a missing directory. For example,
  // name "custom_remote" and language "1041" give "custom_remote_1041.png".
  QDir().mkpath(TLX_TEST_OUTPUT_DIR);
  EXPECT_TRUE(shot.save(QString::fromStdString(std::string(TLX_TEST_OUTPUT_DIR "/") + name + "_" + language + ".png")));
}

// A text a dialog painted at (x, y) in the dialog text font: inside the
// client area, clear of the controls and drawn (dark glyph pixels).
void ExpectPainted(CDialog& dialog, const QImage& shot, const CString& text, int x, int y) {
  SCOPED_TRACE(text.ToUtf8());
  // An empty text would give an empty box with no dark pixels. A failed assert here returns only
  // from this helper.
  ASSERT_FALSE(text.IsEmpty());
  CClientDC dc(&dialog);
  CFont font;
  tlxRcnMakeDialogTextFont(font, dc, dialog);
  CFont* old = dc.SelectObject(&font);
  const CSize extent = dc.GetTextExtent(text);
  // The old font is selected back before both the DC and the font are destroyed.
  dc.SelectObject(old);
  const QRect box(x, y, extent.cx, extent.cy);
  EXPECT_TRUE(shot.rect().contains(box)) << "clipped: " << box.right() << "," << box.bottom() << " in "
                                         << shot.width() << "x" << shot.height();
  for (const QRect& control : ControlRects(dialog)) EXPECT_FALSE(control.intersects(box)) << "under a control";
  int dark = 0;
  // The bounds also stop at the shot's edges, so a box already reported as clipped is never read
  // outside the image. Pixels with a grey value below 0x60 count as glyph ink, and more than 10
  // are required.
  for (int py = box.top(); py <= box.bottom() && py < shot.height(); ++py) {
    for (int px = box.left(); px <= box.right() && px < shot.width(); ++px) dark += qGray(shot.pixel(px, py)) < 0x60;
  }
  EXPECT_GT(dark, 10) << "no glyphs";
}

// A static's text fits it, and the static stands inside the dialog.
void ExpectShown(CDialog& dialog, int id) {
  auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(id)->GetWidget());
  ASSERT_NE(label, nullptr);
  SCOPED_TRACE(label->text().toStdString());
  // The text is laid out left/top-aligned in a rectangle the label's size. A wider or taller
  // result means it does not fit.
  const QRect needed = label->fontMetrics().boundingRect(QRect(QPoint(0, 0), label->size()),
                                                         Qt::AlignLeft | Qt::AlignTop, label->text());
  EXPECT_LE(needed.width(), label->width()) << "cut";
  EXPECT_LE(needed.height(), label->height()) << "cut";
  EXPECT_TRUE(dialog.GetWidget()->rect().contains(label->geometry())) << "outside the dialog";
}

class RcnCustomLook : public RcnWindowTest, public testing::WithParamInterface<std::string> {
 protected:
  // The small dialog of class T while it is up.
  template <typename T>
  static T* up() {
    const std::u16string caption = tlxRcnLoadString(23600);
    // This returns null if no dialog has that caption, if it is not a T, or if it is hidden, which
    // lets a script condition poll it.
    auto* dialog = dynamic_cast<T*>(CWnd::FromHandle(FindWindowW(u"#32770", caption.c_str())));
    return dialog != nullptr && dialog->IsWindowVisible() ? dialog : nullptr;
  }

  // Runs `dialog` until `look` has looked at it.
  void look(CDialog& dialog, const std::function<bool()>& isUp, const std::function<void()>& check) {
    ModalScript script;
    // A failed ASSERT inside `check` leaves only that lambda, so EndDialog still runs and DoModal
    // returns.
    script.then("the dialog", isUp, [&] {
      check();
      dialog.EndDialog(IDCANCEL);
    });
    // The second callable ends the dialog as well. `stalled()` names the step that never came
    // true.
    EXPECT_TRUE(script.run([&] { dialog.DoModal(); }, [&] { dialog.EndDialog(IDCANCEL); })) << script.stalled();
  }
};

TEST_P(RcnCustomLook, TheWindowAndItsDialogs) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  // The database as the player of this language loads it.
  remocon_->vReLoadRemoconFile();
  const int slot = modelOf(kRcnCustomMakerId, kVcr);
  remocon_->vSetSelectRcnInfo(slot, -1, -1, -1);
  // The list shows the slot, not taught yet, after two blanks.
  std::u16string listed;
  for (const auto& row : db().pGetMakerModelList(1, 1, kRcnCustomMakerId)) {
    if (row->allIndex == slot) listed = row->name;
  }
  // For "1033", for example, the listed name must be "  Video recorder".
  EXPECT_EQ(listed, u"  " + kVcrSlotName.at(GetParam()));

  // The window, its power key taught.
  ModalScript script;
  // The steps are: click the power key, fire a two-byte learned code while the learn prompt is up,
  // wait for the prompt to close, then check the window.
  script
      .then("the window",
            [&] {
              auto* w = dynamic_cast<CTlxPcRcnCustomDlg*>(remocon_->pGetCustomRcnDlgHWnd());
              return w != nullptr && w->GetSafeHwnd() != nullptr && w->IsWindowVisible();
            },
            [&] {
              auto* w = dynamic_cast<CTlxPcRcnCustomDlg*>(remocon_->pGetCustomRcnDlgHWnd());
              // The point (8, 8) lies inside the key's widget.
              QTest::mouseClick(keyOf(*w, rcn_dlg::kPowerKey), Qt::LeftButton, {}, QPoint(8, 8));
            })
      .then("the prompt", [&] { return up<CTlxPcRcnCustomLearnDlg>() != nullptr; },
            [&] { link_.FireLearning(0, "\x4e\x01", 2); })
      .then("the taught key", [&] { return up<CTlxPcRcnCustomLearnDlg>() == nullptr; },
            [&] {
              auto* w = dynamic_cast<CTlxPcRcnCustomDlg*>(remocon_->pGetCustomRcnDlgHWnd());
              const QImage shot = grab(*w);
              Save(shot, "custom_remote", GetParam());
              ASSERT_EQ(shot.size(), QSize(rcn_dlg::kWidth, rcn_dlg::kHeight));
              // The name key shows the slot's name whole, in its colour.
              const RcnControlPlace& name = w->layout().controls[1];
              // The layout's second entry must be the swap key, whose rectangle is where the
              // slot's name is drawn.
              ASSERT_EQ(name.control, rcn_dlg::kSwapKey);
              const QRect key = RectOf(name.rect);
              EXPECT_EQ(key, QRect(8, 8, 130, 14));
              const std::u16string title = kVcrSlotName.at(GetParam());
              EXPECT_EQ(w->learnList().name(), title);
              CFont font;
              LOGFONT lf{};
              // The face name comes from string 21087 and is cut to 31 characters. `lf{}` leaves
              // the 32nd character zero.
              std::copy_n(tlxRcnLoadString(21087).begin(), std::min<size_t>(tlxRcnLoadString(21087).size(), 31),
                          lf.lfFaceName);
              // CreatePointFontIndirect reads lfHeight in tenths of a point, so 90 gives a 9-point
              // bold font.
              lf.lfHeight = 90;
              lf.lfWeight = FW_BOLD;
              font.CreatePointFontIndirect(&lf);
              CClientDC dc(w);
              CFont* old = dc.SelectObject(&font);
              EXPECT_LE(dc.GetTextExtent(CString(title.c_str())).cx, key.width()) << "a cut name";
              dc.SelectObject(old);
              int ink = 0;
              for (int y = key.top(); y <= key.bottom(); ++y) {
                for (int x = key.left(); x <= key.right(); ++x) {
                  // A pixel counts as ink when its grey is no more than 0x20 below the name
                  // colour's grey.
                  ink += qGray(shot.pixel(x, y)) >= qGray(kNameColour) - 0x20;
                }
              }
              EXPECT_GT(ink, 10) << "the name's glyphs";
              // Cancelling closes the window, which lets the script's starter return.
              w->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
  // The window is shown at (40, 40). The cleanup destroys it if a step stalls.
  ASSERT_TRUE(script.run([&] { remocon_->bShowCustomRcnWindow(1, 1, POINT{40, 40}); },
                         [&] { remocon_->bDestroyRemoteWindow(); }))
      << script.stalled();

  CTlxPcRcnCustomFileConfDlg save(nullptr);
  look(save, [&] { return up<CTlxPcRcnCustomFileConfDlg>() != nullptr; }, [&] {
    const QImage shot = grab(save);
    Save(shot, "custom_save_question", GetParam());
    ExpectPainted(save, shot, CString(tlxRcnLoadString(22152).c_str()), 80, 50);
  });

  CTlxPcRcnCustomLearnDlg prompt(nullptr);
  look(prompt, [&] { return up<CTlxPcRcnCustomLearnDlg>() != nullptr; }, [&] {
    const QImage shot = grab(prompt);
    Save(shot, "custom_learn_prompt", GetParam());
    const std::u16string text = tlxRcnLoadString(22144);
    ASSERT_NE(text.find(u'\n'), std::u16string::npos) << "two lines";
    size_t start = 0;
    // For "A\nB", "A" is checked at y 50 and then, with start 2, "B" is checked at y 64. After
    // that start becomes 4, which exceeds the size of 3, and the loop ends.
    for (int line = 0; start <= text.size(); ++line) {
      const size_t end = std::min(text.find(u'\n', start), text.size());
      ExpectPainted(prompt, shot, CString(text.substr(start, end - start).c_str()), 38, 50 + 14 * line);
      start = end + 1;
    }
  });

  for (int mode : {0, 1}) {
    // Each mode gets a fresh dialog. Mode 0 checks string 22151 and mode 1 checks string 22145,
    // both at (40, 20).
    CTlxPcRcnCustomNameDlg name(nullptr);
    name.vSetUp(u"", mode);
    look(name, [&] { return up<CTlxPcRcnCustomNameDlg>() != nullptr; }, [&] {
      const QImage shot = grab(name);
      Save(shot, "custom_name_mode" + std::to_string(mode), GetParam());
      ExpectPainted(name, shot, CString(tlxRcnLoadString(mode == 0 ? 22151 : 22145).c_str()), 40, 20);
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, RcnCustomLook, testing::Values("1033", "1041"),
                         ::tlx::test::UiLanguageCaseName());

class RcnFindLook : public RcnWindowTest, public testing::WithParamInterface<std::string> {
 protected:
  // This fixture loads the region from TLX_REGION_FIXTURE_DIR instead of the default one.
  RcnFindLook() : RcnWindowTest(TLX_REGION_FIXTURE_DIR) {}
};

TEST_P(RcnFindLook, TheDialogWaitingAndWithCandidates) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  int kinds[2];
  std::string play;
  // The search scans model 901's VCR button table for the command named by string 21013 and keeps
  // its code bytes as a string, which is the form FireLearning takes.
  for (const RcnButtonItem& item : db().tlxRcnGetButtonTable(modelOf(901, kVcr), kinds)) {
    if (item.command == tlxRcnLoadString(21013)) {
      play.assign(reinterpret_cast<const char*>(item.code.data()), static_cast<size_t>(item.code.length()));
      break;
    }
  }
  ASSERT_FALSE(play.empty());
  // The lookup is repeated on each call, like up<T> but with caption 23601, so each step sees
  // whether the dialog is currently visible.
  auto dialog = [] {
    const std::u16string caption = tlxRcnLoadString(23601);
    auto* found = dynamic_cast<CTlxPcRcnFindRemoteDlg*>(CWnd::FromHandle(FindWindowW(u"#32770", caption.c_str())));
    return found != nullptr && found->IsWindowVisible() ? found : nullptr;
  };
  ModalScript script;
  script
      .then("the dialog", [&] { return dialog() != nullptr; },
            [&] {
              const QImage shot = grab(*dialog());
              Save(shot, "find_remote_waiting", GetParam());
              ExpectShown(*dialog(), 26001);
              // The no-match text stands further right: it fits there too.
              dialog()->GetDlgItem(26001)->SetWindowText(CString(tlxRcnLoadString(22256).c_str()));
              // Only the position changes (SWP_NOSIZE), so the second check asks whether the
              // no-match text fits the same size at (80, 110).
              dialog()->GetDlgItem(26001)->SetWindowPos(nullptr, 80, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
              ExpectShown(*dialog(), 26001);
              // The next step waits until list 22137 is visible.
              link_.FireLearning(0, play, static_cast<int>(play.size()));
            })
      .then("the candidates", [&] { return dialog()->GetDlgItem(22137)->IsWindowVisible(); },
            [&] {
              CTlxPcRcnFindRemoteDlg& d = *dialog();
              const QImage shot = grab(d);
              Save(shot, "find_remote_candidates", GetParam());
              ExpectShown(d, 26001);
              ExpectShown(d, 26002);
              auto* list = qobject_cast<QTreeWidget*>(d.GetDlgItem(22137)->GetWidget());
              // Exactly two candidate rows are expected. Each row's maker and model columns must
              // equal the database names for that candidate's allIndex.
              ASSERT_EQ(list->topLevelItemCount(), 2);
              const std::vector<RcnFindCandidates::Row>& rows = d.candidates().rows();
              for (int n = 0; n < 2; ++n) {
                std::u16string maker;
                std::u16string model;
                db().tlxRcnGetModelNames(rows[static_cast<size_t>(n)].allIndex, maker, model);
                EXPECT_EQ(list->topLevelItem(n)->text(0).toStdU16String(), maker);
                EXPECT_EQ(list->topLevelItem(n)->text(1).toStdU16String(), model);
                for (int column = 0; column < 2; ++column) {
                  // The check is strict: the text's advance must be less than the column width.
                  EXPECT_LT(list->fontMetrics().horizontalAdvance(list->topLevelItem(n)->text(column)),
                            list->columnWidth(column))
                      << "cut in its column";
                }
              }
              std::string count = regionText(22167);
              // The first '*' in region text 22167 is replaced by the count, so "*" turns into
              // "2".
              count.replace(count.find('*'), 1, "2");
              EXPECT_EQ(d.GetDlgItem(26002)->GetWindowTextString().ToUtf8(), count);
              // The list and the two other controls must lie wholly inside the dialog's rectangle.
              for (int id : {22137, 22138, 22139}) {
                EXPECT_TRUE(d.GetWidget()->rect().contains(d.GetDlgItem(id)->GetWidget()->geometry())) << id;
              }
              d.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
  int index = -1;
  // The starter opens the find dialog. The cleanup destroys it if a step stalls.
  ASSERT_TRUE(script.run([&] { remocon_->bShowFindRemoteWindow(&index); }, [&] { remocon_->bDestroyRemoteWindow(); }))
      << script.stalled();
}

INSTANTIATE_TEST_SUITE_P(Languages, RcnFindLook, testing::Values("1033", "1041"),
                         ::tlx::test::UiLanguageCaseName());

}  // namespace
}  // namespace rcn_test
