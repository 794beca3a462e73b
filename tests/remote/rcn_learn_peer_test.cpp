// Learning and finding remotes against the real link library, with the test
// peer as the base station and the stream session in state 2 as the stream
// engine brings it: a key taught in the custom remote window takes the code
// the base station's receiver learned, is kept in the remote's learned file
// and, once the database is loaded again, the preset remote window sends
// exactly those bytes; the find-remote dialog finds a fixture preset from
// the codes the receiver captured of it, in the form the receiver gives
// them.
#include <gtest/gtest.h>

#include <filesystem>

#include "rcn_modal_script.h"
#include "rcn_peer_window.h"
#include "remote/data/rcn_code_modes.h"
#include "remote/rcn_custom_dlg.h"
#include "remote/rcn_find_remote_dlg.h"

namespace rcn_test {
namespace {

constexpr char kLearned[] = "01a2b3c4d5e6";

template <typename T>
T* Up(UINT caption) {
  const std::u16string text = tlxRcnLoadString(static_cast<int>(caption));
  auto* dialog = dynamic_cast<T*>(CWnd::FromHandle(FindWindowW(u"#32770", text.c_str())));
  return dialog != nullptr && dialog->IsWindowVisible() ? dialog : nullptr;
}

void Click(CWnd& dialog, int id) {
  QTest::mouseClick(dialog.GetDlgItem(id)->GetWidget(), Qt::LeftButton, {}, QPoint(5, 5));
}

class RcnCustomPeer : public RcnPeerWindowTest {
 protected:
  RcnCustomPeer()
      : RcnPeerWindowTest(nullptr, "{\"services\": {\"vexlink\": {}, \"ravix\": {}, "
                              "\"uircom\": {\"learned\": {\"code\": \"01a2b3c4d5e6\"}}}}") {}
};

TEST_F(RcnCustomPeer, AKeyTaughtFromTheReceiverSendsWhatItLearned) {
  const int slot = modelOf(kRcnCustomMakerId, kVcr);
  remocon_->vSetSelectRcnInfo(slot, -1, -1, -1);
  const std::filesystem::path file = store_.path() / tlxUtf8Of(db().tlxRcnGetCustomFileName(1, 1, slot));
  auto window = [&]() -> CTlxPcRcnCustomDlg* {
    auto* w = dynamic_cast<CTlxPcRcnCustomDlg*>(remocon_->pGetCustomRcnDlgHWnd());
    return w != nullptr && w->GetSafeHwnd() != nullptr && w->IsWindowVisible() ? w : nullptr;
  };
  auto learned = [&] {
    const RcnLearnEntry* entry = window()->learnList().pFind(tlxRcnLoadString(kRcnPowerCommandId));
    return entry != nullptr && entry->learned != 0;
  };
  ModalScript script;
  script
      .then("the window", [&] { return window() != nullptr; },
            [&] { QTest::mouseClick(keyOf(*window(), rcn_dlg::kPowerKey), Qt::LeftButton, {}, QPoint(8, 8)); })
      // The peer answers the capture and sends the learned code at once; the
      // prompt ends with it.
      .then("the code", [&] { return learned() && Up<CTlxPcRcnCustomLearnDlg>(23600) == nullptr; },
            [&] {
              EXPECT_EQ(window()->learnList().pFind(tlxRcnLoadString(kRcnPowerCommandId))->code.hexDump(),
                        "01 a2 b3 c4 d5 e6 ");
              const QImage shot = grab(*window());
              int border = 0;
              for (const RcnControlPlace& place : window()->layout().controls) {
                if (place.identifier != rcn_dlg::kPowerKey) continue;
                for (int x = place.rect.left; x < place.rect.right; ++x) {
                  border += (shot.pixel(x, place.rect.top) & 0xFFFFFF) == 0xFF0000;
                }
              }
              EXPECT_GT(border, 0) << "the key's border";
              Click(*window(), rcn_dlg::kCloseKey);
            })
      .then("the save question", [&] { return Up<CTlxPcRcnCustomFileConfDlg>(23600) != nullptr; },
            [&] { Click(*Up<CTlxPcRcnCustomFileConfDlg>(23600), 19002); });
  ASSERT_TRUE(script.run([&] { remocon_->bShowCustomRcnWindow(1, 1, POINT{40, 40}); },
                         [&] { remocon_->bDestroyRemoteWindow(); }))
      << script.stalled();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(presenter_->shown().empty());

  // The taught remote opens in the preset remote window, and its key sends
  // the learned bytes.
  remocon_->vReLoadRemoconFile();
  CTlxPcRcnDlg* remote = show(slot);
  ASSERT_NE(remote, nullptr);
  EXPECT_NE(remote->nGetCurrentIndex(), slot) << "the learned file's remote";
  QTest::mouseClick(keyOf(*remote, rcn_dlg::kPowerKey), Qt::LeftButton, {}, QPoint(8, 8));
  ASSERT_TRUE(waitForRelease(1));
  EXPECT_EQ(CodeBlocks(peer_), (std::vector<std::string>{std::string("1 ") + kLearned, "{2}"}));
  remocon_->bCloseRcnWindow();
}

class RcnFindPeer : public RcnPeerWindowTest {
 protected:
  RcnFindPeer()
      : RcnPeerWindowTest(TLX_REGION_FIXTURE_DIR, "{\"services\": {\"vexlink\": {}, \"ravix\": {}, \"uircom\": {}}}") {}

