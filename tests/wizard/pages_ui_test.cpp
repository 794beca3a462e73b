// The start, registration-file and TV-area pages on their own templates, in
// a frame over the test's main window, with the real settings library over
// the test process's registry, the link library's stand-in and scripted
// message boxes: where each button leads, page 03's check with its progress
// and its connection to the check host, the registration-info file dropped
// on page 33 and its registration, and the TV area chosen on page 06.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <optional>

#include "common/tlx_pc_cmn_app_messages.h"
#include "mfc/drop_files.h"
#include "remote/scoped_env.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tv_tables_fixture.h"
#include "support/named_pipe.h"
#include "win32/sockets.h"
#include "wizard/check_page.h"
#include "wizard/file_regist_pages.h"
#include "wizard/page_creators.h"
#include "wizard/page_ids.h"
#include "wizard/regist_file.h"
#include "wizard/registration_rules.h"
#include "wizard/tv_area_page.h"
#include "wizard/wizard_ids.h"
#include "wizard_pages.h"

namespace wizard_test {
namespace {

class WizardPages : public PagesTest {
 protected:
  // Caches the wizard's settings manager and its connection history; tests change history_ and
  // call bSave before running pages, so the pages and SavedHistory see what the registry holds.
  void SetUp() override {
    PagesTest::SetUp();
    settings_ = wizard_->pGetDataMng();
    history_ = settings_->GetConnInfo();
  }

  // The caller must name the page's real class, for example CTlxPcWzdPage03Dlg for page 03,
  // because the cast result is dereferenced without a check.
  template <typename Page>
  static Page& PageOf(CTlxPcWzdFrameDlg& frame, int id) {
    return *dynamic_cast<Page*>(frame.pGetPage(static_cast<UINT>(id)));
  }

  // A history entry of a base station with the record the history keeps.
  void AddHistory(const char* address, const char* port, const char* baseId) {
    // Entry and record carry the same three strings. bAddHistory changes only the in-memory
    // history, so callers save with bSave themselves. In the tests, an entry added later comes
    // first in the saved order.
    CONNECTHISTORY_ENTRY entry;
    entry.strIpAddr = address;
    entry.strPortNum = port;
    entry.strBaseId = baseId;
    BASESETINFO record;
    record.strIpAddr = address;
    record.strPortNum = port;
    record.strBaseId = baseId;
    history_->bAddHistory(entry, record);
  }

  // The history as the registry keeps it: "address:port" of each entry.
  std::vector<std::string> SavedHistory() {
    // A fresh object is loaded, so the result is what the registry holds and not history_'s
    // memory. The port is kept as written, so "5021" and "05021" give different strings.
    CTlxPcSetupConnectInfo saved;
    saved.bLoad();
    std::vector<std::string> entries;
    CONNECTHISTORY_ENTRY entry;
    // Reading stops at the first index for which bGetHistory fails, so a gap ends the list.
    for (int i = 0; saved.bGetHistory(i, entry, nullptr); ++i) {
      entries.push_back(entry.strIpAddr.ToUtf8() + ":" + entry.strPortNum.ToUtf8());
    }
    return entries;
  }

