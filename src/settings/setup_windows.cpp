#include "settings/setup_windows.h"

namespace {

// No dialog of the settings is built yet.
const STLXPC_SETUP_WINDOWS g_built;
const STLXPC_SETUP_WINDOWS* g_installed = nullptr;

}  // namespace

const STLXPC_SETUP_WINDOWS& TlxPcSetUpGetWindows() { return g_installed != nullptr ? *g_installed : g_built; }

const STLXPC_SETUP_WINDOWS* TlxPcSetUpSetWindows(const STLXPC_SETUP_WINDOWS* table) {
  const STLXPC_SETUP_WINDOWS* previous = g_installed;
  g_installed = table;
  return previous;
}
