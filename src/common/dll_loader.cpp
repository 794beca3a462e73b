/*
 * Loads one DLL per loader object and holds it in a shared_ptr whose deleter calls FreeLibrary.
 * The module is freed on Unload, or when the last owner of the handle goes away. Symbol lookups go
 * through the held module.
 */
#include "common/tlx_pc_cmn_dll_loader.h"

#include <string>

#include "common/common_log.h"
#include "win32/synch.h"
#include "win32/text.h"

CTlxPcCmnDllLoader::~CTlxPcCmnDllLoader() = default;

bool CTlxPcCmnDllLoader::Load(const WCHAR* path) {
  if (path == nullptr) return false;
  // A second Load returns true and keeps the first module, whatever path it is given.
  if (IsLoaded()) return true;
  HMODULE module = LoadLibraryW(path);
  if (module == nullptr) {
    const std::string name = tlx::win32::NarrowText(path);
    const auto error = static_cast<unsigned>(GetLastError());
    // absence_ decides whether a failure is expected and only written to the debug log, or
    // reported on standard error.
    if (absence_ == Absence::kExpected) {
      tlx::common::DebugLog("%s is not on this system (error %u)", name.c_str(), error);
    } else {
      tlx::common::Log("cannot load %s (error %u)", name.c_str(), error);
    }
    return false;
  }
  module_ = std::shared_ptr<void>(module, [](void* held) { FreeLibrary(held); });
  return true;
}

void CTlxPcCmnDllLoader::Unload() { module_.reset(); }

FARPROC CTlxPcCmnDllLoader::GetProcAddress(const char* name) const {
  if (!IsLoaded() || name == nullptr) return nullptr;
  return ::GetProcAddress(module_.get(), name);
}
