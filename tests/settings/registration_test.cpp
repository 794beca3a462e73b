// The settings interface's registrations and the check before a connection,
// against the scripted link library, the registry store and the JP bundle,
// with the message boxes scripted and the window layer's wait cursor under
// the offscreen platform: every answer's message, record and result, the
// entry and port checks, the PC name, the easy registration's way to its
// call, the search for a base station waiting for registration, and what the
// check before a connection finds and does. The wait cursor is gone after
// every call and never shows over a message.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "messages/presenter.h"
#include "mfc/keys.h"
#include "settings/pc_name.h"
#include "settings/registration_answer.h"
#include "setup_if_fixture.h"
#include "support/gui_app.h"
#include "win32/registry.h"

namespace {

using settings_test::TextData;
using settings_test::Value;
using tlx::messages::MessageBoxRequest;

constexpr char kNonce[] = "0123456789abcdef0123456789ABCDEF";

// A box as the tests compare it: its message, style and record.
struct Box {
  UINT id;
  UINT style;
  std::string record;
  bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << box.id << "/" << box.style << "/" << box.record;
}

// Records each box with what stood around it: whether the wait cursor
// showed and how many capability records had been read.
class WatchingPresenter : public tlx::messages::ScriptedPresenter {
 public:
  explicit WatchingPresenter(const tlx::test::FakeTlxBcf& fake) : fake_(fake) {}
  int Present(const MessageBoxRequest& request) override {
    cursorShown_.push_back(QGuiApplication::overrideCursor() != nullptr);
    capabilityReads_.push_back(fake_.CountCalls("tlxRegist_GetBaseCapability"));
    return ScriptedPresenter::Present(request);
  }
  std::vector<Box> Boxes() const {
    std::vector<Box> boxes;
    for (const MessageBoxRequest& request : shown()) {
      boxes.push_back(Box{request.id, request.style, request.record.toStdString()});
    }
    return boxes;
  }
  std::vector<bool> cursorShown_;
  std::vector<int> capabilityReads_;

 private:
  const tlx::test::FakeTlxBcf& fake_;
};

// A base station as discovery reports it.
TLX_DISCOVERED_BASE Answer(const char* address, int mode, const char* id = "BASE-1", const char* nonce = kNonce) {
  return tlx::test::DiscoveredBase({.address = address, .port = 5100, .identifier = id, .mode = mode, .nonce = nonce});
}

BASESETINFO Base(int mode, const char16_t* nonce = u"0123456789abcdef0123456789ABCDEF") {
  BASESETINFO base;
  base.strIpAddr = u"127.0.0.3";
  base.strPortNum = u"5100";
  base.nBaseMode = mode;
  base.strNonce = nonce;
  return base;
}

class Registration : public settings_test::SetUpInterfaceTest {
 protected:
  static void SetUpTestSuite() {
    mfc_test::EnsureApp();
    SetUpInterfaceTest::SetUpTestSuite();
  }
  void SetUp() override {
    SetUpInterfaceTest::SetUp();
    presenter_ = std::make_shared<WatchingPresenter>(fake_);
    previousPresenter_ = tlx::messages::SetPresenter(presenter_);
    ASSERT_TRUE(Model().bCreateMidApi());
    // The link library takes the monitored base station's record.
    fake_.SetResult("tlxAnetMgrAPI_SetConfig", 1);
    STLXPC_SETUP_PC_RAVIX_INFO info;
    info.strIpAddr = u"127.0.0.3";
    info.nPort = 5100;
    info.strBaseId = u"BASE-1";
    Model().vSetMonitorRavixPortInfo(info);
  }
  void TearDown() override {
    tlx::mfc::SetHeldModifiersOverride(nullptr);
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor()) << "the wait cursor was left behind";
    for (bool shown : presenter_->cursorShown_) EXPECT_FALSE(shown) << "a message over the wait cursor";
    tlx::messages::SetPresenter(previousPresenter_);
    SetUpInterfaceTest::TearDown();
  }
  std::vector<Box> Boxes() const { return presenter_->Boxes(); }
  int Calls(const char* name) const { return fake_.CountCalls(name); }

  std::shared_ptr<WatchingPresenter> presenter_;
  std::shared_ptr<tlx::messages::Presenter> previousPresenter_;
};

