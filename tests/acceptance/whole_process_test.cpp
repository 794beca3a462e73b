// The whole player as a user starts it: the launcher as a process of its own
// over a registry prepared as a registered player with automatic connection,
// against the test peer as its base station, steered from outside only
// through tlx_copydata_send run as further processes: the connection notice,
// channels and inputs as the base station sees them, the volume, a learned
// code through the capture, the version, and the end that SIGTERM brings.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "settings/tlx_pc_setup_if.h"
#include "support/child_process.h"
#include "support/peer_process.h"
#include "support/peer_scenario.h"
#include "support/player_identity.h"
#include "support/qt_sanitizer_suppressions.h"
#include "support/region_bundle.h"
#include "support/registered_player.h"

namespace {

using namespace std::chrono_literals;
using tlx::test::ChildProcess;
using tlx::test::PeerProcess;
using tlx::test::RecordEvents;
using tlx::test::RecordField;
using tlx::test::TempFolder;

constexpr char kTitle[] = "Telvara Player";
constexpr char kBaseId[] = "BASE-0042";
constexpr char16_t kBaseId16[] = u"BASE-0042";
constexpr char kNonce[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
// The JP edition, as the region table names it.
constexpr int kJapaneseModelId = 0x301;
// The link library's search and reply ports, for the test process and the
// player alike, away from the production ports other programs may hold.
constexpr int kSearchPort = 17793;
constexpr char kLinkPorts[] = "search=17793,reply=17794";
// The code the base station's receiver learned, as the capture hands it on.
constexpr char kLearnedCode[] = "4e0a1bff00c3";

// A base station in registration mode until the player registers, with a TV
// line and a video line, and a stream of the fixture clip repeated for as
// long as the session lasts.
std::string Scenario() {
  const std::string fixtures = TLX_STREAM_FIXTURES;
  return tlx::test::BaseStationScenarioJson({.searchPort = kSearchPort,
                                             .baseId = kBaseId,
                                             .nonce = kNonce,
                                             .model = "QZA-B1JP",
                                             .nickname = "Peer",
                                             .serial = "PEER0001",
                                             .identities = tlx::test::PlayerIdentityJson("QZA-K20JP"),
                                             .video = fixtures + "/video.m4v",
                                             .audio = fixtures + "/audio_24000.aac",
                                             .picture = {{.width = 320, .height = 240, .fps = 30}}});
}

// What one tlx_copydata_send printed and its exit status.
struct Sent {
  std::vector<std::string> lines;
  int status = -1;
};

std::vector<std::string> SenderArguments(const std::string& text, bool follow) {
  std::vector<std::string> arguments{"--class", "", "--title", kTitle};
  if (follow) arguments.emplace_back("--follow");
  arguments.push_back(text);
  return arguments;
}

// `text` sent to the player's main frame by a process of its own.
Sent Send(const std::string& text) {
  ChildProcess send("tlx_copydata_send", SenderArguments(text, false));
  Sent sent;
  for (std::string line = send.ReadLine(); !line.empty(); line = send.ReadLine()) sent.lines.push_back(line);
  sent.status = send.Wait();
  return sent;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The TV selections the peer received: (input, channel) of each channel
// request (action 3).
std::vector<std::pair<int, int>> Selections(const PeerProcess& peer) {
  std::vector<std::pair<int, int>> selections;
  for (const std::vector<int>& words : tlx::test::TvRequestWords(peer)) {
    if (words.size() >= 3 && words[0] == 3) selections.emplace_back(words[1], words[2]);
  }
  return selections;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WholeProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ALLUSERSPROFILE", (files_.path() / "all-users").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (files_.path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (files_.path() / "data").c_str(), 1);
    setenv("TLX_LINK_PORTS", kLinkPorts, 1);
    setenv("TLX_DISCOVERY_IFACES", "127.0.0.2/8", 1);
    setenv("TLX_DISCOVERY_RANGES", "127.0.0.0/8", 1);
    tlx::test::ProcessRegistryFolder();
    tlx::test::WritePlayerIdentity();
  }

  // The player, with what it alone gets in its environment: the message
  // script and log, and the sanitizers' rules for a Qt program and a folder
  // for their reports (a program of the player carries no rules of its own),
  // after any sanitizer options the test was given.
  //
  // The leak check at the player's end leaves out the blocks of thread-local
  // storage that loaded libraries take on demand (intercept_tls_get_addr=0):
  // the record the sanitizer keeps of them for Qt's pooled threads, still
  // waiting at the end, sometimes names a block that is no longer there, and
  // the check's own thread then crashes on it ("Tracer caught signal 11") in
  // some runs on a busy machine. Leaving them out can only add reports, of
  // blocks held from there alone, never hide one.
  std::unique_ptr<ChildProcess> StartPlayer() {
    std::ofstream(files_.path() / "script");
    std::ofstream(files_.path() / "lsan.supp") << TLX_QT_LSAN_SUPPRESSIONS;
    std::ofstream(files_.path() / "tsan.supp") << TLX_QT_TSAN_SUPPRESSIONS;
    const std::string reports = "log_path=" + (files_.path() / "sanitizer-report").string();
    const auto options = [](const char* name, const std::string& own) {
      const char* given = std::getenv(name);
      return given != nullptr && *given != '\0' ? std::string(given) + ":" + own : own;
    };
    const std::pair<const char*, std::string> own[] = {
        {"TLX_MESSAGE_SCRIPT", (files_.path() / "script").string()},
        {"TLX_MESSAGE_LOG", boxes_.string()},
        {"LSAN_OPTIONS", options("LSAN_OPTIONS", "suppressions=" + (files_.path() / "lsan.supp").string() +
                                                     ":print_suppressions=0:intercept_tls_get_addr=0")},
        {"TSAN_OPTIONS",
         options("TSAN_OPTIONS", "suppressions=" + (files_.path() / "tsan.supp").string() + ":" + reports)},
        {"ASAN_OPTIONS", options("ASAN_OPTIONS", reports)},
        {"UBSAN_OPTIONS", options("UBSAN_OPTIONS", reports)},
    };
    std::vector<std::pair<const char*, std::optional<std::string>>> before;
    for (const auto& [name, value] : own) {
      const char* given = std::getenv(name);
      before.emplace_back(name, given != nullptr ? std::optional<std::string>(given) : std::nullopt);
      setenv(name, value.c_str(), 1);
    }
    auto player = std::make_unique<ChildProcess>("tlxplayer", std::vector<std::string>{});
    for (const auto& [name, value] : before) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    return player;
  }

  // The sanitizer reports the player wrote (ASan with its leak check, which
  // the process's end runs itself, UBSan, TSan).
  std::string SanitizerReports() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(files_.path())) {
      if (entry.path().filename().string().rfind("sanitizer-report", 0) == 0) text += FileText(entry.path());
    }
    return text;
  }

