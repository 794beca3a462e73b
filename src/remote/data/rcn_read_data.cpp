// Loading and clearing the preset remote database, and its lists.
#include "remote/data/rcn_read_data.h"

#include <new>

#include "remote/data/rcn_file_remotes.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/data/rcn_set_text_reader.h"
#include "remote/data/rcn_table_parsers.h"
#include "resources/tlx_pc_resource.h"

namespace {

// The resource type under which all four tables are stored; `loadTable` finds each table by this
// type and its id.
constexpr char kTableType[] = "TLXPC_RCN_SET_FILE";
constexpr int kMakersTable = 20862;
constexpr int kCodesTable = 20863;
constexpr int kKindPairsTable = 21128;
constexpr int kRawCodesTable = 20864;
// The custom-file prefix, and the maker of files that name none.
constexpr int kCustomPrefixId = 22134;
constexpr int kOtherMakerId = 21364;

}  // namespace

CTlxPcRcnReadData::CTlxPcRcnReadData() = default;

CTlxPcRcnReadData::~CTlxPcRcnReadData() = default;

template <typename Parse>
bool CTlxPcRcnReadData::loadTable(HINSTANCE module, int id, Parse parse) {
  HRSRC found = FindResource(module, MAKEINTRESOURCE(static_cast<UINT>(id)), kTableType);
  if (found == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, found);
  const DWORD size = SizeofResource(module, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  // A table that is found but cannot be locked, or is empty, fails like a missing one. Locked
  // resource data belongs to the module and is not freed.
  if (data == nullptr || size == 0) return false;
  RcnSetTextReader reader;
  return reader.tlxRcnLoadText(size, data) && parse(reader);
}

BOOL CTlxPcRcnReadData::tlxRcnLoad() {
  try {
    // All-indexes are list positions: a load starts from empty lists.
    tlxRcnClear();
    const RcnTableTexts texts = RcnTableTexts::Load();
    // The prefix is set before the handle and texts are checked, so it is kept even when the load
    // fails.
    customPrefix_ = tlxRcnLoadString(kCustomPrefixId);
    HINSTANCE module = AfxGetResourceHandle();
    if (module == nullptr || !texts.usable()) return FALSE;
    // The && stops at the first table that fails. Later tables stay unread, and what earlier
    // tables added stays in `records_`.
    const bool tables =
        loadTable(module, kMakersTable, [&](RcnTextReader& r) { return tlxRcnParseMakersAndModels(r, texts, records_); }) &&
        loadTable(module, kCodesTable, [&](RcnTextReader& r) { return tlxRcnParseCodes(r, texts, records_); }) &&
        loadTable(module, kKindPairsTable, [&](RcnTextReader& r) { return tlxRcnParseKindPairs(r, texts, records_); }) &&
        loadTable(module, kRawCodesTable, [&](RcnTextReader& r) { return tlxRcnParseRawCodes(r, texts, records_); });
    if (!tables) return FALSE;
    // File remotes are read only after all four tables have loaded.
    tlxRcnAddFileRemotes(records_, customPrefix_, tlxRcnLoadString(kOtherMakerId),
                         tlxRcnLoadString(kRcnCustomMakeNameId));
    return TRUE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

void CTlxPcRcnReadData::tlxRcnClear() {
  // Assigning a fresh `RcnRecords` frees all of its lists at once.
  records_ = RcnRecords();
  makerModels_.clear();
  tvMakerModels_.clear();
  buttonKinds_[0] = buttonKinds_[1] = -1;
  buttons_.clear();
}

const RcnList<STLXPC_RCN_ONE_MAKER_INFO>& CTlxPcRcnReadData::pGetTvRcnMakerList() {
  // The list is emptied on every call and never filled here.
  records_.tvMakers.clear();
  return records_.tvMakers;
}

const RcnList<STLXPC_RCN_ONE_MAKER_MODEL_INFO>& CTlxPcRcnReadData::pGetMakerModelList(int input, int kind,
                                                                                      int makerId) {
  makerModels_.clear();
  // The second field is 1 for a model whose kind is not 0, and 0 for a kind-0 preset.
  auto append = [&](const RcnModelInfo& model, std::u16string name) {
    makerModels_.push_back(std::make_unique<STLXPC_RCN_ONE_MAKER_MODEL_INFO>(
        STLXPC_RCN_ONE_MAKER_MODEL_INFO{model.allIndex, model.kind != 0 ? 1 : 0, std::move(name)}));
  };
  // Learned files are not offered on their own: their presets carry the "+".
  for (const auto& model : records_.models) {
    // Only file remotes with an empty file name appear here; remotes read from learned files (flag
    // 1 with a file name) are left out of this list.
    if (model->makerId == makerId && model->fileFlag == 1 && model->fileName.empty()) append(*model, model->name);
  }
  for (const auto& model : records_.models) {
    if (model->makerId != makerId || model->fileFlag != 0) continue;
    // For each preset of the maker, this checks its learned file as `tlxRcnGetCustomFileIndex`
    // describes.
    const bool learned = tlxRcnGetCustomFileIndex(input, kind, model->allIndex) != -1;
    // A name "TV 1" becomes "+TV 1" or "  TV 1".
    append(*model, (learned ? u"+" : u"  ") + model->name);
  }
  return makerModels_;
}

bool CTlxPcRcnReadData::isTvRemote(const RcnModelInfo& model) const {
  auto tvKind = [](int kind) {
    const RcnKindRow* row = tlxRcnFindKindRow(kind);
    return row != nullptr && row->tv == 1;
  };
  // A non-zero kind decides on its own; the code sets are consulted only for kind 0.
  if (model.kind != 0) return tvKind(model.kind);
  for (const RcnCodeSetRef* set : records_.codeSetsOf(model.allIndex)) {
    if (tvKind(set->kind)) return true;
  }
  return false;
}

void CTlxPcRcnReadData::appendTvRemotes(int makerId, int fileFlag,
                                        RcnList<STLXPC_RCN_ONE_MAKER_MODEL_INFO>& list) const {
  for (const auto& model : records_.models) {
    // A `fileFlag` of -1 skips the flag test, so every TV remote of the maker is kept.
    if (model->makerId != makerId || (fileFlag >= 0 && model->fileFlag != fileFlag) || !isTvRemote(*model)) {
      continue;
    }
    list.push_back(std::make_unique<STLXPC_RCN_ONE_MAKER_MODEL_INFO>(
        STLXPC_RCN_ONE_MAKER_MODEL_INFO{model->allIndex, model->kind != 0 ? 1 : 0, model->name}));
  }
}

const RcnList<STLXPC_RCN_ONE_MAKER_MODEL_INFO>& CTlxPcRcnReadData::pGetTvRcnMakerModelList(int makerId) {
  tvMakerModels_.clear();
  // File remotes (flag 1) come first, then presets (flag 0). A model with any other flag appears
  // only in `pSetTvRcnMakerModelList`.
  appendTvRemotes(makerId, 1, tvMakerModels_);
  appendTvRemotes(makerId, 0, tvMakerModels_);
  return tvMakerModels_;
}

const RcnList<STLXPC_RCN_ONE_MAKER_MODEL_INFO>& CTlxPcRcnReadData::pSetTvRcnMakerModelList(int makerId) {
  tvMakerModels_.clear();
  appendTvRemotes(makerId, -1, tvMakerModels_);
  return tvMakerModels_;
}
