// What the find-remote dialog shows, apart from the window: the remotes the
// finder gave as rows, a repeated set of remotes leaving the list alone, the
// count text and when a damaged code is worth its message.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "remote/rcn_find_candidates.h"

namespace {

// A database of three remotes; (5, 9) has no all-index.
int IndexOf(int maker, int model) {
  static const std::map<std::pair<int, int>, int> kIndex = {{{901, 1}, 4}, {{901, 2}, 7}, {{902, 1}, 11}};
  auto it = kIndex.find({maker, model});
  return it == kIndex.end() ? -1 : it->second;
}

TEST(FindCandidates, RowsForThePairsWithAnIndexInTheFindersOrder) {
  RcnFindCandidates candidates;
  EXPECT_TRUE(candidates.bDamagedCodeShows()) << "no rows yet";
  EXPECT_TRUE(candidates.bTake({902, 1, 5, 9, 901, 2}, IndexOf));
  ASSERT_EQ(candidates.rows().size(), 2u) << "(5, 9) has no row";
  EXPECT_EQ(candidates.nIndexOfRow(0), 11);
  EXPECT_EQ(candidates.nIndexOfRow(1), 7);
  EXPECT_EQ(candidates.nIndexOfRow(2), -1);
  EXPECT_EQ(candidates.nIndexOfRow(-1), -1);
  EXPECT_EQ(candidates.strCount(u"* of * remotes (*)"), u"2 of 2 remotes (2)") << "every mark, rows only";
  EXPECT_EQ(candidates.strCount(u"none"), u"none");
  EXPECT_FALSE(candidates.bDamagedCodeShows());
}

TEST(FindCandidates, TheSamePairsLeaveTheListAsItIs) {
  RcnFindCandidates candidates;
  ASSERT_TRUE(candidates.bTake({901, 1, 901, 2}, IndexOf));
  EXPECT_FALSE(candidates.bTake({901, 1, 901, 2}, IndexOf));
  // Another order or another count is another set.
  EXPECT_TRUE(candidates.bTake({901, 2, 901, 1}, IndexOf));
  EXPECT_EQ(candidates.nIndexOfRow(0), 7);
  EXPECT_TRUE(candidates.bTake({901, 2}, IndexOf));
  ASSERT_EQ(candidates.rows().size(), 1u);
  // After the waiting or no-match view the same set is new again; the rows
  // stay until then.
  candidates.vForget();
  EXPECT_EQ(candidates.rows().size(), 1u);
  EXPECT_FALSE(candidates.bDamagedCodeShows());
  EXPECT_TRUE(candidates.bTake({901, 2}, IndexOf));
  // Pairs none of which has an index leave no row.
  EXPECT_TRUE(candidates.bTake({5, 9}, IndexOf));
  EXPECT_TRUE(candidates.rows().empty());
  EXPECT_EQ(candidates.strCount(u"*"), u"0");
  EXPECT_TRUE(candidates.bDamagedCodeShows());
}

}  // namespace
