/*
 * Matches captured infra-red codes against the database's stored codes. The constructor builds a
 * list of every stored code with bytes, sorted by its bytes, plus a map from each kind-0 preset's
 * (maker, code-set number) to its all-index. pairsOf looks up one captured code as a prefix in
 * both directions. tlxRcnSearch intersects the pairs across the captured list and keeps one pair
 * per preset. RcnRemoteFinder holds the captured list that nFindRemote extends and then searches.
 */
#include "remote/data/rcn_remote_finder.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace {

// Some remotes send a code's first byte in another form; a captured code in
// the second form matches a stored code in the first.
struct FirstByteVariant {
  uint8_t stored;
  uint8_t captured;
};
constexpr FirstByteVariant kFirstByteVariants[] = {{0x00, 0x4E}, {0x01, 0x4F}, {0x02, 0x50}, {0x12, 0x55}};

bool isPrefix(const RcnCapturedCode& prefix, const RcnCapturedCode& code) {
  return prefix.size() <= code.size() && std::equal(prefix.begin(), prefix.end(), code.begin());
}

}  // namespace

RcnRemoteFinderBase::RcnRemoteFinderBase(const RcnList<RcnCodeEntry>& codes, const RcnList<RcnCodeSetRef>& codeSets,
                                         const RcnList<RcnModelInfo>& models) {
  for (const auto& entry : codes) {
    if (entry->code.empty()) continue;
    codeIndex_.push_back({entry->code.bytes(), entry.get()});
    for (const FirstByteVariant& variant : kFirstByteVariants) {
      if (entry->code.bytes()[0] != variant.stored) continue;
      RcnCapturedCode copy = entry->code.bytes();
      copy[0] = variant.captured;
      codeIndex_.push_back({std::move(copy), entry.get()});
      // Only one variant copy is added for each code.
      break;
    }
  }
  // The stable sort keeps the database order among codes with equal bytes, so lookups meet them in
  // that order.
  std::stable_sort(codeIndex_.begin(), codeIndex_.end(), [](const Key& a, const Key& b) { return a.bytes < b.bytes; });
  // Code sets are listed with their preset, in the order of the all-index.
  auto set = codeSets.begin();
  for (const auto& model : models) {
    while (set != codeSets.end() && (*set)->allIndex < model->allIndex) ++set;
    for (auto at = set; at != codeSets.end() && (*at)->allIndex == model->allIndex; ++at) {
      // A pair shared by two presets ends up mapped to the later one, which overwrites the
      // earlier.
      if (model->kind == 0) pairIndex_[{model->makerId, (*at)->modelNumber}] = model->allIndex;
    }
  }
}

RcnRemoteFinderBase::~RcnRemoteFinderBase() = default;

bool RcnRemoteFinderBase::pairsOf(const RcnCapturedCode& code, int makerFilter,
                                  std::vector<RcnMakerModel>& pairs) const {
  if (code.empty()) return false;
  auto byBytes = [](const Key& key, const RcnCapturedCode& bytes) { return key.bytes < bytes; };
  bool matched = false;
  auto take = [&](const Key& key) {
    matched = true;
    // `matched` is set even when the maker filter drops the pair. A code that matches only other
    // makers therefore still counts and can leave the candidates empty.
    if (makerFilter < 0 || key.entry->makerId == makerFilter) {
      pairs.emplace_back(key.entry->makerId, key.entry->modelNumber);
    }
  };
  // Stored codes that begin with the captured one (itself among them) follow
  // it in byte order.
  for (auto at = std::lower_bound(codeIndex_.begin(), codeIndex_.end(), code, byBytes);
       at != codeIndex_.end() && isPrefix(code, at->bytes); ++at) {
    take(*at);
  }
  // Stored codes with which it begins: each of its shorter beginnings.
  for (size_t length = 1; length < code.size(); ++length) {
    const RcnCapturedCode beginning(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(length));
    for (auto at = std::lower_bound(codeIndex_.begin(), codeIndex_.end(), beginning, byBytes);
         at != codeIndex_.end() && at->bytes == beginning; ++at) {
      take(*at);
    }
  }
  return matched;
}

int RcnRemoteFinderBase::tlxRcnSearch(const std::vector<RcnCapturedCode>& captured, std::vector<RcnMakerModel>& out,
                                      int makerFilter) const {
  std::set<RcnMakerModel> candidates;
  for (size_t i = 0; i < captured.size(); ++i) {
    // A code equal to an earlier one in the list is skipped.
    if (std::find(captured.begin(), captured.begin() + static_cast<std::ptrdiff_t>(i), captured[i]) !=
        captured.begin() + static_cast<std::ptrdiff_t>(i)) {
      continue;
    }
    std::vector<RcnMakerModel> found;
    if (!pairsOf(captured[i], makerFilter, found)) continue;
    std::set<RcnMakerModel> pairs(found.begin(), found.end());
    // Empty candidates, at the start or after an intersection left none, are replaced by this
    // code's pairs.
    if (candidates.empty()) {
      candidates = std::move(pairs);
      continue;
    }
    std::set<RcnMakerModel> kept;
    std::set_intersection(candidates.begin(), candidates.end(), pairs.begin(), pairs.end(),
                          std::inserter(kept, kept.end()));
    candidates = std::move(kept);
  }
  int appended = 0;
  std::set<int> presets;
  for (const RcnMakerModel& candidate : candidates) {
    auto preset = pairIndex_.find(candidate);
    // Candidates come in ascending order, so a preset keeps its smallest pair. Pairs that belong
    // to no preset are always appended.
    if (preset != pairIndex_.end() && !presets.insert(preset->second).second) continue;
    out.push_back(candidate);
    ++appended;
  }
  return appended;
}

void RcnRemoteFinder::tlxRcnAddCapturedCode(const char* bytes, unsigned length, bool unique) {
  RcnCapturedCode code;
  // A null `bytes` adds an empty code, which the search ignores.
  if (bytes != nullptr) code.assign(bytes, bytes + length);
  if (unique && std::find(captured_.begin(), captured_.end(), code) != captured_.end()) return;
  captured_.push_back(std::move(code));
}

int RcnRemoteFinder::nFindRemote(std::vector<int>* out, const char* code, int length, int makerFilter) {
  // A negative length is treated as 0.
  if (code != nullptr) tlxRcnAddCapturedCode(code, static_cast<unsigned>(std::max(length, 0)), true);
  std::vector<RcnMakerModel> pairs;
  const int count = tlxRcnSearch(captured_, pairs, makerFilter);
  if (out != nullptr) {
    for (const RcnMakerModel& pair : pairs) {
      out->push_back(pair.first);
      out->push_back(pair.second);
    }
  }
  return count;
}