// Every answer of the easy registration with a base station in registration
// mode, spoken and silent: its message (style 48) with the record (4, 4,
// 912, code) and the result; the answer is the record's reserve.
TEST_F(Registration, TheAnswersOfTheEasyRegistration) {
  struct Row {
    int answer;
    UINT message;  // 0 none
    int code;
    int result;
    int silentResult;  // with the silent flag (the same message unless 7)
  };
  const Row rows[] = {
      {-12, 20902, 31, 2, 2}, {-10, 20904, 33, 2, 2}, {-9, 20901, 30, 2, 2}, {-8, 20903, 32, 2, 2},
      {-7, 20903, 32, 2, 2},  {-6, 0, 0, 6, 6},       {-5, 20905, 33, 2, 7}, {-4, 20905, 33, 2, 7},
      {-3, 20898, 33, 2, 2},  {-2, 20898, 33, 2, 2},  {-11, 20898, 33, 2, 2}, {-1, 20898, 33, 2, 2},
      {1, 20898, 33, 2, 2},   {-20, 20898, 33, 2, 2},
  };
  BASESETINFO base = Base(1);
  for (const Row& row : rows) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(std::to_string(row.answer) + (silent ? " silent" : ""));
      const size_t before = Boxes().size();
      fake_.SetResult("tlxAuth_RequestEasyRegistration", row.answer);
      const int result = setUp_->nRegisterAuto(nullptr, 0, &base, silent);
      const bool spoken = row.message != 0 && !(silent && row.silentResult == 7);
      EXPECT_EQ(silent ? row.silentResult : row.result, result);
      const std::vector<Box> all = Boxes();
      const std::vector<Box> boxes(all.begin() + static_cast<long>(before), all.end());
      if (spoken) {
        EXPECT_EQ((std::vector<Box>{{row.message, 48, "(4-4-912-" + std::to_string(row.code) + ")"}}), boxes);
        const tlx::settings::RegistrationAnswer mapped =
            tlx::settings::MapRegistrationAnswer(row.answer, tlx::settings::RegistrationKind::kAutomatic, silent);
        const CTlxPcCmnErrInfo record = tlx::settings::RegistrationRecord(912, mapped, row.answer);
        EXPECT_EQ(row.answer, record.nGetReserve());
      } else {
        EXPECT_TRUE(boxes.empty());
      }
      EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    }
  }
  EXPECT_EQ(0, Model().bGetPcRegistStatus());
  EXPECT_EQ(2 * static_cast<int>(std::size(rows)), Calls("tlxAuth_RequestEasyRegistration"));
}

// The manual registration's answers: result 1 after every message, with the
// record (4, 4, 1148, code).
TEST_F(Registration, TheAnswersOfTheManualRegistration) {
  struct Row {
    int answer;
    UINT message;
    int code;
  };
  const Row rows[] = {
      {-12, 20902, 22}, {-10, 20904, 19}, {-9, 20901, 21}, {-8, 20903, 23}, {-7, 20903, 23},
      {-6, 20899, 20},  {-5, 20905, 20},  {-4, 20905, 20}, {-3, 20905, 20}, {-11, 20898, 24},
      {-2, 20898, 24},  {-1, 20898, 24},  {2, 20898, 24},
  };
  std::vector<Box> expected;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answer);
    fake_.SetResult("tlxAuth_RequestRegistration", row.answer);
    EXPECT_EQ(1, setUp_->nRegisterManual(nullptr, u"127.0.0.3", u"5100", u"8372", u"Den"));
    expected.push_back(Box{row.message, 48, "(4-4-1148-" + std::to_string(row.code) + ")"});
    const CTlxPcCmnErrInfo record = tlx::settings::RegistrationRecord(
        1148, tlx::settings::MapRegistrationAnswer(row.answer, tlx::settings::RegistrationKind::kManual, false),
        row.answer);
    EXPECT_EQ(row.answer, record.nGetReserve());
  }
  EXPECT_EQ(expected, Boxes());
  EXPECT_EQ(0, Model().bGetPcRegistStatus());
  const auto calls = fake_.CallsOf("tlxAuth_RequestRegistration");
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("8372", calls.back().text);
  EXPECT_EQ("Den", calls.back().text2);
}

