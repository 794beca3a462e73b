// The preset remote database: every remote the player can operate through
// the base station's transmitter. The makers and preset models with their
// codes come from the region's four remote tables (rcn_table_parsers.h), the
// remotes the user taught or got as files from the remote-code store
// (rcn_file_remotes.h).
//
// A remote is named by its all-index, its position in the list of all models,
// stable until the database is loaded again. The lists the queries return
// belong to the database; a maker-model list is rebuilt by the next query of
// its kind. The queries expect positions taken from the same lists; an
// unknown all-index gives the empty answer each query names.
//
// Used on the user-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "remote/data/rcn_records.h"
#include "win32/types.h"

class CTlxPcRcnReadData {
 public:
  CTlxPcRcnReadData();
  virtual ~CTlxPcRcnReadData();
  CTlxPcRcnReadData(const CTlxPcRcnReadData&) = delete;
  CTlxPcRcnReadData& operator=(const CTlxPcRcnReadData&) = delete;

  // Loads the tables of the current resource handle, then the remotes of
  // the remote-code files. FALSE when there is no resource handle, a table
  // is missing, empty or damaged, or memory runs out; what was read so far
  // stays. Reloading is tlxRcnClear, then tlxRcnLoad.
  BOOL tlxRcnLoad();
  // Frees every record and restarts the all-index at 0.
  void tlxRcnClear();

  // --- Lists ---

  // The makers: the tables' in their order, then those only files name.
  const RcnList<STLXPC_RCN_ONE_MAKER_INFO>& pGetMakerList() const { return records_.makers; }
  // The TV makers: always empty.
  const RcnList<STLXPC_RCN_ONE_MAKER_INFO>& pGetTvRcnMakerList();
  // The models of a maker: its remotes from files other than learned files
  // (their names as stored), then its presets, each name after "+" when it
  // has a learned file (tlxRcnGetCustomFileIndex) or after two blanks.
  const RcnList<STLXPC_RCN_ONE_MAKER_MODEL_INFO>& pGetMakerModelList(int input, int kind, int makerId);
  // The maker's TV remotes: those from files, then the presets. A remote is
  // a TV remote when its kind has the TV flag, or, for kind 0, when one of
  // its code sets has.
  const RcnList<STLXPC_RCN_ONE_MAKER_MODEL_INFO>& pGetTvRcnMakerModelList(int makerId);
  // The same remotes in the order of the list of all models.
  const RcnList<STLXPC_RCN_ONE_MAKER_MODEL_INFO>& pSetTvRcnMakerModelList(int makerId);
  // Every model, by all-index.
  const RcnList<RcnModelInfo>& models() const { return records_.models; }
  // The code sets of the kind-0 presets, the codes.
  const RcnList<RcnCodeSetRef>& codeSets() const { return records_.codeSets; }
  const RcnList<RcnCodeEntry>& codes() const { return records_.codes; }
  const RcnList<RcnExtraCode>& extraCodes() const { return records_.extras; }

  // --- Names and ids ---

  BOOL bGetMakeNameFromId(int makerId, std::u16string& name) const;
  // The first model of the maker with `number`: a kind-0 preset through one
  // of its code sets (`second` emptied), another model through its own
  // number (`second` = its make text). `second` may be null.
  BOOL bGetModelNameFromId(int makerId, int number, std::u16string& name, std::u16string* second) const;
  // The all-index of that model, -1 when none.
  int nGetAllIndexFromId(int makerId, int number) const;
  // The first model of the first maker named `makerName` (unless its id is
  // -1) whose kind is not 0 and name is `modelName` (and, with customOnly,
  // that comes from a file). Without such a maker and with customOnly: the
  // first model whose make text is `makerName`. -1 when none.
  int nGetAllIndexFromName(const char16_t* makerName, const char16_t* modelName, int customOnly) const;
  // The maker id and model number (of a kind-0 preset, its first code set's).
  BOOL bGetMakeModelIdFromAllIndex(int allIndex, int* makerId, int* number) const;
  // 2 for a remote from a file, 1 for a preset, -1 when no model matches.
  int nGetRemoteDataTypeFromId(int makerId, int number) const;
  std::u16string strGetLastModelKey(int allIndex) const;
  // The all-index of the first model with `key`; -1 for an empty key or none.
  int nGetLastModelIdx(const std::u16string& key) const;
  BOOL bGetCheckSumStatus(int allIndex) const;
  BOOL bCheckCustomRemoconMaker(int makerId) const { return makerId == kRcnCustomMakerId; }
  // 1 when a model of a maker other than the custom maker has that name.
  int nCheckPresetModelName(const std::u16string& name) const;
  int tlxRcnGetModelKind(int allIndex) const;
  // The GUID of a user remote (a key "GUID:..."), else empty.
  std::u16string tlxRcnGetUserRemoteGuid(int allIndex) const;
  // A file remote's name, when it has one.
  BOOL tlxRcnGetCustomLabel(int allIndex, std::u16string& text) const;
  // The model's name and its maker's.
  BOOL tlxRcnGetModelNames(int allIndex, std::u16string& makerName, std::u16string& modelName) const;