  // Both pointers belong to the wizard and are valid only after SetUp.
  CTlxPcSetUpDataManager* settings_ = nullptr;
  CTlxPcSetupConnectInfo* history_ = nullptr;
};

// --- Pages 01 to 04 ---

TEST_F(WizardPages, TheStartButtonActsAsNextAndPage04sCheckBoxChoosesTheFile) {
  // With one base station counted as registered, page 03 offers Next at once, with no check run.
  settings_->bSetBaseCountToReg(1);
  RunPages({WZD_PAGE_01, WZD_PAGE_02, WZD_PAGE_03, WZD_PAGE_04, WZD_PAGE_05, WZD_PAGE_32}, [&](CTlxPcWzdFrameDlg& f) {
    EXPECT_FALSE(f.GetDlgItem(IDC_WZD_NEXT)->IsWindowVisible()) << "page 01 shows only Cancel and Help";
    EXPECT_FALSE(f.GetDlgItem(IDC_WZD_BACK)->IsWindowVisible());
    EXPECT_TRUE(f.GetDlgItem(IDC_WZD_CANCEL)->IsWindowVisible());
    // Page 01 has no Next button, so its own Start control is what moves to page 02.
    ClickControl(*f.pGetPage(WZD_PAGE_01), IDC_WZD_START);
    EXPECT_EQ(Current(f), WZD_PAGE_02);
    EXPECT_TRUE(f.GetDlgItem(IDC_WZD_HELP)->IsWindowVisible());
    EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_HELP)) << "page 02's help is shown but not offered";
    Click(f, IDC_WZD_NEXT);
    ASSERT_EQ(Current(f), WZD_PAGE_03);
    EXPECT_TRUE(f.bIsButtonEnabled(IDC_WZD_NEXT)) << "a player that registered before is done at once";
    Click(f, IDC_WZD_NEXT);
    ASSERT_EQ(Current(f), WZD_PAGE_04);
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(Current(f), WZD_PAGE_05);
    // With page 04's checkbox clear, Next chooses automatic registration and page 05. Once it is
    // ticked, Next chooses file registration and page 32.
    EXPECT_EQ(f.pGetWizardInfo()->nRegistWay, WZD_REGIST_AUTO);
    Click(f, IDC_WZD_BACK);
    ASSERT_EQ(Current(f), WZD_PAGE_04);
    ClickControl(*f.pGetPage(WZD_PAGE_04), IDC_WZD_FILE_CHECKBOX);
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(Current(f), WZD_PAGE_32);
    EXPECT_EQ(f.pGetWizardInfo()->nRegistWay, WZD_REGIST_FILE);
    // Closing the frame is what lets RunPages return.
    f.bFinishWizard();
  });
}

// A listening loopback port, or one where nothing listens.
struct CheckHost {
  explicit CheckHost(bool listening) {
    socket = tlx::win32::OpenSocket(AF_INET, SOCK_STREAM);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (listening) {
      EXPECT_EQ(listen(socket.get(), 8), 0);
    }
    socklen_t length = sizeof address;
    getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    setting = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }
  // The connections waiting to be accepted, each accepted.
  int Accepted() {
    int count = 0;
    pollfd ready{socket.get(), POLLIN, 0};
    while (poll(&ready, 1, 0) == 1) {
      tlx::win32::Descriptor connection(accept(socket.get(), nullptr, nullptr));
      ++count;
    }
    return count;
  }
  tlx::win32::Descriptor socket;
  std::string setting;
};

TEST_F(WizardPages, OnAFirstRunPage03IsDoneWhenTheBarIsFullAfterOneConnectToTheCheckHost) {
  // The check takes its host from TLX_REACHABILITY_HOST, here this listening port.
  CheckHost host(true);
  const ScopedEnv checkHost("TLX_REACHABILITY_HOST", host.setting);
  RunPages({WZD_PAGE_03, WZD_PAGE_04}, [&](CTlxPcWzdFrameDlg& f) {
    auto& page = PageOf<CTlxPcWzdPage03Dlg>(f, WZD_PAGE_03);
    EXPECT_TRUE(f.GetDlgItem(IDC_WZD_NEXT)->IsWindowVisible());
    EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_NEXT));
    ClickControl(page, IDC_WZD_CHECK);
    // The check button is disabled while the check runs, so a second click cannot start a second
    // connect.
    EXPECT_FALSE(page.GetDlgItem(IDC_WZD_CHECK)->IsWindowEnabled());
    EXPECT_EQ(host.Accepted(), 1) << "the check connects once";
    // The page is not done after WZD_CHECK_STEPS - 2 ticks but is after one more. With 100 steps,
    // tick 98 leaves Next disabled and tick 99 enables it.
    CheckTicks(page, WZD_CHECK_STEPS - 2);
    EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_NEXT)) << "one step short";
    EXPECT_FALSE(page.bIsDone());
    CheckTicks(page, 1);
    EXPECT_TRUE(page.bIsDone());
    EXPECT_TRUE(f.bIsButtonEnabled(IDC_WZD_NEXT));
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(Current(f), WZD_PAGE_04);
    // The host accepted the connection but was not recognised as any base station, so the kind is
    // OTHER.
    EXPECT_EQ(f.pGetWizardInfo()->nBaseKind, WZD_BASE_KIND_OTHER) << "nothing found";
    f.bFinishWizard();
  });
  // No connection arrives after the wizard ends, so the check connected exactly once.
  EXPECT_EQ(host.Accepted(), 0);
}

