/*
 * Builds resource modules in memory that hold the TV tables. Each table's text is packed the way
 * the bundle stores it. A Tables object installs such a module as the MFC resource handle while it
 * lives, then restores the previous handle and frees the module.
 */
#include "tv_tables_fixture.h"

#include "resources/module_builder.h"

namespace settings_test {

QByteArray Packed(const std::u16string& text, bool oddByte) {
  QByteArray bytes(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size() * 2));
  if (oddByte) bytes.append('\x41');
  const QByteArray base64 = bytes.toBase64();
  QByteArray packed;
  for (qsizetype at = 0; at < base64.size(); at += 76) {
    packed += base64.mid(at, 76);
    packed += "\r\n";
    // Every second line, at offsets 0, 152, 304 and so on, gets characters from outside the Base64
    // alphabet, so the reader must skip them.
    if (at % 152 == 0) packed += " *\t";
  }
  return packed;
}

Tables::Tables(std::map<UINT, QByteArray> tables, bool syntax) : previous_(AfxGetResourceHandle()) {
  tlx::resources::ModuleBuilder builder;
  if (syntax) builder.String(21227, "//").String(21228, "#").String(21229, "\t");
  for (UINT id : {kPrefectures, kChannelLists, kDefaultList, kStations}) {
    if (tables.count(id) == 0) tables[id] = Packed(u"// nothing here\r\n");
    // A table given as kMissing is a null array and is left out. An id not in the map gets a table
    // with only a comment.
    if (!tables[id].isNull()) builder.Resource(kTvTableType, id, tables[id]);
  }
  module_ = builder.Build();
  AfxSetResourceHandle(module_);
  tlx::resources::InstallWindowResources();
}

Tables::~Tables() {
  AfxSetResourceHandle(previous_);
  TlxPcFreeResourceLibrary(module_);
}

}  // namespace settings_test
