// The base-station list against the real link library, with the test peer
// as the base stations on the loopback broadcast: discovered base stations
// become rows within one refresh cycle, a base station that answers again on
// another port keeps its row, a deleted list leaves no discovery running,
// and every heap copy of an answer is freed exactly once, whether the list
// took it, was destroyed with it still queued, or was gone before it was
// posted.
//
// The list sits in a dialog of the test's own over the JP region's bundle,
// with the settings data manager over the test process's registry. Discovery
// searches on the injected interface 127.0.0.2/8 with search and reply ports
// of this program's own.
//
// The copies are counted as they are freed (support/heap_watch.h): while a
// test watches, every block of a record's size made on another thread than
// the test's (the link library's event thread makes the copies there) is
// noted, an address handed out again is no longer watched, and the frees of
// each noted block are counted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "link/tlx_bcf.h"
#include "mfc/afxwin.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"
#include "settings/tlx_pc_setup_base_discovery.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "support/child_process.h"
#include "support/gui_app.h"
#include "support/heap_watch.h"
#include "support/peer_process.h"
#include "support/player_identity.h"
#include "wizard/base_list_box.h"
#include "wizard/wizard_ids.h"

namespace {

// --- Counting the answers' copies ---

std::atomic<std::thread::id> g_testThread{};

// A settings record made on another thread than the test's: a discovery
// answer's copy.
bool IsAnswerCopy(size_t size) {
  return size == sizeof(BASESETINFO) && std::this_thread::get_id() != g_testThread.load();
}

}  // namespace

namespace {

constexpr int kSearchPort = 17797;
constexpr char kLinkPorts[] = "search=17797,reply=17798";
// The JP edition's model, as the stream engine starts the link library.
constexpr int kJapaneseModelId = 0x301;

// The test's dialog holding the list.
constexpr UINT kHostDialog = 39110;
constexpr char kHostTemplate[] =
    R"({"size": [289, 132], "style": {"child": false, "caption": false, "visible": false}, "controls": [)"
    R"({"id": 11378, "class": "ListBox", "text": "", "rect": [0, 0, 289, 96], "style": 66577}]})";

constexpr char kNonce[] = "0123456789abcdef0123456789ABCDEF";

// The lines of one base station's answer; `port` is its stream port.
std::string Answer(const std::string& id, const std::string& model, const std::string& nickname, int port,
                   const std::string& extra = "") {
  return R"({"lines": [["Version", "2.1"], ["Ravix_Host", "den.example.net"], ["Identifier", ")" + id +
         R"("], ["BaseStation_Mode", "NORMAL"], ["Model", ")" + model + R"("], ["Nonce", ")" + kNonce +
         R"("], ["Nickname", ")" + nickname + R"("], ["Ravix_Port", ")" + std::to_string(port) + R"("]])" + extra +
         "}";
}

std::string Scenario(const std::string& bases) {
  return R"({"services": {"discovery": {"search_port": )" + std::to_string(kSearchPort) + R"(, "bases": [)" + bases +
         "]}}}";
}

// The list's parent: counts the notices the list sends it.
class Host : public CDialog {
 public:
  Host() : CDialog(kHostDialog) {}
  int updated = 0;
  int rowChanged = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TLXBASELIST_UPDATED) ++updated;
    if (message == WM_TLXBASELIST_ROWCHANGED) ++rowChanged;
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

// One row as the list shows it.
struct ShownRow {
  std::string text;
  int icon = 0;
  std::string port;
};

class BaseListPeer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    tlx::test::ProcessRegistryFolder();
    setenv("TLX_LINK_PORTS", kLinkPorts, 1);
    setenv("TLX_DISCOVERY_IFACES", "127.0.0.2/8", 1);
    setenv("TLX_DISCOVERY_RANGES", "127.0.0.0/8", 1);
    mfc_test::EnsureApp();
    static const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
    ASSERT_NE(nullptr, region);
    AfxSetResourceHandle(region);
    tlx::resources::InstallWindowResources();
    tlx::test::WritePlayerIdentity();
  }

  void SetUp() override {
    tlx::resources::ModuleBuilder builder;
    builder.Resource("dialogs", kHostDialog, QByteArray(kHostTemplate));
    module_ = builder.Build();
    TlxPcRegisterLibraryResources(module_);
    int options[6] = {kJapaneseModelId, 0, 0, 0, 0, 0};
    ASSERT_EQ(0, tlxInit(options));
    settings_ = std::make_unique<CTlxPcSetUpDataManager>();
    Watch();
  }

  void TearDown() override {
    DropList();
    host_.reset();
    settings_.reset();
    tlxCleanup();
    mfc_test::PumpFor(20);
    // Whatever became of each copy, it was freed exactly once.
    tlx::test::StopHeapWatch();
    const std::vector<int> frees = tlx::test::HeapWatchFrees();
    for (size_t i = 0; i < frees.size(); ++i) EXPECT_EQ(frees[i], 1) << "block " << i;
    EXPECT_LE(tlx::test::HeapWatchNoted(), tlx::test::kHeapWatchSlots);
    TlxPcFreeResourceLibrary(module_);
  }

  static void Watch() {
    g_testThread = std::this_thread::get_id();
    tlx::test::StartHeapWatch(IsAnswerCopy);
  }

  // The list in the test's dialog, filled with `flags`, its refresh running.
  CTlxPcWzdBaseListBox& StartList(int flags) {
    host_ = std::make_unique<Host>();
    EXPECT_TRUE(host_->Create(kHostDialog, nullptr));
    list_ = std::make_unique<CTlxPcWzdBaseListBox>(*settings_);
    EXPECT_TRUE(list_->SubclassDlgItem(IDC_WZD_BASELIST, host_.get()));
    list_->nInit(host_.get(), flags);
    list_->vStartRefresh();
    return *list_;
  }
  void DropList() { list_.reset(); }

  std::vector<ShownRow> Rows() {
    std::vector<ShownRow> rows;
    for (int n = 0; n < list_->GetCount(); ++n) {
      CExtItem item(CString(), 0, 0);
      EXPECT_TRUE(list_->GetListItem(n, &item));
      const BaseListModel::Row* row = list_->Model().pGetRow(n);
      rows.push_back({item.m_strText.ToUtf8(), item.m_nIconType, row != nullptr ? row->record.strPortNum.ToUtf8() : ""});
    }
    return rows;
  }
  // Pumps until the list shows `count` rows, at most one refresh cycle.
  bool RowsWithinACycle(int count) {
    return mfc_test::PumpUntil([&] { return list_->GetCount() >= count; }, WZD_BASELIST_TIMER_MS);
  }

  HINSTANCE module_ = nullptr;
  std::unique_ptr<CTlxPcSetUpDataManager> settings_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<CTlxPcWzdBaseListBox> list_;
};

