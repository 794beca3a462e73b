// The remotes the preset remote database takes from remote-code files: the
// files of the store's folder, read through the store's functions, each
// remote with its maker, model and codes.
#pragma once

#include <string>

#include "remote/data/rcn_records.h"

// Adds the remotes of every file of the store whose header passes, with the
// makers they name that the database lacks. A remote whose file cannot be
// read to its checksum, whose checksum does not match or is missing is left
// out with everything it would have added. Sealed codes ("c3") are opened
// with the key the link library gives for them; without one they stay
// sealed. `customPrefix` begins the names of learned files; `otherMaker`
// names the maker of files that name none; a file naming `customMakeName`
// names the custom maker, whatever name the maker list gives it.
void tlxRcnAddFileRemotes(RcnRecords& records, const std::u16string& customPrefix, const std::u16string& otherMaker,
                          const std::u16string& customMakeName);

// The id of a maker that only remote-code files name: with a make id above 0,
// the number "%02d%05d" of the name's length and the make id; otherwise, or
// when that number is beyond the int range, the first four bytes of the MD5
// of the name's UTF-16LE text as a little-endian number, its low 28 bits,
// raised by 0x10000000 when below 10000.
int tlxRcnFileMakerId(const std::u16string& name, const std::u16string& makeId);

// The key of a file remote: "GUID:" and the GUID when the file gives one,
// else the maker id, the type name and the file's name without folder with
// every ".rcd" and every character of "()+-/*_ &" removed.
std::u16string tlxRcnFileModelKey(int makerId, const std::u16string& typeName, const std::u16string& path,
                                  const std::u16string& guid);

// The name of a file without its folder.
std::u16string tlxRcnFileNameOf(const std::u16string& path);