  TempFolder files_;
  TempFolder runtime_;
  // The region's bundle as this process's resource handle, whose TV tables
  // the settings library reads here.
  const tlx::test::RegionBundle bundle_;
  const std::filesystem::path boxes_ = files_.path() / "boxes";
  PeerProcess peer_{Scenario()};
};

TEST_F(WholeProcess, ASessionSteeredFromOutsideAndItsEnd) {
  ASSERT_TRUE(peer_.running()) << peer_.error();
  ASSERT_TRUE(bundle_.Loaded());
  // The registry prepared against the peer, with the link library of this
  // process started for it and ended again before the player starts.
  ASSERT_EQ("", tlx::test::RegisterPlayer(peer_, kBaseId16, kJapaneseModelId));
  // Entries 3 and 4 of the channel plan, as the settings library gives them.
  int channel3 = -1;
  int channel4 = -1;
  {
    CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pCreate();
    ASSERT_NE(nullptr, setUp);
    ASSERT_TRUE(setUp->bLoad());
    int second = 0;
    CString label;
    ASSERT_TRUE(setUp->bGetChInfo(3, second, channel3, label));
    ASSERT_TRUE(setUp->bGetChInfo(4, second, channel4, label));
    CTlxPcSetUpIF::bDelete();
  }

  // The player and every sender share a runtime folder of their own.
  setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  const std::unique_ptr<ChildProcess> player = StartPlayer();
  ASSERT_TRUE(player->started());

  // The follower, once the frame takes commands (before that the frame
  // answers 0), asked every 100 ms.
  std::unique_ptr<ChildProcess> follower;
  ASSERT_TRUE(WaitUntil(
      [&] {
        follower = std::make_unique<ChildProcess>("tlx_copydata_send", SenderArguments("Notify:set=1", true));
        if (follower->ReadLine() == "result 1") return true;
        follower.reset();
        return player->Wait(0) != -1;
      },
      30s))
      << "the player's frame does not answer";
  ASSERT_EQ(-1, player->Wait(0)) << "the player ended: " << FileText(boxes_);
  EXPECT_EQ("Notify:type=Ravix,action=connected", follower->ReadLine(30000)) << FileText(boxes_);

  Sent connection = Send("Ravix:get");
  EXPECT_EQ(0, connection.status);
  EXPECT_EQ((std::vector<std::string>{"Ravix:connection=1", "result 1"}), connection.lines);

  // Channels and inputs, as the base station is asked to select them.
  const auto selected = [&](std::pair<int, int> selection) {
    return WaitUntil([&] { return !Selections(peer_).empty() && Selections(peer_).back() == selection; }, 10s);
  };
  EXPECT_EQ(0, Send("TV-CHANNEL:index=3").status);
  EXPECT_TRUE(selected({0, channel3})) << ::testing::PrintToString(Selections(peer_));
  EXPECT_EQ(0, Send("TV-CHANNEL:up").status);
  EXPECT_TRUE(selected({0, channel4})) << ::testing::PrintToString(Selections(peer_));
  EXPECT_EQ(0, Send("TV-CHANNEL:video1").status);
  EXPECT_TRUE(selected({1, -1})) << ::testing::PrintToString(Selections(peer_));

  // The volume, one step down.
  const auto volume = [](const Sent& sent) {
    const std::string prefix = "TV-VOLUME:muting=0,volume=";
    return sent.lines.size() == 2 && sent.lines[0].rfind(prefix, 0) == 0 && sent.lines[1] == "result 1"
               ? std::atoi(sent.lines[0].c_str() + prefix.size())
               : -1;
  };
  const int before = volume(Send("TV-VOLUME:get"));
  EXPECT_EQ(0, Send("TV-VOLUME:down").status);
  int after = -1;
  EXPECT_TRUE(WaitUntil([&] { return (after = volume(Send("TV-VOLUME:get"))) != before; }, 5s) || before == 4200);
  EXPECT_GE(before, 4200);
  EXPECT_EQ(std::max(before - 200, 4200), after);

  // A code the base station's receiver learned reaches the follower.
  EXPECT_EQ((std::vector<std::string>{"result 1"}), Send("CAPTURE:open").lines);
  EXPECT_EQ((std::vector<std::string>{"result 1"}), Send("CAPTURE:start").lines);
  // The code goes out once the base station has the capture start (message
  // 52, mode 0): before it, no capture would be open for it.
  ASSERT_TRUE(WaitUntil([&] { return tlx::test::CaptureStarts(peer_) > 0; }, 10s)) << "no capture asked";
  EXPECT_EQ("done", peer_.Command(std::string(R"({"do": "uircom_learned", "code": ")") + kLearnedCode + "\"}"));
  // The capture of other programs hands the code on sealed under the remote
  // code key, which the base station's side opens.
  const std::string data = follower->ReadLine(10000);
  const std::string prefix = "CAPTURE:data=";
  ASSERT_EQ(prefix, data.substr(0, prefix.size())) << data;
  EXPECT_EQ("done", peer_.Command(R"({"do": "uircom_open", "hex": ")" + data.substr(prefix.size()) + "\"}"));
  const std::vector<std::string> opened = RecordEvents(peer_, "uircom_opened");
  ASSERT_EQ(1u, opened.size()) << ::testing::PrintToString(RecordEvents(peer_, "uircom_open_failed"));
  EXPECT_EQ(kLearnedCode, RecordField(opened[0], "hex")) << opened[0];

  Sent version = Send("Misc:get");
  EXPECT_EQ((std::vector<std::string>{std::string("Misc:version=") + TLX_BUILD_VERSION, "result 1"}), version.lines);

  // The end of the session: the player saves, closes the session and exits
  // as the end of a login session has it.
  const size_t recorded = peer_.RecordLines().size();
  player->Signal(SIGTERM);
  EXPECT_EQ(255, player->Wait(15000));
  EXPECT_EQ("Notify:type=Ravix,action=disconnected", follower->ReadLine(10000));
  std::vector<std::string> record;
  const auto after_term = [&](const std::function<bool(const std::string&)>& match) {
    const auto found = std::find_if(record.begin() + static_cast<long>(recorded), record.end(), match);
    return found - record.begin();
  };
  const auto is_close = [](const std::string& line) {
    return line.find("\"event\": \"vexlink_closed") != std::string::npos;
  };
  // The link's close is the player's last word: the peer may still be
  // reading it when the process has gone.
  WaitUntil([&] {
    record = peer_.RecordLines();
    return after_term(is_close) < static_cast<long>(record.size());
  }, 10000ms);
  const long stop = after_term([](const std::string& line) {
    return line.find("\"tv_record\"") != std::string::npos && line.find("\"type\": 0") != std::string::npos &&
           line.find("\"words\": [1,") != std::string::npos;
  });
  const long closed = after_term(is_close);
  EXPECT_LT(stop, static_cast<long>(record.size())) << "no stop action";
  EXPECT_LT(closed, static_cast<long>(record.size())) << "the link was not closed";
  EXPECT_LT(stop, closed) << "the stop action comes before the link's close";
  EXPECT_EQ("", FileText(boxes_)) << "no message box";
  EXPECT_EQ(1, Send("Ravix:get").status) << "no frame answers any more";
  EXPECT_EQ("", SanitizerReports());

  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pCreate();
  ASSERT_NE(nullptr, setUp);
  ASSERT_TRUE(setUp->bLoad());
  EXPECT_EQ(12, setUp->nGetSelectChannel()) << "video input 1 stays the selected channel";
  CTlxPcSetUpIF::bDelete();

  follower->Signal(SIGTERM);
  EXPECT_EQ(0, follower->Wait());
}

}  // namespace
