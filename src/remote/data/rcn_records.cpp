/*
 * Holds the lookups over the loaded records. Codes are indexed by maker and model as they are
 * appended. Models are found by their position and code sets by binary search over the all-index.
 * Makers are found by scanning the list, and the first match is returned.
 */
#include "remote/data/rcn_records.h"

#include <algorithm>

void RcnRecords::appendCode(std::unique_ptr<RcnCodeEntry> entry) {
  // The position is recorded before the push, so it equals the new entry's place in `codes`.
  codeIndex[{entry->makerId, entry->modelNumber}].push_back(codes.size());
  codes.push_back(std::move(entry));
}

const std::vector<size_t>& RcnRecords::codesOf(int makerId, int modelNumber) const {
  // A static empty list lets an absent key still return a reference that stays valid.
  static const std::vector<size_t> kNone;
  auto found = codeIndex.find({makerId, modelNumber});
  return found != codeIndex.end() ? found->second : kNone;
}

const RcnModelInfo* RcnRecords::model(int allIndex) const {
  // Models are appended with the next all-index, so it is their position.
  if (allIndex < 0 || static_cast<size_t>(allIndex) >= models.size()) return nullptr;
  return models[static_cast<size_t>(allIndex)].get();
}

std::vector<const RcnCodeSetRef*> RcnRecords::codeSetsOf(int allIndex) const {
  // Code sets are appended with their model, in the order of the all-index.
  auto first = std::lower_bound(codeSets.begin(), codeSets.end(), allIndex,
                                [](const auto& set, int index) { return set->allIndex < index; });
  std::vector<const RcnCodeSetRef*> sets;
  for (auto at = first; at != codeSets.end() && (*at)->allIndex == allIndex; ++at) sets.push_back(at->get());
  return sets;
}

const STLXPC_RCN_ONE_MAKER_INFO* RcnRecords::makerById(int makerId) const {
  for (const auto& maker : makers) {
    if (maker->makerId == makerId) return maker.get();
  }
  return nullptr;
}

const STLXPC_RCN_ONE_MAKER_INFO* RcnRecords::makerByName(const std::u16string& name) const {
  for (const auto& maker : makers) {
    if (maker->name == name) return maker.get();
  }
  return nullptr;
}
