// A region data table read back line by line through a reader, and the
// lines of the text it was packed from, for the tests that compare the two.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "remote/data/utf_text.h"
#include "remote_data/rcn_text_reader.h"
#include "resources/tlx_pc_resource.h"

// The non-empty lines of the text file `path`.
inline std::vector<std::string> sourceLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The lines `reader` gives for table `id` of `type` in `module`.
inline std::vector<std::string> tableLines(HINSTANCE module, const char* type, UINT id, RcnTextReader& reader) {
  HRSRC found = FindResource(module, MAKEINTRESOURCE(id), type);
  EXPECT_NE(found, nullptr) << id;
  if (found == nullptr) return {};
  EXPECT_TRUE(reader.tlxRcnLoadText(SizeofResource(module, found), LockResource(LoadResource(module, found))));
  std::vector<std::string> lines;
  std::u16string line;
  for (int guard = 0; guard < 10000; ++guard) {
    const int result = reader.tlxRcnGetLine(line);
    if (line.empty()) break;
    lines.push_back(tlxUtf8Of(line));
    if (result == 0) break;
  }
  return lines;
}
