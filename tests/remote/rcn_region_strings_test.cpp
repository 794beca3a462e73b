// The remote control's own texts in the JP region's bundle as built: an
// input with no remote chosen is named in English and in Japanese, and the
// messages other windows show too read right wherever they show.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "remote/data/rcn_kind_table.h"
#include "remote/data/utf_text.h"
#include "resources/tlx_pc_resource.h"

namespace {

TEST(RegionStrings, TheInputsWithoutARemoteInBothLanguages) {
  const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
  ASSERT_NE(nullptr, region);
  AfxSetResourceHandle(region);
  struct Case {
    const char* language;
    UINT id;
    const char* text;
  };
  const Case cases[] = {{"1033", 21109, "Video 1"}, {"1033", 21110, "Video 2"},
                        {"1041", 21109, "ビデオ1"}, {"1041", 21110, "ビデオ2"}};
  for (const Case& c : cases) {
    setenv("TLX_UI_LANGUAGE", c.language, 1);
    EXPECT_EQ(c.text, tlxUtf8Of(tlxRcnLoadString(static_cast<int>(c.id)))) << c.language << " " << c.id;
  }
  unsetenv("TLX_UI_LANGUAGE");
  AfxSetResourceHandle(nullptr);
  TlxPcFreeResourceLibrary(region);
}

// The state the inventory gives each id.
std::map<std::string, std::string> InventoryStates() {
  std::map<std::string, std::string> states;
  std::ifstream in(TLX_INVENTORY);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() == 6) states[fields[0]] = fields[5];
  }
  return states;
}

bool Holds(const std::string& text, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

TEST(RegionStrings, TheSharedMessagesReadRightWhereverTheyShow) {
  const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
  ASSERT_NE(nullptr, region);
  AfxSetResourceHandle(region);
  const std::map<std::string, std::string> states = InventoryStates();
  // Words that would tie a text to one window.
  const std::vector<std::string> windows = {"window", "dialog", "page", "screen", "list", "wizard", "settings",
                                            "ウィンドウ", "ダイアログ", "画面", "ページ", "一覧", "ウィザード", "設定"};
  struct Language {
    const char* id;
    std::vector<std::string> memory;     // words of a shortage of memory
    std::vector<std::string> specific;   // words of a remote or a registration
  };
  const Language languages[] = {
      {"1033", {"memory"}, {"remote", "regist", "name", "password", "address"}},
      {"1041", {"メモリー"}, {"リモコン", "登録", "名前", "パスワード", "アドレス"}},
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.id);
    setenv("TLX_UI_LANGUAGE", language.id, 1);
    // The base station did not answer; learning could not start or stop; no
    // remote matches: the remote windows, the wizard's search page and (the
    // first) the panel's failed connection show them.
    for (int id : {20882, 22264, 22256}) {
      const std::string text = tlxUtf8Of(tlxRcnLoadString(id));
      EXPECT_FALSE(text.empty() || text == "[" + std::to_string(id) + "]") << id;
      EXPECT_EQ(states.at(std::to_string(id)), "authored") << id;
      EXPECT_FALSE(Holds(text, windows)) << id << ": " << text;
    }
    // A required entry is empty: the name dialog shows it for an empty
    // remote name, the settings and the wizard for their entries.
    const std::string required = tlxUtf8Of(tlxRcnLoadString(20932));
    EXPECT_EQ(states.at("20932"), "authored");
    EXPECT_FALSE(Holds(required, language.specific)) << required;
    EXPECT_FALSE(Holds(required, windows)) << required;
    // Short of memory: a failed capture here, the shell's notice there.
    const std::string memory = tlxUtf8Of(tlxRcnLoadString(20945));
    EXPECT_TRUE(Holds(memory, language.memory)) << memory;
    EXPECT_FALSE(Holds(memory, windows)) << memory;
  }
  unsetenv("TLX_UI_LANGUAGE");
  AfxSetResourceHandle(nullptr);
  TlxPcFreeResourceLibrary(region);
}

}  // namespace
