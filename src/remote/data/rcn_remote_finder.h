// The remote finder: identifies the user's remote from infra-red codes the
// base station captured while the user pressed its buttons. Each captured
// code narrows the (maker, code set) pairs of the preset remote database
// whose codes contain it.
//
// The finder points into the database's records: the database must not be
// cleared or loaded again while a finder exists. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "remote/data/rcn_records.h"

using RcnCapturedCode = std::vector<uint8_t>;
// (maker id, model number)
using RcnMakerModel = std::pair<int, int>;

// The two indexes a search runs on.
class RcnRemoteFinderBase {
 public:
  virtual ~RcnRemoteFinderBase();

  // Narrows the pairs by each of `captured` in turn and appends the
  // survivors to `out` in ascending order, a preset's pairs once (the
  // smallest that names it). `makerFilter` of 0 or more keeps that maker's
  // codes only. Returns the number of pairs appended.
  //
  // A captured code matches every stored code that begins with it or with
  // which it begins. A code that matches none, or that was captured before,
  // is ignored. The candidates start as the first usable code's pairs; each
  // further code keeps those among its own pairs, and when that leaves none
  // the next usable code's pairs start afresh.
  virtual int tlxRcnSearch(const std::vector<RcnCapturedCode>& captured, std::vector<RcnMakerModel>& out,
                           int makerFilter) const;

 protected:
  // Indexes every code of `codes` with bytes, and, for a code whose first
  // byte has a variant, a copy beginning with the variant; and every pair
  // of a kind-0 preset's maker with one of its code sets, to the preset's
  // all-index (the later preset of a pair wins).
  RcnRemoteFinderBase(const RcnList<RcnCodeEntry>& codes, const RcnList<RcnCodeSetRef>& codeSets,
                      const RcnList<RcnModelInfo>& models);

 private:
  struct Key {
    RcnCapturedCode bytes;
    const RcnCodeEntry* entry;
  };
  // The pairs of the codes `code` matches (of `makerFilter`'s when it is 0
  // or more); false when it matches none.
  bool pairsOf(const RcnCapturedCode& code, int makerFilter, std::vector<RcnMakerModel>& pairs) const;

  std::vector<Key> codeIndex_;  // sorted by bytes
  std::map<RcnMakerModel, int> pairIndex_;
};

class RcnRemoteFinder : public RcnRemoteFinderBase {
 public:
  // Indexes the database's codes, code sets and models.
  RcnRemoteFinder(const RcnList<RcnCodeEntry>& codes, const RcnList<RcnCodeSetRef>& codeSets,
                  const RcnList<RcnModelInfo>& models)
      : RcnRemoteFinderBase(codes, codeSets, models) {}

  // Appends a copy of `length` bytes; with `unique`, not when an equal code
  // is held already.
  void tlxRcnAddCapturedCode(const char* bytes, unsigned length, bool unique);
  // Forgets the captured codes.
  void vClearFindRemote() { captured_.clear(); }

  // Adds `code` (when not null) as a unique code, searches with every code
  // captured so far and appends each resulting pair to `out` as two ints,
  // maker id then model number; `out` is never emptied. Returns the search's
  // count.
  int nFindRemote(std::vector<int>* out, const char* code, int length, int makerFilter);

  const std::vector<RcnCapturedCode>& capturedCodes() const { return captured_; }

 private:
  std::vector<RcnCapturedCode> captured_;  // in the order they came
};
