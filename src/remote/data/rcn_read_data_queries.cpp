// The preset remote database's queries by maker, model, key and all-index,
// its learned files and what a remote window shows and sends.
#include <cstdio>

#include "remote/data/rcn_fields.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/data/rcn_read_data.h"
#include "remote/data/utf_text.h"
#include "remote/rcd_access.h"

namespace {

// The command name of the power button, and the mode of a format code whose
// extra codes are not sent.
constexpr int kPowerCommandId = 21014;
constexpr int kFormatModeId = 21078;

// Marks a model key that stores a user remote: tlxRcnGetUserRemoteGuid returns the key with this
// prefix cut off.
constexpr char16_t kUserRemoteKeyPrefix[] = u"GUID:";

}  // namespace

// Finds a maker's model by number, going through the models in all-index order and taking the
// first match. A model of a kind other than 0 matches on its own number. A kind-0 preset matches
// when either of its code sets carries the number, so a code-set number leads back to the preset
// that uses it.
const RcnModelInfo* CTlxPcRcnReadData::modelOf(int makerId, int number) const {
  for (const auto& model : records_.models) {
    if (model->makerId != makerId) continue;
    if (model->kind != 0) {
      if (model->modelNumber == number) return model.get();
      continue;
    }
    for (const RcnCodeSetRef* set : records_.codeSetsOf(model->allIndex)) {
      if (set->modelNumber == number) return model.get();
    }
  }
  return nullptr;
}

// Gives the number whose codes a model sends. That is the model's own number for a kind other than
// 0. For kind 0, `set` 2 picks the second code set and any other value picks the first. Example:
// `set` 2 on a preset with one code set gives at = 1, which is not below the size of 1, so the
// result is -1.
int CTlxPcRcnReadData::setNumber(const RcnModelInfo& model, int set) const {
  if (model.kind != 0) return model.modelNumber;
  const std::vector<const RcnCodeSetRef*> sets = records_.codeSetsOf(model.allIndex);
  const size_t at = set == 2 ? 1 : 0;
  return at < sets.size() ? sets[at]->modelNumber : -1;
}

BOOL CTlxPcRcnReadData::bGetMakeNameFromId(int makerId, std::u16string& name) const {
  const STLXPC_RCN_ONE_MAKER_INFO* maker = records_.makerById(makerId);
  if (maker == nullptr) return FALSE;
  name = maker->name;
  return TRUE;
}

BOOL CTlxPcRcnReadData::bGetModelNameFromId(int makerId, int number, std::u16string& name,
                                            std::u16string* second) const {
  const RcnModelInfo* model = modelOf(makerId, number);
  if (model == nullptr) return FALSE;
  name = model->name;
  // The second text is the file's make text; for a kind-0 preset it is always empty.
  if (second != nullptr) *second = model->kind == 0 ? std::u16string() : model->makeText;
  return TRUE;
}

int CTlxPcRcnReadData::nGetAllIndexFromId(int makerId, int number) const {
  const RcnModelInfo* model = modelOf(makerId, number);
  return model != nullptr ? model->allIndex : -1;
}

// With a known maker, only models of a kind other than 0 are matched by name, so kind-0 presets
// never come back from here. A nonzero `customOnly` also requires a remote-code file.
int CTlxPcRcnReadData::nGetAllIndexFromName(const char16_t* makerName, const char16_t* modelName,
                                            int customOnly) const {
  if (makerName == nullptr || modelName == nullptr) return -1;
  const STLXPC_RCN_ONE_MAKER_INFO* maker = records_.makerByName(makerName);
  if (maker != nullptr && maker->makerId != -1) {
    for (const auto& model : records_.models) {
      if (model->makerId == maker->makerId && model->kind != 0 && model->name == modelName &&
          (customOnly == 0 || model->fileFlag == 1)) {
        return model->allIndex;
      }
    }
    return -1;
  }
  // An unknown maker name (or a maker with id -1) is searched by make text only when `customOnly`
  // asks for file remotes.
  if (customOnly == 0) return -1;
  // Files that name no maker carry their make text only; the model's name
  // tells two of them apart.
  for (const auto& model : records_.models) {
    if (!model->makeText.empty() && model->makeText == makerName && model->name == modelName) {
      return model->allIndex;
    }
  }
  return -1;
}

