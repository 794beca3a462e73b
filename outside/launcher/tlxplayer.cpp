// tlxplayer: starts the player. It loads libTlxPcApplication.so from the
// folder the program itself lies in (never the current directory), finds its
// entry TlxPcApplicationWinMain and calls it as a program's entry, with the
// arguments as one wide command line (an argument holding a blank or a tab,
// or an empty one, in double quotes) and SW_SHOWNORMAL. It exits with the
// entry's result; a library or entry that cannot be found is told in one line
// on standard error and the exit status 1.
#include <dlfcn.h>
#include <limits.h>
#include <locale.h>
#include <uchar.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "app/tlx_pc_application.h"

namespace {

constexpr int kShowNormal = 1;  // SW_SHOWNORMAL
constexpr char kShellLibrary[] = "libTlxPcApplication.so";
constexpr char kEntry[] = "TlxPcApplicationWinMain";

// The folder of the running program, with its closing '/'; empty when it
// cannot be read.
std::string OwnFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return {};
  const std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

// The UTF-8 argument as UTF-16; a byte that starts no valid sequence becomes
// U+FFFD.
std::u16string Wide(const char* text, locale_t utf8) {
  const locale_t previous = uselocale(utf8);
  std::u16string wide;
  std::mbstate_t state{};
  const char* p = text;
  const char* end = text + std::strlen(text);
  while (p < end) {
    char16_t unit = 0;
    const size_t used = mbrtoc16(&unit, p, static_cast<size_t>(end - p), &state);
    if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2) || used == 0) {
      wide += u'\uFFFD';
      state = std::mbstate_t{};
      ++p;
      continue;
    }
    wide += unit;
    p += used;
    // A character beyond the first plane comes as two units: the second
    // follows without more input.
    if (unit >= 0xD800 && unit <= 0xDBFF &&
        mbrtoc16(&unit, p, static_cast<size_t>(end - p), &state) == static_cast<size_t>(-3)) {
      wide += unit;
    }
  }
  uselocale(previous);
  return wide;
}

std::u16string CommandLine(int argc, char** argv) {
  std::u16string line;
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += u' ';
    const std::u16string argument = utf8 != static_cast<locale_t>(0) ? Wide(argv[i], utf8) : std::u16string();
    const bool quoted = argument.empty() || argument.find_first_of(u" \t") != std::u16string::npos;
    if (quoted) line += u'"';
    line += argument;
    if (quoted) line += u'"';
  }
  if (utf8 != static_cast<locale_t>(0)) freelocale(utf8);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string library = OwnFolder() + kShellLibrary;
  void* shell = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (shell == nullptr) {
    std::fprintf(stderr, "tlxplayer: cannot load %s: %s\n", library.c_str(), dlerror());
    return 1;
  }
  auto* entry = reinterpret_cast<decltype(&TlxPcApplicationWinMain)>(dlsym(shell, kEntry));
  if (entry == nullptr) {
    std::fprintf(stderr, "tlxplayer: %s has no entry %s\n", library.c_str(), kEntry);
    return 1;
  }
  std::u16string line = CommandLine(argc, argv);
  return entry(shell, nullptr, line.data(), kShowNormal);
}
