#include "support/region_bundle.h"

#include "mfc/afxwin.h"
#include "mfc/resources.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"

namespace tlx::test {

// Loads the JP resource library and makes it the resource handle; the destructor restores the
// previous handle and frees the library, and both do nothing when the load failed.
RegionBundle::RegionBundle()
    : module_(TlxPcLoadResourceLibrary("TlxPcResourceJP.dll")), previous_(AfxGetResourceHandle()) {
  if (module_ == nullptr) return;
  AfxSetResourceHandle(module_);
  tlx::resources::InstallWindowResources();
}

RegionBundle::~RegionBundle() {
  if (module_ == nullptr) return;
  AfxSetResourceHandle(previous_);
  // With no earlier handle, the window layer's resource source is cleared as well.
  if (previous_ == nullptr) tlx::mfc::SetResourceSource(nullptr);
  TlxPcFreeResourceLibrary(module_);
}

}  // namespace tlx::test