BOOL CTlxPcRcnReadData::bGetMakeModelIdFromAllIndex(int allIndex, int* makerId, int* number) const {
  const RcnModelInfo* model = records_.model(allIndex);
  if (model == nullptr) return FALSE;
  if (makerId != nullptr) *makerId = model->makerId;
  // Reports the model's first code-set number through setNumber. For a kind other than 0 this is
  // its own number, which modelOf can look up again.
  if (number != nullptr) *number = setNumber(*model, 1);
  return TRUE;
}

int CTlxPcRcnReadData::nGetRemoteDataTypeFromId(int makerId, int number) const {
  const RcnModelInfo* model = modelOf(makerId, number);
  if (model == nullptr) return -1;
  // Gives 2 for a remote from a remote-code file, 1 for any other model and -1 when the maker has
  // no such number.
  return model->fileFlag == 1 ? 2 : 1;
}

std::u16string CTlxPcRcnReadData::strGetLastModelKey(int allIndex) const {
  const RcnModelInfo* model = records_.model(allIndex);
  return model != nullptr ? model->key : std::u16string();
}

int CTlxPcRcnReadData::nGetLastModelIdx(const std::u16string& key) const {
  // An empty key is refused at once, so it cannot match models whose key was never set.
  if (key.empty()) return -1;
  for (const auto& model : records_.models) {
    if (model->key == key) return model->allIndex;
  }
  return -1;
}

BOOL CTlxPcRcnReadData::bGetCheckSumStatus(int allIndex) const {
  const RcnModelInfo* model = records_.model(allIndex);
  // Only file remotes report a checksum status; presets and unknown indexes give 0.
  return model != nullptr && model->fileFlag == 1 ? model->checksumStatus : 0;
}

int CTlxPcRcnReadData::nCheckPresetModelName(const std::u16string& name) const {
  for (const auto& model : records_.models) {
    // A model of any maker but the taught-remote maker counts, file remotes included; the first
    // match is enough.
    if (model->makerId != kRcnCustomMakerId && model->name == name) return 1;
  }
  return 0;
}

int CTlxPcRcnReadData::tlxRcnGetModelKind(int allIndex) const {
  const RcnModelInfo* model = records_.model(allIndex);
  return model != nullptr ? model->kind : -1;
}

std::u16string CTlxPcRcnReadData::tlxRcnGetUserRemoteGuid(int allIndex) const {
  const RcnModelInfo* model = records_.model(allIndex);
  const std::u16string_view prefix = kUserRemoteKeyPrefix;
  // compare(0, n, prefix) on a key shorter than the prefix compares the whole key, so it reports a
  // difference instead of reading past the end.
  if (model == nullptr || model->key.compare(0, prefix.size(), prefix) != 0) return {};
  return model->key.substr(prefix.size());
}

BOOL CTlxPcRcnReadData::tlxRcnGetCustomLabel(int allIndex, std::u16string& text) const {
  const RcnModelInfo* model = records_.model(allIndex);
  // Only a file remote with a non-empty name has a custom label.
  if (model == nullptr || model->fileFlag != 1 || model->name.empty()) return FALSE;
  text = model->name;
  return TRUE;
}

BOOL CTlxPcRcnReadData::tlxRcnGetModelNames(int allIndex, std::u16string& makerName, std::u16string& modelName) const {
  const RcnModelInfo* model = records_.model(allIndex);
  if (model == nullptr) return FALSE;
  modelName = model->name;
  const STLXPC_RCN_ONE_MAKER_INFO* maker = records_.makerById(model->makerId);
  // A maker id missing from the maker list still succeeds, with an empty maker name.
  makerName = maker != nullptr ? maker->name : std::u16string();
  return TRUE;
}

// The first two arguments are unused. The name is customPrefix_, the model number padded to four
// digits, then ".rcd". Example: model number 7 gives customPrefix_ + "0007.rcd"; 12345 keeps all
// five digits.
std::u16string CTlxPcRcnReadData::tlxRcnGetCustomFileName(int, int, int allIndex) const {
  const RcnModelInfo* model = records_.model(allIndex);
  if (model == nullptr) return {};
  char number[16];
  std::snprintf(number, sizeof number, "%04d", model->modelNumber);
  return customPrefix_ + tlxUtf16Of(number) + u".rcd";
}

