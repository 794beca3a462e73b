// The records of the preset remote database: makers, models (presets of the
// region's tables and remotes from remote-code files), the code-set
// references of kind-0 presets, the codes with their extra codes, and the
// texts of kind pairs. Each record is held by a pointer that stays valid
// until the database is cleared: the remote finder keeps pointers to codes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "remote/data/rcn_ir_code.h"
#include "remote/tlx_pc_rcn_list_records.h"

template <typename T>
using RcnList = std::vector<std::unique_ptr<T>>;

// The maker whose models are the remotes the user taught.
inline constexpr int kRcnCustomMakerId = 121;
// The string the files of taught remotes name that maker by: the same in
// every language, so a file stays the user's whichever language wrote it,
// while the maker lists show the region's name for the maker.
inline constexpr int kRcnCustomMakeNameId = 22133;
// The maker of remote-code files that name none.
inline constexpr int kRcnOtherMakerId = 1000;
// Models from remote-code files are numbered from here up.
inline constexpr int kRcnFirstFileModel = 1001;

struct RcnModelInfo {
  int allIndex;
  int makerId;
  int modelNumber;  // kind 0: the number of the table line; its buttons come from its code sets
  int kind;
  std::u16string name;
  std::u16string fileName;  // a learned file's name without folder, else empty
  std::u16string key;       // the key the settings store the remote under
  int fileFlag;             // 1: from a remote-code file
  int checksumStatus;
  std::u16string makeText;  // a file remote's maker as the file names it, else empty
};

// One of the two code sets a kind-0 preset takes its buttons from.
struct RcnCodeSetRef {
  int allIndex;  // the preset's
  int modelNumber;
  int kind;
  std::u16string name;
};

struct RcnCodeEntry {
  int makerId;
  int modelNumber;
  std::u16string command;
  std::u16string mode;  // how the code was written in the table
  RcnIrCode code;
  std::u16string label;
  // A raw entry's block: its header's id, value and count, the entry's
  // number and text.
  int rawId = 0;
  int rawValue = 0;
  int rawCount = 0;
  int entryNumber = 0;
  std::u16string entryText;
  int raw = 0;  // 1: a raw entry or one from a remote-code file
};

// A further code of a command, sent after the command's own.
struct RcnExtraCode {
  int makerId;
  int modelNumber;
  std::u16string command;
  std::u16string mode;
  RcnIrCode code;
};

// The device text of a kind-0 preset whose code sets are of these kinds.
struct RcnKindPairText {
  int firstKind;
  int secondKind;
  std::u16string text;
};

// One button of a remote as the remote windows read it.
struct RcnButtonItem {
  int kind;  // the kind of the code set it comes from
  std::u16string command;
  std::u16string mode;
  RcnIrCode code;
  std::u16string label;
  int raw;
};

// Everything a load reads, grouped for the steps that fill it.
struct RcnRecords {
  int nextAllIndex = 0;
  RcnList<STLXPC_RCN_ONE_MAKER_INFO> makers;
  RcnList<STLXPC_RCN_ONE_MAKER_INFO> tvMakers;
  RcnList<RcnModelInfo> models;  // by all-index
  RcnList<RcnCodeSetRef> codeSets;
  RcnList<RcnCodeEntry> codes;
  // (maker id, model number) -> positions in `codes`.
  std::map<std::pair<int, int>, std::vector<size_t>> codeIndex;
  RcnList<RcnExtraCode> extras;
  RcnList<RcnKindPairText> kindPairs;
  // The lower-cased name of a remote-code file (without folder) -> the first
  // four bytes of its checksum as a big-endian number.
  std::map<std::u16string, uint32_t> fileChecksums;

  // Appends a code and indexes it under its maker and model.
  void appendCode(std::unique_ptr<RcnCodeEntry> entry);
  // The positions in `codes` of (maker, model), in order; none when absent.
  const std::vector<size_t>& codesOf(int makerId, int modelNumber) const;
  // The model with `allIndex`, null when none has it.
  const RcnModelInfo* model(int allIndex) const;
  // The code sets of the kind-0 model with `allIndex`, in line order.
  std::vector<const RcnCodeSetRef*> codeSetsOf(int allIndex) const;
  // The first maker with `makerId` or `name`; null when none.
  const STLXPC_RCN_ONE_MAKER_INFO* makerById(int makerId) const;
  const STLXPC_RCN_ONE_MAKER_INFO* makerByName(const std::u16string& name) const;
};
