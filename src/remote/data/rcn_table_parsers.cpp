// The region's preset remote tables are UTF-16 text, one record a line, with
// fields between separators (the separator, section marker, comment marker
// and the other markers and modes are region strings, RcnTableTexts):
//
// Makers and models: a line holding the comment marker is a comment. A line
// holding the section marker starts a maker: after the marker's characters,
// tokens between separator characters give its name and its id. Any other
// line is a model of that maker: name, kind name, then for a kind other than
// 0 its number; for kind 0 its line number and two code sets of name, kind
// name and number each.
//
// Codes: text from the comment marker on is a comment. A line beginning with
// a marker and the separator is a header: section marker, maker id and
// optionally the first format value; model marker, model number and
// optionally the second format value; either format marker, its value. Any
// other line is a code of the current maker and model: command name, mode,
// the code's text, then extra codes. A command already given, on a line of
// at least three fields, adds one extra code to it.
//
// Kind pairs: first kind name, second kind name, the device text, in which
// the first "\n" after its start is a line break.
//
// Raw codes: the first line is a title. Then blocks: a header of an id, the
// maker id, the model number, a value and the count of the entry lines that
// follow (at least one), each of a command name, a number and a text.
#include "remote/data/rcn_table_parsers.h"

#include <algorithm>
#include <cstdio>

#include "remote/data/rcn_fields.h"
#include "remote/data/rcn_kind_table.h"

namespace {

// The ids of the region strings that give the tables their structure.
constexpr int kSectionMarkerId = 21081;
constexpr int kSeparatorId = 21084;
constexpr int kCommentMarkerId = 21074;
constexpr int kModelMarkerId = 21083;
constexpr int kFormat1MarkerId = 21082;
constexpr int kFormat2MarkerId = 21075;
constexpr int kFormatModeId = 21078;
constexpr int kFormatModeExtraId = 21080;
constexpr int kPairModeId = 21346;
constexpr int kPairModeExtraId = 21347;

bool contains(const std::u16string& line, const std::u16string& marker) {
  return !marker.empty() && line.find(marker) != std::u16string::npos;
}

bool sameText(const std::u16string& text, const std::u16string& marker) {
  return !marker.empty() && text == marker;
}

// The field at `index`, empty past the last.
std::u16string fieldAt(const std::vector<std::u16string>& fields, size_t index) {
  return index < fields.size() ? fields[index] : std::u16string();
}

// The text after the `count`-th separator, empty when there are fewer.
std::u16string restAfter(const std::u16string& line, const std::u16string& separator, int count) {
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = line.find(separator, at);
    if (at == std::u16string::npos) return {};
    at += separator.size();
  }
  return line.substr(at);
}

// "%04d" of `value`.
std::u16string fourDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", value);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

bool isFormatMode(const RcnTableTexts& texts, const std::u16string& mode) {
  return sameText(mode, texts.formatMode) || sameText(mode, texts.formatModeExtra);
}

// Reads the lines of a table that ends at the first empty line: a last line
// without a break (given with 0) is still read. Returns what `line` returns,
// stopping at the first false.
template <typename Line>
bool readUntilEmpty(RcnTextReader& reader, Line line) {
  std::u16string text;
  for (;;) {
    const int result = reader.tlxRcnGetLine(text);
    if (text.empty()) return true;
    if (!line(text)) return false;
    if (result == 0) return true;
  }
}

// Reads the lines of a table whose comments run from the comment marker to
// the end of the line, skipping empty lines and comments.
template <typename Line>
bool readCommentedLines(RcnTextReader& reader, const RcnTableTexts& texts, Line line) {
  std::u16string text;
  for (;;) {
    const int result = reader.tlxRcnGetLine(text);
    if (result == 0 && text.empty()) return true;
    if (!texts.commentMarker.empty()) text = text.substr(0, text.find(texts.commentMarker));
    if (tlxRcnTrim(text).empty()) continue;
    if (!line(text)) return false;
  }
}

void addMaker(const std::u16string& line, const RcnTableTexts& texts, RcnRecords& records, int& currentMaker) {
  const size_t start = line.find_first_not_of(texts.sectionMarker);
  const std::vector<std::u16string> tokens =
      tlxRcnTokens(start == std::u16string::npos ? std::u16string_view() : std::u16string_view(line).substr(start),
                   texts.separator);
  if (tokens.empty()) return;  // no name: the models stay with the maker before
  auto maker = std::make_unique<STLXPC_RCN_ONE_MAKER_INFO>();
  maker->name = tokens[0];
  maker->makerId = tokens.size() > 1 ? tlxRcnDecimal(tokens[1]) : 0;
  currentMaker = maker->makerId;
  records.makers.push_back(std::move(maker));
}