// A base station that has this PC already: its capabilities are read again
// before the message, in both registrations.
TEST_F(Registration, AlreadyRegisteredReadsTheCapabilitiesFirst) {
  fake_.SetResult("tlxAuth_RequestEasyRegistration", -10);
  fake_.SetResult("tlxAuth_RequestRegistration", -10);
  BASESETINFO base = Base(1);
  EXPECT_EQ(2, setUp_->nRegisterAuto(nullptr, 0, &base, false));
  EXPECT_EQ(1, setUp_->nRegisterManual(nullptr, u"127.0.0.3", u"5100", u"8372", u"Den"));
  ASSERT_EQ(2u, presenter_->capabilityReads_.size());
  EXPECT_GT(presenter_->capabilityReads_[0], 0);
  EXPECT_GT(presenter_->capabilityReads_[1], presenter_->capabilityReads_[0]);
  EXPECT_EQ(presenter_->capabilityReads_[1], Calls("tlxRegist_GetBaseCapability"));
}

// A registration that succeeds reads the capabilities, and the status 1 is
// kept in the registry.
TEST_F(Registration, SuccessRegistersThePlayer) {
  BASESETINFO base = Base(1);
  EXPECT_EQ(0, setUp_->nRegisterAuto(nullptr, 0, &base, false));
  EXPECT_EQ(1, Model().bGetPcRegistStatus());
  EXPECT_EQ(settings_test::DwordData(1), Value(ApplicationKey().GetKey(), u"PcRegistStatus").data);
  EXPECT_GT(Calls("tlxRegist_GetBaseCapability"), 0);
  const auto calls = fake_.CallsOf("tlxAuth_RequestEasyRegistration");
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("0123456789abcdef0123456789abcdef", calls[0].text);  // the fake's password of the nonce
  EXPECT_EQ(kNonce, fake_.CallsOf("tlxRegist_MakePassword").at(0).text);

  const int unregistered = 0;
  Model().vSetPcRegistStatus(&unregistered);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(0, setUp_->nRegisterManual(nullptr, u"127.0.0.3", u"5100", u"8372", u"Den"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(1, Model().bGetPcRegistStatus());
  EXPECT_TRUE(Boxes().empty());
}

// The entries are checked before anything is sent: a missing one first
// (20932, style 48, result 2), then the port's range (20916, style 64,
// result 3). A port of the range becomes the monitored base station's.
TEST_F(Registration, EntriesAndPortAreCheckedFirst) {
  struct Row {
    const char16_t* address;
    const char16_t* port;
    const char16_t* password;
    int result;
    UINT message;
    UINT style;
  };
  const Row rows[] = {
      {u"", u"5100", u"8372", 2, 20932, 48},         {u"127.0.0.3", u"", u"8372", 2, 20932, 48},
      {u"127.0.0.3", u"5100", u"", 2, 20932, 48},    {u"127.0.0.3", u"5020", u"8372", 3, 20916, 64},
      {u"127.0.0.3", u"6000", u"8372", 3, 20916, 64}, {u"127.0.0.3", u"port", u"8372", 3, 20916, 64},
  };
  std::vector<Box> expected;
  for (const Row& row : rows) {
    EXPECT_EQ(row.result, setUp_->nRegisterManual(nullptr, row.address, row.port, row.password, u""));
    expected.push_back(Box{row.message, row.style, ""});
  }
  EXPECT_EQ(expected, Boxes());
  EXPECT_EQ(0, Calls("tlxAuth_RequestRegistration"));
  EXPECT_EQ(1, Calls("tlxAnetMgrAPI_SetConfig"));  // the fixture's own

  fake_.SetResult("tlxAuth_RequestRegistration", -5);
  for (const char16_t* port : {u"5021", u"5999"}) {
    EXPECT_EQ(1, setUp_->nRegisterManual(nullptr, u"10.1.2.3", port, u"8372", u""));
    const STLXPC_SETUP_PC_RAVIX_INFO info = Model().objGetMonitorRavixPortInfo();
    EXPECT_EQ(CString(port).ToUtf8(), std::to_string(info.nPort));
    EXPECT_EQ("10.1.2.3", Text(info.strIpAddr));
    EXPECT_EQ("", Text(info.strBaseId));
    const std::string record = fake_.CallsOf("tlxAnetMgrAPI_SetConfig").back().bytes;
    EXPECT_EQ(CString(port).ToUtf8(), std::string(record.c_str() + 4));
    EXPECT_EQ("10.1.2.3", std::string(record.c_str() + 16));
  }
  EXPECT_EQ(2, Calls("tlxAuth_RequestRegistration"));
}

// An address the link library's record cannot hold (more than 51 bytes of
// UTF-8: 18 full-width characters fit the 50-character box) cannot become
// the target: nothing is sent, the registration failure shows with its
// record, and the earlier base station stays the target. 17 full-width
// characters (51 bytes) are still sent.
TEST_F(Registration, AnAddressThatCannotBeTheTargetSendsNothing) {
  const std::u16string seventeen(17, u'\uFF41');  // full-width "a", three bytes each
  const std::u16string eighteen(18, u'\uFF41');
  ASSERT_EQ(51u, Text(CString(seventeen.c_str())).size());

  EXPECT_EQ(1, setUp_->nRegisterManual(nullptr, eighteen.c_str(), u"5100", u"8372", u"Den"));
  EXPECT_EQ((std::vector<Box>{{20898, 48, "(4-4-1148-24)"}}), Boxes());
  EXPECT_EQ(0, Calls("tlxAuth_RequestRegistration"));
  EXPECT_EQ(1, Calls("tlxAnetMgrAPI_SetConfig"));  // the fixture's own
  const STLXPC_SETUP_PC_RAVIX_INFO kept = Model().objGetMonitorRavixPortInfo();
  EXPECT_EQ("127.0.0.3", Text(kept.strIpAddr));
  EXPECT_EQ(5100, kept.nPort);
  EXPECT_EQ("BASE-1", Text(kept.strBaseId));
  EXPECT_EQ(0, Model().bGetPcRegistStatus());

  fake_.SetResult("tlxAuth_RequestRegistration", 0);
  EXPECT_EQ(0, setUp_->nRegisterManual(nullptr, seventeen.c_str(), u"5100", u"8372", u"Den"));
  EXPECT_EQ(1, Calls("tlxAuth_RequestRegistration"));
  EXPECT_EQ(Text(CString(seventeen.c_str())),
            std::string(fake_.CallsOf("tlxAnetMgrAPI_SetConfig").back().bytes.c_str() + 16));
  EXPECT_EQ(1, Model().bGetPcRegistStatus());
}

// The PC name: user, at sign, computer; characters of 128 and above are
// dropped before it is cut to 20. A registration without one sends this
// user's and computer's.
TEST_F(Registration, ThePcName) {
  struct Row {
    const char16_t* user;
    const char16_t* computer;
    const char* name;
  };
  const Row rows[] = {
      {u"anna", u"den", "anna@den"},
      {u"abcdefghijklmnopqrstuvwxy", u"den", "abcdefghijklmnopqrst"},
      {u"ユーザーanna", u"居間pc", "anna@pc"},
      {u"é\U0001F600abcdefghijklmnopq", u"rstuvwxyz", "abcdefghijklmnopq@rs"},
      {u"", u"", "@"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.name, Text(tlx::settings::PcName(row.user, row.computer))) << row.name;

  char host[256] = {};
  ASSERT_EQ(0, gethostname(host, sizeof host - 1));
  std::string computer = host;
  computer = computer.substr(0, computer.find('.'));
  const passwd* user = getpwuid(geteuid());
  ASSERT_NE(nullptr, user);
  fake_.SetResult("tlxAuth_RequestRegistration", -5);
  setUp_->nRegisterManual(nullptr, u"127.0.0.3", u"5100", u"8372", u"");
  const std::string sent = fake_.CallsOf("tlxAuth_RequestRegistration").back().text2;
  EXPECT_EQ(Text(tlx::settings::PcName(CString(user->pw_name), CString(computer.c_str()))), sent);
  EXPECT_LE(sent.size(), 20u);
}

// The easy registration's way to its call with a given base station: only
// one in registration mode with a nonce is registered; left Ctrl and Alt
// without Shift make a base in another mode a silent failure.
TEST_F(Registration, TheEasyRegistrationNeedsRegistrationModeAndANonce) {
  struct Row {
    int mode;
    const char16_t* nonce;
    tlx::mfc::HeldModifiers held;
    int result;
  };
  const Row rows[] = {
      {2, u"n", {}, 4},
      {2, u"n", {false, true, true}, 6},
      {2, u"n", {true, true, true}, 4},
      {3, u"n", {}, 3},
      {0, u"n", {false, true, true}, 6},
      {0, u"n", {false, true, false}, 3},
      {1, u"", {}, 6},
      {2, u"", {}, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.mode) + " " + std::to_string(row.result));
    tlx::mfc::SetHeldModifiersOverride(&row.held);
    BASESETINFO base = Base(row.mode, row.nonce);
    EXPECT_EQ(row.result, setUp_->nRegisterAuto(nullptr, 0, &base, false));
  }
  EXPECT_EQ(0, Calls("tlxRegist_MakePassword"));
  EXPECT_EQ(0, Calls("tlxAuth_RequestEasyRegistration"));
  EXPECT_EQ(0, Calls("tlxRavixMgr_DiscoverBase"));
  EXPECT_TRUE(Boxes().empty());

  // A password that cannot be made: the generic message, nothing sent.
  tlx::mfc::SetHeldModifiersOverride(nullptr);
  fake_.SetResult("tlxRegist_MakePassword", -1);
  BASESETINFO base = Base(1);
  EXPECT_EQ(2, setUp_->nRegisterAuto(nullptr, 0, &base, false));
  EXPECT_EQ((std::vector<Box>{{20898, 48, "(4-4-912-33)"}}), Boxes());
  EXPECT_EQ(0, Calls("tlxAuth_RequestEasyRegistration"));
}

// Without a base station given, the monitored one is looked for on the
// local network: three tries of 200 ms, or the one that answers.
TEST_F(Registration, TheEasyRegistrationLooksForTheMonitoredBase) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(5, setUp_->nRegisterAuto(nullptr, 0, nullptr, false));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
  std::vector<int> searches;
  for (const auto& call : fake_.CallsOf("tlxRavixMgr_DiscoverBase")) {
    if (call.ints.at(0) == 1) searches.push_back(call.ints.at(1));
  }
  EXPECT_EQ((std::vector<int>{1000, 1000, 1000}), searches);
  EXPECT_EQ(0, Calls("tlxAuth_RequestEasyRegistration"));

  fake_.SetDiscoveryAnswers({Answer("127.0.0.9", 1, "BASE-9"), Answer("127.0.0.3", 1, "BASE-1", "the-nonce")});
  EXPECT_EQ(0, setUp_->nRegisterAuto(nullptr, 0, nullptr, true));
  EXPECT_EQ("the-nonce", fake_.CallsOf("tlxRegist_MakePassword").at(0).text);
  EXPECT_EQ(1, Model().bGetPcRegistStatus());
}

// The search for the monitored base station waiting for registration.
TEST_F(Registration, SearchingForABaseStationWaitingForRegistration) {
  struct Row {
    std::vector<TLX_DISCOVERED_BASE> answers;
    int result;
  };
  const Row rows[] = {
      {{Answer("127.0.0.3", 1)}, 0},
      {{Answer("127.0.0.3", 0)}, 3},
      {{Answer("127.0.0.3", 3)}, 3},
      {{Answer("127.0.0.3", 2)}, 4},
      {{Answer("127.0.0.3", 1, "BASE-1", "")}, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.result);
    fake_.SetDiscoveryAnswers(row.answers);
    EXPECT_EQ(row.result, setUp_->nDiscoverBaseForRegisterAuto(0));
  }
  // No search can start: nothing is found, at once.
  fake_.SetDiscoverBaseResult(3, -1);
  EXPECT_EQ(5, setUp_->nDiscoverBaseForRegisterAuto(0));
  fake_.SetDiscoverBaseResult(3, 0);
  // Within the budget the search goes on until the base waits for
  // registration, and stops then.
  fake_.SetDiscoveryAnswers({Answer("127.0.0.3", 0)});
  const int before = Calls("tlxRavixMgr_DiscoverBase");
  EXPECT_EQ(3, setUp_->nDiscoverBaseForRegisterAuto(400));
  EXPECT_GE(Calls("tlxRavixMgr_DiscoverBase") - before, 2 * 3);
  fake_.SetDiscoveryAnswers({Answer("127.0.0.3", 1)});
  const int waiting = Calls("tlxRavixMgr_DiscoverBase");
  EXPECT_EQ(0, setUp_->nDiscoverBaseForRegisterAuto(60000));
  EXPECT_EQ(3, Calls("tlxRavixMgr_DiscoverBase") - waiting);
}

// The check before a connection: a base station not found; found in
// normal or setup mode, with the monitored address and port taken from it
// and its history record updated; found in registration mode and registered
// now, or refused with a message.
class ConnectPreProcess : public Registration {
 protected:
  void SetUp() override {
    Registration::SetUp();
    BASESETINFO record;
    record.strBaseId = u"BASE-1";
    record.strIpAddr = u"127.0.0.3";
    record.SetPortNum(5100);
    record.strNickName = u"Den";
    record.strDDNSDomainName = u"old.example.net";
    record.nHistoryFlags = 0x1;
    Model().GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{u"127.0.0.3", u"5100", u"BASE-1"}, record);
  }
  BASESETINFO Kept() {
    CONNECTHISTORY_ENTRY entry;
    BASESETINFO record;
    EXPECT_TRUE(Model().GetConnInfo()->bGetHistory(0, entry, &record));
    return record;
  }
  // The subkey of history entry 0, null while it was never written.
  HKEY Set0() {
    HKEY key = nullptr;
    RegOpenKeyExW(ApplicationKey().GetKey(), u"set0", 0, KEY_ALL_ACCESS, &key);
    return key;
  }
};

