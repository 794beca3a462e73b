/*
 * Keeps the settings' dialog table in use: the built entries unless a caller installed a table of
 * its own.
 */
#include "settings/setup_windows.h"

#include "settings/first_regist_dlg.h"
#include "settings/setup_main_dlg.h"

namespace {

// The settings window and the first-registration dialog.
const STLXPC_SETUP_WINDOWS g_built{TlxPcSetUpRunMainDlg, TlxPcSetUpRunFirstRegistDlg};
const STLXPC_SETUP_WINDOWS* g_installed = nullptr;

}  // namespace

const STLXPC_SETUP_WINDOWS& TlxPcSetUpGetWindows() { return g_installed != nullptr ? *g_installed : g_built; }

const STLXPC_SETUP_WINDOWS* TlxPcSetUpSetWindows(const STLXPC_SETUP_WINDOWS* table) {
  const STLXPC_SETUP_WINDOWS* previous = g_installed;
  // Only the pointer is kept, so an installed table must outlive its time in use.
  g_installed = table;
  return previous;
}