TEST_F(WizardPages, Page03FillsWhileLeftAndIsDoneOnReturnAlsoWhenTheCheckHostRefused) {
  // Connects to this port are refused, yet the check must still finish.
  CheckHost host(false);
  const ScopedEnv checkHost("TLX_REACHABILITY_HOST", host.setting);
  RunPages({WZD_PAGE_02, WZD_PAGE_03}, [&](CTlxPcWzdFrameDlg& f) {
    Click(f, IDC_WZD_NEXT);
    auto& page = PageOf<CTlxPcWzdPage03Dlg>(f, WZD_PAGE_03);
    ClickControl(page, IDC_WZD_CHECK);
    // The ticks go on while page 02 is shown. 100 ticks before leaving plus WZD_CHECK_STEPS after
    // it exceed the ticks needed, so the page is done on return.
    CheckTicks(page, 100);
    Click(f, IDC_WZD_BACK);
    ASSERT_EQ(Current(f), WZD_PAGE_02);
    CheckTicks(page, WZD_CHECK_STEPS);
    EXPECT_TRUE(page.bIsDone());
    Click(f, IDC_WZD_NEXT);
    ASSERT_EQ(Current(f), WZD_PAGE_03);
    EXPECT_TRUE(f.bIsButtonEnabled(IDC_WZD_NEXT));
    f.bFinishWizard();
  });
}

// --- Page 33 ---