// Reverses tlxRcnGetCustomFileName on the model's stored file name. The part after the prefix is
// lower-cased, so "0012.RCD" is read as 12. It gives -1 when the prefix, the ".rcd" ending or at
// least one digit is missing, or when any character before the ending is not a digit.
int CTlxPcRcnReadData::tlxRcnGetCustomFileNumber(int allIndex) const {
  // Model numbers are written with at least four digits; more than nine
  // would not fit a number.
  constexpr size_t kMaxDigits = 9;
  const RcnModelInfo* model = records_.model(allIndex);
  if (model == nullptr || model->fileName.empty() || !tlxRcnStartsWith(model->fileName, customPrefix_)) return -1;
  const std::u16string rest = tlxRcnLower(std::u16string_view(model->fileName).substr(customPrefix_.size()));
  constexpr std::u16string_view kExtension = u".rcd";
  if (rest.size() <= kExtension.size() || rest.size() - kExtension.size() > kMaxDigits ||
      !rest.ends_with(kExtension)) {
    return -1;
  }
  const std::u16string_view digits = std::u16string_view(rest).substr(0, rest.size() - kExtension.size());
  int number = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return -1;
    number = number * 10 + (c - u'0');
  }
  return number;
}

// Only a model of the taught-remote maker qualifies. The first model whose file name equals the
// built name is taken. Its index is returned only when that file opens and its header can be read,
// and the reader is closed before returning.
int CTlxPcRcnReadData::tlxRcnGetCustomFileIndex(int input, int kind, int allIndex) const {
  const RcnModelInfo* model = records_.model(allIndex);
  if (model == nullptr || model->makerId != kRcnCustomMakerId) return -1;
  const std::u16string name = tlxRcnGetCustomFileName(input, kind, allIndex);
  for (const auto& learned : records_.models) {
    if (learned->fileName != name) continue;
    RcdHandle reader = tlxRcdOpenRead(name.c_str());
    // An open failure ends the search with -1 even if a later model has the same file name.
    if (reader == nullptr) return -1;
    RcdHeaderInfo info;
    const BOOL readable = tlxRcdReadHeader(reader, &info);
    tlxRcdClose(reader);
    return readable ? learned->allIndex : -1;
  }
  return -1;
}

std::u16string CTlxPcRcnReadData::strGetCustomRemoconLabel(int input, int kind, int allIndex) const {
  // An index of -1 from the lookup gives no model, so the label is empty.
  const RcnModelInfo* learned = records_.model(tlxRcnGetCustomFileIndex(input, kind, allIndex));
  return learned != nullptr ? learned->name : std::u16string();
}

BOOL CTlxPcRcnReadData::bCheckCustomRemoconResetFile(int input, int kind, int allIndex) const {
  return tlxRcnGetCustomFileIndex(input, kind, allIndex) != -1;
}

// The learned model is looked up first, because the lookup needs the file's header to read. Every
// code of that model then has its bytes cleared before the file is opened for writing and closed.
void CTlxPcRcnReadData::vRestCustomRemoconFile(int input, int kind, int allIndex) {
  if (allIndex < 0) return;
  if (const RcnModelInfo* learned = records_.model(tlxRcnGetCustomFileIndex(input, kind, allIndex))) {
    for (size_t at : records_.codesOf(learned->makerId, learned->modelNumber)) records_.codes[at]->code.clear();
  }
  const std::u16string name = tlxRcnGetCustomFileName(input, kind, allIndex);
  if (name.empty()) return;
  tlxRcdClose(tlxRcdOpenWrite(name.c_str()));
}

