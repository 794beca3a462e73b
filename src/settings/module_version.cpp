/*
 * Builds, formats and parses the player's four-part version.
 */
#include "settings/module_version.h"

#include "settings/number_text.h"

namespace tlx::settings {

ModuleVersion CurrentModuleVersion() { return {TLX_MODULE_VERSION}; }

CString FormatModuleVersion(const ModuleVersion& version) {
  CString text;
  text.Format(u"%d.%d.%d.%d", version[0], version[1], version[2], version[3]);
  return text;
}

CString ShownVersion(const CString& recorded) {
  return recorded.IsEmpty() ? FormatModuleVersion(CurrentModuleVersion()) : recorded;
}

bool ParseModuleVersion(const CString& text, ModuleVersion& version) {
  ModuleVersion read{};
  const WCHAR* at = text;
  for (size_t part = 0; part < read.size(); ++part) {
    // Each later part must follow a dot at once, so "1.2 .3.4" fails, while ScanWideInt skips
    // blanks after the dot, so "1. 2.3.4" passes.
    if (part > 0 && *at++ != u'.') return false;
    at = ScanWideInt(at, &read[part]);
    if (at == nullptr) return false;
  }
  // The caller's version is written only on success, so a failed parse leaves it unchanged.
  version = read;
  return true;
}

}  // namespace tlx::settings
