// The configuration store over the registry store of a test folder.
#include "link/config/tlx_cfg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/os/event_mgr.h"
#include "link_env_support.h"
#include "link_test_support.h"
#include "support/child_process.h"
#include "support/named_pipe.h"
#include "win32/modules.h"

namespace tlx::link {
namespace {

using test::DeleteTree;
using test::kTlxKey;
using test::ReadText;
using test::WriteText;
using tlx::test::ChildProcess;
using tlx::test::TempFolder;

// 0x300 is the option word that the model table below maps to QZM-K3US, the root named in kUsRoot.
constexpr uint32_t kUs = 0x300;
const std::string kUsRoot = std::string(kTlxKey) + "\\QZM-K3US";

// Each test starts the store on an empty registry and ends it.
class CfgTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::UseTestEnvironment(); }
  // Clearing the registry tree first lets each test see the defaults written by a fresh init.
  void SetUp() override {
    DeleteTree(kTlxKey);
    ASSERT_EQ(0, tlxInitConfig(kUs));
  }
  void TearDown() override { tlxCleanupConfig(); }
};

TEST_F(CfgTest, KeysLandInTheirScopes) {
  const struct {
    const char* key;
    const char* subKey;
    const char* name;
  } cases[] = {
      {"wlan/STA/0/RF/band", "set0\\wlan\\STA\\0\\RF", "band"},
      {"network/ravix/port", "common\\network\\ravix", "port"},
      {"def/x/y", "def\\x", "y"},
      {"a//b/c", "common\\a\\b", "c"},
  };
  // The key's last part becomes the value name and the rest the subkey under its scope. wlan goes
  // to set0, network to common, and def stays at the top. An empty part, as in a//b, is dropped.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    tlxCfgSet(c.key, "value 1");
    EXPECT_EQ("value 1", ReadText(kUsRoot + "\\" + c.subKey, c.name));
    EXPECT_EQ("value 1", tlxCfgGet(c.key));
    tlxCfgDelete(c.key);
    // "<missing>" is what ReadText returns for an absent value; a deleted key also reads back as
    // "".
    EXPECT_EQ("<missing>", ReadText(kUsRoot + "\\" + c.subKey, c.name));
    EXPECT_EQ("", tlxCfgGet(c.key));
  }
  // Value names compare without regard to case.
  tlxCfgSet("network/ravix/useravix", "0");
  EXPECT_EQ("0", tlxCfgGet("network/ravix/useRavix"));
}

TEST_F(CfgTest, FixedKeysIgnoreWrites) {
  tlxCfgSet("network/conntype", "X");
  tlxCfgSet("tvconf/lastch", "12");
  // conntype reads EtherS whatever is set. lastch reads empty and is never written to the
  // registry.
  EXPECT_EQ("EtherS", tlxCfgGet("network/conntype"));
  EXPECT_EQ("", tlxCfgGet("tvconf/lastch"));
  EXPECT_EQ("127.0.0.1", tlxCfgGet("network/ether/IPaddress"));
  EXPECT_EQ("<missing>", ReadText(kUsRoot + "\\common\\tvconf", "lastch"));
  // The address copies: the base's direct-link address is fixed empty.
  EXPECT_EQ("", tlxCfgBaseDirectAddress());
  EXPECT_EQ("127.0.0.1", tlxCfgPlayerDirectAddress());
}

TEST_F(CfgTest, DefaultsAreWrittenOnlyWhenEmpty) {
  // On an empty registry, init writes port 5021 and useRavix 1 and leaves hostname empty.
  EXPECT_EQ("5021", ReadText(kUsRoot + "\\common\\network\\ravix", "port"));
  EXPECT_EQ("1", tlxCfgGet("network/ravix/useRavix"));
  EXPECT_EQ("", ReadText(kUsRoot + "\\common\\network\\ravix", "hostname"));
  tlxCleanupConfig();
  // These values are written straight into the registry before the next init, which must keep them
  // rather than overwrite them with defaults.
  WriteText(kUsRoot + "\\common\\network\\ravix", "port", "6100");
  WriteText(kUsRoot + "\\common\\network\\ravix", "useRavix", "0");
  ASSERT_EQ(0, tlxInitConfig(kUs));
  EXPECT_EQ("6100", tlxCfgGet("network/ravix/port"));
  EXPECT_EQ("0", tlxCfgGet("network/ravix/useRavix"));
}