void addModel(const std::u16string& line, const RcnTableTexts& texts, RcnRecords& records, int makerId) {
  const std::vector<std::u16string> fields = tlxRcnSplitFields(line, texts.separator);
  const int kind = tlxRcnFindKindByName(fieldAt(fields, 1));
  if (kind < 0) return;
  auto model = std::make_unique<RcnModelInfo>();
  model->makerId = makerId;
  model->kind = kind;
  model->name = fieldAt(fields, 0);
  model->modelNumber = tlxRcnDecimal(fieldAt(fields, 2));
  model->fileFlag = 0;
  model->checksumStatus = 0;
  RcnList<RcnCodeSetRef> sets;
  if (kind == 0) {
    for (size_t first : {size_t{3}, size_t{6}}) {
      auto set = std::make_unique<RcnCodeSetRef>();
      set->name = fieldAt(fields, first);
      set->kind = tlxRcnFindKindByName(fieldAt(fields, first + 1));
      set->modelNumber = tlxRcnDecimal(fieldAt(fields, first + 2));
      if (set->kind < 0) return;
      sets.push_back(std::move(set));
    }
    model->key = fourDigits(makerId) + fourDigits(sets[0]->modelNumber) + fourDigits(sets[1]->modelNumber);
  } else {
    model->key = fourDigits(makerId) + fourDigits(model->modelNumber);
  }
  model->allIndex = records.nextAllIndex++;
  for (auto& set : sets) {
    set->allIndex = model->allIndex;
    records.codeSets.push_back(std::move(set));
  }
  records.models.push_back(std::move(model));
}

// The state a code line is read in: the current maker and model and the two
// format values, which headers set and which carry over.
struct CodeContext {
  int makerId = -1;
  int modelNumber = -1;
  std::u16string format1;
  std::u16string format2;
};

// Reads a header line into the context; false when the line is none.
bool readHeader(const std::u16string& line, const RcnTableTexts& texts, CodeContext& context) {
  for (const std::u16string* marker :
       {&texts.sectionMarker, &texts.modelMarker, &texts.format1Marker, &texts.format2Marker}) {
    if (marker->empty() || !tlxRcnStartsWith(line, *marker + texts.separator)) continue;
    const std::vector<std::u16string> fields =
        tlxRcnSplitFields(std::u16string_view(line).substr(marker->size() + texts.separator.size()), texts.separator);
    if (marker == &texts.sectionMarker) {
      context.makerId = tlxRcnDecimal(fields[0]);
      if (fields.size() > 1) context.format1 = fields[1];
    } else if (marker == &texts.modelMarker) {
      context.modelNumber = tlxRcnDecimal(fields[0]);
      if (fields.size() > 1) context.format2 = fields[1];
    } else if (marker == &texts.format1Marker) {
      context.format1 = fields[0];
    } else {
      context.format2 = fields[0];
    }
    return true;
  }
  return false;
}

void addExtra(RcnRecords& records, const CodeContext& context, const std::u16string& command,
              const std::u16string& mode, RcnIrCode code) {
  records.extras.push_back(std::make_unique<RcnExtraCode>(
      RcnExtraCode{context.makerId, context.modelNumber, command, mode, std::move(code)}));
}

void addCode(const std::u16string& line, const RcnTableTexts& texts, const CodeContext& context, RcnRecords& records) {
  std::vector<std::u16string> fields = tlxRcnSplitFields(line, texts.separator);
  for (std::u16string& field : fields) field = tlxRcnTrim(field);
  const std::u16string& command = fields[0];
  RcnCodeEntry* known = nullptr;
  for (size_t at : records.codesOf(context.makerId, context.modelNumber)) {
    if (records.codes[at]->command == command) {
      known = records.codes[at].get();
      break;
    }
  }
  if (known != nullptr && fields.size() >= 3) {
    if (sameText(known->mode, texts.formatMode)) {
      known->mode = texts.formatModeExtra;
    } else if (sameText(known->mode, texts.pairMode)) {
      known->mode = texts.pairModeExtra;
    }
    addExtra(records, context, command, known->mode,
             RcnIrCode::fromText(isFormatMode(texts, known->mode), context.format1, context.format2, fields[2]));
    return;
  }
  auto entry = std::make_unique<RcnCodeEntry>();
  entry->makerId = context.makerId;
  entry->modelNumber = context.modelNumber;
  entry->command = command;
  entry->mode = fieldAt(fields, 1);
  const bool format = isFormatMode(texts, entry->mode);
  entry->code = RcnIrCode::fromText(format, context.format1, context.format2, fieldAt(fields, 2));
  const std::u16string mode = entry->mode;
  records.appendCode(std::move(entry));
  if (sameText(mode, texts.formatMode)) return;
  for (size_t at = 3; at < fields.size(); ++at) {
    addExtra(records, context, command, mode, RcnIrCode::fromText(format, context.format1, context.format2, fields[at]));
  }
}

}  // namespace

