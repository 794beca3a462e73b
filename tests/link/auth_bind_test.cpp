// Binding the authentication library, and the module search under it. The
// tests run in this order in one process: a library that binds stays bound.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "link/config/tlx_auth_fns.h"
#include "link/config/tlx_module.h"
#include "link_env_support.h"
#include "support/child_process.h"

namespace tlx::link {
namespace {

using tlx::test::TempFolder;

// True when the process holds the stub module of that file name.
bool Loaded(const char* file) {
  // RTLD_NOLOAD only looks for a module already in the process and never loads one. The dlclose
  // drops the reference this dlopen added.
  void* module = dlopen((std::filesystem::path(LINK_STUB_FOLDER) / file).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module != nullptr) dlclose(module);
  return module != nullptr;
}

// With no library to bind, each wrapper returns its own unbound value, -1 or 0, or an empty string
// for those returning text.
TEST(AuthBind, WithoutALibraryEveryWrapperAnswersUnboundAndTriesAgain) {
  test::UseTestEnvironment();
  setenv("TLX_AUTH_MODULE", "NoSuchAuthentication.dll", 1);
  char out[64] = {};
  const struct {
    const char* name;
    std::function<long long()> call;
    long long unbound;
  } cases[] = {
      {"registration", [] { return tlxAuthRegistration("1", "a", "h", 1, 0, 0); }, -1},
      {"reg value", [] { return static_cast<long long>(tlxAuthGetRegValue("key").size()); }, 0},
      {"init", [] { return tlxAuthInit(); }, 0},
      {"authentication", [] { return tlxAuthAuthentication(3, "h", 1, 0); }, 0},
      {"aks", [&] { return tlxAuthGetAKS(out); }, -1},
      {"password", [&] { return tlxAuthMakePassword(out, sizeof out, "n"); }, -1},
      {"base type", [] { return tlxAuthGetBaseType(); }, 0},
      {"codec type", [] { return tlxAuthGetCodecType(); }, 0},
      {"scaling", [] { return tlxAuthGetScalingMode(); }, 0},
      {"base id", [] { return static_cast<long long>(tlxAuthGetBaseId().size()); }, 0},
      {"request", [] { return tlxAuthRequestAuthentication("h", 1, "GET", "/"); }, 0},
      {"register", [] { return (tlxAuthSysInfoRegister(nullptr), 0); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The attempt count is read before each call, so one search per call shows that a failed bind
    // is not remembered.
    const int attempts = tlxModuleLoadAttempts();
    EXPECT_EQ(c.unbound, c.call());
    EXPECT_EQ(attempts + 1, tlxModuleLoadAttempts()) << "each call searches again";
  }
}

TEST(AuthBind, ALibraryWithoutARequiredFunctionDoesNotBind) {
  test::UseTestEnvironment();
  // The stub lacks the AKS function, which binding requires.
  setenv("TLX_AUTH_MODULE", "TlxAuthStubNoAks.dll", 1);
  EXPECT_FALSE(tlxAuthBind());
  EXPECT_FALSE(Loaded("libTlxAuthStubNoAks.so")) << "unloaded after the failed bind";
  // Even with null arguments the wrapper answers unbound, -1, without using its pointer.
  EXPECT_EQ(-1, tlxAuthMakePassword(nullptr, 0, nullptr));
}

TEST(AuthBind, ALibraryWithoutAnOptionalFunctionBinds) {
  test::UseTestEnvironment();
  setenv("TLX_AUTH_MODULE", "TlxAuthStubNoBaseId.dll", 1);
  ASSERT_TRUE(tlxAuthBind());
  // The missing optional function reads as an empty base id, while the others work; the stub gives
  // base type 7.
  EXPECT_EQ("", tlxAuthGetBaseId());
  EXPECT_EQ(7, tlxAuthGetBaseType());
  // Bound for good: another name is not looked at again.
  const int attempts = tlxModuleLoadAttempts();
  setenv("TLX_AUTH_MODULE", "NoSuchAuthentication.dll", 1);
  // Once bound, a new module name starts no search, so the attempt count stays the same.
  EXPECT_TRUE(tlxAuthBind());
  EXPECT_EQ(attempts, tlxModuleLoadAttempts());
}

TEST(ModuleSearch, TheFoldersAfterTheNameAsGivenWithoutChangingTheCurrentDirectory) {
  test::UseTestEnvironment();
  TempFolder root;
  const std::filesystem::path stub = std::filesystem::path(LINK_STUB_FOLDER) / "libTlxAuthStub.so";
  const std::filesystem::path work = root.path() / "a" / "b" / "c";
  std::filesystem::create_directories(work);
  const struct {
    const char* name;
    std::filesystem::path folder;
  } cases[] = {
      {"SearchWinRavix.dll", work / "WinRavix"},
      {"SearchRelease.dll", root.path() / "Ravix" / "bin" / "Release"},
      {"SearchCommon.dll", root.path() / "common" / "Marovi" / "WinRavix"},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(c.folder);
    // The name loses its 4-character extension and gains the shared-library form:
    // "SearchWinRavix.dll" becomes "libSearchWinRavix.so".
    const std::string file = "lib" + std::string(c.name, std::strlen(c.name) - 4) + ".so";
    std::filesystem::copy_file(stub, c.folder / file);
  }
  // CommonProgramFiles points at root/common, the base of the third case's folder.
  setenv("CommonProgramFiles", (root.path() / "common").c_str(), 1);
  const auto previous = std::filesystem::current_path();
  // The current directory becomes a/b/c, so the first case's WinRavix folder lies directly below
  // it.
  std::filesystem::current_path(work);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tlxModule module;
    EXPECT_TRUE(tlxLoadModule(module, c.name));
    EXPECT_NE(nullptr, module.entry("TlxRavixAuthInit"));
  }
  // Two threads searching at once, each through every folder, leave the
  // current directory where it was.
  const auto search = [] {
    for (int i = 0; i < 20; ++i) {
      tlxModule module;
      EXPECT_FALSE(tlxLoadModule(module, "NoSuchModule.dll"));
    }
  };
  std::thread first(search), second(search);
  first.join();
  second.join();
  // Both threads searched every folder, yet the current directory is still work.
  EXPECT_EQ(work, std::filesystem::current_path());
  std::filesystem::current_path(previous);
  unsetenv("CommonProgramFiles");
  tlxModule none;
  // With the directory restored and the variable unset, no folder holds that stub any longer.
  EXPECT_FALSE(tlxLoadModule(none, "SearchWinRavix.dll"));
  // A module that failed to load answers createInstance with REGDB_E_CLASSNOTREG.
  EXPECT_EQ(REGDB_E_CLASSNOTREG, none.createInstance(IID_IUnknown, IID_IUnknown, nullptr));
}

}  // namespace
}  // namespace tlx::link