// A registration-info file in a folder of the test's.
class RegistFiles {
 public:
  // Files live in a temporary folder that is removed with this object.
  QString Path(const char* name) const { return dir_.filePath(name); }
  // Bytes are written as given, with no sealing. QFile closes at return, so the data is on disk
  // before the path is used.
  QString Write(const char* name, const QByteArray& bytes) {
    const QString path = Path(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // The zeroed struct and the copy of at most size - 1 keep each string terminated, so a longer
  // value is cut. Encryption must return 0 into a buffer of the size the library reports.
  QString Sealed(const char* name, const char* domain, int port, const char* password) {
    TLX_ERD_INFO info{};
    std::strncpy(info.domain, domain, sizeof info.domain - 1);
    info.port = port;
    std::strncpy(info.password, password, sizeof info.password - 1);
    QByteArray bytes(tlxErdLib_getErdEncryptedSize(&info), '\0');
    EXPECT_EQ(tlxErdLib_encryptErdInfo(&info, bytes.data(), static_cast<int>(bytes.size())), 0);
    return Write(name, bytes);
  }

 private:
  QTemporaryDir dir_;
};

CString TextOf(CWnd& page, UINT id) {
  CString text;
  page.GetDlgItem(static_cast<int>(id))->GetWindowText(text);
  return text;
}

// SendMessage is synchronous, so the page has handled the drop when Drop returns.
void Drop(CWnd& page, const QStringList& paths) { page.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(tlx::mfc::MakeDrop(paths)), 0); }

TEST_F(WizardPages, ADroppedFileFillsTheFieldsOnlyWhenItIsOneGoodRecord) {
  RegistFiles files;
  const QString good = files.Sealed("good.erd", "base.example.net", 5021, "pass word");
  // 4095 bytes is one below the 4096 that is refused, so that file fails only because it is not
  // sealed.
  QByteArray padded(4095, 'x');
  const QString big = files.Write("big.erd", QByteArray(4096, 'x'));
  const QString empty = files.Write("empty.erd", QByteArray());
  const QString justUnder = files.Write("under.erd", padded);
  const QString notSealed = files.Write("plain.erd", "base.example.net 5021 secret");
  // The domain holds a byte of value 200, which the refused list expects to be turned down.
  const QString highByte = files.Sealed("high.erd", "base\xC8.example.net", 5021, "secret");
  // Values longer than their fields take: cut, they would look like others.
  const std::string address51(51, 'a');
  const QString longAddress = files.Sealed("address.erd", address51.c_str(), 5021, "secret");
  // 59990 has five digits, and 5999 in the full file has four. "sixteen+1 letters" has 17
  // characters against the password field's 16.
  const QString longPort = files.Sealed("port.erd", "base.example.net", 59990, "secret");
  const QString longPassword = files.Sealed("password.erd", "base.example.net", 5021, "sixteen+1 letters");
  const std::string address50(50, 'a');
  // 50 characters and "sixteen  letters" (exactly 16 characters, two spaces) fill their fields and
  // must be accepted.
  const QString full = files.Sealed("full.erd", address50.c_str(), 5999, "sixteen  letters");
  // What is not a file: a named pipe is not waited on (that would stop the
  // wizard), a device not read.
  tlx::test::NamedPipe pipe(files.Path("pipe.erd").toStdString());
  std::optional<SWzdRegistFileFields> fromPipe;
  // ReturnsAlone passes only if the read returns without anyone opening the pipe's other end. The
  // read must then give no fields.
  ASSERT_TRUE(pipe.ReturnsAlone([&] { fromPipe = TlxPcWzdReadRegistFile(CString(pipe.name().c_str())); }));
  EXPECT_FALSE(fromPipe);
  RunPages({WZD_PAGE_33}, [&](CTlxPcWzdFrameDlg& f) {
    CWnd& page = *f.pGetPage(WZD_PAGE_33);
    struct Case {
      const char* name;
      QStringList paths;
    };
    // Each case must show the bad-file message once and leave the typed address and the empty port
    // as they were.
    const Case refused[] = {
        {"two files", {good, good}},     {"no file", {}},          {"empty", {empty}},
        {"4096 bytes", {big}},           {"4095 bytes, not sealed", {justUnder}},
        {"not sealed", {notSealed}},     {"a byte 200 in the domain", {highByte}},
        {"missing", {good + ".gone"}},
        {"a named pipe", {QString::fromStdString(pipe.name())}},
        {"a device", {"/dev/zero"}},
        {"a folder", {files.Path(".")}},
        {"an address of 51 characters", {longAddress}},
        {"a port of five digits", {longPort}},
        {"a password of 17 characters", {longPassword}},
    };
    // A typed address set before any drop shows that a refused drop leaves the fields alone.
    page.GetDlgItem(IDC_WZD_ADDRESS)->SetWindowText(CString("typed.example.net"));
    for (const Case& c : refused) {
      // One scripted answer is queued per case, because each refused drop shows exactly one box;
      // the count after the loop checks this.
      boxes_->Answer(IDOK);
      Drop(page, c.paths);
      EXPECT_EQ(Boxes().back(), IDS_WZD_BAD_REGIST_FILE) << c.name;
      EXPECT_EQ(TextOf(page, IDC_WZD_ADDRESS).ToUtf8(), "typed.example.net") << c.name;
      EXPECT_TRUE(TextOf(page, IDC_WZD_PORT).IsEmpty()) << c.name;
    }
    EXPECT_EQ(boxes_->shown().size(), std::size(refused));
    // The good file fills all three fields, including the space in the password.
    Drop(page, {good});
    EXPECT_EQ(boxes_->shown().size(), std::size(refused)) << "a good file shows no message";
    EXPECT_EQ(TextOf(page, IDC_WZD_ADDRESS).ToUtf8(), "base.example.net");
    EXPECT_EQ(TextOf(page, IDC_WZD_PORT).ToUtf8(), "5021");
    EXPECT_EQ(TextOf(page, IDC_WZD_PASSWORD).ToUtf8(), "pass word");
    Drop(page, {full});
    EXPECT_EQ(boxes_->shown().size(), std::size(refused)) << "values as long as their fields show no message";
    EXPECT_EQ(TextOf(page, IDC_WZD_ADDRESS).ToUtf8(), address50);
    EXPECT_EQ(TextOf(page, IDC_WZD_PORT).ToUtf8(), "5999");
    EXPECT_EQ(TextOf(page, IDC_WZD_PASSWORD).ToUtf8(), "sixteen  letters");
    f.bFinishWizard();
  });
}

TEST_F(WizardPages, Page33sFieldsTakeSpacesAndNoMoreThanTheirLength) {
  RunPages({WZD_PAGE_33}, [&](CTlxPcWzdFrameDlg& f) {
    CWnd& page = *f.pGetPage(WZD_PAGE_33);
    CWnd& address = *page.GetDlgItem(IDC_WZD_ADDRESS);
    CWnd& password = *page.GetDlgItem(IDC_WZD_PASSWORD);
    address.SetFocus();
    // The address field keeps typed spaces, including a trailing one.
    QTest::keyClicks(address.GetWidget(), "a b");
    QTest::keyClick(address.GetWidget(), Qt::Key_Space);
    EXPECT_EQ(TextOf(page, IDC_WZD_ADDRESS).ToUtf8(), "a b ");
    address.SetWindowText(CString());
    // 60 typed characters leave 50, and 20 in the password leave 16.
    QTest::keyClicks(address.GetWidget(), QString(60, 'x'));
    EXPECT_EQ(TextOf(page, IDC_WZD_ADDRESS).GetLength(), 50);
    password.SetFocus();
    QTest::keyClicks(password.GetWidget(), QString(20, 'p'));
    EXPECT_EQ(TextOf(page, IDC_WZD_PASSWORD).GetLength(), 16);
    CWnd& port = *page.GetDlgItem(IDC_WZD_PORT);
    port.SetFocus();
    // Letters, space and colon are dropped, so "5a0 2:1" becomes "5021".
    QTest::keyClicks(port.GetWidget(), "5a0 2:1");
    EXPECT_EQ(TextOf(page, IDC_WZD_PORT).ToUtf8(), "5021") << "digits only";
    f.bFinishWizard();
  });
}

// Address and password are set but the port is empty, so registering must stop at the empty-entry
// message and change nothing.
TEST_F(WizardPages, RegisteringFromPage33AsksForEveryEntryAndRoomInTheHistory) {
  AddHistory("other.example.net", "5021", "B1");
  AddHistory("third.example.net", "5030", "B2");
  history_->bSave();
  RunPages({WZD_PAGE_33}, [&](CTlxPcWzdFrameDlg& f) {
    CWnd& page = *f.pGetPage(WZD_PAGE_33);
    page.GetDlgItem(IDC_WZD_ADDRESS)->SetWindowText(CString("base.example.net"));
    page.GetDlgItem(IDC_WZD_PASSWORD)->SetWindowText(CString("secret"));
    boxes_->Answer(IDOK);
    ClickControl(page, IDC_WZD_REGIST_FILE);
    EXPECT_EQ(Boxes(), std::vector<UINT>{IDS_WZD_EMPTY_ENTRY});
    // The history is unchanged, with the later-added entry first.
    EXPECT_EQ(SavedHistory(), (std::vector<std::string>{"third.example.net:5030", "other.example.net:5021"}));
    EXPECT_EQ(link_.CallsOf("tlxAuth_RequestRegistration").size(), 0u);
    // Messages are pumped first, so a connect message posted to the main window would have arrived
    // before the check that none did.
    mfc_test::PumpFor(20);
    EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECT).empty());

    // Eight more entries make ten. With the port filled in the entry is complete, but a history of
    // ten is treated as full, so no registration is requested.
    for (int i = 0; i < 8; ++i) AddHistory(("more" + std::to_string(i)).c_str(), "5021", "");
    history_->bSave();
    page.GetDlgItem(IDC_WZD_PORT)->SetWindowText(CString("5021"));
    boxes_->Answer(IDOK);
    ClickControl(page, IDC_WZD_REGIST_FILE);
    EXPECT_EQ(Boxes().back(), IDS_WZD_HISTORY_FULL);
    EXPECT_EQ(SavedHistory().size(), 10u);
    EXPECT_EQ(link_.CallsOf("tlxAuth_RequestRegistration").size(), 0u);
    f.bFinishWizard();
  });
}

