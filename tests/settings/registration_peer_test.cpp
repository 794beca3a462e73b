// The settings interface's registrations against the test peer, through the
// real link and authentication libraries: the easy registration with a base
// station found on the local network and what the base station then reports
// about itself, the manual registration with every reply of the base
// station, and the check before a connection as the base station leaves
// registration mode, and the manual registration dialog. Message boxes are
// scripted.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "messages/presenter.h"
#include "remote/tlx_pc_remocon_if.h"
#include "settings/tlx_pc_setup_if.h"
#include "settings_peer_fixture.h"
#include "support/peer_process.h"

namespace {

using settings_test::DwordData;
using settings_test::Value;

constexpr char kRegistrationNonce[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
// The registration dialog's port, password and PC name.
constexpr int kPortId = 21603;
constexpr int kPasswordId = 21602;
constexpr int kPcNameId = 21600;
constexpr char kCode[] = "8372";

QJsonArray Line(const char* name, const std::string& value) {
  return QJsonArray{name, QString::fromStdString(value)};
}

// The peer as a base station with the given discovery lines (none: it does
// not answer searches) and registration options, on a port of 5021 to 5999.
std::string Scenario(const QJsonArray& lines, const QJsonObject& registration, bool silent = false) {
  QJsonObject discovery{{"search_port", settings_test::kSearchPort}, {"ravix_port_self", true},
                        {"mode_after_registration", "NORMAL"}, {"silent", silent}, {"lines", lines}};
  QJsonObject withCode = registration;
  withCode["code"] = kCode;
  withCode["easy_nonce"] = kRegistrationNonce;
  const QJsonObject http{
      {"identities",
       QJsonArray{QJsonDocument::fromJson(
                      QByteArray::fromStdString(tlx::test::PlayerIdentityJson(settings_test::kJapanesePlayerModel)))
                      .object()}},
      {"registration", withCode}};
  const QJsonObject scenario{{"port_range", QJsonArray{5021, 5999}},
                             {"services", QJsonObject{{"discovery", discovery}, {"http", http}}}};
  return QJsonDocument(scenario).toJson(QJsonDocument::Compact).toStdString();
}

// A base station in `mode` with the nonce of the scenario (and the lines
// every answer has).
QJsonArray Announced(const char* mode) {
  return QJsonArray{Line("Version", "2.1"),        Line("Ravix_Host", "den.example.net"),
                    Line("Identifier", "BASE-0042"), Line("BaseStation_Mode", mode),
                    Line("Model", "QZA-B1JP"),       Line("Nonce", kRegistrationNonce)};
}

// The peer's records of one event.
std::vector<QJsonObject> Events(const tlx::test::PeerProcess& peer, const char* event) {
  std::vector<QJsonObject> events;
  for (const std::string& line : peer.RecordLines()) {
    const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    if (record.value("event").toString() == event) events.push_back(record);
  }
  return events;
}

// A box as the tests compare it: its message, style and record.
std::vector<std::string> Boxes(const tlx::messages::ScriptedPresenter& presenter) {
  std::vector<std::string> boxes;
  for (const tlx::messages::MessageBoxRequest& box : presenter.shown()) {
    boxes.push_back(std::to_string(box.id) + "/" + std::to_string(box.style) + box.record.toStdString());
  }
  return boxes;
}

class RegistrationPeer : public settings_test::SettingsPeerTest {
 protected:
  void SetUp() override {
    SettingsPeerTest::SetUp();
    presenter_ = std::make_shared<tlx::messages::ScriptedPresenter>();
    previousPresenter_ = tlx::messages::SetPresenter(presenter_);
    setUp_ = CTlxPcSetUpIF::pCreate();
    ASSERT_NE(nullptr, setUp_);
    ASSERT_TRUE(setUp_->bLoad());
  }
  void TearDown() override {
    CTlxPcSetUpIF::bDelete();
    tlx::messages::SetPresenter(previousPresenter_);
    SettingsPeerTest::TearDown();
  }
  CTlxPcSetUpDataManager& Model() { return *setUp_->pGetDataMng(); }
  // The peer as the monitored base station.
  void Monitor(const tlx::test::PeerProcess& peer) {
    STLXPC_SETUP_PC_RAVIX_INFO info;
    info.strIpAddr = u"127.0.0.1";
    info.nPort = peer.port();
    info.strBaseId = u"BASE-0042";
    Model().vSetMonitorRavixPortInfo(info);
  }
  int Manual(const tlx::test::PeerProcess& peer, const char* code) {
    return setUp_->nRegisterManual(nullptr, u"127.0.0.1", CString(std::to_string(peer.port()).c_str()),
                                   CString(code), u"");
  }
  DWORD RegistryStatus() {
    const settings_test::RawValue status = Value(ApplicationKey().GetKey(), u"PcRegistStatus");
    return status.data.size() == sizeof(DWORD) ? *reinterpret_cast<const DWORD*>(status.data.data()) : 0;
  }

  std::shared_ptr<tlx::messages::ScriptedPresenter> presenter_;
  std::shared_ptr<tlx::messages::Presenter> previousPresenter_;
  CTlxPcSetUpIF* setUp_ = nullptr;
};

// The easy registration finds the base station on the local network, proves
// the password made from the nonce it announced, and takes what the base
// station reports: its model and id, a tuner line and two video lines with
// their remotes, colour systems, picture control and remote commander, in
// the current base and in the settings read afresh.
TEST_F(RegistrationPeer, TheEasyRegistrationAndWhatTheBaseStationReports) {
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pCreate();
  ASSERT_NE(nullptr, remocon);
  const settings_test::Preset preset = settings_test::FirstPreset(*remocon);
  ASSERT_GE(preset.index, 0);
  const std::string ids = std::to_string(preset.maker) + "," + std::to_string(preset.model);
  const std::string tuner = R"(TYPE=0,LINE=0,AIR=2,"AIRRNG=1-62,113-163","BLI=0,1,2",EXT=0)";
  const std::string baseData = "STATUS: 1\nREGISTRATION_VER: 1.0.1.1\nALIAS: peer\nETHER_MAC_ADDR_B: 0A1B2C3D4E5F\n"
                               "INFO_SERIAL_B: PEER0001\nINFO_MODEL_B: QZA-B1JP\nID: BASE-0042\nLINEINFO: " +
                               tuner + "\nLINEINFO: TYPE=1,LINE=1,\"RCOMID=JP,1," + ids + ",1," + ids +
                               "\"\nLINEINFO: TYPE=1,LINE=2,\"RCOMID=JP,1," + ids +
                               ",0,0,0\"\nVFMT: 2,3,40\nPICTCONF: 1,BRI,HUE\nRCOMFUNC: 3\n";
  tlx::test::PeerProcess peer(
      Scenario(Announced("REGISTRATION"), QJsonObject{{"base_data", QString::fromStdString(baseData)}}));
  ASSERT_TRUE(peer.running()) << peer.error();
  Monitor(peer);
  // The base station was chosen from the list: it is the history's first.
  BASESETINFO chosen;
  chosen.strIpAddr = u"127.0.0.1";
  chosen.SetPortNum(peer.port());
  Model().GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{chosen.strIpAddr, chosen.strPortNum, u""}, chosen);

  ASSERT_EQ(0, setUp_->nRegisterAuto(nullptr, 0, nullptr, false));
  EXPECT_TRUE(presenter_->shown().empty());
  EXPECT_EQ(1, setUp_->nGetEntryRegistStatus());
  EXPECT_EQ(1u, RegistryStatus());
  const std::vector<QJsonObject> auths = Events(peer, "auth");
  ASSERT_EQ(1u, auths.size());
  EXPECT_EQ("tlx_easy_registration", auths[0]["params"].toObject()["username"].toString().toStdString());
  EXPECT_TRUE(auths[0]["ok"].toBool());
  const std::vector<QJsonObject> registrations = Events(peer, "registration");
  ASSERT_EQ(1u, registrations.size());
  EXPECT_TRUE(registrations[0]["problems"].toArray().isEmpty());
  QString alias;
  for (const QJsonValue& line : registrations[0]["lines"].toArray()) {
    if (line.toArray()[0].toString() == "ALIAS") alias = line.toArray()[1].toString();
  }
  EXPECT_FALSE(alias.isEmpty());
  EXPECT_LE(alias.size(), 20);
  for (QChar c : alias) EXPECT_LT(c.unicode(), 0x80);

  const auto check = [&](const BASESETINFO& base) {
    EXPECT_EQ("QZA-B1JP", Text(base.strBaseModelName));
    EXPECT_EQ("BASE-0042", Text(base.strBaseId));
    EXPECT_TRUE((BASESETINFO_LINE{0, 2, CString(tuner.c_str())}) == base.stLineInfo[0]);
    EXPECT_EQ(1, base.stLineInfo[1].nType);
    EXPECT_EQ(1, base.stLineInfo[2].nType);
    EXPECT_EQ((std::vector<int>{preset.index, preset.index, preset.index, -1}),
              std::vector<int>(base.nRemoconIndex, base.nRemoconIndex + 4));
    EXPECT_EQ(3, base.nColorSystemDefault);
    EXPECT_EQ(2, base.nColorSystemPriority);
    EXPECT_EQ(0x28, base.nColorSystemSupported);
    EXPECT_EQ(1, base.nPictConfVersion);
    EXPECT_EQ(0x09, base.nPictConf);
    EXPECT_EQ(3, base.nRcomFunctions);
  };
  BASESETINFO current;
  ASSERT_TRUE(setUp_->bGetBaseSetInfo(&current));
  check(current);
  EXPECT_TRUE(setUp_->bGetPictureControlAvail());
  // The settings as the player saves them when it ends, and reads them when
  // it starts again.
  ASSERT_TRUE(setUp_->bSave());
  CTlxPcSetUpDataManager fresh;
  ASSERT_TRUE(fresh.LoadConnectHistory());
  ASSERT_TRUE(fresh.bLoadAllDataFromReg());
  BASESETINFO loaded;
  ASSERT_TRUE(fresh.bGetCurBaseSet(&loaded, nullptr));
  check(loaded);
  EXPECT_EQ(1, fresh.bGetPcRegistStatus());
  CTlxPcRemoconIf::bDelete();
}

// The manual registration with the base station's code, and with a wrong
// one: the result, the message and its record.
TEST_F(RegistrationPeer, TheManualRegistration) {
  tlx::test::PeerProcess peer(Scenario({}, {}, true));
  ASSERT_TRUE(peer.running()) << peer.error();
  ASSERT_GE(peer.port(), 5021);
  ASSERT_LE(peer.port(), 5999);
  EXPECT_EQ(0, Manual(peer, kCode));
  EXPECT_EQ(1u, RegistryStatus());
  EXPECT_EQ(1, Manual(peer, "1111"));
  EXPECT_EQ((std::vector<std::string>{"20899/48(4-4-1148-20)"}), Boxes(*presenter_));
  EXPECT_EQ(1, setUp_->nGetEntryRegistStatus());
}

// Every refusal the base station replies, and a port where nothing listens.
TEST_F(RegistrationPeer, TheManualRegistrationsRefusals) {
  struct Row {
    const char* reply;
    const char* box;
  };
  const Row rows[] = {
      {"duplicated", "20904/48(4-4-1148-19)"},
      {"exceeds maximum monitors", "20901/48(4-4-1148-21)"},
      {"incompatible version", "20903/48(4-4-1148-23)"},
      {"incompatible model", "20903/48(4-4-1148-23)"},
      {"registration disabled", "20902/48(4-4-1148-22)"},
      {"bad request", "20898/48(4-4-1148-24)"},
  };
  int gone = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reply);
    tlx::test::PeerProcess peer(
        Scenario({}, QJsonObject{{"reply", QString("Registration NG: %1\n").arg(row.reply)}}, true));
    ASSERT_TRUE(peer.running()) << peer.error();
    const size_t before = presenter_->shown().size();
    EXPECT_EQ(1, Manual(peer, kCode));
    ASSERT_EQ(before + 1, presenter_->shown().size());
    EXPECT_EQ(row.box, Boxes(*presenter_).back());
    gone = peer.port();
  }
  // The base station had this PC already: the capabilities were read again,
  // and with none reported the region's default lines stand.
  EXPECT_EQ(DwordData(2), Value(ApplicationKey().GetKey(), u"LineInfoBLI0").data);

  // Nothing listens on the port of a peer that has gone.
  const size_t before = presenter_->shown().size();
  EXPECT_EQ(1, setUp_->nRegisterManual(nullptr, u"127.0.0.1", CString(std::to_string(gone).c_str()), kCode, u""));
  EXPECT_EQ("20905/48(4-4-1148-20)", Boxes(*presenter_).back());
  EXPECT_EQ(before + 1, presenter_->shown().size());
}

