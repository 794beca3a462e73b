// The shell's entry: the command line's options, then the application run by
// the window layer as if the library were the program.
#include <string>

#include "app/application_app.h"
#include "app/command_line.h"
#include "app/tlx_pc_application.h"
#include "common/tlx_pc_cmn_region.h"
#include "resources/module_builder.h"
#include "win32/modules.h"

// The window layer runs the application with the launcher's program path as
// its only argument, so no option of the player's command line reaches Qt.
int TlxPcApplicationWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPWSTR commandLine, int /*showCommand*/) {
  STLXAPP_COMMAND_LINE options;
  vParseCommandLine(commandLine, options);
  if (options.szLanguage[0] != 0) TlxPcCmnSetLanguageMode(options.szLanguage);

  tlx::resources::InstallWindowResources();
  CTlxPcApplicationApp app;
  std::string program = tlx::win32::ExecutablePath();
  char* argv[] = {program.data(), nullptr};
  return AfxWinMain(1, argv);
}