TEST_F(CfgTest, TheOptionWordChoosesTheModelNamesAndTheRoot) {
  const struct {
    uint32_t option;
    const char* str;
    const char* reg;
    const char* rcom;
  } cases[] = {
      {0x301, "QZM-K3JP", "QZA-K20JP", "JP"}, {0x302, "QZM-K3TW", "QZA-K20TW", "TW"},
      {0x303, "QZM-K3KR", "QZA-K20KR", "KR"}, {0x310, "QZM-K3EU", "QZA-K20EU", "EU"},
      {0x312, "QZM-K3EU", "QZA-K20EU", "EU"}, {0x315, "QZM-K3EU", "QZA-K20EU", "EU"},
      {0x300, "QZM-K3US", "QZA-K20US", "US"}, {0x316, "QZM-K3US", "QZA-K20US", "US"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    // SetUp has already initialised the store, so each case cleans up before initialising with its
    // own option word.
    tlxCleanupConfig();
    ASSERT_EQ(0, tlxInitConfig(c.option));
    EXPECT_EQ(c.str, tlxCfgGet("tlx/modelname_str"));
    EXPECT_EQ(c.reg, tlxCfgGet("tlx/modelname_reg"));
    EXPECT_EQ(c.rcom, tlxCfgGet("tlx/modelname_rcom"));
    tlxCfgSet("network/ravix/hostname", c.str);
    // The registry root follows the model name, so hostname lands under that name's key.
    EXPECT_EQ(c.str, ReadText(std::string(kTlxKey) + "\\" + c.str + "\\common\\network\\ravix", "hostname"));
  }
}

TEST_F(CfgTest, CategoryFilesSetRunTimeValues) {
  TempFolder folder;
  // longLine is 150 + 1 + 49 = 200 characters. Neither it whole nor any fragment of it is set, yet
  // the line after it still loads.
  const std::string longLine = std::string(150, 'n') + "=" + std::string(49, 'v');
  const struct {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> expected;  // key, value ("" when not set)
  } cases[] = {
      {"lf", "lf/a=1\nlf/b=2\n", {{"lf/a", "1"}, {"lf/b", "2"}}},
      {"cr", "cr/a=1\rcr/b=2\r", {{"cr/a", "1"}, {"cr/b", "2"}}},
      {"crlf", "crlf/a=1\r\ncrlf/b=2\r\n", {{"crlf/a", "1"}, {"crlf/b", "2"}}},
      {"last", "last/a=1\nlast/b=2", {{"last/a", "1"}, {"last/b", ""}}},
      {"equals", "eq/a=b=c\n", {{"eq/a", "b=c"}}},
      {"no equals", "plain\nne/a=1\n", {{"plain", ""}, {"ne/a", "1"}}},
      {"long", longLine + "\nlong/a=1\n", {{std::string(150, 'n'), ""}, {std::string(23, 'n'), ""}, {"long/a", "1"}}},
      {"limit", std::string(120, 'k') + "=123456\n", {{std::string(120, 'k'), "123456"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder.path() / c.name).string();
    std::ofstream(path, std::ios::binary) << c.text;
    EXPECT_EQ(0, tlxCfgLoadCategory(path.c_str(), 0));
    for (const auto& [key, value] : c.expected) EXPECT_EQ(value, tlxCfgGet(key.c_str())) << key;
  }
  // A run-time value is written in memory only.
  tlxCfgSet("lf/a", "3");
  EXPECT_EQ("3", tlxCfgGet("lf/a"));
  // Values loaded from category files live in memory, so setting one writes nothing to the
  // registry.
  EXPECT_EQ("<missing>", ReadText(kUsRoot + "\\common\\lf", "a"));
  EXPECT_EQ(-1, tlxCfgLoadCategory("", 0));
  // An empty path is refused with -1, but a missing file counts as success with nothing loaded.
  EXPECT_EQ(0, tlxCfgLoadCategory((folder.path() / "missing.cfg").c_str(), 0));
  // A named pipe is read as a missing file, not waited on.
  tlx::test::NamedPipe pipe(folder.path() / "pipe.cfg");
  int loaded = -1;
  EXPECT_TRUE(pipe.ReturnsAlone([&] { loaded = tlxCfgLoadCategory(pipe.name().c_str(), 0); }));
  EXPECT_EQ(0, loaded);
}

TEST_F(CfgTest, RelativeCategoryFilesAreReadBelowTheModuleFolder) {
  const std::string self = win32::ExecutablePath();
  // module_path is the executable's folder, including the trailing slash.
  EXPECT_EQ(self.substr(0, self.rfind('/') + 1), tlxCfgGet("module_path"));
  // A file of that name in the current directory is not read.
  TempFolder folder;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  std::ofstream("link_cfg_stray.cfg") << "stray/a=1\n";
  // The relative name is looked for below the module folder, where it does not exist, so this
  // returns 0 as a missing file does.
  EXPECT_EQ(0, tlxCfgLoadCategory("link_cfg_stray.cfg", 0));
  std::filesystem::current_path(previous);
  EXPECT_EQ("", tlxCfgGet("stray/a"));
}

TEST_F(CfgTest, ValuesOfOtherTypesReadBounded) {
  const std::string path = kUsRoot + "\\common\\other";
  const uint32_t word = 0x00434241;  // "ABC" and a NUL
  test::WriteValue(path, "dword", REG_DWORD, &word, sizeof word);
  const uint32_t full = 0x44434241;  // "ABCD", no NUL
  test::WriteValue(path, "dword4", REG_DWORD, &full, sizeof full);
  test::WriteValue(path, "sz", REG_SZ, "text", 4);
  test::WriteValue(path, "empty", REG_SZ, "", 0);
  // The DWORD 0x00434241 is stored as the bytes 41 42 43 00, and reading stops at the NUL.
  // 0x44434241 has no NUL, so the read ends at the value's 4 bytes.
  EXPECT_EQ("ABC", tlxCfgGet("other/dword"));
  EXPECT_EQ("ABCD", tlxCfgGet("other/dword4"));
  // "text" was written without a terminator and still reads back exactly.
  EXPECT_EQ("text", tlxCfgGet("other/sz"));
  EXPECT_EQ("", tlxCfgGet("other/empty"));
}

TEST_F(CfgTest, ClearConfigDeletesTheBaseKeys) {
  WriteText(kUsRoot + "\\set0\\network\\etherav", "ipaddr", "127.0.0.5");
  tlxCfgSet("network/ravix/hostname", "base.test");
  tlxCfgSet("network/ravix/useravix", "1");
  tlxCfgSet("network/ravix/other", "kept");
  // Clearing removes the set0 address and the port, useRavix and hostname values, but not other
  // values under the same key.
  EXPECT_EQ(0, tlxSystem_ClearConfig());
  EXPECT_EQ("<missing>", ReadText(kUsRoot + "\\set0\\network\\etherav", "ipaddr"));
  for (const char* name : {"port", "useRavix", "hostname"}) {
    EXPECT_EQ("<missing>", ReadText(kUsRoot + "\\common\\network\\ravix", name)) << name;
  }
  EXPECT_EQ("kept", tlxCfgGet("network/ravix/other"));
  // The base selection reads 0 after the clear.
  EXPECT_EQ(0, tlxSystem_GetBaseSel());
}

TEST_F(CfgTest, AScopedKeyLongerThan79CharactersIsRefused) {
  // 40 + 1 + 31 = 72, and 7 for "common/" makes 79, so one more character gives the refused 80.
  const std::string fits = std::string(40, 'a') + "/" + std::string(31, 'b');  // "common/" + 72 = 79
  const std::string tooLong = fits + "c";
  std::string scoped;
  EXPECT_TRUE(tlxCfgScopedKey(fits.c_str(), &scoped));
  EXPECT_EQ("common/" + fits, scoped);
  EXPECT_FALSE(tlxCfgScopedKey(tooLong.c_str(), &scoped));
  tlxCfgSet(fits.c_str(), "1");
  tlxCfgSet(tooLong.c_str(), "2");
  EXPECT_EQ("1", tlxCfgGet(fits.c_str()));
  EXPECT_EQ("", tlxCfgGet(tooLong.c_str()));
  // A refused key is not written to the registry under any split of its parts.
  EXPECT_EQ("<missing>", ReadText(kUsRoot + "\\common\\" + std::string(40, 'a'), (std::string(31, 'b') + "c").c_str()));
}

TEST_F(CfgTest, CopyFileOverwritesAndLeavesTheCopyWritable) {
  TempFolder folder;
  const std::string from = (folder.path() / "from.cfg").string();
  const std::string to = (folder.path() / "to.cfg").string();
  std::ofstream(from) << "a=1\n";
  std::ofstream(to) << "old contents\n";
  // The source is made read-only, and the target is named with backslashes.
  std::filesystem::permissions(from, std::filesystem::perms::owner_read);
  std::string windowsTo = to;
  std::replace(windowsTo.begin(), windowsTo.end(), '/', '\\');
  // The copy replaces the old contents and stays writable by its owner even though the source was
  // read-only.
  EXPECT_EQ(0, tlxCfgCopyFile(from.c_str(), windowsTo.c_str()));
  std::ifstream copy(to);
  EXPECT_EQ("a=1\n", std::string(std::istreambuf_iterator<char>(copy), {}));
  EXPECT_NE(std::filesystem::perms::none, std::filesystem::status(to).permissions() & std::filesystem::perms::owner_write);
  // A missing source gives -1.
  EXPECT_EQ(-1, tlxCfgCopyFile((folder.path() / "missing").c_str(), to.c_str()));
}

TEST_F(CfgTest, EightThreadsSetAndGet) {
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Each thread uses its own key plus two shared ones, a fixed key and a run-time value.
    // Mismatches are counted in an atomic and checked once on the test thread after join.
    threads.emplace_back([t, &mismatches] {
      const std::string key = "threads/t" + std::to_string(t);
      for (int i = 0; i < 10; ++i) {
        const std::string value = std::to_string(i);
        tlxCfgSet(key.c_str(), value.c_str());
        if (tlxCfgGet(key.c_str()) != value) ++mismatches;
        if (tlxCfgGet("network/conntype") != "EtherS") ++mismatches;
        tlxCfgSet("tlx/modelname_rcom", "US");  // a run-time value, shared by all
        if (tlxCfgGet("tlx/modelname_rcom") != "US") ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, mismatches.load());
}

TEST_F(CfgTest, AValueSetByOneProcessIsReadByAnother) {
  {
    // The first child sits in its own scope so it has exited and been destroyed before the second
    // child of the same name starts.
    ChildProcess child("link_cfg_helper", {"0x300", "set", "network/ravix/hostname", "from.child"});
    EXPECT_EQ("ok", child.ReadLine());
    EXPECT_EQ(0, child.Wait());
  }
  EXPECT_EQ("from.child", tlxCfgGet("network/ravix/hostname"));
  tlxCfgSet("network/ravix/port", "6200");
  ChildProcess child("link_cfg_helper", {"0x300", "get", "network/ravix/port"});
  EXPECT_EQ("6200", child.ReadLine());
  EXPECT_EQ(0, child.Wait());
}

// CfgEventTest does not derive from CfgTest, so that fixture's registry clearing and store init do
// not run here.
class CfgEventTest : public link::test::LinkTest {
 protected:
  static void SetUpTestSuite() { test::UseTestEnvironment(); }
};

// events is filled by the callback and read by the test, and eventLock guards every access.
std::mutex eventLock;
std::vector<TLX_EVENT_MSG> events;

void Keep(void*, const TLX_EVENT_MSG* message) {
  std::lock_guard guard(eventLock);
  events.push_back(*message);
}

TEST_F(CfgEventTest, NotifyIndexPostsTheNetworkConfigurationEvent) {
  ASSERT_EQ(0, eventMgrStart());
  ASSERT_EQ(0, eventMgrCallbackAttach(Keep, nullptr, EVENT_ID_NETCONFIG));
  tlxCfgNotifyIndex(0);
  // Polls up to 1000 times at 2 ms, about 2 s, checking under the lock each time.
  for (int i = 0; i < 1000; ++i) {
    {
      std::lock_guard guard(eventLock);
      if (!events.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The callback is detached and the manager stopped before the checks, so no event can arrive
  // while they run.
  EXPECT_EQ(0, eventMgrCallbackDetach(Keep));
  EXPECT_EQ(0, eventMgrStop());
  std::lock_guard guard(eventLock);
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(EVENT_ID_NETCONFIG, events[0].eventId);
  EXPECT_EQ(8u, events[0].length);
  // Index 0 gives exactly one network-configuration event with 8 zero payload bytes.
  EXPECT_EQ(std::vector<uint8_t>(8, 0), std::vector<uint8_t>(events[0].payload, events[0].payload + 8));
}

}  // namespace
}  // namespace tlx::link
