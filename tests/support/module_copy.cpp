/*
 * Copies a module into a test's folder and adds the libav log library from the program folder
 * unless one is already there.
 */
#include "support/module_copy.h"

#include "support/child_process.h"

namespace tlx::test {

void CopyModule(const std::filesystem::path& module, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::copy_file(module, folder / module.filename());
  fs::copy_file(ProgramFolder() / "libtlxavlog.so", folder / "libtlxavlog.so", fs::copy_options::skip_existing);
}

}  // namespace tlx::test
