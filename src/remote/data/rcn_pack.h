// Packing a text into a region data table, the direction of the table
// readers: the pack tool (tools/rcnpack.cpp) writes tables with it.
#pragma once

#include <string>

// The table of a UTF-8 text (given a final line break when it has none):
// UTF-16LE without a byte-order mark, then Base64 with CR LF after every 76
// characters, then, when `scrambled`, the character scramble whose running
// value starts at the table's byte length. False, with `table` untouched,
// when the text is not valid UTF-8 (it would not come back as written).
bool tlxRcnPackText(std::string text, bool scrambled, std::string& table);
