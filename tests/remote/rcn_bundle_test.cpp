// A region's data tables packed at build time into its bundle, as the
// region's own bundle takes them: a scrambled and a plain table read back
// through their readers line for line as their texts give them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rcn_table_lines.h"
#include "remote/data/rcn_set_text_reader.h"

extern "C" const unsigned char kRemoteTestBundle[];
extern "C" const size_t kRemoteTestBundle_size;

namespace {

class RcnBundle : public testing::Test {
 protected:
  void SetUp() override {
    module_ = TlxPcLoadResourceBundle(kRemoteTestBundle, kRemoteTestBundle_size);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { TlxPcFreeResourceLibrary(module_); }

  HINSTANCE module_ = nullptr;
};

TEST_F(RcnBundle, AScrambledTableReadsBackThroughTheScrambledReaderOnly) {
  const std::vector<std::string> expected =
      sourceLines(std::filesystem::path(TLX_REMOTE_TABLES) / "scrambled/TLXPC_RCN_SET_FILE/7001.txt");
  ASSERT_EQ(expected.size(), 4u);
  RcnSetTextReader scrambled;
  EXPECT_EQ(tableLines(module_, "TLXPC_RCN_SET_FILE", 7001, scrambled), expected);
  RcnTextReader plain;
  EXPECT_NE(tableLines(module_, "TLXPC_RCN_SET_FILE", 7001, plain), expected);
}

TEST_F(RcnBundle, APlainTableReadsBackThroughThePlainReader) {
  const std::vector<std::string> expected =
      sourceLines(std::filesystem::path(TLX_REMOTE_TABLES) / "plain/TLXPC_SETUP_SET_FILE/7002.txt");
  ASSERT_EQ(expected.size(), 3u);
  RcnTextReader plain;
  EXPECT_EQ(tableLines(module_, "TLXPC_SETUP_SET_FILE", 7002, plain), expected);
  // The bundle's own source folder comes with the tables.
  WCHAR text[16];
  EXPECT_EQ(LoadStringW(module_, 7000, text, 16), 6);
  EXPECT_EQ(FindResource(module_, MAKEINTRESOURCE(7002), "TLXPC_RCN_SET_FILE"), nullptr);
}

}  // namespace
