/*
 * Tests the named mutexes of CreateMutexW, each of which appears as a file in the tlx-player
 * folder under XDG_RUNTIME_DIR. It also tests CreateRuntimeFolder and RuntimeFolder, which pick
 * and check that folder. A name stays taken while a handle to it is open in this or another
 * process, and GetLastError tells a new name (ERROR_SUCCESS) from a shared one
 * (ERROR_ALREADY_EXISTS) after each call. The fixture points XDG_RUNTIME_DIR at a fresh temporary
 * folder for each test, and a helper process holds a name across a process boundary.
 */
#include "win32/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "win32/paths.h"
#include "win32/synch.h"

namespace {

using tlx::test::ChildProcess;
using tlx::test::TempFolder;

// Each test has a runtime folder of its own.
class NamedMutex : public ::testing::Test {
 protected:
  // Set before each test so that every CreateMutexW and CreateRuntimeFolder call in it resolves
  // under runtime_. The overwrite flag also replaces a value left by an earlier test, such as the
  // relative one set at the end of TheRuntimeFolderIsTheUsersAlone.
  void SetUp() override { setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1); }
  TempFolder runtime_;
};

TEST_F(NamedMutex, TheFirstHandleHoldsTheNameUntilItCloses) {
  HANDLE first = CreateMutexW(nullptr, FALSE, u"TlxPcApplication");
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());
  // The first create makes the folder and a file named after the mutex inside it.
  EXPECT_TRUE(std::filesystem::exists(runtime_.path() / "tlx-player" / "TlxPcApplication"));

  HANDLE second = CreateMutexW(nullptr, FALSE, u"TlxPcApplication");
  ASSERT_NE(nullptr, second) << "a name in use still gives a handle";
  // The second call shares the name and reports that through GetLastError instead of failing.
  EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
  HANDLE other = CreateMutexW(nullptr, FALSE, u"tlxpcapplication");
  EXPECT_EQ(ERROR_SUCCESS, GetLastError()) << "names keep their case";

  // The name is freed only after both handles to it are closed.
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_TRUE(CloseHandle(second));
  HANDLE again = CreateMutexW(nullptr, FALSE, u"TlxPcApplication");
  EXPECT_EQ(ERROR_SUCCESS, GetLastError()) << "the name is free once its holder closed";
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(again, 0));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError()) << "nothing waits on these mutexes";
  CloseHandle(again);
  CloseHandle(other);
}

TEST_F(NamedMutex, AnotherProcessHoldsTheNameUntilItEndsOrDies) {
  {
    // The helper creates the mutex and prints its GetLastError as a line, so "0" means it made the
    // name first.
    ChildProcess holder("win32_services_helper", {"mutex-hold", "Shared"});
    ASSERT_EQ("0", holder.ReadLine());
    HANDLE here = CreateMutexW(nullptr, FALSE, u"Shared");
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    CloseHandle(here);
    // The holder is killed without closing its handle, and the name must still be free once the
    // process has been waited for.
    holder.Kill();
    holder.Wait();
  }
  HANDLE after = CreateMutexW(nullptr, FALSE, u"Shared");
  EXPECT_EQ(ERROR_SUCCESS, GetLastError()) << "a killed holder leaves the name free";

  // This process now holds "Shared" through after, so the helper's own create reports
  // ERROR_ALREADY_EXISTS.
  ChildProcess second("win32_services_helper", {"mutex-hold", "Shared"});
  EXPECT_EQ(std::to_string(ERROR_ALREADY_EXISTS), second.ReadLine());
  CloseHandle(after);
}

TEST_F(NamedMutex, RefusesWhatItCannotBe) {
  struct Case {
    BOOL initialOwner;
    const char16_t* name;
    DWORD error;
  };
  // 256 characters is more than a name may have, so it gives ERROR_FILENAME_EXCED_RANGE.
  const std::u16string longName(256, u'x');
  // Initial ownership is refused, as are a null or empty name. Names containing a slash, a
  // backslash or consisting of "..", and an overlong name, each get their own error code.
  for (const Case& c : {Case{TRUE, u"Owned", ERROR_INVALID_PARAMETER}, Case{FALSE, nullptr, ERROR_INVALID_PARAMETER},
                        Case{FALSE, u"", ERROR_INVALID_PARAMETER}, Case{FALSE, u"a/b", ERROR_INVALID_NAME},
                        Case{FALSE, u"Local\\Name", ERROR_INVALID_NAME}, Case{FALSE, u"..", ERROR_INVALID_NAME},
                        Case{FALSE, longName.c_str(), ERROR_FILENAME_EXCED_RANGE}}) {
    // Each refusal returns null and sets the error of its case.
    EXPECT_EQ(nullptr, CreateMutexW(nullptr, c.initialOwner, c.name));
    EXPECT_EQ(c.error, GetLastError());
  }
}

TEST_F(NamedMutex, TheRuntimeFolderIsTheUsersAlone) {
  std::string folder;
  // Makes the folder, or checks one that exists, and writes its path into folder.
  ASSERT_EQ(ERROR_SUCCESS, tlx::win32::CreateRuntimeFolder(&folder));
  EXPECT_EQ(runtime_.path() / "tlx-player", std::filesystem::path(folder));
  struct stat info {};
  ASSERT_EQ(0, stat(folder.c_str(), &info));
  // Only the owner may read, write or enter the folder. The 0777 mask drops the file-type bits of
  // st_mode before comparing.
  EXPECT_EQ(0700u, info.st_mode & 0777);

  // Open to others, or a link, it is refused, and so is every name in it.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(ERROR_ACCESS_DENIED, tlx::win32::CreateRuntimeFolder(&folder));
  // The same check guards mutex creation, so no name is made in a folder others can enter.
  EXPECT_EQ(nullptr, CreateMutexW(nullptr, FALSE, u"TlxPcApplication"));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  // The folder is removed so that a link can take its path.
  std::filesystem::remove_all(folder);
  TempFolder elsewhere;
  // A directory link at the expected path is refused as well.
  std::filesystem::create_directory_symlink(elsewhere.path(), folder);
  EXPECT_EQ(ERROR_ACCESS_DENIED, tlx::win32::CreateRuntimeFolder(&folder));

  // Without a runtime directory the folder is the user's in the temporary
  // folder.
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", elsewhere.path().c_str(), 1);
  // The fallback name carries the effective user id, so users sharing one TMPDIR get separate
  // folders.
  EXPECT_EQ(elsewhere.path().string() + "/tlx-player-" + std::to_string(geteuid()), tlx::win32::RuntimeFolder());
  // A relative XDG_RUNTIME_DIR is passed over just as an unset one is.
  setenv("XDG_RUNTIME_DIR", "relative", 1);
  EXPECT_EQ(elsewhere.path().string() + "/tlx-player-" + std::to_string(geteuid()), tlx::win32::RuntimeFolder());
  // TMPDIR is removed again, while XDG_RUNTIME_DIR is reset by the next test's SetUp.
  unsetenv("TMPDIR");
}

}  // namespace
