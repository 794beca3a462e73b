// What the find-remote dialog shows, apart from the window: the (maker,
// model) pairs the remote finder gave for the codes captured so far, and the
// rows of the list made from them.
//
// A new set of pairs replaces the one shown only when it differs (in count,
// or in any pair, compared in order), so a key that matches the same remotes
// again leaves the list and the user's choice as they are. A row is made
// for each pair the database gives an all-index, in the finder's order; a
// pair without one is counted by the finder but gets no row and is not in
// the count text.
//
// User-interface thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

class RcnFindCandidates {
 public:
  struct Row {
    int makerId;
    int modelNumber;
    int allIndex;
  };

  // The all-index of (maker id, model number); -1 when the database has
  // none.
  using IndexOf = std::function<int(int makerId, int modelNumber)>;

  // Forgets the pairs shown (the waiting and no-match views): the next set
  // of pairs is new whatever it holds. The rows stay until new ones are
  // made.
  void vForget() { m_pairs.clear(); }
  // The finder's pairs (maker id, model number, one after the other). When
  // they differ from those shown they become them and the rows are made
  // again from them; true then.
  bool bTake(const std::vector<int>& pairs, const IndexOf& indexOf);

  const std::vector<Row>& rows() const { return m_rows; }
  // The all-index of row `row`; -1 for no such row.
  int nIndexOfRow(int row) const;
  // `text` with every "*" replaced by the number of rows.
  std::u16string strCount(const std::u16string& text) const;
  // A damaged code is worth a message only while the list has no rows: with
  // rows, the user has remotes to choose from.
  bool bDamagedCodeShows() const { return m_rows.empty(); }

 private:
  std::vector<int> m_pairs;
  std::vector<Row> m_rows;
};