RcnTableTexts RcnTableTexts::Load() {
  RcnTableTexts texts;
  texts.sectionMarker = tlxRcnLoadString(kSectionMarkerId);
  texts.separator = tlxRcnLoadString(kSeparatorId);
  texts.commentMarker = tlxRcnLoadString(kCommentMarkerId);
  texts.modelMarker = tlxRcnLoadString(kModelMarkerId);
  texts.format1Marker = tlxRcnLoadString(kFormat1MarkerId);
  texts.format2Marker = tlxRcnLoadString(kFormat2MarkerId);
  texts.formatMode = tlxRcnLoadString(kFormatModeId);
  texts.formatModeExtra = tlxRcnLoadString(kFormatModeExtraId);
  texts.pairMode = tlxRcnLoadString(kPairModeId);
  texts.pairModeExtra = tlxRcnLoadString(kPairModeExtraId);
  return texts;
}

bool tlxRcnParseMakersAndModels(RcnTextReader& reader, const RcnTableTexts& texts, RcnRecords& records) {
  bool haveMaker = false;
  int makerId = 0;
  return readUntilEmpty(reader, [&](const std::u16string& line) {
    if (contains(line, texts.commentMarker)) return true;
    if (contains(line, texts.sectionMarker)) {
      const size_t before = records.makers.size();
      addMaker(line, texts, records, makerId);
      haveMaker = haveMaker || records.makers.size() > before;
    } else if (haveMaker) {
      addModel(line, texts, records, makerId);
    }
    return true;
  });
}

bool tlxRcnParseCodes(RcnTextReader& reader, const RcnTableTexts& texts, RcnRecords& records) {
  CodeContext context;
  return readCommentedLines(reader, texts, [&](const std::u16string& line) {
    if (!readHeader(line, texts, context)) addCode(line, texts, context, records);
    return true;
  });
}

bool tlxRcnParseKindPairs(RcnTextReader& reader, const RcnTableTexts& texts, RcnRecords& records) {
  return readCommentedLines(reader, texts, [&](const std::u16string& line) {
    const std::vector<std::u16string> fields = tlxRcnSplitFields(line, texts.separator);
    if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) return true;
    auto pair = std::make_unique<RcnKindPairText>();
    pair->firstKind = tlxRcnFindKindByName(fields[0]);
    pair->secondKind = tlxRcnFindKindByName(fields[1]);
    if (pair->firstKind < 0 || pair->secondKind < 0) return false;
    pair->text = restAfter(line, texts.separator, 2);
    const size_t lineBreak = pair->text.find(u"\\n");
    if (lineBreak != std::u16string::npos && lineBreak > 0) pair->text.replace(lineBreak, 2, u"\n");
    records.kindPairs.push_back(std::move(pair));
    return true;
  });
}

bool tlxRcnParseRawCodes(RcnTextReader& reader, const RcnTableTexts& texts, RcnRecords& records) {
  std::u16string title;
  if (reader.tlxRcnGetLine(title) == 0) return true;  // a title alone, or nothing
  int id = 0;
  int makerId = 0;
  int modelNumber = 0;
  int value = 0;
  int count = 0;
  int remaining = 0;  // entry lines still due in the current block
  const bool read = readUntilEmpty(reader, [&](const std::u16string& line) {
    if (contains(line, texts.commentMarker)) return true;
    const std::vector<std::u16string> fields = tlxRcnSplitFields(line, texts.separator);
    if (remaining == 0) {
      if (fields.size() < 5 ||
          std::any_of(fields.begin(), fields.begin() + 5, [](const auto& f) { return tlxRcnTrim(f).empty(); })) {
        return false;
      }
      id = tlxRcnDecimal(fields[0]);
      makerId = tlxRcnDecimal(fields[1]);
      modelNumber = tlxRcnDecimal(fields[2]);
      value = tlxRcnDecimal(fields[3]);
      count = tlxRcnDecimal(fields[4]);
      remaining = std::max(count, 1);
      return true;
    }
    if (fields.size() < 3) return false;
    auto entry = std::make_unique<RcnCodeEntry>();
    entry->makerId = makerId;
    entry->modelNumber = modelNumber;
    entry->command = fields[0];
    entry->entryNumber = tlxRcnDecimal(fields[1]);
    entry->entryText = restAfter(line, texts.separator, 2);
    entry->label = entry->entryText;
    entry->rawId = id;
    entry->rawValue = value;
    entry->rawCount = count;
    entry->raw = 1;
    records.appendCode(std::move(entry));
    --remaining;
    return true;
  });
  // A block cut short by the end of the table is a damaged table.
  return read && remaining == 0;
}
