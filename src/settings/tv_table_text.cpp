/*
 * Splits one line of a TV channel table by the syntax's texts. The constructor cuts the comment
 * off, then each column reader searches for separators again from the start of the line. An empty
 * separator or marker makes every search fail, so no section and no later column is found.
 */
#include "settings/tv_table_text.h"

namespace tlx::settings {

TvTableLine::TvTableLine(const CString& line, const TvTableSyntax& syntax)
    : text_(line), separator_(syntax.separator), marker_(syntax.marker) {
  const int comment = syntax.comment.IsEmpty() ? -1 : text_.Find(syntax.comment);
  // A line that starts with the comment mark leaves empty text, which the reader skips.
  if (comment >= 0) text_ = text_.Left(comment);
}

int TvTableLine::FindSeparator(const CString& text, int start) const {
  return separator_.IsEmpty() ? -1 : text.Find(separator_, start);
}

int TvTableLine::AfterSeparator(int n) const {
  int at = 0;
  for (int i = 0; i < n; ++i) {
    const int found = FindSeparator(text_, at);
    if (found < 0) return -1;
    // The search resumes past the whole separator. For example, in "a,b,c" with ",", n=2 gives 4,
    // and Column(2) is "c".
    at = found + separator_.GetLength();
  }
  return at;
}

bool TvTableLine::IsSection(CString& payload) const {
  if (marker_.IsEmpty() || separator_.IsEmpty() || text_.Left(marker_.GetLength()) != marker_ ||
      text_.Mid(marker_.GetLength(), separator_.GetLength()) != separator_) {
    return false;
  }
  payload = text_.Mid(marker_.GetLength() + separator_.GetLength());
  return true;
}

CString TvTableLine::Column(int n) const {
  if (n == 0) {
    const int end = FindSeparator(text_, 0);
    return end < 0 ? CString() : text_.Left(end);
  }
  const int start = AfterSeparator(n);
  if (start < 0) return CString();
  const int end = FindSeparator(text_, start);
  return end < 0 ? text_.Mid(start) : text_.Mid(start, end - start);
}

CString TvTableLine::Rest(int n) const {
  const int start = AfterSeparator(n);
  return start < 0 ? CString() : text_.Mid(start);
}

CString TvTableLine::UpToSeparator(const CString& text) const {
  const int end = FindSeparator(text, 0);
  // A result of 0 means the separator comes first; the whole text is kept instead of an empty one.
  return end <= 0 ? text : text.Left(end);
}

}  // namespace tlx::settings
