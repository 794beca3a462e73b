// The remote finder over hand-made database records: each case stored codes,
// kind-0 presets, the codes captured in turn and the pairs found.
#include <gtest/gtest.h>

#include "remote/data/rcn_remote_finder.h"
#include "ses/ses_test_support.h"

namespace {

// One stored code record: its maker, its model number and its bytes written as hex text, which
// recordsOf turns into bytes.
struct StoredCode {
  int maker;
  int number;
  const char* hex;
};

// A kind-0 preset of `maker` whose code sets are `sets`.
struct Preset {
  int maker;
  std::vector<int> sets;
};

// One parameterized case; `found` is compared whole with the pairs that only the last search over
// `captured` returns.
struct FinderCase {
  const char* name;
  std::vector<StoredCode> codes;
  std::vector<Preset> presets;
  std::vector<const char*> captured;  // each added as nFindRemote adds it; null searches again
  // Passed unchanged to every nFindRemote call; the cases use -1 to keep every maker's codes and a
  // maker number such as 5 to keep only that maker's.
  int makerFilter;
  std::vector<int> found;  // the last search's pairs, maker then model
};

// Codes are appended in the order given, then each preset becomes one kind-0 model plus one kind-1
// code-set reference per set number, all sharing the preset's allIndex.
RcnRecords recordsOf(const std::vector<StoredCode>& codes, const std::vector<Preset>& presets) {
  RcnRecords records;
  for (const StoredCode& c : codes) {
    auto entry = std::make_unique<RcnCodeEntry>();
    entry->makerId = c.maker;
    entry->modelNumber = c.number;
    const Bytes bytes = fromHex(c.hex);
    // The stored code takes an int length, so the byte count is cast; an empty hex text gives a
    // zero-length code.
    entry->code.set(bytes.data(), static_cast<int>(bytes.size()));
    records.appendCode(std::move(entry));
  }
  for (const Preset& p : presets) {
    // Post-increment hands this preset the current index and moves the counter on, so every preset
    // gets a distinct allIndex.
    const int allIndex = records.nextAllIndex++;
    auto model = std::make_unique<RcnModelInfo>();
    model->allIndex = allIndex;
    model->makerId = p.maker;
    // The model number is derived from the index; allIndex 0 would give model 1, so it cannot
    // clash with another preset's.
    model->modelNumber = allIndex + 1;
    model->kind = 0;
    records.models.push_back(std::move(model));
    for (int set : p.sets) {
      auto ref = std::make_unique<RcnCodeSetRef>();
      ref->allIndex = allIndex;
      // The reference's modelNumber is the set number, which ties the preset to the stored codes
      // of that number under the preset's maker.
      ref->modelNumber = set;
      ref->kind = 1;
      records.codeSets.push_back(std::move(ref));
    }
  }
  return records;
}

// Runs the captured codes through nFindRemote in turn; the pairs of the last
// search.
std::vector<int> find(RcnRemoteFinder& finder, const std::vector<const char*>& captured, int makerFilter) {
  std::vector<int> out;
  for (const char* hex : captured) {
    // Each search's pairs replace the previous ones, so only the last search's result is returned.
    out.clear();
    // A null entry sends nullptr with length 0 from the empty Bytes, so nFindRemote searches again
    // with the codes it already holds instead of adding one.
    const Bytes bytes = hex != nullptr ? fromHex(hex) : Bytes();
    const int count = finder.nFindRemote(&out, hex != nullptr ? reinterpret_cast<const char*>(bytes.data()) : nullptr,
                                         static_cast<int>(bytes.size()), makerFilter);
    // Each pair is two ints; because `out` was cleared first, twice the returned count must equal
    // the vector's size.
    EXPECT_EQ(static_cast<size_t>(count) * 2, out.size());
  }
  return out;
}

// Reading the cases together: "01" then "02" in the repeat case leaves no pair, and the second
// "01" is not added again, so the last search still finds none; "ff" matches no stored code and
// leaves 5/10 standing; the preset with sets 20 and 10 reports 5/10 once, while 6/30 still shows
// as its own pair.
const FinderCase kCases[] = {
    {"ACodeNarrowsToThePairsThatCarryIt", {{5, 10, "0102"}, {5, 11, "0102"}, {6, 12, "0304"}}, {}, {"0102"}, -1,
     {5, 10, 5, 11}},
    {"ALongerCapturedCodeMatchesTheStoredCodeItBeginsWith", {{5, 10, "010203"}, {5, 11, "0103"}}, {}, {"01020304"},
     -1, {5, 10}},
    {"AShorterCapturedCodeMatchesTheStoredCodesThatBeginWithIt", {{5, 10, "010203"}, {5, 11, "0103"}, {5, 12, "02"}},
     {}, {"01"}, -1, {5, 10, 5, 11}},
    {"LaterCodesKeepOnlyTheCandidatesTheyCarry", {{5, 10, "01"}, {5, 11, "01"}, {5, 11, "02"}}, {}, {"01", "02"}, -1,
     {5, 11}},
    {"ACodeThatMatchesNothingIsIgnored", {{5, 10, "01"}}, {}, {"01", "ff"}, -1, {5, 10}},
    {"AnEmptiedCandidateSetStartsAfreshFromTheNextCode", {{5, 10, "01"}, {5, 11, "02"}, {5, 12, "03"}}, {},
     {"01", "02", "03"}, -1, {5, 12}},
    {"TheSameCodeCapturedTwiceCountsOnce", {{5, 10, "01"}, {5, 11, "02"}}, {}, {"01", "02", "01"}, -1, {}},
    {"ANullCodeSearchesAgainWithTheCodesHeld", {{5, 10, "01"}, {5, 11, "01"}, {5, 11, "02"}}, {}, {"01", "02", nullptr},
     -1, {5, 11}},
    {"ACapturedVariantFirstByteMatchesTheStoredFirstByteAndItself", {{5, 10, "01ab"}, {6, 10, "4fab"}}, {}, {"4fab"},
     -1, {5, 10, 6, 10}},
    {"ACapturedStoredFirstByteMatchesOnlyItself", {{5, 10, "01ab"}, {6, 10, "4fab"}}, {}, {"01ab"}, -1, {5, 10}},
    {"EveryVariantOfTheTable", {{1, 1, "00aa"}, {1, 2, "02aa"}, {1, 3, "12aa"}, {1, 4, "13aa"}}, {},
     {"4eaa"}, -1, {1, 1}},
    {"TwoCodeSetsOfOnePresetGiveTheSmallerPairOnce", {{5, 10, "aa"}, {5, 20, "aa"}, {6, 30, "aa"}}, {{5, {20, 10}}},
     {"aa"}, -1, {5, 10, 6, 30}},
    {"AMakerFilterKeepsThatMakersCodes", {{5, 10, "aa"}, {6, 10, "aa"}}, {}, {"aa"}, 5, {5, 10}},
    {"ACodeNoneOfTheFilteredMakersCodesCarryLeavesNone", {{5, 10, "aa"}, {6, 10, "aa"}, {6, 11, "bb"}}, {},
     {"aa", "bb"}, 5, {}},
    {"AFilterOfAnotherMakerFindsNothing", {{5, 10, "aa"}}, {}, {"aa"}, 7, {}},
};

// Lets gtest print a failing case by its name rather than dumping its fields.
void PrintTo(const FinderCase& c, std::ostream* os) { *os << c.name; }

class RcnRemoteFinderCases : public testing::TestWithParam<FinderCase> {};

TEST_P(RcnRemoteFinderCases, FindsThePairs) {
  const FinderCase& c = GetParam();
  const RcnRecords records = recordsOf(c.codes, c.presets);
  RcnRemoteFinder finder(records.codes, records.codeSets, records.models);
  EXPECT_EQ(find(finder, c.captured, c.makerFilter), c.found);
}

// The generator uses each case's name as its test name, so every name must be a unique identifier.
INSTANTIATE_TEST_SUITE_P(Cases, RcnRemoteFinderCases, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The four stored codes overlap by prefix in several ways; building the records in rotated and
// reversed orders checks that the finder's result does not depend on storage order.
TEST(RcnRemoteFinder, CodesWhosePrefixesConflictGiveOneResultWhateverTheirOrder) {
  const std::vector<StoredCode> codes = {{5, 10, "0102"}, {6, 20, "010203"}, {7, 30, "0103"}, {8, 40, "01020304"}};
  for (const char* captured : {"01020304", "0102", "010203", "01", "0102030405"}) {
    SCOPED_TRACE(captured);
    std::vector<int> first;
    std::vector<StoredCode> order = codes;
    for (int turn = 0; turn < 4; ++turn) {
      // Rotating by one each turn and reversing on odd turns gives four different orders of the
      // same codes.
      std::rotate(order.begin(), order.begin() + 1, order.end());
      const RcnRecords records = recordsOf(turn % 2 ? std::vector<StoredCode>(order.rbegin(), order.rend()) : order, {});
      RcnRemoteFinder finder(records.codes, records.codeSets, records.models);
      const std::vector<int> found = find(finder, {captured}, -1);
      // Turn 0's result becomes the reference that the later turns must equal.
      if (turn == 0) first = found;
      EXPECT_EQ(found, first) << "turn " << turn;
    }
    EXPECT_FALSE(first.empty());
  }
  // Each stored code that begins with the captured one or with which it
  // begins, and no other.
  const RcnRecords records = recordsOf(codes, {});
  RcnRemoteFinder finder(records.codes, records.codeSets, records.models);
  // For "010203": 0102 is a prefix of it, 010203 equals it and 01020304 begins with it, while 0103
  // differs at the second byte and is left out.
  EXPECT_EQ(find(finder, {"010203"}, -1), (std::vector<int>{5, 10, 6, 20, 8, 40}));
}

// nFindRemote appends after whatever `out` already holds, so the 99 survives and each call adds
// its pair to the end.
TEST(RcnRemoteFinder, AppendsToTheOutputAndClearsItsCapturedCodes) {
  const RcnRecords records = recordsOf({{5, 10, "01"}, {5, 11, "02"}}, {});
  RcnRemoteFinder finder(records.codes, records.codeSets, records.models);
  std::vector<int> out = {99};
  const char code1[] = {0x01};
  EXPECT_EQ(finder.nFindRemote(&out, code1, 1, -1), 1);
  // Repeating the same code finds the same pair again and appends it again, yet only one captured
  // code is held afterwards.
  EXPECT_EQ(finder.nFindRemote(&out, code1, 1, -1), 1);
  EXPECT_EQ(out, (std::vector<int>{99, 5, 10, 5, 10}));
  EXPECT_EQ(finder.capturedCodes().size(), 1u);

  finder.vClearFindRemote();
  // After vClearFindRemote a null search has no codes to search with, returns 0 and appends
  // nothing.
  EXPECT_EQ(finder.nFindRemote(&out, nullptr, 0, -1), 0);
  const char code2[] = {0x02};
  EXPECT_EQ(finder.nFindRemote(&out, code2, 1, -1), 1);
  EXPECT_EQ(out, (std::vector<int>{99, 5, 10, 5, 10, 5, 11}));
  // Adding 02 directly with `false`, although nFindRemote already holds it, brings the held codes
  // to two, which a repeat through nFindRemote does not do.
  finder.tlxRcnAddCapturedCode(code2, 1, false);
  EXPECT_EQ(finder.capturedCodes().size(), 2u);
}

}  // namespace
