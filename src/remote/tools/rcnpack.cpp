// rcnpack: packs a UTF-8 text into a region data table.
//
//   rcnpack [--plain] [--language <lang>] <source text> <bundle folder> <resource type> <id>
//
// writes <bundle folder>/<resource type>/<id>.bin, or with a language (a
// decimal language id) the table's form in that language,
// <bundle folder>/<resource type>/<lang>/<id>.bin: the text (given a final
// line break when it has none) as UTF-16LE without a byte-order mark, then
// Base64 with CR LF after every 76 characters, then, unless --plain, the
// character scramble whose running value starts at the table's byte length.
// The preset remote database's tables are scrambled; the settings' TV channel
// tables are plain.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "remote/data/rcn_pack.h"

namespace {

// Sources are small hand-written tables; anything larger is a mistake.
constexpr std::uintmax_t kMaxSource = 16 * 1024 * 1024;

int fail(const std::string& message) {
  std::fprintf(stderr, "rcnpack: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool scrambled = true;
  if (!args.empty() && args.front() == "--plain") {
    scrambled = false;
    args.erase(args.begin());
  }
  std::string language;
  if (args.size() >= 2 && args.front() == "--language") {
    language = args[1];
    args.erase(args.begin(), args.begin() + 2);
    if (language.empty() || language.size() > 5 || language.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(language) == 0 || std::stoul(language) > 0xFFFF) {
      return fail("the language must be a decimal language id");
    }
  }
  if (args.size() != 4) {
    return fail("usage: rcnpack [--plain] [--language <lang>] <source text> <bundle folder> <resource type> <id>");
  }
  const std::filesystem::path source = args[0];
  const std::string& type = args[2];
  const std::string& id = args[3];
  if (type.empty() || id.empty() || type.find_first_of("/\\") != std::string::npos ||
      id.find_first_of("/\\") != std::string::npos) {
    return fail("the resource type and id must be plain names");
  }
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(source, error);
  if (error) return fail("cannot read " + source.string() + ": " + error.message());
  if (size > kMaxSource) return fail(source.string() + " is larger than 16 MiB");
  std::ifstream in(source, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return fail("cannot read " + source.string());
  std::string table;
  if (!tlxRcnPackText(text, scrambled, table)) return fail(source.string() + " is not valid UTF-8 text");
  std::filesystem::path folder = std::filesystem::path(args[1]) / type;
  if (!language.empty()) folder /= language;
  std::filesystem::create_directories(folder, error);
  if (error) return fail("cannot make " + folder.string() + ": " + error.message());
  const std::filesystem::path target = folder / (id + ".bin");
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(table.data(), static_cast<std::streamsize>(table.size()));
  out.close();
  if (!out) return fail("cannot write " + target.string());
  return 0;
}
