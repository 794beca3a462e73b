// The resource inventory (outside/resources/inventory.tsv) as the tests that
// check what a piece of work authored read it.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <utility>

namespace tlx::test {

// Every row of the inventory at `path` by its id and type, with the whole
// line as the value; empty when the file cannot be read.
inline std::map<std::pair<std::string, std::string>, std::string> InventoryRows(const char* path) {
  std::ifstream file(path);
  std::map<std::pair<std::string, std::string>, std::string> rows;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t first = line.find('\t');
    const size_t second = line.find('\t', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    rows[{line.substr(0, first), line.substr(first + 1, second - first - 1)}] = line;
  }
  return rows;
}

}  // namespace tlx::test
