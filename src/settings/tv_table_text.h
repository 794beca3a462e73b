// The line rules of the region's TV channel tables: comments, section lines
// and columns, under the syntax the resource library gives. A syntax text
// that is empty matches nowhere.
#pragma once

#include "mfc/cstring.h"

namespace tlx::settings {

struct TvTableSyntax {
  CString comment;    // a line is cut at its first
  CString marker;     // begins a section line
  CString separator;  // between columns
};

// One line of a table, already cut at its comment mark.
class TvTableLine {
 public:
  TvTableLine(const CString& line, const TvTableSyntax& syntax);

  bool IsEmpty() const { return text_.IsEmpty(); }
  const CString& Text() const { return text_; }
  // A section line begins with the marker and the separator right after it;
  // its payload is the text after both.
  bool IsSection(CString& payload) const;
  // Column 0 is the text before the first separator, empty when there is
  // none; column n is the text between the n-th separator and the next (or
  // the end), empty when the line has fewer than n separators.
  CString Column(int n) const;
  // The text after the n-th separator (n >= 1), empty when the line has
  // fewer.
  CString Rest(int n) const;
  // The text before the first separator of `text`; all of it when the
  // separator is missing or comes first.
  CString UpToSeparator(const CString& text) const;

 private:
  // The position of the first separator at or after `start`, -1 when none.
  int FindSeparator(const CString& text, int start) const;
  // The position just after the n-th separator, -1 when there are fewer.
  int AfterSeparator(int n) const;

  CString text_;
  CString separator_;
  CString marker_;
};

}  // namespace tlx::settings
