// User-remote plug-ins: where the registry says a plug-in is, loading a
// library or starting a program, and the plug-in's part when the interface
// shows, locates and closes a user remote. The test plug-in and program note
// what happens to them in a file; the installer stub knows one product.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "common/tlx_pc_cmn_reg_key.h"
#include "remocon_if_fixture.h"
#include "remote/rcn_user_remote_loader.h"
#include "remote/remocon_log.h"
#include "support/child_process.h"

namespace rcn_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The test plug-in as built, in the folder the installer stub names.
const fs::path kPlugIn = TLX_TEST_PLUGIN;
// The test program; it writes a ".started" file next to itself when run, which shows that a launch
// happened.
const fs::path kProgram = TLX_TEST_PROGRAM;

class UserRemote : public RemoconIfTest {
 protected:
  void SetUp() override {
    // The registry folder is set up before the base SetUp, which creates the interface, and before
    // registerPlugIn writes keys.
    tlx::test::ProcessRegistryFolder();
    RemoconIfTest::SetUp();
    setenv("TLX_TEST_PLUGIN_LOG", log_.c_str(), 1);
    // The installer stub reports this folder for its known product, so a relative ModulePath
    // registered with {PRODUCT-1} resolves next to the built plug-in.
    setenv("TLX_TEST_INSTALL_LOCATION", kPlugIn.parent_path().c_str(), 1);
    // The windows write where the plug-in does, so the order shows.
    recorder_ = [log = log_](const std::string& line) { writeWhole(log, readWhole(log) + line + "\n"); };
    // The sink in place before is kept so that TearDown can put it back; until then, debug lines
    // collect in debug_.
    previousSink_ = tlx::remote::SetLogSink([this](const std::string& line) { debug_.push_back(line); });
  }
  void TearDown() override {
    // The base TearDown runs first, and every GUID key that any test here may create is deleted,
    // so each test starts with none registered.
    RemoconIfTest::TearDown();
    tlx::remote::SetLogSink(previousSink_);
    for (const char* guid : {"{PLUGIN-1}", "{PLUGIN-2}", "{PLUGIN-3}", "{PLUGIN-4}"}) {
      RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kKey + tlxUtf16Of(guid)).c_str());
    }
  }

  // A null modulePath or productCode leaves that value out, so a test can register a key that
  // lacks it; a failed ASSERT here ends only this helper.
  static void registerPlugIn(const char* guid, const char* modulePath, const char* productCode) {
    CTlxPcCmnRegKey machine(HKEY_LOCAL_MACHINE);
    std::unique_ptr<CTlxPcCmnRegKey> key(machine.CreateKey((kKey + tlxUtf16Of(guid)).c_str()));
    ASSERT_NE(nullptr, key);
    if (modulePath != nullptr) {
      ASSERT_TRUE(key->WriteString(u"ModulePath", tlxUtf16Of(modulePath).c_str()));
    }
    if (productCode != nullptr) {
      ASSERT_TRUE(key->WriteString(u"ProductCode", tlxUtf16Of(productCode).c_str()));
    }
  }
  // The lines noted since the last call.
  Lines noted() {
    Lines lines;
    // The file is read whole and then removed, so each call returns only the lines since the
    // previous call; an absent file gives no lines, which the checks for Lines{} rely on.
    std::istringstream text(readWhole(log_));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    fs::remove(log_);
    return lines;
  }
  // A copy of the plug-in under another name.
  fs::path copyOfPlugIn(const std::string& name) {
    // The copy has a different path, so the dynamic loader treats it as a separate library: both
    // can be loaded together and checked one by one with Loaded.
    const fs::path copy = scratch_.path() / name;
    fs::copy_file(kPlugIn, copy, fs::copy_options::overwrite_existing);
    return copy;
  }
  static bool Loaded(const fs::path& path) {
    // RTLD_NOLOAD returns a handle only if the library is already loaded, without loading it;
    // dlclose then drops the extra reference this call took.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
  }

  static inline const std::u16string kKey = u"Software\\Marovi Corporation\\TLX\\UserRemote\\";
  ScratchFolder scratch_;
  const fs::path log_ = scratch_.path() / "noted.txt";
  Lines debug_;
  tlx::remote::LogSink previousSink_;
};

