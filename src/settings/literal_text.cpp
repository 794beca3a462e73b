/*
 * Doubles the ampersands in a copy; the given text is unchanged.
 */
#include "settings/literal_text.h"

namespace tlx::settings {

CString LiteralText(const CString& text) {
  CString literal = text;
  literal.Replace(u"&", u"&&");
  return literal;
}

}  // namespace tlx::settings
