// The panel's messages and progress texts in the JP region's bundle as the
// build makes it, in English and in Japanese, and their inventory rows. Each
// text says what it is about in both languages; a question or a progress
// text reads as one.
#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>
#include <fstream>
#include <string>

#include "messages/tlx_pc_message.h"
#include "mfc/resources.h"
#include "resources/tlx_pc_resource.h"
#include "support/gui_app.h"

namespace {

struct Text {
  UINT id;
  const char* english;     // a phrase the English text holds
  const char16_t* japanese;  // one the Japanese text holds
  const char* users;       // the inventory's users
};

// Messages end with a full stop (a question with its mark); progress texts
// with an ellipsis.
const Text kTexts[] = {
    {20873, "Connecting to the base station", u"接続しています", "panel"},
    {20874, "registration", u"登録を確認", "panel"},
    {20875, "picture", u"映像", "panel"},
    {20946, "Disconnecting", u"切断しています", "panel"},
    {20878, "Could not connect", u"接続できません", "panel"},
    {20880, "not registered", u"登録されていない", "panel"},
    {20882, "did not answer", u"応答がありません", "panel,remote"},
    {20883, "in use by another player", u"ほかのプレーヤー", "panel"},
    {20884, "busy with another connection", u"ほかの接続", "panel"},
    {20885, "could not start the stream", u"送信を開始できません", "panel"},
    {20887, "Registration with the base station failed", u"登録に失敗", "panel"},
    {20888, "does not work with this version", u"対応していません", "panel"},
    {20889, "does not answer", u"応答しません", "panel"},
    {20890, "Disconnect from the base station?", u"切断しますか", "panel"},
    {20892, "The connection to the base station", u"接続が切れた", "panel"},
    {20907, "not in registration mode", u"登録モード", "panel"},
    {20921, "settings could not be read or stored", u"設定を読み込め", "panel,wizard"},
    {22265, "No remote control", u"リモコン", "panel"},
    {22467, "movie file could not be played", u"再生できません", "panel,wizard"},
};

QString Message(UINT id, const char* language) {
  setenv("TLX_UI_LANGUAGE", language, 1);
  CString text;
  bTlxPcGetMessage(id, text);
  unsetenv("TLX_UI_LANGUAGE");
  return QString::fromUtf16(text.GetString(), text.GetLength());
}

bool Progress(const QString& english) { return english.endsWith("..."); }

TEST(PanelStrings, TheTextsReadInBothLanguagesOfTheBundle) {
  mfc_test::EnsureApp();
  const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
  ASSERT_NE(region, nullptr);
  const HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(region);
  for (const Text& t : kTexts) {
    SCOPED_TRACE(t.id);
    const QString english = Message(t.id, "1033");
    const QString japanese = Message(t.id, "1041");
    EXPECT_TRUE(english.contains(t.english)) << english.toStdString();
    for (QChar c : english) EXPECT_LT(c.unicode(), 0x80);
    EXPECT_LE(english.size(), 160);
    EXPECT_TRUE(english.endsWith(".") || english.endsWith("?"));
    EXPECT_TRUE(japanese.contains(QString::fromUtf16(t.japanese))) << japanese.toStdString();
    if (Progress(english)) {
      EXPECT_TRUE(japanese.endsWith(u"…"));
    } else {
      EXPECT_TRUE(japanese.endsWith(english.endsWith("?") ? u"？" : u"。"));
    }
  }
  AfxSetResourceHandle(previous);
  TlxPcFreeResourceLibrary(region);
}

TEST(PanelStrings, TheInventoryHasThemAuthored) {
  std::ifstream inventory(TLX_INVENTORY);
  ASSERT_TRUE(inventory.good());
  size_t found = 0;
  for (std::string line; std::getline(inventory, line);) {
    for (const Text& t : kTexts) {
      if (line.rfind(std::to_string(t.id) + "\t", 0) != 0) continue;
      EXPECT_EQ(line, std::to_string(t.id) + "\tstring\tregion\t" + t.users + "\t\tauthored");
      ++found;
    }
  }
  EXPECT_EQ(found, std::size(kTexts));
}

}  // namespace
