// The JP region's remote content as the tests meet it: its built bundle (the
// one beside the programs, or the fixture bundle in its own folder) made the
// resource handle, the UI language of a test, and the region's source tables
// (outside/resources/tables/JP/remote/) read as JSON.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "remote/data/rcn_kind_table.h"
#include "remote/data/rcn_layout_tables.h"
#include "remote/data/utf_text.h"
#include "resources/tlx_pc_resource.h"
#include "scoped_env.h"

// The remote kind VCR, and the two makers that only the fixture bundle has.
constexpr int kVcr = 1;
constexpr int kFixtureMakerA = 901;
constexpr int kFixtureMakerB = 902;

// The region's bundle "TlxPcResourceJP.rcc", found as the player finds it
// ($TLX_RESOURCE_DIR when `folder` is given, else beside the programs), as
// the resource handle while the object lives.
class RegionBundle {
 public:
  explicit RegionBundle(const char* folder = nullptr) : previous_(AfxGetResourceHandle()) {
    std::optional<ScopedEnv> dir;
    if (folder != nullptr) dir.emplace("TLX_RESOURCE_DIR", folder);
    module_ = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
    if (module_ != nullptr) AfxSetResourceHandle(module_);
  }
  ~RegionBundle() {
    AfxSetResourceHandle(previous_);
    if (module_ != nullptr) TlxPcFreeResourceLibrary(module_);
  }
  RegionBundle(const RegionBundle&) = delete;
  RegionBundle& operator=(const RegionBundle&) = delete;

  HINSTANCE module() const { return module_; }

 private:
  HINSTANCE module_ = nullptr;
  HINSTANCE previous_;
};

// The two languages the region's texts are written in.
inline const std::vector<std::string> kRegionLanguages = {"1033", "1041"};

// A string of the resource chain as UTF-8.
inline std::string regionText(int id) { return tlxUtf8Of(tlxRcnLoadString(id)); }

// Whether string `id` is the region's own text, not the stand-in the bundle
// build gives a pending string ("[id]").
inline bool authoredText(int id) {
  const std::string text = regionText(id);
  return !text.empty() && text != "[" + std::to_string(id) + "]";
}

// A table of the region's remote sources.
inline QJsonObject regionTable(const char* name) {
  QFile file(QString(TLX_REGION_REMOTE_TABLES) + "/" + name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QJsonDocument::fromJson(file.readAll()).object();
}

// The command vocabulary: name -> string id.
inline std::map<std::string, int> vocabulary() {
  std::map<std::string, int> ids;
  for (const QJsonValue& c : regionTable("remote_commands.json")["commands"].toArray()) {
    ids[c["name"].toString().toStdString()] = c["id"].toInt();
  }
  return ids;
}

// The kinds that have layout rows, from the button table.
inline std::set<int> kindsWithRows() {
  std::set<int> kinds;
  for (const RcnButtonRow* row = kRcnButtonTable; row->kind != -1; ++row) kinds.insert(row->kind);
  return kinds;
}