  // Whether the peer has recorded `count` capture starts.
  bool captures(size_t count) { return tlx::test::CaptureStarts(peer_) >= count; }

  // The code of `command` of the preset `allIndex` as the receiver captures
  // it: its first byte in the receiver's form (0x00, 0x01, 0x02 and 0x12 come
  // as 0x4E, 0x4F, 0x50 and 0x55).
  std::string captured(int allIndex, int command) {
    int kinds[2];
    for (const RcnButtonItem& item : db().tlxRcnGetButtonTable(allIndex, kinds)) {
      if (item.command != tlxRcnLoadString(command)) continue;
      std::string hex = item.code.hexDump();
      std::erase(hex, ' ');
      const std::string first = hex.substr(0, 2);
      const std::string form = first == "00"   ? "4e"
                               : first == "01" ? "4f"
                               : first == "02" ? "50"
                               : first == "12" ? "55"
                                               : first;
      return form + hex.substr(2);
    }
    ADD_FAILURE() << "no code";
    return "";
  }
  void send(const std::string& hex) {
    ASSERT_EQ("done", peer_.Command("{\"do\": \"uircom_learned\", \"code\": \"" + hex + "\"}"));
  }
};

TEST_F(RcnFindPeer, APresetIsFoundFromTheCodesTheReceiverCaptured) {
  const int vcr = modelOf(901, kVcr);
  ASSERT_NE(vcr, -1);
  const std::string play = captured(vcr, 21013);
  const std::string stop = captured(vcr, 21011);
  ASSERT_EQ(play.substr(0, 2), "4e") << "the fixture VCR's codes begin with 0x00";
  auto dialog = [] { return Up<CTlxPcRcnFindRemoteDlg>(23601); };
  auto rows = [&] { return dialog()->candidates().rows(); };
  ModalScript script;
  script.then("the first capture", [&] { return dialog() != nullptr && captures(1); }, [&] { send(play); })
      .then("the presets", [&] { return captures(2) && !rows().empty(); },
            [&] {
              EXPECT_EQ(rows()[0].allIndex, vcr) << "the VCR first";
              send(stop);
            })
      .then("the VCR alone", [&] { return captures(3) && rows().size() == 1; },
            [&] {
              EXPECT_EQ(rows()[0].allIndex, vcr);
              Click(*dialog(), 22138);
            });
  int index = -2;
  ASSERT_TRUE(script.run([&] { remocon_->bShowFindRemoteWindow(&index); }, [&] { remocon_->bDestroyRemoteWindow(); }))
      << script.stalled();
  EXPECT_EQ(index, vcr);
  EXPECT_TRUE(presenter_->shown().empty());
}

}  // namespace
}  // namespace rcn_test
