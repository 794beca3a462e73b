// What the custom remote window teaches: the remote's name, its kind's key
// name, the learned file it is kept in and one entry per key of its layout
// (the kind's table keys in row order, then its function row, then the power
// key), each with the command it sends, the caption it shows, the code
// learned for it and whether it was learned.
//
// A command may stand on several keys: only the first entry of a command is
// ever taught (the later ones keep their table caption and no code), and the
// remote-code file holds each command once, with its first entry's caption
// and code.
//
// User-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "remote/data/rcn_ir_code.h"
#include "remote/data/rcn_layout_tables.h"
#include "remote/data/rcn_records.h"

struct RcnLearnEntry {
  std::u16string command;
  std::u16string caption;  // empty: the key shows none
  RcnIrCode code;
  int learned = 0;
};

class RcnLearnList {
 public:
  // At most this many entries, as many as a file remote holds codes.
  static constexpr size_t kMaxEntries = 100;
  // The maker the files of taught remotes name.
  static constexpr int kMakeId = kRcnCustomMakerId;

  // Entries for the keys of `kind`: one per row of `rows` (the kind's button
  // rows, up to the first empty one) with its command and caption, then one
  // per function-row row of the kind, then the power command without a
  // caption; at most kMaxEntries. `name` is the remote's name, `fileName`
  // the learned file's.
  void vBuild(int kind, const RcnButtonRow (&rows)[kRcnButtonBufferRows], const std::u16string& name,
              const std::u16string& fileName);
  // Takes what the remote holds already: for each code in order, the first
  // entry of its command takes its label when it has one and its code when
  // it has bytes; the entry counts as learned when it then holds a code.
  void vMerge(const std::vector<RcnButtonItem>& codes);

  // The first entry of `command`; null when none.
  const RcnLearnEntry* pFind(const std::u16string& command) const;
  // What a key's learning gave: the first entry of `command` takes `caption`
  // when it is not empty, `code` when it has bytes, and `learned`.
  void vUpdate(const std::u16string& command, const std::u16string& caption, const RcnIrCode& code, int learned);

  // Writes the remote into its learned file through the remote-code store:
  // the header (its name, the kind's key name as type, the custom maker's id
  // and string 22133 as maker), then each command once with its first
  // entry's caption and code (no bytes when not learned; an entry the store
  // refuses is left out), then the checksum. FALSE when the file cannot be
  // opened or a line not written: the learned file is then as it was.
  bool bSave() const;

  const std::u16string& name() const { return m_name; }
  void vSetName(const std::u16string& name) { m_name = name; }
  const std::u16string& kindName() const { return m_kindName; }
  const std::u16string& fileName() const { return m_fileName; }
  const std::vector<RcnLearnEntry>& entries() const { return m_entries; }

 private:
  RcnLearnEntry* pEntry(const std::u16string& command);
  // Appends an entry unless the list is full.
  void vAppend(int commandId, int captionId);

  std::u16string m_name;
  std::u16string m_kindName;
  std::u16string m_fileName;
  std::vector<RcnLearnEntry> m_entries;
};
