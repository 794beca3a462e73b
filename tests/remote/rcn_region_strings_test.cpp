// The remote control's own texts in the JP region's bundle as built: an
// input with no remote chosen is named in English and in Japanese.
#include <gtest/gtest.h>
#include <stdlib.h>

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

}  // namespace
