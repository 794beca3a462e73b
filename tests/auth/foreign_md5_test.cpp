// The library's own MD5 calls stay inside it. The window system's libraries
// bring libbsd (or libmd) into the player's process before the link library
// loads this one at run time, and their MD5Init, MD5Update and MD5Final,
// which keep a context of another shape, must not take the library's calls.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <linux/limits.h>
#include <unistd.h>

#include <string>

#include "identity_fixture.h"
#include "auth/tlx_authentication.h"

namespace {

std::string ProgramFolder() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string exe(path, length > 0 ? static_cast<size_t>(length) : 0);
  return exe.substr(0, exe.rfind('/'));
}

TEST(ForeignMd5, LoadedAfterLibbsdTheLibraryKeepsItsOwnDigest) {
  void* bsd = dlopen("libbsd.so.0", RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(bsd, nullptr) << dlerror();
  ASSERT_NE(dlsym(bsd, "MD5Init"), nullptr);
  void* auth = dlopen((ProgramFolder() + "/libTlxAuthentication.so").c_str(), RTLD_NOW);
  ASSERT_NE(auth, nullptr) << dlerror();
  auto registerIdentity = reinterpret_cast<bool (*)(const TLX_SYSINFO_RECORD*)>(dlsym(auth, "TlxRavixSysInfoRegister"));
  auto getKey = reinterpret_cast<int (*)(char*)>(dlsym(auth, "TlxRavixGetAKS"));
  ASSERT_NE(registerIdentity, nullptr);
  ASSERT_NE(getKey, nullptr);
  const TLX_SYSINFO_RECORD identity = tlx::test::TestIdentity();
  ASSERT_TRUE(registerIdentity(&identity));
  char key[33] = {};
  ASSERT_EQ(getKey(key), 0);
  EXPECT_STREQ(key, "32b2ce0910c9ba9b4d284a4d3ebbd5ed");
}

}  // namespace
