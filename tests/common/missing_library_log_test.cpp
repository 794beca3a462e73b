// Where a library that cannot be loaded is reported: the Windows system
// libraries, which are never there on this system, go to the common
// library's debug log only; any other goes to standard error. A program of
// its own: the debug log is opened with the process's first line, which
// must find the folder already set.
#include <gtest/gtest.h>

#include <string>

#include "common/tlx_pc_cmn_dll_loader.h"
#include "common/tlx_pc_cmn_dwm_api_dll.h"
#include "common/tlx_pc_cmn_ms_installer.h"
#include "support/debug_log_folder.h"

namespace {

TEST(MissingLibraryLog, ExpectedAbsencesGoToTheDebugLogOnly) {
  const tlx::test::DebugLogFolder logs;
  testing::internal::CaptureStderr();
  CTlxPcCmnDwmApiDll composition;
  EXPECT_FALSE(composition.Load());
  const CTlxPcCmnMsInstaller installer(u"{00000000-0000-0000-0000-000000000000}");
  CTlxPcCmnDllLoader plugin;
  EXPECT_FALSE(plugin.Load(u"libNoSuchModule.so"));
  const std::string terminal = testing::internal::GetCapturedStderr();

  EXPECT_EQ(terminal.find("dwmapi"), std::string::npos) << terminal;
  EXPECT_EQ(terminal.find("msi.dll"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("TlxPcCommon: cannot load libNoSuchModule.so (error "), std::string::npos) << terminal;

  const std::string log = logs.Read("TlxPcCommonDbg.log");
  EXPECT_NE(log.find("dwmapi.dll is not on this system (error 126)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("msi.dll is not on this system (error 126)\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("libNoSuchModule"), std::string::npos) << log;
}

}  // namespace