// A file remote's text is its own name. A preset of the taught-remote maker uses the name of its
// learned file when one is readable. Any other model of a kind other than 0 uses the device string
// of its kind's row.
BOOL CTlxPcRcnReadData::tlxRcnGetDeviceText(int input, int kind, int allIndex, std::u16string& text) const {
  text.clear();
  const RcnModelInfo* model = records_.model(allIndex);
  if (model == nullptr) return FALSE;
  if (model->kind != 0) {
    if (model->fileFlag == 1) {
      text = model->name;
    } else if (const RcnModelInfo* learned =
                   model->makerId == kRcnCustomMakerId
                       ? records_.model(tlxRcnGetCustomFileIndex(input, kind, allIndex))
                       : nullptr) {
      text = learned->name;
    } else if (const RcnKindRow* row = tlxRcnFindKindRow(model->kind)) {
      text = tlxRcnLoadString(row->deviceId);
    }
    return !text.empty();
  }
  const std::vector<const RcnCodeSetRef*> sets = records_.codeSetsOf(model->allIndex);
  // A kind-0 preset needs two code sets. The first kind pair whose two kinds equal the sets'
  // kinds, in order, gives its text.
  if (sets.size() < 2) return FALSE;
  for (const auto& pair : records_.kindPairs) {
    if (pair->firstKind == sets[0]->kind && pair->secondKind == sets[1]->kind) {
      text = pair->text;
      return TRUE;
    }
  }
  return FALSE;
}

// Fills the member buttons_ and returns it, so the reference holds only until the next call, which
// clears the list. `kinds` receives the kinds of the up to two code sets, with -1 for each one
// missing.
const std::vector<RcnButtonItem>& CTlxPcRcnReadData::tlxRcnGetButtonTable(int allIndex, int kinds[2]) {
  buttons_.clear();
  buttonKinds_[0] = buttonKinds_[1] = -1;
  int numbers[2] = {-1, -1};
  const RcnModelInfo* model = records_.model(allIndex);
  if (model != nullptr && model->kind != 0) {
    numbers[0] = model->modelNumber;
    buttonKinds_[0] = model->kind;
  } else if (model != nullptr) {
    const std::vector<const RcnCodeSetRef*> sets = records_.codeSetsOf(model->allIndex);
    for (size_t i = 0; i < sets.size() && i < 2; ++i) {
      numbers[i] = sets[i]->modelNumber;
      buttonKinds_[i] = sets[i]->kind;
    }
  }
  if (kinds != nullptr) {
    kinds[0] = buttonKinds_[0];
    kinds[1] = buttonKinds_[1];
  }
  if (model == nullptr) return buttons_;
  const std::u16string formatMode = tlxRcnLoadString(kFormatModeId);
  for (int i = 0; i < 2; ++i) {
    if (numbers[i] == -1) continue;
    // Each code is listed in the table's order and is followed by every extra code of the same
    // maker, number and command.
    for (size_t at : records_.codesOf(model->makerId, numbers[i])) {
      const RcnCodeEntry& entry = *records_.codes[at];
      buttons_.push_back({buttonKinds_[i], entry.command, entry.mode, entry.code, entry.label, entry.raw});
      if (!formatMode.empty() && entry.mode == formatMode) continue;
      for (const auto& extra : records_.extras) {
        if (extra->makerId == model->makerId && extra->modelNumber == numbers[i] && extra->command == entry.command) {
          buttons_.push_back({buttonKinds_[i], extra->command, extra->mode, extra->code, std::u16string(), 0});
        }
      }
    }
  }
  return buttons_;
}

// Lists the power command's codes, then its extra codes, from the code set `set` chooses. A preset
// without that set gets number -1, which has no codes, so the result is FALSE. The result is also
// FALSE when the power string does not load.
BOOL CTlxPcRcnReadData::tlxRcnGetPowerCodes(int allIndex, std::vector<RcnIrCode>& codes, int set) const {
  codes.clear();
  const RcnModelInfo* model = records_.model(allIndex);
  const std::u16string power = tlxRcnLoadString(kPowerCommandId);
  if (model == nullptr || power.empty()) return FALSE;
  const int number = setNumber(*model, set);
  // A code without bytes sends nothing: it is not a power code to try.
  for (size_t at : records_.codesOf(model->makerId, number)) {
    const RcnCodeEntry& entry = *records_.codes[at];
    if (entry.command == power && !entry.code.empty()) codes.push_back(entry.code);
  }
  for (const auto& extra : records_.extras) {
    if (extra->makerId == model->makerId && extra->modelNumber == number && extra->command == power &&
        !extra->code.empty()) {
      codes.push_back(extra->code);
    }
  }
  return codes.empty() ? FALSE : TRUE;
}
