// A user-remote plug-in library for the tests: its entries and its loading
// and unloading each append a line to the file $TLX_TEST_PLUGIN_LOG.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

void Note(const char* format, ...) {
  const char* path = std::getenv("TLX_TEST_PLUGIN_LOG");
  if (path == nullptr) return;
  std::FILE* log = std::fopen(path, "a");
  if (log == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(log, format, arguments);
  va_end(arguments);
  std::fputc('\n', log);
  std::fclose(log);
}

__attribute__((constructor)) void Loaded() { Note("loaded"); }
__attribute__((destructor)) void Unloaded() { Note("unloaded"); }

}  // namespace

extern "C" __attribute__((visibility("default"))) int UROpen(int x, int y) {
  Note("UROpen %d %d", x, y);
  return 1;
}

extern "C" __attribute__((visibility("default"))) int URClose() {
  Note("URClose");
  return 1;
}

extern "C" __attribute__((visibility("default"))) int URGetPos(int* x, int* y) {
  Note("URGetPos");
  *x = 321;
  *y = 654;
  return 1;
}