// The settings' message for an empty entry, in either language.
TEST_F(WizardPages, AnEmptyEntryShowsTheSettingsMessageInBothLanguages) {
  // 1033 and 1041 are the Windows language IDs for US English and Japanese. Each language runs a
  // new wizard.
  for (const char* language : {"1033", "1041"}) {
    const ScopedEnv ui("TLX_UI_LANGUAGE", language);
    RunPages({WZD_PAGE_33}, [&](CTlxPcWzdFrameDlg& f) {
      boxes_->Answer(IDOK);
      ClickControl(*f.pGetPage(WZD_PAGE_33), IDC_WZD_REGIST_FILE);
      ASSERT_FALSE(boxes_->shown().empty());
      const auto box = boxes_->shown().back();
      EXPECT_EQ(box.id, IDS_WZD_EMPTY_ENTRY);
      // The text must not be empty, so two empty strings cannot pass the equality check below.
      EXPECT_FALSE(box.text.isEmpty()) << language;
      EXPECT_EQ(box.text, Text(IDS_WZD_EMPTY_ENTRY)) << language;
      f.bFinishWizard();
    });
  }
}

TEST_F(WizardPages, Page33RegistersAndTheConnectionKeepsOnlyTheNewerOfOneBaseStation) {
  AddHistory("other.example.net", "5021", "B1");
  // Same host as the registration, with the port written "05021"; the history keeps it apart from
  // "5021" until the connection is reported.
  AddHistory("base.example.net", "05021", "B2");
  history_->bSave();
  // The base-station calls the registration makes; the link library takes
  // the registration's target.
  ASSERT_TRUE(settings_->bCreateMidApi());
  link_.SetResult("tlxAnetMgrAPI_SetConfig", 1);
  // Unlike RunPages, this starts the wizard itself at page 33.
  RunWizardAt(WZD_PAGE_33, [&](CTlxPcWzdFrameDlg& f) {
    CWnd& page = *f.pGetPage(WZD_PAGE_33);
    page.GetDlgItem(IDC_WZD_ADDRESS)->SetWindowText(CString("base.example.net"));
    page.GetDlgItem(IDC_WZD_PORT)->SetWindowText(CString("5021"));
    page.GetDlgItem(IDC_WZD_PASSWORD)->SetWindowText(CString("secret"));
    EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_NEXT));
    ClickControl(page, IDC_WZD_REGIST_FILE);
    ASSERT_EQ(link_.CallsOf("tlxAuth_RequestRegistration").size(), 1u);
    // The registration must post one connect message to the main window.
    EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_CONNECT, 1, 3000));
    EXPECT_FALSE(f.bIsButtonEnabled(IDC_WZD_NEXT)) << "registered once the connection is reported";

    // The registration put the base station in front of the history; the
    // entry behind it names the same one with its port written otherwise.
    EXPECT_EQ(SavedHistory(), (std::vector<std::string>{"base.example.net:5021", "base.example.net:05021",
                                                         "other.example.net:5021"}));
    // Reporting the connection removes the older entry for the same base station, so "05021" and
    // "5021" count as one port here, while other.example.net stays.
    wizard_->vNotifyConnected();
    EXPECT_EQ(SavedHistory(), (std::vector<std::string>{"base.example.net:5021", "other.example.net:5021"}));
    EXPECT_TRUE(f.bIsButtonEnabled(IDC_WZD_NEXT));
    Click(f, IDC_WZD_NEXT);
    // The report enables Next. The file route is recorded, and a station of no supported family
    // leads to page 41.
    EXPECT_EQ(f.pGetWizardInfo()->nRegistByFile, 1);
    EXPECT_EQ(Current(f), WZD_PAGE_41) << "a base station of no supported family";
    f.bFinishWizard();
  });
  settings_->bDeleteMidApi();
}

