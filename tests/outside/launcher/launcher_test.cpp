// The launcher with stand-ins for the shell library in a folder of its own:
// which library it loads, what it hands the entry and what it says when the
// library or its entry is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"

namespace {

using tlx::test::ChildProcess;
using tlx::test::ProgramFolder;
using tlx::test::TempFolder;

namespace fs = std::filesystem;

// A folder holding a copy of the launcher and, when given, the stand-in
// `stub` as the shell library.
class LauncherFolder {
 public:
  explicit LauncherFolder(const char* stub) {
    fs::copy_file(ProgramFolder() / "tlxplayer", launcher());
    if (stub != nullptr) fs::copy_file(ProgramFolder() / stub, folder_.path() / "libTlxPcApplication.so");
  }
  fs::path launcher() const { return folder_.path() / "tlxplayer"; }
  const fs::path& path() const { return folder_.path(); }

 private:
  TempFolder folder_;
};

// A path quoted for the shell.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string Hex(const std::u16string& text) {
  std::string hex;
  char unit[8];
  for (char16_t c : text) {
    std::snprintf(unit, sizeof(unit), "%04X ", static_cast<unsigned>(c));
    hex += unit;
  }
  return hex;
}

TEST(Launcher, HandsTheEntryItsArgumentsAsOneWideCommandLineAndExitsWithItsResult) {
  LauncherFolder folder("liblauncher_stub_shell.so");
  ChildProcess launcher(folder.launcher().string(),
                        {"-l", "ja", "-d", "two words", "", "tab\there", "\xC3\xBC\xF0\x9F\x93\xBA", "\xFF"});
  EXPECT_EQ(launcher.ReadLine(), "instance none 1") << "SW_SHOWNORMAL, no previous instance";
  EXPECT_EQ(launcher.ReadLine(), Hex(u"-l ja -d \"two words\" \"\" \"tab\there\" \u00FC\U0001F4FA \uFFFD"));
  EXPECT_EQ(launcher.Wait(), 7);
}

TEST(Launcher, LoadsTheShellBesideItselfNeverFromTheCurrentFolder) {
  LauncherFolder own("liblauncher_stub_shell.so");
  LauncherFolder elsewhere("liblauncher_stub_no_entry.so");
  ChildProcess launcher("/bin/sh", {"-c", "cd " + Quoted(elsewhere.path()) + " && exec " + Quoted(own.launcher())});
  EXPECT_EQ(launcher.ReadLine(), "instance none 1");
  EXPECT_EQ(launcher.Wait(), 7);
}

TEST(Launcher, AMissingLibraryOrEntryIsOneLineOnStandardErrorAndStatusOne) {
  struct Case {
    const char* stub;
    const char* says;
  } cases[] = {{nullptr, "tlxplayer: cannot load "}, {"liblauncher_stub_no_entry.so", "has no entry TlxPcApplicationWinMain"}};
  for (const Case& c : cases) {
    LauncherFolder folder(c.stub);
    ChildProcess launcher("/bin/sh", {"-c", "exec " + Quoted(folder.launcher()) + " 2>&1"});
    const std::string line = launcher.ReadLine();
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_NE(line.find((folder.path() / "libTlxPcApplication.so").string()), std::string::npos) << line;
    EXPECT_EQ(launcher.ReadLine(1000), "") << "one line";
    EXPECT_EQ(launcher.Wait(), 1);
  }
}

}  // namespace
