/*
 * Keeps the finder's flat list of maker and model numbers and makes a row for each pair the
 * database can index; the rows then serve the list, the chosen index and the count text.
 */
#include "remote/rcn_find_candidates.h"

#include "remote/data/utf_text.h"

bool RcnFindCandidates::bTake(const std::vector<int>& pairs, const IndexOf& indexOf) {
  if (pairs == m_pairs) return false;
  m_pairs = pairs;
  m_rows.clear();
  // Values are read two at a time, so a trailing odd value is ignored: {3, 7, 5} makes one lookup,
  // for (3, 7).
  for (size_t at = 0; at + 1 < m_pairs.size(); at += 2) {
    const int index = indexOf(m_pairs[at], m_pairs[at + 1]);
    if (index != -1) m_rows.push_back(Row{m_pairs[at], m_pairs[at + 1], index});
  }
  return true;
}

int RcnFindCandidates::nIndexOfRow(int row) const {
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].allIndex : -1;
}

std::u16string RcnFindCandidates::strCount(const std::u16string& text) const {
  const std::u16string count = tlxUtf16Of(std::to_string(m_rows.size()));
  std::u16string out;
  for (char16_t unit : text) {
    if (unit == u'*') {
      out += count;
    } else {
      out += unit;
    }
  }
  return out;
}
