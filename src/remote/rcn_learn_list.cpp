/*
 * Builds the list of keys a custom remote can learn from the kind's layout tables and writes it
 * through the remote-code store. Captions and codes are merged into entries by command. Each
 * lookup returns the first entry of its command, so later duplicates never change, and bSave
 * writes each command once. Writer closes the file on every return from bSave.
 */
#include "remote/rcn_learn_list.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "remote/data/rcd_file.h"
#include "remote/data/rcn_code_modes.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/rcd_access.h"

namespace {

// One byte of the key field is held back, so after the memset a stored key always ends in a zero.
constexpr size_t kMaxKey = sizeof(RcdCodeRecord::key) - 1;

// A command's or kind's name as the file's narrow text: the low byte of each
// unit (the names are ASCII).
std::string Narrow(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t unit : text) out += static_cast<char>(unit & 0xFF);
  return out;
}

// -1 marks a row without a command or caption and gives an empty string instead of a lookup.
std::u16string TextOf(int id) { return id == -1 ? std::u16string() : tlxRcnLoadString(id); }

// Closes a writer however the save ends.
class Writer {
 public:
  explicit Writer(const std::u16string& name) : handle_(tlxRcdOpenWrite(name.c_str())) {}
  ~Writer() { tlxRcdClose(handle_); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  RcdHandle handle() const { return handle_; }

 private:
  RcdHandle handle_;
};

}  // namespace

void RcnLearnList::vAppend(int commandId, int captionId) {
  // Once there are kMaxEntries entries, later rows, including the power key, are dropped silently.
  if (m_entries.size() >= kMaxEntries) return;
  m_entries.push_back(RcnLearnEntry{TextOf(commandId), TextOf(captionId), RcnIrCode(), 0});
}

void RcnLearnList::vBuild(int kind, const RcnButtonRow (&rows)[kRcnButtonBufferRows], const std::u16string& name,
                          const std::u16string& fileName) {
  m_name = name;
  m_fileName = fileName;
  const RcnKindRow* kindRow = tlxRcnFindKindRow(kind);
  m_kindName = kindRow != nullptr ? TextOf(kindRow->nameId) : std::u16string();
  m_entries.clear();
  for (const RcnButtonRow& row : rows) {
    // A kind of -1 marks the end of the used part of the fixed-size buffer.
    if (row.kind == -1) break;
    vAppend(row.commandId, row.captionId);
  }
  for (const RcnTopButtonRow* row = kRcnTopButtonTable; row->kind != -1; ++row) {
    if (row->kind == kind) vAppend(row->commandId, row->captionId);
  }
  vAppend(kRcnPowerCommandId, -1);
}

RcnLearnEntry* RcnLearnList::pEntry(const std::u16string& command) {
  // An empty command matches nothing, even an entry whose command is empty.
  if (command.empty()) return nullptr;
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const RcnLearnEntry& e) { return e.command == command; });
  return it == m_entries.end() ? nullptr : &*it;
}

const RcnLearnEntry* RcnLearnList::pFind(const std::u16string& command) const {
  return const_cast<RcnLearnList*>(this)->pEntry(command);
}

void RcnLearnList::vMerge(const std::vector<RcnButtonItem>& codes) {
  for (const RcnButtonItem& code : codes) {
    RcnLearnEntry* entry = pEntry(code.command);
    if (entry == nullptr) continue;
    if (!code.label.empty()) entry->caption = code.label;
    if (!code.code.empty()) entry->code = code.code;
    // learned follows the code the entry holds afterwards, so an item without bytes leaves an
    // earlier code, and its learned state, in place.
    entry->learned = entry->code.empty() ? 0 : 1;
  }
}

void RcnLearnList::vUpdate(const std::u16string& command, const std::u16string& caption, const RcnIrCode& code,
                           int learned) {
  RcnLearnEntry* entry = pEntry(command);
  if (entry == nullptr) return;
  if (!caption.empty()) entry->caption = caption;
  if (!code.empty()) entry->code = code;
  entry->learned = learned;
}

bool RcnLearnList::bSave() const {
  Writer writer(m_fileName);
  if (writer.handle() == nullptr) return false;
  // type, makeId and makeName live until bSave returns, so the header's pointers stay valid while
  // it is written.
  const std::string type = Narrow(m_kindName);
  const std::string makeId = std::to_string(kMakeId);
  const std::u16string makeName = tlxRcnLoadString(kRcnCustomMakeNameId);
  RcdHeaderInput header{};
  header.name = m_name.c_str();
  header.type = type.c_str();
  header.makeId = makeId.c_str();
  header.makeName = makeName.c_str();
  if (!tlxRcdWriteHeader(writer.handle(), &header)) return false;
  std::set<std::u16string> written;
  for (const RcnLearnEntry& entry : m_entries) {
    // An empty command ends the writing, and the entries after it are not saved.
    if (entry.command.empty()) break;
    // Only a command's first entry is ever taught: a later one would stand
    // beside it in the file with no code.
    if (!written.insert(entry.command).second) continue;
    RcdCodeRecord record;
    std::memset(&record, 0, sizeof record);
    record.size = sizeof record;
    const std::string key = Narrow(entry.command).substr(0, kMaxKey);
    std::memcpy(record.key, key.data(), key.size());
    std::copy_n(entry.caption.begin(), std::min(entry.caption.size(), kRcdMaxLabel), record.label);
    if (entry.learned != 0) {
      // Codes longer than kRcdMaxCode are cut to that length; an entry that was not learned keeps
      // length 0.
      const int length = std::min(entry.code.length(), kRcdMaxCode);
      std::copy_n(entry.code.data(), length, record.code);
      record.length = length;
    }
    // The result is not checked, so a record the store refuses is simply left out.
    tlxRcdWriteCode(writer.handle(), &record);
  }
  const int flags = kRcdWriteChecksumLine;
  return tlxRcdWriteChecksum(writer.handle(), &flags) != FALSE;
}
