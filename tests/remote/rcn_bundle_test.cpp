// A region's data tables packed at build time into its bundle, as the
// region's own bundle takes them: a scrambled and a plain table read back
// through their readers line for line as their texts give them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "remote/data/rcn_set_text_reader.h"
#include "remote/data/utf_text.h"
#include "resources/tlx_pc_resource.h"

extern "C" const unsigned char kRemoteTestBundle[];
extern "C" const size_t kRemoteTestBundle_size;

namespace {

// The non-empty lines of a table's source text.
std::vector<std::string> sourceLines(const std::string& path) {
  std::ifstream in(std::string(TLX_REMOTE_TABLES) + "/" + path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The lines a reader gives for table `id` of `type` in `module`.
std::vector<std::string> tableLines(HINSTANCE module, const char* type, UINT id, RcnTextReader& reader) {
  HRSRC found = FindResource(module, MAKEINTRESOURCE(id), type);
  EXPECT_NE(found, nullptr);
  if (found == nullptr) return {};
  EXPECT_TRUE(reader.tlxRcnLoadText(SizeofResource(module, found), LockResource(LoadResource(module, found))));
  std::vector<std::string> lines;
  std::u16string line;
  for (int guard = 0; guard < 100; ++guard) {
    const int result = reader.tlxRcnGetLine(line);
    if (line.empty()) break;
    lines.push_back(tlxUtf8Of(line));
    if (result == 0) break;
  }
  return lines;
}

class RcnBundle : public testing::Test {
 protected:
  void SetUp() override {
    module_ = TlxPcLoadResourceBundle(kRemoteTestBundle, kRemoteTestBundle_size);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { TlxPcFreeResourceLibrary(module_); }

  HINSTANCE module_ = nullptr;
};

}  // namespace

TEST_F(RcnBundle, AScrambledTableReadsBackThroughTheScrambledReaderOnly) {
  const std::vector<std::string> expected = sourceLines("scrambled/TLXPC_RCN_SET_FILE/7001.txt");
  ASSERT_EQ(expected.size(), 4u);
  RcnSetTextReader scrambled;
  EXPECT_EQ(tableLines(module_, "TLXPC_RCN_SET_FILE", 7001, scrambled), expected);
  RcnTextReader plain;
  EXPECT_NE(tableLines(module_, "TLXPC_RCN_SET_FILE", 7001, plain), expected);
}

TEST_F(RcnBundle, APlainTableReadsBackThroughThePlainReader) {
  const std::vector<std::string> expected = sourceLines("plain/TLXPC_SETUP_SET_FILE/7002.txt");
  ASSERT_EQ(expected.size(), 3u);
  RcnTextReader plain;
  EXPECT_EQ(tableLines(module_, "TLXPC_SETUP_SET_FILE", 7002, plain), expected);
  // The bundle's own source folder comes with the tables.
  WCHAR text[16];
  EXPECT_EQ(LoadStringW(module_, 7000, text, 16), 6);
  EXPECT_EQ(FindResource(module_, MAKEINTRESOURCE(7002), "TLXPC_RCN_SET_FILE"), nullptr);
}
