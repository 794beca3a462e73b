#include "app/shell_seams.h"

#include <cstdio>
#include <utility>

#include "mfc/shell.h"

namespace {

TlxAppVersionReader g_versionReader;
TlxAppRelauncher g_relauncher;

BOOL bBuildVersion(CString& version) {
  char text[48];
  std::snprintf(text, sizeof(text), "%d.%d.%d.%d", TLX_APP_VERSION_MAJOR, TLX_APP_VERSION_MINOR,
                TLX_APP_VERSION_PATCH, TLX_APP_VERSION_TWEAK);
  version = CString(text);
  return TRUE;
}

}  // namespace

TlxAppVersionReader TlxAppSetVersionReader(TlxAppVersionReader reader) {
  return std::exchange(g_versionReader, std::move(reader));
}

TlxAppRelauncher TlxAppSetRelauncher(TlxAppRelauncher relauncher) {
  return std::exchange(g_relauncher, std::move(relauncher));
}

BOOL bTlxAppReadVersion(CString& version) { return g_versionReader ? g_versionReader(version) : bBuildVersion(version); }

bool bTlxAppRelaunch(const CString& program) {
  return g_relauncher ? g_relauncher(program) : tlx::mfc::StartDetachedProgram(program.qstring(), {});
}
