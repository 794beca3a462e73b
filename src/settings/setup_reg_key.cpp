#include "settings/tlx_pc_setup_reg_key.h"

#include "common/tlx_pc_cmn_region.h"

namespace {

// The root every settings key is opened under, for as long as the library
// is loaded.
CTlxPcCmnRegKey g_currentUser(HKEY_CURRENT_USER);

}  // namespace

CTlxPcCmnRegKey* pOpenSetUpRegKey() {
  CString path;
  TlxPcCmnGetRegistryPath(path);
  return g_currentUser.CreateKey(path);
}
