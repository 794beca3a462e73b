// The parsers of the preset remote database's four region tables. Each reads
// its table's lines from a loaded reader into the records; false ends the
// load. The tables' layout is written down with each parser
// (rcn_table_parsers.cpp).
#pragma once

#include <string>

#include "remote/data/rcn_records.h"
#include "remote_data/rcn_text_reader.h"

// The region's texts that give the tables their structure, loaded at each
// load. A marker or mode text that is empty marks nothing.
struct RcnTableTexts {
  std::u16string sectionMarker;  // a maker line (makers table), a maker header (codes table)
  std::u16string separator;      // between fields
  std::u16string commentMarker;
  std::u16string modelMarker;    // a model header (codes table)
  std::u16string format1Marker;  // sets the first format value
  std::u16string format2Marker;  // sets the second format value
  std::u16string formatMode;     // a format code's mode
  std::u16string formatModeExtra;  // the same with extra codes
  std::u16string pairMode;       // another mode that changes when extra codes follow
  std::u16string pairModeExtra;

  // Loads every text from the region's strings.
  static RcnTableTexts Load();
  // Whether the section marker and the separator, without which no line
  // parses, are there.
  bool usable() const { return !sectionMarker.empty() && !separator.empty(); }
};

// The makers and models.
bool tlxRcnParseMakersAndModels(RcnTextReader& reader, const RcnTableTexts& texts, RcnRecords& records);
// The codes of the makers' models and code sets.
bool tlxRcnParseCodes(RcnTextReader& reader, const RcnTableTexts& texts, RcnRecords& records);
// The device texts of kind pairs.
bool tlxRcnParseKindPairs(RcnTextReader& reader, const RcnTableTexts& texts, RcnRecords& records);
// The raw codes.
bool tlxRcnParseRawCodes(RcnTextReader& reader, const RcnTableTexts& texts, RcnRecords& records);
