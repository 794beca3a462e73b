// A user-remote program for the tests: writes the number of its arguments
// (its own path included) to a file named as itself with ".started" added.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::FILE* marker = std::fopen((std::string(argv[0]) + ".started").c_str(), "w");
  if (marker == nullptr) return 1;
  std::fprintf(marker, "%d\n", argc);
  std::fclose(marker);
  return 0;
}