// A list that adds what discovery finds shows each base station the peer
// plays as a row, with its nickname and the icon of its family.
TEST_F(BaseListPeer, DiscoveredBaseStationsBecomeRowsWithinACycle) {
  struct Case {
    const char* name;
    std::string bases;
    std::vector<std::pair<std::string, int>> rows;  // text and icon type
  };
  const Case cases[] = {
      {"one", Answer("BASE-R10", "HX-R10", "Den", 5021), {{"Den", 3}}},
      {"two",
       Answer("BASE-R10", "HX-R10", "Den", 5021) + ", " + Answer("BASE-K20", "QZA-K20JP", "Study", 5022),
       {{"Den", 3}, {"Study", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tlx::test::PeerProcess peer(Scenario(c.bases));
    ASSERT_TRUE(peer.running()) << peer.error();
    StartList(WZD_BASELIST_ADD_FOUND);
    ASSERT_TRUE(RowsWithinACycle(static_cast<int>(c.rows.size())));
    mfc_test::PumpFor(50);
    const std::vector<ShownRow> rows = Rows();
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].text, c.rows[i].first);
      EXPECT_EQ(rows[i].icon, c.rows[i].second);
      EXPECT_EQ(list_->Model().pGetRow(static_cast<int>(i))->record.strIpAddr.ToUtf8(), "127.0.0.1");
    }
    EXPECT_GE(host_->updated, static_cast<int>(c.rows.size()));
    DropList();
    host_.reset();
  }
}

// The same base station answering again with another stream port keeps its
// one row, which takes the new port; the selected row's change is told.
TEST_F(BaseListPeer, AnotherPortOfTheSameBaseStationUpdatesItsRow) {
  tlx::test::PeerProcess peer(Scenario(Answer("BASE-R10", "HX-R10", "Den", 5021) + ", " +
                                       Answer("BASE-R10", "HX-R10", "Den", 5023, R"(, "delay_ms": 400)")));
  ASSERT_TRUE(peer.running()) << peer.error();
  CTlxPcWzdBaseListBox& list = StartList(WZD_BASELIST_ADD_FOUND);
  ASSERT_TRUE(RowsWithinACycle(1));
  ASSERT_EQ(Rows().at(0).port, "5021");
  EXPECT_EQ(list.GetCurSel(), 0);  // the only row
  const int changedBefore = host_->rowChanged;
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return Rows().at(0).port == "5023"; }, WZD_BASELIST_TIMER_MS));
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(Rows().at(0).text, "Den");
  EXPECT_GT(host_->rowChanged, changedBefore);
}

// Once the list is deleted its discovery no longer holds the link library:
// a new collector starts and hears the peer.
TEST_F(BaseListPeer, ADeletedListLeavesNoDiscoveryRunning) {
  tlx::test::PeerProcess peer(Scenario(Answer("BASE-R10", "HX-R10", "Den", 5021)));
  ASSERT_TRUE(peer.running()) << peer.error();
  StartList(WZD_BASELIST_ADD_FOUND);
  ASSERT_TRUE(RowsWithinACycle(1));
  DropList();
  host_.reset();

  CTlxPcSetUpBaseDiscovery collector;
  ASSERT_TRUE(collector.bStartBaseDiscovery(WZD_BASELIST_DISCOVERY_MS));
  EXPECT_EQ(collector.nWaitByBaseId(u"BASE-R10", 2000), 0);
  collector.vStopBaseDiscovery();
}

// Answers keep coming while the list goes: those queued when its window is
// destroyed are freed undelivered, those posted after it fail and are freed
// by the sender, and the fixture checks each was freed once.
TEST_F(BaseListPeer, CopiesQueuedOrPostedToADestroyedListAreFreedOnce) {
  tlx::test::PeerProcess peer(
      Scenario(Answer("BASE-R10", "HX-R10", "Den", 5021, R"(, "repeat": 60, "interval_ms": 10)")));
  ASSERT_TRUE(peer.running()) << peer.error();
  // The test thread does not pump from here on: every copy stays queued.
  StartList(WZD_BASELIST_ADD_FOUND);
  const auto waitForCopies = [](size_t count) {
    for (int waited = 0; waited < 3000 && tlx::test::HeapWatchNoted() < count; waited += 5) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return tlx::test::HeapWatchNoted() >= count;
  };
  ASSERT_TRUE(waitForCopies(5));
  host_->DestroyWindow();
  EXPECT_EQ(list_->GetSafeHwnd(), nullptr);
  const size_t queued = tlx::test::HeapWatchNoted();
  ASSERT_TRUE(waitForCopies(queued + 5));
  DropList();
  host_.reset();
  mfc_test::PumpFor(50);
}

}  // namespace
