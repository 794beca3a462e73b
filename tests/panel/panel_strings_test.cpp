// The panel's messages in the JP region's bundle as the build makes it: the
// texts the panel shows, in English and in Japanese, and their inventory
// rows.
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

// The lost connection and an input without a remote control.
constexpr UINT kPanelMessages[] = {20892, 22265};

QString Message(UINT id, const char* language) {
  setenv("TLX_UI_LANGUAGE", language, 1);
  CString text;
  bTlxPcGetMessage(id, text);
  unsetenv("TLX_UI_LANGUAGE");
  return QString::fromUtf16(text.GetString(), text.GetLength());
}

TEST(PanelStrings, TheMessagesReadInBothLanguagesOfTheBundle) {
  mfc_test::EnsureApp();
  const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
  ASSERT_NE(region, nullptr);
  const HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(region);
  for (UINT id : kPanelMessages) {
    const QString english = Message(id, "1033");
    const QString japanese = Message(id, "1041");
    EXPECT_TRUE(english.startsWith(id == 20892 ? "The connection to the base station" : "No remote control"))
        << id << " " << english.toStdString();
    for (QChar c : english) EXPECT_LT(c.unicode(), 0x80) << id;
    EXPECT_TRUE(japanese.contains(id == 20892 ? u"ベースステーション" : u"リモコン")) << id;
    EXPECT_TRUE(japanese.endsWith(u"。")) << id;
    EXPECT_LE(english.size(), 160) << id;
  }
  AfxSetResourceHandle(previous);
  TlxPcFreeResourceLibrary(region);
}

TEST(PanelStrings, TheInventoryHasThemAuthored) {
  std::ifstream inventory(TLX_INVENTORY);
  ASSERT_TRUE(inventory.good());
  int found = 0;
  for (std::string line; std::getline(inventory, line);) {
    for (UINT id : kPanelMessages) {
      if (line.rfind(std::to_string(id) + "\t", 0) != 0) continue;
      EXPECT_EQ(line, std::to_string(id) + "\tstring\tregion\tpanel\t\tauthored");
      ++found;
    }
  }
  EXPECT_EQ(found, 2);
}

}  // namespace
