// A first run of the whole player through the connection wizard, as a new
// user meets it: the player started in this process as the launcher starts
// it, over an empty registry, against the test peer playing a base station
// in registration mode on loopback, walked page by page from a second
// thread; then what the base station, the registry and the player hold
// afterwards, and the end of the run.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <Qt>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acceptance/player_run.h"
#include "common/tlx_pc_cmn_img_list_box.h"
#include "messages/presenter.h"
#include "remote/tlx_pc_remocon_if.h"
#include "resources/tlx_pc_resource.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_if.h"
#include "support/child_process.h"
#include "support/peer_process.h"
#include "support/peer_scenario.h"
#include "support/qt_sanitizer_suppressions.h"
#include "wizard/page_graph.h"
#include "wizard/page_ids.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_page.h"
#include "wizard/wizard_rcn_find_page.h"

extern "C" const char* __tsan_default_suppressions() { return TLX_QT_TSAN_SUPPRESSIONS; }
extern "C" const char* __lsan_default_suppressions() { return TLX_QT_LSAN_SUPPRESSIONS; }

namespace {

using std::chrono::milliseconds;
using tlx::test::PlayerDriver;
using tlx::test::RecordEvents;
using tlx::test::RecordField;
using tlx::test::TempFolder;

// The link library's search and reply ports of this program.
constexpr int kSearchPort = 17811;
constexpr char kLinkPorts[] = "search=17811,reply=17812";
constexpr char kBaseId[] = "BASE-0065";
constexpr char kNonce[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// Bounds of the waits: a window or page coming, and the steps that take
// seconds by their own timers (the check bars, the wait dialog's tick, the
// registration and connection).
constexpr milliseconds kShows(30000);
constexpr milliseconds kLong(60000);

// The base station: a supported family with the region's suffix, in
// registration mode until a player registered (it learns the player then),
// an open network, a network test that passed, a tuner line and a video
// line, streaming a clip of the stream fixtures on and on.
std::string Scenario(const std::string& fixtures) {
  return tlx::test::BaseStationScenarioJson({.searchPort = kSearchPort,
                                             .baseId = kBaseId,
                                             .nonce = kNonce,
                                             .model = "HX-R10JP",
                                             .nickname = "Den",
                                             .serial = "PEER0065",
                                             .identities = "",
                                             .video = fixtures + "/video.m4v",
                                             .audio = fixtures + "/audio_24000.aac",
                                             .picture = std::nullopt});
}

// The demo's base station (scripts/demo) as the demo runs it, but for what
// belongs to this program: the search port, the stream fixtures in place of
// the demo's clips, no file of learned players, and the file of its made-up
// remotes written into `store`, the player's store of remote-code files.
std::string DemoScenario(const std::string& fixtures, const std::string& store) {
  QFile file(TLX_DEMO_SCENARIO);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QJsonObject scenario = QJsonDocument::fromJson(file.readAll()).object();
  QJsonObject services = scenario["services"].toObject();
  QJsonObject discovery = services["discovery"].toObject();
  discovery["search_port"] = kSearchPort;
  services["discovery"] = discovery;
  QJsonObject http = services["http"].toObject();
  http.remove("identity_store");
  QJsonObject stream = http["stream"].toObject();
  stream["media"] = QJsonObject{{"video", QString::fromStdString(fixtures + "/video.m4v")},
                                {"video_codec", "mpeg4"},
                                {"audio", QString::fromStdString(fixtures + "/audio_24000.aac")}};
  http["stream"] = stream;
  services["http"] = http;
  QJsonObject uircom = services["uircom"].toObject();
  QJsonObject codeFile = uircom["code_file"].toObject();
  const QString name = codeFile["path"].toString().section('/', -1);
  codeFile["path"] = QString::fromStdString(store) + "/" + name;
  uircom["code_file"] = codeFile;
  services["uircom"] = uircom;
  scenario["services"] = services;
  return QJsonDocument(scenario).toJson(QJsonDocument::Compact).toStdString();
}

// The wizard as the driver sees it: its frame, the page on screen and the
// pages it reached.
class WizardWalk {
 public:
  explicit WizardWalk(PlayerDriver& driver) : d_(driver) {}

  // The wizard frame, once it shows.
  bool WaitForFrame() {
    frame_ = PlayerDriver::WaitForWindow([this](HWND h) { return d_.IsOfClass(h, "CTlxPcWzdFrameDlg"); }, kShows);
    return frame_ != nullptr;
  }
  HWND frame() const { return frame_; }

  // The page of `id` once it is the one on screen; null after `timeout`.
  // Every other page seen on screen meanwhile is recorded too.
  HWND WaitForPage(int id, milliseconds timeout = kShows) {
    HWND found = nullptr;
    PlayerDriver::WaitUntil(
        [&] {
          HWND page = ShownPage();
          const int shown = page != nullptr ? PageId(page) : 0;
          if (shown != 0 && (seen_.empty() || seen_.back() != shown)) seen_.push_back(shown);
          if (shown == id) found = page;
          return found != nullptr;
        },
        timeout);
    return found;
  }
  // The pages seen on screen, in order.
  const std::vector<int>& seen() const { return seen_; }
  // The pages the frame made, in the order it made them: a page's window is
  // made on its first visit.
  std::vector<int> Made() {
    std::vector<int> made;
    for (HWND child : PlayerDriver::ChildWindows(frame_)) {
      if (const int id = PageId(child)) made.push_back(id);
    }
    return made;
  }
  // Clicks the frame's button once it is enabled.
  bool Press(int button, milliseconds timeout = kShows) {
    bool enabled = false;
    PlayerDriver::WaitUntil(
        [&] {
          d_.OnGui([&] {
            CWnd* control = Control(frame_, button);
            enabled = control != nullptr && control->IsWindowVisible() && control->IsWindowEnabled();
          });
          return enabled;
        },
        timeout);
    return enabled && d_.Click(frame_, button);
  }
  bool Next(milliseconds timeout = kShows) { return Press(IDC_WZD_NEXT, timeout); }

  // The rows of a page's image list, and its selection.
  struct Rows {
    std::vector<CString> texts;
    int selected = -2;
  };
  Rows ListRows(HWND page, int id) {
    Rows rows;
    d_.OnGui([&] {
      auto* list = dynamic_cast<CTlxPcCmnImgListBox*>(Control(page, id));
      if (list == nullptr) return;
      for (int n = 0; n < list->GetCount(); ++n) {
        CExtItem item(CString(), 0, 0);
        list->GetListItem(n, &item);
        rows.texts.push_back(item.m_strText);
      }
      rows.selected = list->GetCurSel();
    });
    return rows;
  }

  static CWnd* Control(HWND dialog, int id) {
    CWnd* wnd = CWnd::FromHandle(dialog);
    return wnd != nullptr ? wnd->GetDlgItem(id) : nullptr;
  }

 private:
  // The visible page of the frame; null when none shows.
  HWND ShownPage() {
    for (HWND child : PlayerDriver::ChildWindows(frame_)) {
      if (IsWindowVisible(child) && PageId(child) != 0) return child;
    }
    return nullptr;
  }
  // The page id of a page's window; 0 for any other window.
  int PageId(HWND hwnd) {
    int id = 0;
    d_.OnGui([&] {
      CWnd* wnd = CWnd::FromHandle(hwnd);
      for (const CRuntimeClass* c = wnd != nullptr ? wnd->GetRuntimeClass() : nullptr; c != nullptr;
           c = c->m_pBaseClass) {
        if (std::string(c->m_lpszClassName) == "CTlxPcWzdAbsPageDlg") {
          id = static_cast<CTlxPcWzdAbsPageDlg*>(wnd)->nGetPageId();
          return;
        }
      }
    });
    return id;
  }

  PlayerDriver& d_;
  HWND frame_ = nullptr;
  std::vector<int> seen_;
};

class FirstRun : public ::testing::Test {
 protected:
  // The environment of a first run in `language` (a language id) with the
  // region's bundle from `resources` (empty: the build's, beside the
  // program), against the base station of `scenario` (of the stream
  // fixtures' folder).
  void Prepare(const char* language, const std::string& resources,
               const std::function<std::string(const std::string&)>& scenario = Scenario) {
    const char* fixtures = std::getenv("TLX_STREAM_FIXTURES");
    ASSERT_NE(fixtures, nullptr) << "TLX_STREAM_FIXTURES names the stream fixtures";
    tlx::test::ProcessRegistryFolder();
    setenv("ALLUSERSPROFILE", shared_.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    // The frame hears no login manager of the machine's.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (runtime_.path() / "no-system-bus").string()).c_str(), 1);
    setenv("TLX_UI_LANGUAGE", language, 1);
    if (!resources.empty()) setenv("TLX_RESOURCE_DIR", resources.c_str(), 1);
    setenv("TLX_LINK_PORTS", kLinkPorts, 1);
    setenv("TLX_DISCOVERY_IFACES", "127.0.0.2/8", 1);
    setenv("TLX_DISCOVERY_RANGES", "127.0.0.0/8", 1);
    peer_ = std::make_unique<tlx::test::PeerProcess>(scenario(fixtures));
    ASSERT_TRUE(peer_->running()) << peer_->error();
    setenv("TLX_REACHABILITY_HOST", ("127.0.0.1:" + std::to_string(peer_->port())).c_str(), 1);
    presenter_ = std::make_shared<tlx::messages::ScriptedPresenter>();
    tlx::messages::SetPresenter(presenter_);
  }

  std::vector<UINT> Boxes() const {
    std::vector<UINT> ids;
    for (const auto& box : presenter_->shown()) ids.push_back(box.id);
    return ids;
  }

  // The start as far as the wizard's first page: the splash ends, the
  // connect dialog shows without rows and starts the wizard.
  void ReachTheWizard(PlayerDriver& d, WizardWalk& walk) {
    const HWND connect =
        PlayerDriver::WaitForWindow([&](HWND h) { return d.IsOfClass(h, "CTlxPcPnlConnectDlg"); }, kShows);
    ASSERT_NE(connect, nullptr) << "the connect dialog never showed";
    int rows = -1;
    d.OnGui([&] {
      auto* list = dynamic_cast<CListBox*>(WizardWalk::Control(connect, IDC_WZD_BASELIST));
      if (list != nullptr) rows = list->GetCount();
    });
    EXPECT_EQ(rows, 0) << "a first run knows no base station";
    ASSERT_TRUE(walk.WaitForFrame()) << "the connect dialog did not start the wizard";
    EXPECT_TRUE(d.IsOfClass(connect, "CTlxPcPnlConnectDlg"));
    ASSERT_NE(walk.WaitForPage(WZD_PAGE_01), nullptr);
  }

  // Pages 01 to 07 of a first run: the start, the network check, the easy
  // registration with the peer and its connection, the TV area.
  void WalkToPage08(PlayerDriver& d, WizardWalk& walk) {
    ASSERT_TRUE(d.Click(walk.WaitForPage(WZD_PAGE_01), IDC_WZD_START));
    ASSERT_NE(walk.WaitForPage(WZD_PAGE_02), nullptr);
    ASSERT_TRUE(walk.Next());
    HWND check = walk.WaitForPage(WZD_PAGE_03);
    ASSERT_TRUE(d.Click(check, IDC_WZD_CHECK));
    ASSERT_TRUE(walk.Next(kLong)) << "Next once the bar is full";
    ASSERT_NE(walk.WaitForPage(WZD_PAGE_04), nullptr);
    ASSERT_TRUE(walk.Next());
    HWND registration = walk.WaitForPage(WZD_PAGE_05);
    ASSERT_TRUE(d.Click(registration, IDC_WZD_REGIST_AUTO));
    // The wait dialog finds the peer in registration mode at its first tick
    // and closes; the panel registers and connects; then Next is enabled.
    const HWND wait =
        PlayerDriver::WaitForWindow([&](HWND h) { return d.IsOfClass(h, "CTlxPcCmnImgMsgDlg"); }, kShows);
    ASSERT_NE(wait, nullptr) << "no wait dialog";
    EXPECT_TRUE(PlayerDriver::WaitUntil([&] { return !IsWindow(wait); }, kShows)) << "the wait dialog stays";
    ASSERT_TRUE(walk.Next(kLong)) << "the registration and connection did not end";
    EXPECT_TRUE(CTlxPcWizardIF::pGetInstance() != nullptr && CTlxPcWizardIF::pGetInstance()->bIsConnecting());
    HWND area = walk.WaitForPage(WZD_PAGE_06);
    ASSERT_NE(area, nullptr);
    const WizardWalk::Rows prefectures = walk.ListRows(area, IDC_WZD_PREFECTURES);
    EXPECT_EQ(prefectures.texts.size(), 47u);
    const POINT second{20, 32 + 16};
    ASSERT_TRUE(d.Click(area, IDC_WZD_PREFECTURES, &second));
    EXPECT_TRUE(
        PlayerDriver::WaitUntil([&] { return walk.ListRows(area, IDC_WZD_PREFECTURES).selected == 1; }, kShows));
    // The list keeps the focus: the arrow key moves on to the next one.
    ASSERT_TRUE(d.Key(area, Qt::Key_Down));
    EXPECT_TRUE(
        PlayerDriver::WaitUntil([&] { return walk.ListRows(area, IDC_WZD_PREFECTURES).selected == 2; }, kShows));
    EXPECT_TRUE(walk.ListRows(area, IDC_WZD_LOCAL_AREAS).texts.empty()) << "the JP tables offer no local area";
    ASSERT_TRUE(walk.Next());
    ASSERT_NE(walk.WaitForPage(WZD_PAGE_07), nullptr);
    ASSERT_TRUE(walk.Next());
    ASSERT_NE(walk.WaitForPage(WZD_PAGE_08), nullptr);
  }

  // The pages of a run whose remote for input 1 is found by the search.
  const std::vector<int> kSearchPath{WZD_PAGE_01, WZD_PAGE_02, WZD_PAGE_03, WZD_PAGE_04, WZD_PAGE_05,
                                     WZD_PAGE_06, WZD_PAGE_07, WZD_PAGE_08, WZD_PAGE_09, WZD_PAGE_10,
                                     WZD_PAGE_11, WZD_PAGE_15, WZD_PAGE_13};

  // From the search's result for input 1 on: the power test sends the found
  // remote's power code through the base station; no remote for input 2.
  void TestPowerAndSkipInput2(PlayerDriver& d, WizardWalk& walk) {
    ASSERT_TRUE(walk.Next());
    HWND test = walk.WaitForPage(WZD_PAGE_10);
    ASSERT_TRUE(d.Click(test, IDC_WZD_TEST_10));
    EXPECT_TRUE(PlayerDriver::WaitUntil([&] { return !RecordEvents(*peer_, "uircom_code").empty(); }, kShows));
    ASSERT_TRUE(walk.Next());
    ASSERT_NE(walk.WaitForPage(WZD_PAGE_11), nullptr);
    ASSERT_TRUE(walk.Press(IDC_WZD_SECOND)) << "no remote for input 2";
  }

  // Page 15's network test, then page 13's finish.
  void FinishFromPage15(PlayerDriver& d, WizardWalk& walk) {
    HWND test = walk.WaitForPage(WZD_PAGE_15);
    ASSERT_TRUE(d.Click(test, IDC_WZD_NET_TEST));
    ASSERT_TRUE(walk.Next(kLong)) << "Next once the bar is full";
    HWND finish = walk.WaitForPage(WZD_PAGE_13, kLong);
    ASSERT_NE(finish, nullptr);
    made_ = walk.Made();
    ASSERT_TRUE(d.Click(finish, IDC_WZD_FINISH_13));
    EXPECT_TRUE(PlayerDriver::WaitUntil([&] { return !IsWindow(walk.frame()); }, kShows)) << "the wizard stays";
  }

  // After the wizard: the player still connected, the connect dialog gone;
  // then the main window closed as a user closes it.
  void CheckConnectedAndClose(PlayerDriver& d) {
    CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
    EXPECT_NE(wizard, nullptr);
    if (wizard != nullptr) {
      EXPECT_TRUE(PlayerDriver::WaitUntil([&] { return !wizard->bIsShowConnectDialog(); }, kShows))
          << "the connect dialog stays";
      EXPECT_TRUE(wizard->bIsConnecting()) << "the player is still connected";
    }
    for (HWND shown : PlayerDriver::VisibleWindows()) EXPECT_FALSE(d.IsOfClass(shown, "CTlxPcPnlConnectDlg"));
    const std::vector<std::string> requests = RecordEvents(*peer_, "rtsp_request");
    EXPECT_TRUE(requests.size() >= 4 && RecordField(requests.back(), "method") != "TEARDOWN")
        << "the session goes on after the wizard";
    const HWND main = PlayerDriver::WaitForWindow([&](HWND h) { return d.IsOfClass(h, "CMainFrame"); }, kShows);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(PostMessage(main, WM_CLOSE, 0, 0));
  }

  // The whole run: the player from its start through the wizard, with
  // `remotes` walking from page 08 to page 15, to its end. Whatever a check
  // inside the run finds, the driver ends the run by closing the main window
  // once it got that far.
  void Run(const std::function<void(PlayerDriver&, WizardWalk&)>& remotes) {
    // A thread started and joined first: a runtime helper that starts with a
    // process's first new thread (the thread sanitizer's) is then counted
    // before the player, not taken for one of its threads.
    std::thread([] {}).join();
    threadsBefore_ = tlx::test::ProcessThreads();
    result_ = tlx::test::RunPlayer(u"", [&](PlayerDriver& d) {
      WizardWalk walk(d);
      [&] {
        ReachTheWizard(d, walk);
        if (HasFatalFailure()) return;
        WalkToPage08(d, walk);
        if (HasFatalFailure()) return;
        remotes(d, walk);
        if (HasFatalFailure()) return;
        FinishFromPage15(d, walk);
      }();
      seen_ = walk.seen();
      CheckConnectedAndClose(d);
    });
  }

  // What every first run leaves: the run ended by the close, the pages of
  // `path` and no other reached, no message box, the peer's records of the
  // registration, the session and its end, the player's threads gone; the
  // registry, read through the settings library, holding the registered
  // base station with the default channel plan and the remote indices
  // `remotes`.
  void CheckAfterwards(const std::vector<int>& path, const std::vector<int>& remotes) {
    EXPECT_EQ(result_, 0) << "the entry's result";
    EXPECT_EQ(seen_, path) << "the pages on screen";
    EXPECT_EQ(made_, path) << "the pages the wizard made";
    EXPECT_TRUE(Boxes().empty());
    // Left: only the services that live as long as the process, the window
    // layer's thread timers, Qt's bus connection and Qt's global thread pool
    // (Qt spreads an image's conversion and scaling over it; its idle
    // threads end 30 s after their last job).
    std::vector<std::string> left = tlx::test::ProcessThreads();
    for (const std::string& before : threadsBefore_) {
      if (auto it = std::find(left.begin(), left.end(), before); it != left.end()) left.erase(it);
    }
    std::erase_if(left, [](const std::string& name) {
      return name == "mfc-timers" || name == "QDBusConnection" || name == "Thread (pooled)";
    });
    EXPECT_TRUE(left.empty()) << left.size() << " threads of the player left, the first " << left.front();

    // One easy registration, with the password the peer derives from its
    // nonce, and the player learned from it.
    const std::vector<std::string> registrations = RecordEvents(*peer_, "registration");
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(RecordField(registrations[0], "problems"), "[]") << registrations[0];
    int easy = 0;
    for (const std::string& auth : RecordEvents(*peer_, "auth")) {
      if (RecordField(auth, "resource") == "registration" && RecordField(auth, "ok") == "true") {
        EXPECT_EQ(RecordField(auth, "username"), "tlx_easy_registration") << auth;
        ++easy;
      }
    }
    EXPECT_EQ(easy, 1);
    EXPECT_EQ(RecordEvents(*peer_, "identity_learned").size(), 1u);
    // The session ran and was stopped at the end: played, torn down, the
    // tunnel and the link closed by the player. The TEARDOWN goes out without
    // its answer awaited and the closes are the player's last words, so the
    // peer may still be reading them: its records are whole once it has
    // finished with both tunnel connections and the link.
    PlayerDriver::WaitUntil([&] {
      for (const char* closed : {"tunnel_post_closed", "tunnel_closed", "vexlink_closed"}) {
        if (RecordEvents(*peer_, closed).empty()) return false;
      }
      return true;
    }, kShows);
    const std::vector<std::string> rtsp = RecordEvents(*peer_, "rtsp_response");
    EXPECT_TRUE(std::any_of(rtsp.begin(), rtsp.end(), [](const std::string& r) {
      return RecordField(r, "method") == "PLAY" && RecordField(r, "status") == "200";
    }));
    EXPECT_FALSE(RecordEvents(*peer_, "frame").empty());
    ASSERT_FALSE(rtsp.empty());
    EXPECT_EQ(RecordField(rtsp.back(), "method"), "TEARDOWN") << rtsp.back();
    EXPECT_EQ(RecordEvents(*peer_, "tunnel_closed").size(), 1u);
    EXPECT_EQ(RecordEvents(*peer_, "vexlink_closed").size(), 1u);

    // The registry, through a settings interface of this process.
    const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
    ASSERT_NE(region, nullptr);
    AfxSetResourceHandle(region);
    CString nickname;
    ASSERT_TRUE(nickname.LoadString(IDS_WZD_BASE_NICKNAME));
    // The stored remotes are read back as all-indices by the remote control.
    CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pCreate();
    ASSERT_NE(remocon, nullptr);
    CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pCreate();
    ASSERT_NE(setUp, nullptr);
    ASSERT_TRUE(setUp->bLoad());
    CTlxPcSetUpDataManager* settings = setUp->pGetDataMng();
    EXPECT_EQ(setUp->nGetEntryRegistStatus(), 1);
    UINT count = 0;
    EXPECT_TRUE(settings->bGetBaseCountFromReg(count));
    EXPECT_EQ(count, 1u);
    CONNECTHISTORY_ENTRY entry;
    BASESETINFO record;
    ASSERT_TRUE(settings->LoadConnectHistory());
    ASSERT_TRUE(settings->GetConnInfo()->bGetHistory(0, entry, &record));
    EXPECT_EQ(record.strBaseId.ToUtf8(), baseId_);
    EXPECT_EQ(entry.strPortNum.ToUtf8(), std::to_string(peer_->port()));
    EXPECT_EQ(record.strNickName, nickname + CString(u" 1"));
    EXPECT_FALSE(settings->GetConnInfo()->bGetHistory(1, entry, nullptr)) << "one history entry";
    BASESETINFO defaults;
    defaults.vDefaultChannel();
    EXPECT_TRUE(record.stChannel == defaults.stChannel) << "the default channel plan";
    EXPECT_TRUE(record.stChannel.strLocalLabel.IsEmpty());
    int indices[BASESETINFO_REMOCON_MAX] = {};
    settings->vGetRemoconIndex(indices);
    EXPECT_EQ(std::vector<int>(indices, indices + BASESETINFO_REMOCON_MAX), remotes);
    CTlxPcSetUpIF::bDelete();
    CTlxPcRemoconIf::bDelete();
    AfxSetResourceHandle(nullptr);
    TlxPcFreeResourceLibrary(region);
  }

  TempFolder shared_;
  TempFolder runtime_;
  std::string baseId_ = kBaseId;
  std::unique_ptr<tlx::test::PeerProcess> peer_;
  std::shared_ptr<tlx::messages::ScriptedPresenter> presenter_;
  std::vector<std::string> threadsBefore_;
  int result_ = -2;
  std::vector<int> seen_;
  std::vector<int> made_;
};

// A user of the shipped player, in Japanese: the player ships no preset
// remote, so the user chooses no equipment by hand for both inputs.
TEST_F(FirstRun, AUserOfTheShippedPlayerPairsConnectsAndChoosesNoEquipment) {
  Prepare("1041", "");
  ASSERT_FALSE(HasFatalFailure());
  Run([&](PlayerDriver& d, WizardWalk& walk) {
    HWND choice = walk.WaitForPage(WZD_PAGE_08);
    ASSERT_TRUE(d.Click(choice, IDC_WZD_MANUAL_CHECKBOX));
    ASSERT_TRUE(walk.Next());
    // Each list offers no equipment and the user's own remotes alone.
    std::vector<CString> makers;
    d.OnGui([&] {
      for (const auto* maker : *CTlxPcRemoconIf::pGetInstance()->pGetMakerList()) {
        makers.push_back(CString(maker->name.c_str()));
      }
    });
    ASSERT_EQ(makers.size(), 2u);
    for (const int id : {WZD_PAGE_51, WZD_PAGE_53}) {
      SCOPED_TRACE(id);
      HWND page = walk.WaitForPage(id);
      ASSERT_NE(page, nullptr);
      const WizardWalk::Rows rows = walk.ListRows(page, IDC_WZD_MAKER_LIST);
      EXPECT_EQ(rows.texts, makers) << "no equipment, then the user's own";
      EXPECT_EQ(rows.selected, 0) << "no equipment";
      ASSERT_TRUE(walk.Next());
    }
  });
  CheckAfterwards({WZD_PAGE_01, WZD_PAGE_02, WZD_PAGE_03, WZD_PAGE_04, WZD_PAGE_05, WZD_PAGE_06, WZD_PAGE_07,
                   WZD_PAGE_08, WZD_PAGE_51, WZD_PAGE_53, WZD_PAGE_15, WZD_PAGE_13},
                  {-1, -1, -1, -1});
  // No equipment: the base station was sent no remote code and no remote
  // configuration.
  EXPECT_TRUE(RecordEvents(*peer_, "uircom_code").empty());
  EXPECT_TRUE(RecordEvents(*peer_, "uircom_config").empty());
}

// A user in English with the fixture preset database, whose remote is found
// from the code the base station's receiver captured: the search, the power
// test through the base station, and no remote for the second input.
TEST_F(FirstRun, AUserFindsTheRemoteFromACapturedCodeAndTestsItThroughTheBaseStation) {
  Prepare("1033", TLX_REGION_FIXTURE_DIR);
  ASSERT_FALSE(HasFatalFailure());
  // Fixture maker A's VCR A1: its power key holds the fixture table's first
  // code, format 00 with the maker's custom code A901 and data code 1. The
  // receiver captures a code of format 00 with 0x4E for its first byte.
  constexpr int kMaker = 901;
  constexpr int kModel = 1;
  const std::string power = "0001a90100";
  const std::string captured = "4e01a90100";
  int allIndex = -2;
  Run([&](PlayerDriver& d, WizardWalk& walk) {
    d.OnGui([&] { allIndex = CTlxPcRemoconIf::pGetInstance()->nGetAllIndexFromId(kMaker, kModel); });
    ASSERT_GE(allIndex, 0);
    ASSERT_NE(walk.WaitForPage(WZD_PAGE_08), nullptr);
    ASSERT_TRUE(walk.Next()) << "the check box left clear: the search";
    // The page asks the base station to learn, then to capture (message 52,
    // mode 0); the user points the remote at it and presses its power key.
    // A code sent before the capture start would find no capture open.
    HWND search = walk.WaitForPage(WZD_PAGE_09);
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(PlayerDriver::WaitUntil([&] { return tlx::test::CaptureStarts(*peer_) > 0; }, kShows))
        << "no capture was asked for";
    ASSERT_EQ(peer_->Command(R"({"do": "uircom_learned", "code": ")" + captured + R"("})"), "done");
    WizardWalk::Rows rows;
    EXPECT_TRUE(PlayerDriver::WaitUntil(
        [&] { return !(rows = walk.ListRows(search, IDC_WZD_RESULT_LIST)).texts.empty(); }, kShows));
    EXPECT_EQ(rows.texts, std::vector<CString>{CString(u"Fixture maker A Fixture VCR A1")});
    EXPECT_EQ(rows.selected, 0);
    ASSERT_NO_FATAL_FAILURE(TestPowerAndSkipInput2(d, walk));
  });
  CheckAfterwards(kSearchPath, {allIndex, -1, -1, -1});
  // The power test sent the remote's power code, once.
  const std::vector<std::string> codes = RecordEvents(*peer_, "uircom_code");
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(RecordField(codes[0], "code"), power);
  // The remote configuration of input 1 alone, naming the model by its
  // maker and number: after the command byte (54) the block's form 1, the
  // input, the player's model, then each device (its kind, 1 by numbers;
  // maker and model as 16-bit little-endian numbers; 128 bytes of names):
  // maker 901 (0x0385) model 1, and no second device (0xFFFF twice).
  const std::vector<std::string> configs = RecordEvents(*peer_, "uircom_config");
  ASSERT_EQ(configs.size(), 1u);
  const std::string block = RecordField(configs[0], "data");
  EXPECT_EQ(block.substr(0, 6), "360101") << "input 1";
  EXPECT_EQ(block.substr(2 * (1 + 6), 10), "0185030100");
  EXPECT_EQ(block.substr(2 * (1 + 6 + 133), 10), "01ffffffff");
}

// A user of the demo (scripts/run --demo) in English with the shipped
// player: the demo's base station takes the wizard's whole path, its maker
// list offers the demo's made-up maker from the remote-code file in the
// player's store, and the remote search narrows to one made-up remote as the
// base station's receiver captures the codes of the remote pointed at it,
// which the power test then operates through the base station.
TEST_F(FirstRun, TheDemoBaseStationTakesTheWholePathAndItsCapturesFindTheMadeUpRemote) {
  baseId_ = "DEMO-0001";
  Prepare("1033", "", [&](const std::string& fixtures) {
    return DemoScenario(fixtures, (shared_.path() / "TL" / "RC_DATA").string());
  });
  ASSERT_FALSE(HasFatalFailure());
  // The made-up remotes of the demo's file, and the codes the base station
  // captures: the power key, which both remotes share, then a key of one.
  const CString both[] = {CString(u"Kestrune KS-10"), CString(u"Kestrune KS-20")};
  constexpr char kPower[] = "4e5a3c0100";
  constexpr char kChannelUp[] = "4e5a3c0200";
  int allIndex = -2;
  std::vector<std::vector<CString>> found;
  Run([&](PlayerDriver& d, WizardWalk& walk) {
    std::vector<CString> makers;
    d.OnGui([&] {
      CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
      for (const auto* maker : *remocon->pGetMakerList()) makers.push_back(CString(maker->name.c_str()));
      if (!makers.empty()) allIndex = remocon->nGetAllIndexFromName(makers.back(), CString(u"KS-10"), FALSE);
    });
    ASSERT_EQ(makers.size(), 3u) << "no equipment, the user's own and the demo's made-up maker";
    EXPECT_EQ(makers.back(), CString(u"Kestrune"));
    ASSERT_GE(allIndex, 0);
    ASSERT_NE(walk.WaitForPage(WZD_PAGE_08), nullptr);
    ASSERT_TRUE(walk.Next()) << "the check box left clear: the search";
    // Every list the search shows on its way, until it holds one remote.
    HWND search = walk.WaitForPage(WZD_PAGE_09);
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(PlayerDriver::WaitUntil(
        [&] {
          const std::vector<CString> rows = walk.ListRows(search, IDC_WZD_RESULT_LIST).texts;
          if (!rows.empty() && (found.empty() || found.back() != rows)) found.push_back(rows);
          return rows.size() == 1;
        },
        kLong));
    EXPECT_EQ(found, (std::vector<std::vector<CString>>{{both[0], both[1]}, {both[0]}}));
    ASSERT_NO_FATAL_FAILURE(TestPowerAndSkipInput2(d, walk));
  });
  CheckAfterwards(kSearchPath, {allIndex, -1, -1, -1});
  // The base station captured the power key, then the key of one remote.
  std::vector<std::string> captured;
  for (const std::string& line : RecordEvents(*peer_, "uircom_captured")) captured.push_back(RecordField(line, "code"));
  ASSERT_GE(captured.size(), 2u);
  EXPECT_EQ(captured[0], kPower);
  EXPECT_EQ(captured[1], kChannelUp);
  // The power test sent the found remote's power code through it.
  const std::vector<std::string> codes = RecordEvents(*peer_, "uircom_code");
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(RecordField(codes[0], "code"), kPower);
}

}  // namespace
