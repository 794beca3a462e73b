// The remote windows' pictures in the JP region's built bundle: every image
// the layout tables, the fixed keys and the TV window name is there with each
// of its state images, as the skin renderer drew it (not a stand-in), each
// key at exactly the size of its key family, and a key's transparent colour
// only where its shape is not.
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <set>

#include "rcn_region_bundle.h"
#include "remote/rcn_tv_dlg_layout.h"

namespace {

constexpr QRgb kKey = 0xFF00FF;

// A picture's bytes as the resource chain gives them in the UI language.
QByteArray ChainBitmap(int id) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_BITMAP);
  HRSRC resource = FindResource(module, MAKEINTRESOURCE(id), RT_BITMAP);
  if (resource == nullptr) return QByteArray();
  return QByteArray(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                    static_cast<qsizetype>(SizeofResource(module, resource)));
}

// The pictures the skin renderer drew: (id, language) -> their file's bytes.
std::map<std::pair<int, std::string>, QByteArray> Drawn() {
  QFile manifest(TLX_REGION_SKINS);
  EXPECT_TRUE(manifest.open(QIODevice::ReadOnly));
  QString folder = TLX_REGION_SKINS;
  folder.chop(5);  // ".json"
  std::map<std::pair<int, std::string>, QByteArray> drawn;
  for (const QJsonValue& value : QJsonDocument::fromJson(manifest.readAll()).array()) {
    const QJsonObject row = value.toObject();
    const QString language = row["language"].toString();
    QFile file(folder + "/BITMAP/" + (language.isEmpty() ? QString() : language + "/") +
               QString::number(row["id"].toInt()) + ".png");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    drawn[{row["id"].toInt(), language.toStdString()}] = file.readAll();
  }
  return drawn;
}

// Every image the windows place: the layout tables' with their state images,
// the fixed keys, the faces, the footer, the name button and the TV window's
// keys.
std::set<int> WindowImages() {
  std::set<int> ids = {20490, 20491, 20492, 20497, 20498, 20499, 20500, 20504,
                       20507, 20508, 20514, 20515, 20546, 21382, rcn_tv::kFaceBitmap};
  for (const RcnButtonRow* r = kRcnButtonTable; r->kind != -1; ++r) ids.insert({r->normalImage, r->pressedImage});
  for (const RcnTopButtonRow* r = kRcnTopButtonTable; r->kind != -1; ++r) ids.insert({r->normalImage, r->pressedImage});
  for (const RcnTabRow* r = kRcnTabTable; r->kind != -1; ++r) ids.insert({r->selectedImage, r->normalImage, r->pressedImage});
  for (const RcnLabelRow* r = kRcnLabelTable; r->kind != -1; ++r) {
    if (r->bitmapId != -1) ids.insert(r->bitmapId);
  }
  for (const rcn_tv::KeyRow& r : rcn_tv::kKeyTable) ids.insert({r.normalImage, r.pressedImage});
  for (const rcn_tv::StepRow& r : rcn_tv::kStepTable) ids.insert({r.normalImage, r.pressedImage});
  return ids;
}

TEST(RcnRegionSkins, EveryPictureTheWindowsPlaceIsTheRenderersInBothLanguages) {
  const RegionBundle region;
  ASSERT_NE(region.module(), nullptr);
  const auto drawn = Drawn();
  for (const std::string& language : kRegionLanguages) {
    const ScopedEnv lang("TLX_UI_LANGUAGE", language);
    for (int id : WindowImages()) {
      SCOPED_TRACE(std::to_string(id) + " in " + language);
      const QByteArray bytes = ChainBitmap(id);
      ASSERT_FALSE(bytes.isEmpty()) << "not in the bundle";
      auto picture = drawn.find({id, language});
      if (picture == drawn.end()) picture = drawn.find({id, ""});
      ASSERT_NE(picture, drawn.end()) << "not drawn by the skin renderer";
      EXPECT_EQ(picture->second, bytes);
    }
  }
}

TEST(RcnRegionSkins, EveryKeyHasTheSizeOfItsFamilyAndItsKeyColourOnlyOutsideItsShape) {
  const RegionBundle region;
  ASSERT_NE(region.module(), nullptr);
  const QJsonObject keys = regionTable("remote_keys.json");
  const QJsonObject families = keys["families"].toObject();
  int checked = 0;
  for (const QString& name : families.keys()) {
    const QJsonObject family = families[name].toObject();
    const QSize size(family["size"][0].toInt(), family["size"][1].toInt());
    for (const QJsonValue& pair : family["images"].toArray()) {
      for (const QJsonValue& id : pair.toArray()) {
        SCOPED_TRACE(name.toStdString() + " " + std::to_string(id.toInt()));
        const QImage image = QImage::fromData(ChainBitmap(id.toInt())).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), size);
        // The corners lie outside every key's rounded shape; its middle is
        // the key.
        for (const QPoint corner : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)}) {
          EXPECT_EQ(image.pixel(corner) & 0xFFFFFF, kKey);
        }
        EXPECT_NE(image.pixel(size.width() / 2, size.height() / 2) & 0xFFFFFF, kKey);
        for (int y = 0; y < image.height(); ++y) {
          for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if ((p & 0xFFFFFF) == kKey) continue;
            // The key colour blended into an edge would show as a pink fringe.
            ASSERT_FALSE(qRed(p) > qGreen(p) + 40 && qBlue(p) > qGreen(p) + 40 && qBlue(p) > 80)
                << "pink at " << x << "," << y;
          }
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 40);
  for (const QString& id : keys["pictures"].toObject().keys()) {
    const QJsonArray size = keys["pictures"][id].toArray();
    EXPECT_EQ(QImage::fromData(ChainBitmap(id.toInt())).size(), QSize(size[0].toInt(), size[1].toInt())) << id.toStdString();
  }
}

}  // namespace
