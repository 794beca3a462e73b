#include "settings/setup_windows.h"

#include "settings/setup_main_dlg.h"

namespace {

// The settings window; the first-registration dialog is not built yet.
const STLXPC_SETUP_WINDOWS g_built{TlxPcSetUpRunMainDlg, {}};
const STLXPC_SETUP_WINDOWS* g_installed = nullptr;

}  // namespace

const STLXPC_SETUP_WINDOWS& TlxPcSetUpGetWindows() { return g_installed != nullptr ? *g_installed : g_built; }

const STLXPC_SETUP_WINDOWS* TlxPcSetUpSetWindows(const STLXPC_SETUP_WINDOWS* table) {
  const STLXPC_SETUP_WINDOWS* previous = g_installed;
  g_installed = table;
  return previous;
}