// Runs the registration dialog through the interface, forced, and `during`
// once it is up; a dialog still open 20 s later is cancelled.
BOOL RunRegistrationDialog(CTlxPcSetUpIF& setUp, const std::function<void(CWnd&)>& during) {
  const auto open = [] {
    CWnd* focus = CWnd::GetFocus();
    CWnd* dialog = focus != nullptr ? focus->GetParent() : nullptr;
    return dialog != nullptr && dialog->GetDlgItem(kPasswordId) != nullptr ? dialog : nullptr;
  };
  bool started = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    CWnd* dialog = open();
    if (started || dialog == nullptr) return;
    started = true;
    poll.stop();
    during(*dialog);
  });
  poll.start(5);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    ADD_FAILURE() << "the registration dialog did not close";
    if (CWnd* dialog = open()) dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  watchdog.start(20000);
  const BOOL result = setUp.bShowFirstRegistWindow(true);
  EXPECT_TRUE(started) << "the registration dialog did not show";
  return result;
}

// The registration dialog with the monitored base station's address and
// port: a wrong code is refused with its record at the dialog's site and
// leaves the dialog open; a port out of range and an empty password are
// told before anything is sent; the scenario's code registers the player
// under the typed PC name, closes the dialog and then says so. The wait
// cursor is gone after each.
TEST_F(RegistrationPeer, TheRegistrationDialog) {
  tlx::test::PeerProcess peer(Scenario({}, {}, true));
  ASSERT_TRUE(peer.running()) << peer.error();
  Monitor(peer);
  const BOOL result = RunRegistrationDialog(*setUp_, [&](CWnd& dialog) {
    struct Row {
      const char* port;
      const char* password;
      const char* box;
    } rows[] = {
        {nullptr, "1111", "20899/48(4-4-294-20)"},
        {"5020", kCode, "20916/64"},
        {nullptr, "", "20932/48"},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.box);
      dialog.GetDlgItem(kPortId)->SetWindowText(
          CString(row.port != nullptr ? row.port : std::to_string(peer.port()).c_str()));
      dialog.GetDlgItem(kPasswordId)->SetWindowText(CString(row.password));
      dialog.GetDlgItem(kPcNameId)->SetWindowText(u"Den PC");
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
      EXPECT_EQ(row.box, Boxes(*presenter_).back());
      EXPECT_TRUE(dialog.IsWindowVisible());
      EXPECT_TRUE(dialog.GetDlgItem(IDCANCEL)->IsWindowEnabled());
      EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    }
    EXPECT_EQ(0u, RegistryStatus());
    dialog.GetDlgItem(kPortId)->SetWindowText(CString(std::to_string(peer.port()).c_str()));
    dialog.GetDlgItem(kPasswordId)->SetWindowText(CString(kCode));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  EXPECT_TRUE(result);
  EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
  EXPECT_EQ("20897/64", Boxes(*presenter_).back());
  EXPECT_EQ(4u, presenter_->shown().size());
  EXPECT_EQ(1u, RegistryStatus());
  const std::vector<QJsonObject> registrations = Events(peer, "registration");
  ASSERT_FALSE(registrations.empty());
  QString alias;
  for (const QJsonValue& line : registrations.back()["lines"].toArray()) {
    if (line.toArray()[0].toString() == "ALIAS") alias = line.toArray()[1].toString();
  }
  EXPECT_EQ("Den PC", alias.toStdString());
}

// The check before a connection: a base station waiting for registration
// is registered (2) and then answers in normal mode (1); one in setup mode
// is found (1).
TEST_F(RegistrationPeer, TheCheckBeforeAConnection) {
  {
    tlx::test::PeerProcess peer(Scenario(Announced("REGISTRATION"), {}));
    ASSERT_TRUE(peer.running()) << peer.error();
    Monitor(peer);
    EXPECT_EQ(2, setUp_->nConnectPreProcess());
    EXPECT_EQ(1, setUp_->nGetEntryRegistStatus());
    EXPECT_EQ(1, setUp_->nConnectPreProcess());
    EXPECT_EQ(1u, Events(peer, "registration").size());
  }
  {
    tlx::test::PeerProcess peer(Scenario(Announced("SETUP"), {}));
    ASSERT_TRUE(peer.running()) << peer.error();
    Monitor(peer);
    EXPECT_EQ(1, setUp_->nConnectPreProcess());
    EXPECT_TRUE(Events(peer, "registration").empty());
  }
}

// A base station that does not answer is not found, after the search's
// 400 ms.
TEST_F(RegistrationPeer, TheCheckBeforeAConnectionWithoutAnAnswer) {
  tlx::test::PeerProcess peer(Scenario(Announced("REGISTRATION"), {}, true));
  ASSERT_TRUE(peer.running()) << peer.error();
  Monitor(peer);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(4, setUp_->nConnectPreProcess());
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(400));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
  EXPECT_TRUE(presenter_->shown().empty());
}

}  // namespace