// --- Page 06 ---

// Two prefectures with two local areas each, and their channel lists.
std::map<UINT, QByteArray> AreaTables() {
  using settings_test::Packed;
  return {{settings_test::kPrefectures,
           Packed(u"#\t北海道\n札幌\tsapporo\n函館\thakodate\n#\t青森県\n青森\taomori\n八戸\thachinohe\n")},
          {settings_test::kChannelLists,
           Packed(u"#\tsapporo\n1\t1\tHBC\n#\thakodate\n2\t2\tHKD\n#\taomori\n3\t3\tAOM\n#\thachinohe\n5\t5\tHAC\n")},
          {settings_test::kDefaultList, Packed(u"#\tdefault\n1\t1\tD\n")},
          {settings_test::kStations, Packed(u"-----\t-----\t0\nHBC\tHBC\t0\n")}};
}

// Rows are taken as 32 pixels high, so row 0 is clicked at y 16 and row 1 at y 48.
void ClickRow(CWnd& list, int row) {
  QWidget* rows = static_cast<QListWidget*>(list.GetWidget())->viewport();
  QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(100, 16 + 32 * row));
}

int Selection(CWnd& page, UINT list) { return dynamic_cast<CTlxPcCmnImgListBox*>(page.GetDlgItem(static_cast<int>(list)))->GetCurSel(); }
int ListRows(CWnd& page, UINT list) { return dynamic_cast<CListBox*>(page.GetDlgItem(static_cast<int>(list)))->GetCount(); }