TEST_F(ConnectPreProcess, NotFound) {
  EXPECT_EQ(4, setUp_->nConnectPreProcess());
  EXPECT_EQ(nullptr, Set0());
  EXPECT_EQ(0x1, Kept().nHistoryFlags);
}

TEST_F(ConnectPreProcess, FoundInNormalOrSetupMode) {
  for (const int mode : {0, 2}) {
    TLX_DISCOVERED_BASE answer = Answer("127.0.0.5", mode);
    answer.ravixPort = 5200;
    std::strcpy(answer.ravixHost, "old.example.net");
    fake_.SetDiscoveryAnswers({answer});
    EXPECT_EQ(1, setUp_->nConnectPreProcess());
    const STLXPC_SETUP_PC_RAVIX_INFO info = Model().objGetMonitorRavixPortInfo();
    EXPECT_EQ("127.0.0.5", Text(info.strIpAddr));
    EXPECT_EQ(5200, info.nPort);
    EXPECT_EQ("BASE-1", Text(info.strBaseId));
    EXPECT_EQ(0x3, Kept().nHistoryFlags);
    // Only the flag changed: the record is not written again.
    EXPECT_EQ(nullptr, Set0());
  }
  EXPECT_EQ(0, Calls("tlxAuth_RequestEasyRegistration"));

  // A new dynamic-DNS name is written into the history's subkey.
  TLX_DISCOVERED_BASE renamed = Answer("127.0.0.5", 0);
  std::strcpy(renamed.ravixHost, "new.example.net");
  fake_.SetDiscoveryAnswers({renamed});
  EXPECT_EQ(1, setUp_->nConnectPreProcess());
  EXPECT_EQ("new.example.net", Text(Kept().strDDNSDomainName));
  HKEY set0 = Set0();
  ASSERT_NE(nullptr, set0);
  EXPECT_EQ(TextData(u"new.example.net"), Value(set0, u"DDNSDomainName").data);
  EXPECT_EQ(TextData(u"Den"), Value(set0, u"NickName").data);
  RegCloseKey(set0);
}

