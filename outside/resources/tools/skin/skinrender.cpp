// skinrender: draws a module's pictures from its skin tables.
//
//   skinrender --face <UI face> --output <folder> --sheet <file prefix>
//              --manifest <file> <table.json>...
//
// writes each row's picture as a PNG into the folder the module's resource
// bundle takes: IMAGE/<id>.png, IMAGE/<lang>/<id>.png, ICON/<id>.png and
// BITMAP/<id>.png (what the folder held of these before is removed first);
// a contact sheet per language, <prefix>_<lang>.png (<prefix>.png when no row
// has a language), showing every picture with its id for review; and a
// manifest, a JSON list of the pictures as drawn (id, type, language, size,
// window, role, state, blit, and whether its text is none, neutral or per
// language), for the tests. The output depends only on the tables and the
// installed face. Runs on Qt's
// offscreen platform.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <cstdio>
#include <map>
#include <set>

#include "contact_sheet.h"
#include "skin_paint.h"
#include "skin_table.h"

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "skinrender: %s\n", message.toLocal8Bit().constData());
  return 1;
}

// PNG without anything that changes from run to run.
bool WritePng(const QImage& image, const QString& path) {
  QImage copy = image;
  copy.setDotsPerMeterX(3780);
  copy.setDotsPerMeterY(3780);
  QDir().mkpath(QFileInfo(path).path());
  QImageWriter writer(path, "png");
  writer.setQuality(0);  // the smallest file
  return writer.write(copy);
}

const char* StateName(skin::State state) {
  switch (state) {
    case skin::State::kNormal: return "normal";
    case skin::State::kHover: return "hover";
    case skin::State::kPressed: return "pressed";
    case skin::State::kFocus: return "focus";
    case skin::State::kDisabled: return "disabled";
    case skin::State::kBlink: return "blink";
    case skin::State::kSelected: return "selected";
  }
  return "";
}

struct Options {
  QString face, output, sheet, manifest;
  QStringList tables;
};

bool ParseOptions(const QStringList& arguments, Options* options) {
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    QString* value = argument == "--face"       ? &options->face
                     : argument == "--output"   ? &options->output
                     : argument == "--sheet"    ? &options->sheet
                     : argument == "--manifest" ? &options->manifest
                                                : nullptr;
    if (value == nullptr) {
      if (argument.startsWith("--")) return false;
      options->tables << argument;
    } else if (++i < arguments.size()) {
      *value = arguments[i];
    } else {
      return false;
    }
  }
  return !options->face.isEmpty() && !options->output.isEmpty() && !options->sheet.isEmpty() &&
         !options->manifest.isEmpty() && !options->tables.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  Options options;
  if (!ParseOptions(app.arguments(), &options)) {
    return Fail("usage: skinrender --face <face> --output <folder> --sheet <prefix> --manifest <file> <table>...");
  }
  try {
    skin::SkinFont(options.face, 12, false);  // refuses a face that is not installed
    std::vector<skin::Row> rows;
    std::set<std::pair<QString, int>> seen;
    for (const QString& table : options.tables) {
      for (skin::Row& row : skin::ReadTable(table)) {
        if (!seen.insert({row.type, row.id}).second) {
          throw skin::TableError{table + QString(": %1 %2 is drawn twice").arg(row.type).arg(row.id)};
        }
        rows.push_back(std::move(row));
      }
    }
    std::sort(rows.begin(), rows.end(),
              [](const skin::Row& a, const skin::Row& b) { return std::tie(a.type, a.id) < std::tie(b.type, b.id); });
    std::set<QString> languages;
    for (const skin::Row& row : rows) languages.insert(row.languages.begin(), row.languages.end());
    // Every picture is drawn before anything is written, so a table that
    // fails leaves the output as it was.
    std::vector<std::pair<QString, QImage>> pictures;  // path below the folder, picture
    std::map<QString, std::vector<skin::SheetEntry>> sheets;  // by language; "" when none has one
    QJsonArray manifest;
    for (const skin::Row& row : rows) {
      const QStringList variants = row.languages.isEmpty() ? QStringList{QString()} : row.languages;
      for (const QString& language : variants) {
        const QImage picture = skin::Paint(row, language, options.face);
        pictures.emplace_back(row.type + "/" + (language.isEmpty() ? QString() : language + "/") +
                                  QString::number(row.id) + ".png",
                              picture);
        const skin::SheetEntry entry{row.type, row.id, picture};
        if (language.isEmpty()) {
          if (languages.empty()) sheets[QString()].push_back(entry);
          for (const QString& each : languages) sheets[each].push_back(entry);
        } else {
          sheets[language].push_back(entry);
        }
        QJsonObject item{{"id", row.id},
                         {"type", row.type},
                         {"language", language},
                         {"width", row.size.width()},
                         {"height", row.size.height()},
                         {"window", row.window},
                         {"role", row.role},
                         {"state", StateName(row.state)},
                         {"blit", row.transparent ? "transparent" : "opaque"},
                         {"text", !row.text ? "none" : row.text->PerLanguage() ? "language" : "neutral"}};
        manifest.append(item);
      }
    }
    for (const char* type : {"IMAGE", "ICON", "BITMAP"}) QDir(options.output + "/" + type).removeRecursively();
    for (const auto& [path, picture] : pictures) {
      if (!WritePng(picture, options.output + "/" + path)) return Fail(options.output + "/" + path + " cannot be written");
    }
    for (const auto& [language, entries] : sheets) {
      const QString path = options.sheet + (language.isEmpty() ? QString() : "_" + language) + ".png";
      const QString title = language.isEmpty() ? QString("Skins") : QString("Skins, language %1").arg(language);
      if (!WritePng(skin::ContactSheet(title, entries, options.face), path)) return Fail(path + " cannot be written");
    }
    QDir().mkpath(QFileInfo(options.manifest).path());
    QFile file(options.manifest);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(manifest).toJson()) < 0) {
      return Fail(options.manifest + " cannot be written");
    }
  } catch (const skin::TableError& error) {
    return Fail(error.message);
  }
  return 0;
}
