/*
 * Checks CString: Format with wide and narrow arguments and Windows size prefixes, that a leading
 * U+FEFF or U+FFFE stays part of the text through every path, substring, search, trim and case
 * helpers, and LoadString from the resource chain a FixtureModule installs.
 */
#include <gtest/gtest.h>

#include <string>

#include "mfc/cstring.h"
#include "support/fixture_module.h"

namespace {

TEST(CStringText, FormatTakesWideAndNarrowTextAndWindowsWidths) {
  CString s;
  // %s takes wide text and %hs narrow text. %05.1f pads 3.14159 to "003.1", a width of five that
  // includes the point.
  s.Format(u"%s=%d, %hs %05.1f %ld %c %%", u"ch", -42, "utf8", 3.14159, 123456, u'Z');
  EXPECT_EQ(s, CString(u"ch=-42, utf8 003.1 123456 Z %"));
  // With a narrow format string, %s still takes wide text, and %-4s pads "é" on the right to four
  // characters.
  s.Format("%-4s|%3d|%x", u"\u00e9", 7, 255u);
  EXPECT_EQ(s, CString(u"\u00e9   |  7|ff"));
  // ToUtf8 encodes é as two bytes.
  EXPECT_EQ(s.ToUtf8(), "\xc3\xa9   |  7|ff");
}

// A leading U+FEFF or U+FFFE is a character of the program's text like any
// other, never a byte-order mark: every way wide text comes in keeps it.
TEST(CStringText, ALeadingFeffOrFffeStaysACharacterOfTheText) {
  for (const std::u16string text : {u"\ufffeCh 1", u"\ufeffCh 1", u"\ufffe", u"\ufeff\ufeffx"}) {
    SCOPED_TRACE(static_cast<int>(text[0]));
    const auto units = [](const CString& s) { return std::u16string(s.GetString()); };
    const CString s(text.c_str());
    EXPECT_EQ(units(s), text);
    EXPECT_EQ(s.Compare(text.c_str()), 0);
    EXPECT_EQ(s.CompareNoCase(text.c_str()), 0);
    // Find returns 1 because the text starts right after "<".
    EXPECT_EQ(CString((u"<" + text + u">").c_str()).Find(text.c_str()), 1);

    CString formatted;
    formatted.Format(u"%s", text.c_str());
    EXPECT_EQ(units(formatted), text);
    formatted.Format(u"[%ls|%-3s]", text.c_str(), u"a");
    EXPECT_EQ(units(formatted), u"[" + text + u"|a  ]");
    // Here the mark is in the format string itself, not in an argument.
    formatted.Format((text + u"%d").c_str(), 5);
    EXPECT_EQ(units(formatted), text + u"5");

    CString replaced(u"a-b");
    EXPECT_EQ(replaced.Replace(u"-", text.c_str()), 1);
    EXPECT_EQ(units(replaced), u"a" + text + u"b");
    EXPECT_EQ(replaced.Replace(text.c_str(), u"="), 1);
    EXPECT_EQ(units(replaced), u"a=b");
  }
}

TEST(CStringText, PiecesSearchesTrimAndCase) {
  CString s(u"  Channel 12 ");
  s.Trim();
  EXPECT_EQ(s, CString(u"Channel 12"));
  EXPECT_EQ(s.Left(4), CString(u"Chan"));
  EXPECT_EQ(s.Right(2), CString(u"12"));
  EXPECT_EQ(s.Mid(8), CString(u"12"));
  EXPECT_EQ(s.Mid(2, 3), CString(u"ann"));
  // A start past the end and a negative count both give an empty string, not an error.
  EXPECT_EQ(s.Mid(50), CString());
  EXPECT_EQ(s.Left(-1), CString());
  EXPECT_EQ(s.Find(u'n'), 3);
  // In "Channel" the n's are at 3 and 4, so searching from 4 finds the second one, which
  // ReverseFind also returns.
  EXPECT_EQ(s.Find(u'n', 4), 4);
  EXPECT_EQ(s.Find(u"12"), 8);
  EXPECT_EQ(s.Find(u'x'), -1);
  EXPECT_EQ(s.ReverseFind(u'n'), 4);
  EXPECT_EQ(CString(s).MakeUpper(), CString(u"CHANNEL 12"));
  EXPECT_EQ(CString(s).MakeLower(), CString(u"channel 12"));
  EXPECT_EQ(s.CompareNoCase(u"CHANNEL 12"), 0);
  EXPECT_NE(s.Compare(u"CHANNEL 12"), 0);
  EXPECT_LT(CString(u"a"), CString(u"b"));
  EXPECT_EQ(s.GetLength(), 10);
}

TEST(CStringText, LoadStringComesFromTheResourceChain) {
  CString s(u"kept");
  {
    tlx::resources::ModuleBuilder builder;
    builder.String(57344, "Player");
    mfc_test::FixtureModule fixtures(builder);
    EXPECT_TRUE(s.LoadString(57344));
    EXPECT_EQ(s, CString(u"Player"));
    // An unknown id returns FALSE and leaves the text as it was.
    EXPECT_FALSE(s.LoadString(1));
    EXPECT_EQ(s, CString(u"Player"));
  }
  // Once the fixture module is gone, the same id is no longer found.
  EXPECT_FALSE(s.LoadString(57344));
}

}  // namespace