  // --- Learned files ---
  // A preset of the custom maker keeps what the user taught it in its
  // learned file, named by the custom-file prefix and its model number
  // ("%s%04d.rcd"). Input and kind do not change the answers.

  // The learned file's name; empty for a negative or unknown all-index.
  std::u16string tlxRcnGetCustomFileName(int input, int kind, int allIndex) const;
  // For a remote read from a learned file: the model number its file name
  // gives, the digits between the custom-file prefix and ".rcd"; else -1.
  int tlxRcnGetCustomFileNumber(int allIndex) const;
  // For a preset of the custom maker: the all-index of the file remote read
  // from its learned file, when that file can still be opened and its header
  // read; else -1.
  int tlxRcnGetCustomFileIndex(int input, int kind, int allIndex) const;
  // That remote's name; empty when there is none.
  std::u16string strGetCustomRemoconLabel(int input, int kind, int allIndex) const;
  BOOL bCheckCustomRemoconResetFile(int input, int kind, int allIndex) const;
  // Forgets what was taught: empties the codes of the learned file's remote
  // and makes the learned file anew, empty.
  void vRestCustomRemoconFile(int input, int kind, int allIndex);

  // --- What a remote window shows and sends ---

  // The device a remote operates: a file remote's name, a learned file's
  // remote name, the device text of its kind, or for kind 0 the text of the
  // kinds of its two code sets. FALSE when there is none.
  BOOL tlxRcnGetDeviceText(int input, int kind, int allIndex, std::u16string& text) const;
  // The buttons of a remote: the codes of its model (or of its two code
  // sets), each followed by its extra codes unless its mode is the plain
  // format code's. `kinds` receives the code sets' kinds (-1 for none).
  const std::vector<RcnButtonItem>& tlxRcnGetButtonTable(int allIndex, int kinds[2]);
  // The power codes of code set 1 or 2 (1 for a remote of one set), codes
  // first, then extra codes; codes without bytes are left out. TRUE when
  // there is one.
  BOOL tlxRcnGetPowerCodes(int allIndex, std::vector<RcnIrCode>& codes, int set) const;

  // --- The list of remote-code files on offer ---

  // Reads a list of files (one a line: file name, kind name, ... the ninth
  // field a hexadecimal checksum, tab-separated; "#" begins a comment) and
  // appends to `names` each file not read yet whose kind is known, up to the
  // first file read before, which is appended when its checksum differs.
  // Always false: the answer is `names`.
  bool bFindNewCustomFile(const char16_t* listFile, std::vector<std::u16string>& names) const;
  // The rest of the first line of a text file that begins with `key` and a
  // tab; false when none does or the file cannot be read.
  static bool ParseRedirectFile(const char16_t* file, const char* key, std::u16string& value);

 private:
  // Reads table `id` of type "TLXPC_RCN_SET_FILE" of `module` with `parse`.
  template <typename Parse>
  bool loadTable(HINSTANCE module, int id, Parse parse);
  // The first model of the maker that matches `number` as bGetModelNameFromId
  // describes.
  const RcnModelInfo* modelOf(int makerId, int number) const;
  // The model number a learned file and the power codes take: a kind-0
  // preset's code set's, else its own.
  int setNumber(const RcnModelInfo& model, int set) const;
  bool isTvRemote(const RcnModelInfo& model) const;
  // Appends the maker's TV remotes in list order: those whose file flag is
  // `fileFlag`, or every one for -1.
  void appendTvRemotes(int makerId, int fileFlag, RcnList<STLXPC_RCN_ONE_MAKER_MODEL_INFO>& list) const;

  RcnRecords records_;
  std::u16string customPrefix_;
  RcnList<STLXPC_RCN_ONE_MAKER_MODEL_INFO> makerModels_;
  RcnList<STLXPC_RCN_ONE_MAKER_MODEL_INFO> tvMakerModels_;
  int buttonKinds_[2] = {-1, -1};
  std::vector<RcnButtonItem> buttons_;
};