TEST_F(WizardPages, Page06KeepsAnUnchangedAreaAndSavesANewOne) {
  // The fixture's tables replace the settings' tables for this test. Deleting and rereading the
  // channel data makes the page read them.
  const settings_test::Tables tables(AreaTables());
  settings_->bDeleteAllChData();
  ASSERT_TRUE(settings_->bReadAllChData());
  // hakodate is the second area of the first prefecture, so the page opens with selections 0 and
  // 1.
  settings_->pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT)->stChannel.strLocalLabel = "hakodate";
  RunPages({WZD_PAGE_06, WZD_PAGE_07}, [&](CTlxPcWzdFrameDlg& f) {
    CTlxPcWzdAbsPageDlg& page = *f.pGetPage(WZD_PAGE_06);
    EXPECT_EQ(ListRows(page, IDC_WZD_PREFECTURES), 2);
    EXPECT_EQ(ListRows(page, IDC_WZD_LOCAL_AREAS), 2);
    EXPECT_EQ(Selection(page, IDC_WZD_PREFECTURES), 0);
    EXPECT_EQ(Selection(page, IDC_WZD_LOCAL_AREAS), 1);
    Click(f, IDC_WZD_NEXT);
    ASSERT_EQ(Current(f), WZD_PAGE_07);
    // Leaving with the saved area unchanged records no change.
    EXPECT_EQ(f.pGetWizardInfo()->nChAreaChanged, 0) << "the same area saves nothing";

    // A prefecture changed: its first area is chosen; leaving and coming
    // back keeps both.
    ASSERT_TRUE(f.bChangePage(&page));
    // Choosing the second prefecture resets the area to its first, aomori. The next click picks
    // hachinohe.
    ClickRow(*page.GetDlgItem(IDC_WZD_PREFECTURES), 1);
    EXPECT_EQ(Selection(page, IDC_WZD_PREFECTURES), 1);
    EXPECT_EQ(Selection(page, IDC_WZD_LOCAL_AREAS), 0);
    ClickRow(*page.GetDlgItem(IDC_WZD_LOCAL_AREAS), 1);
    ASSERT_TRUE(f.bChangePage(f.pGetPage(WZD_PAGE_07)));
    ASSERT_TRUE(f.bChangePage(&page));
    EXPECT_EQ(Selection(page, IDC_WZD_PREFECTURES), 1);
    EXPECT_EQ(Selection(page, IDC_WZD_LOCAL_AREAS), 1);
    // Switching pages with bChangePage keeps the selections but records nothing; only page 06's
    // Next saves.
    EXPECT_EQ(f.pGetWizardInfo()->nChAreaChanged, 0);

    // Next saves the hachinohe label and loads its list, so channel 0 becomes 5.
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(f.pGetWizardInfo()->nChAreaChanged, 1);
    const STLXPC_SETUP_AUTO_CHANNEL& plan = settings_->pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT)->stChannel;
    EXPECT_EQ(plan.strLocalLabel.ToUtf8(), "hachinohe");
    STLXPC_SET_ONE_CH_INFO first;
    ASSERT_TRUE(settings_->bGetChannel(0, first));
    EXPECT_EQ(first.nChNum, 5) << "the area's channel plan";
    f.bFinishWizard();
  });
}

// Without the fixture the settings' own tables give 47 prefectures and no local areas. Picking a
// prefecture fills no areas, and Next records no change.
TEST_F(WizardPages, Page06WithTheRegionsTablesOffersPrefecturesOnly) {
  settings_->bDeleteAllChData();
  ASSERT_TRUE(settings_->bReadAllChData());
  RunPages({WZD_PAGE_06, WZD_PAGE_07}, [&](CTlxPcWzdFrameDlg& f) {
    CTlxPcWzdAbsPageDlg& page = *f.pGetPage(WZD_PAGE_06);
    EXPECT_EQ(ListRows(page, IDC_WZD_PREFECTURES), 47);
    EXPECT_EQ(ListRows(page, IDC_WZD_LOCAL_AREAS), 0);
    ClickRow(*page.GetDlgItem(IDC_WZD_PREFECTURES), 2);
    EXPECT_EQ(ListRows(page, IDC_WZD_LOCAL_AREAS), 0);
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(Current(f), WZD_PAGE_07);
    EXPECT_EQ(f.pGetWizardInfo()->nChAreaChanged, 0);
    f.bFinishWizard();
  });
}

}  // namespace
}  // namespace wizard_test