TEST_F(ConnectPreProcess, FoundInRegistrationMode) {
  fake_.SetDiscoveryAnswers({Answer("127.0.0.3", 1)});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(2, setUp_->nConnectPreProcess());
  // The registration waits 500 ms before and after.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(1, Model().bGetPcRegistStatus());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConnectPreProcess, RefusedInRegistrationMode) {
  fake_.SetDiscoveryAnswers({Answer("127.0.0.3", 1)});
  fake_.SetResult("tlxAuth_RequestEasyRegistration", -12);
  EXPECT_EQ(0, setUp_->nConnectPreProcess());
  EXPECT_EQ((std::vector<Box>{{20902, 48, "(4-4-912-31)"}}), Boxes());
  EXPECT_EQ(0, Model().bGetPcRegistStatus());
}

// A monitored base station without a base id is found by the first answer
// without one, wherever it comes from.
TEST_F(ConnectPreProcess, AnEmptyBaseIdFindsAnAnswerWithoutOne) {
  STLXPC_SETUP_PC_RAVIX_INFO info = Model().objGetMonitorRavixPortInfo();
  info.strBaseId = u"";
  Model().vSetMonitorRavixPortInfo(info);
  fake_.SetDiscoveryAnswers({Answer("127.0.0.7", 0, "BASE-7"), Answer("127.0.0.8", 0, "")});
  EXPECT_EQ(1, setUp_->nConnectPreProcess());
  EXPECT_EQ("127.0.0.8", Text(Model().objGetMonitorRavixPortInfo().strIpAddr));
}

}  // namespace