TEST_F(UserRemote, WhereThePlugInIsAndHowItStarts) {
  // Upper-case .DLL and .SO extensions must still be treated as libraries.
  const fs::path upper = copyOfPlugIn("Plug In.DLL");
  const fs::path shared = copyOfPlugIn("plugin.SO");
  // The program's name contains a blank and owner_all makes it executable; the ".started" check
  // that expects one argument shows that the path arrives unsplit.
  const fs::path program = scratch_.path() / "My Remote.exe";
  fs::copy_file(kProgram, program);
  fs::permissions(program, fs::perms::owner_all);
  const std::string folder = kPlugIn.parent_path().string();
  const std::string name = kPlugIn.filename().string();
  struct Case {
    const char* what;
    std::string modulePath;
    const char* productCode;
    std::string path;  // what the registry gives
    const char* started;  // "library", "program" or "" (nothing)
  };
  // A product code changes the path only for a relative ModulePath whose product the stub knows;
  // an unknown product leaves the name as it is; an absolute path ignores the product; and an
  // empty ModulePath gives an empty path, which starts nothing.
  const Case cases[] = {
      {"absolute", kPlugIn.string(), nullptr, kPlugIn.string(), "library"},
      {"relative, no product", name, nullptr, name, "library"},  // found in the module path
      {"relative in the product's folder", name, "{PRODUCT-1}", folder + "/" + name, "library"},
      {"a product the installer does not know", name, "{PRODUCT-9}", name, "library"},
      {"absolute with a product", kPlugIn.string(), "{PRODUCT-1}", kPlugIn.string(), "library"},
      {"upper-case DLL", upper.string(), nullptr, upper.string(), "library"},
      {"upper-case SO", shared.string(), nullptr, shared.string(), "library"},
      {"a program, with a blank", program.string(), nullptr, program.string(), "program"},
      {"no module path", "", "{PRODUCT-1}", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    registerPlugIn("{PLUGIN-1}", c.modulePath.c_str(), c.productCode);
    const CString path = RcnUserRemoteLoader::tlxRcnReadUserRemotePath(u"{PLUGIN-1}");
    EXPECT_EQ(c.path, path.ToUtf8());
    RcnUserRemoteLoader loader;
    const BOOL launched = loader.bLaunch(path);
    // Launch succeeds exactly when something starts, but only a library leaves the loader loaded.
    EXPECT_EQ(c.started[0] != '\0', launched != FALSE);
    EXPECT_EQ(c.started == std::string("library"), loader.IsLoaded());
    if (c.started == std::string("program")) {
      const fs::path marker = program.string() + ".started";
      // The program runs as a separate process, so the marker is polled up to 500 times at 10 ms,
      // about five seconds.
      for (int wait = 0; wait < 500 && readWhole(marker).empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ("1\n", readWhole(marker)) << "one argument: the whole path";
    }
    // Deleting the key lets each case register from scratch, so no value from the previous case is
    // left behind.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, (kKey + u"{PLUGIN-1}").c_str());
  }
  EXPECT_EQ("", RcnUserRemoteLoader::tlxRcnReadUserRemotePath(u"{PLUGIN-1}").ToUtf8()) << "not registered";
  RcnUserRemoteLoader loader;
  // Missing files, whether library or program, and a null path all make launch fail.
  EXPECT_FALSE(loader.bLaunch((scratch_.path() / "missing.so").u16string().c_str()));
  EXPECT_FALSE(loader.bLaunch((scratch_.path() / "missing program").u16string().c_str()));
  EXPECT_FALSE(loader.bLaunch(nullptr));
}

TEST_F(UserRemote, TheInterfaceOpensLocatesAndSwitchesPlugIns) {
  const fs::path second = copyOfPlugIn("second.dll");
  registerPlugIn("{PLUGIN-1}", kPlugIn.c_str(), nullptr);
  registerPlugIn("{PLUGIN-2}", second.c_str(), nullptr);
  // This file adds a user remote bound to {PLUGIN-2}, which the test expects to find at index
  // kPlugRemote + 1.
  storeFile("user2.rcd", rcdRemote(fileHeader("USER", nullptr, "Plug two", "{PLUGIN-2}"), {}));
  const int plugTwo = kPlugRemote + 1;
  CTlxPcRemoconIf& remocon = create();
  // Lines noted while the interface was being created are thrown away.
  noted();

  // The remote chosen for the input is the plug-in's, as its custom remote.
  remocon.vSetSelectRcnInfo(-1, kPlugRemote, -1, -1);
  EXPECT_TRUE(remocon.bShowRcnWindow(1, POINT{10, 20}));
  EXPECT_TRUE(remocon.bShowRcnWindow(1, POINT{11, 21}));
  // The second show reuses the library that is already loaded and only calls UROpen again, with
  // the new position.
  EXPECT_EQ((Lines{"loaded", "UROpen 10 20", "UROpen 11 21"}), noted()) << "loaded once, opened twice";
  EXPECT_EQ(0, remocon.bGetRcnDlgDispFlag());
  const POINT* position = remocon.bGetRcnDispPos();
  EXPECT_EQ(321, position->x);
  // The values come from the plug-in's URGetPos.
  EXPECT_EQ(654, position->y);
  EXPECT_EQ(Lines{"URGetPos"}, noted());

  // Another plug-in: the first goes before the second comes.
  remocon.vSetSelectRcnInfo(-1, plugTwo, -1, -1);
  EXPECT_TRUE(remocon.bShowRcnWindow(1, POINT{10, 20}));
  // Switching to another plug-in unloads the current one before the new one is loaded and opened.
  EXPECT_EQ((Lines{"unloaded", "loaded", "UROpen 10 20"}), noted());
  EXPECT_FALSE(Loaded(kPlugIn));
  EXPECT_TRUE(Loaded(second));

  // Closing: the plug-in first, then the channel window.
  int flags[125] = {};
  remocon.vSetSelectTVRcnInfo(2, 1, 4, -1, flags, flags);
  EXPECT_TRUE(remocon.bShowTvRcnWindow(POINT{1, 2}));
  noted();
  EXPECT_TRUE(remocon.bCloseRcnWindow());
  EXPECT_EQ((Lines{"URClose", "close tv", "deleted tv", "SHOWREMOCON"}), noted());
  EXPECT_TRUE(Loaded(second)) << "closing keeps the library";
  // With the plug-in closed, the position matches the x given to bShowTvRcnWindow, and no URGetPos
  // is noted.
  EXPECT_EQ(1, remocon.bGetRcnDispPos()->x) << "a closed plug-in is not asked";
  EXPECT_EQ(Lines{}, noted());

  // A remote of another kind unloads the plug-in before its window comes.
  remocon.vSetSelectRcnInfo(kDeck, -1, -1, -1);
  EXPECT_TRUE(remocon.bShowRcnWindow(1, POINT{10, 20}));
  const Lines lines = noted();
  ASSERT_GE(lines.size(), 2u);
  // Only the first two lines are checked; the deck remote's window may note more after them.
  EXPECT_EQ((Lines{"unloaded", "make remote"}), Lines(lines.begin(), lines.begin() + 2));
  EXPECT_FALSE(Loaded(second));
  // Nothing here should produce a debug line.
  EXPECT_TRUE(debug_.empty());
}

TEST_F(UserRemote, EachFailureLeavesItsLineAndNothingElse) {
  // {PLUGIN-2} has a product but no ModulePath; {PLUGIN-3} and {PLUGIN-4} point to a library and a
  // program that do not exist.
  registerPlugIn("{PLUGIN-2}", nullptr, "{PRODUCT-1}");
  registerPlugIn("{PLUGIN-3}", (scratch_.path() / "gone.so").c_str(), nullptr);
  registerPlugIn("{PLUGIN-4}", (scratch_.path() / "gone program").c_str(), nullptr);
  struct Case {
    const char* file;
    const char* guid;
    const char* line;
  };
  // The cases cover a file with no GUID, an unregistered GUID, a key without a ModulePath, a
  // missing library and a missing program.
  const Case cases[] = {
      {"user2.rcd", nullptr, "UserRemote: GUID is not defined in .rcd file!!"},
      {"user3.rcd", "{PLUGIN-9}", "UserRemote: ModulePath is not defined in the registry!!"},
      {"user4.rcd", "{PLUGIN-2}", "UserRemote: ModulePath is not defined in the registry!!"},
      {"user5.rcd", "{PLUGIN-3}", "UserRemote: Launch error!!"},
      {"user6.rcd", "{PLUGIN-4}", "UserRemote: Launch error!!"},
  };
  for (const Case& c : cases) storeFile(c.file, rcdRemote(fileHeader("USER", nullptr, c.file, c.guid), {}));
  CTlxPcRemoconIf& remocon = create();
  noted();
  // The stored files are expected to take the remote indices that follow kPlugRemote, in the order
  // they were stored.
  int index = kPlugRemote + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    remocon.vSetSelectRcnInfo(index++, -1, -1, -1);
    // Show still returns TRUE: each failure leaves exactly one debug line, notes nothing in the
    // plug-in log and sets no error code.
    EXPECT_TRUE(remocon.bShowRcnWindow(1, POINT{10, 20}));
    EXPECT_EQ(Lines{c.line}, debug_);
    EXPECT_EQ(Lines{}, noted());
    EXPECT_EQ(0, remocon.nGetLastErrorCode());
    // The debug lines are cleared so the next case starts from none.
    debug_.clear();
  }
}

}  // namespace
}  // namespace rcn_test
