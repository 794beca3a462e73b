// The layouts of every kind in the built JP bundle: what the remote window
// relies on (row limits, pages, control ids, the window's area, no key on
// top of another or of a label shown with it), every id the rows name found
// in the bundle and the key families, and each kind laying out exactly the
// commands the region's kinds table lists for it.
#include <algorithm>
#include <sstream>

#include "rcn_region_bundle.h"

namespace {

constexpr int kWindowWidth = 209;
constexpr int kWindowHeight = 511;
constexpr int kPageLeft = 6;
constexpr int kPageRight = 203;
constexpr int kPageTop = 101;
constexpr int kPageBottom = 502;
constexpr int kFooterBitmap = 20504;

struct Box {
  int left, top, right, bottom;
  std::string what;
  bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// The key families: a key image id (normal or pressed) -> its family's size,
// and the pairs of each family; and the other pictures' sizes.
struct KeyTable {
  std::map<int, std::pair<int, int>> size;
  std::set<std::pair<int, int>> pairs;
  std::map<int, std::pair<int, int>> pictures;

  KeyTable() {
    const QJsonObject keys = regionTable("remote_keys.json");
    const QJsonObject families = keys["families"].toObject();
    for (const QString& name : families.keys()) {
      const QJsonObject family = families[name].toObject();
      const std::pair<int, int> wh{family["size"][0].toInt(), family["size"][1].toInt()};
      for (const QJsonValue& pair : family["images"].toArray()) {
        pairs.insert({pair[0].toInt(), pair[1].toInt()});
        size[pair[0].toInt()] = wh;
        size[pair[1].toInt()] = wh;
      }
    }
    const QJsonObject pics = keys["pictures"].toObject();
    for (const QString& id : pics.keys()) pictures[id.toInt()] = {pics[id][0].toInt(), pics[id][1].toInt()};
  }
};

std::vector<RcnButtonRow> buttonsOf(int kind) {
  std::vector<RcnButtonRow> rows;
  for (const RcnButtonRow* row = kRcnButtonTable; row->kind != -1; ++row) {
    if (row->kind == kind) rows.push_back(*row);
  }
  return rows;
}

std::vector<RcnLabelRow> labelsOf(int kind) {
  std::vector<RcnLabelRow> rows;
  for (const RcnLabelRow* row = kRcnLabelTable; row->kind != -1; ++row) {
    if (row->kind == kind) rows.push_back(*row);
  }
  return rows;
}

// The pages a kind's rows may be on: 0 without tabs, else 1 to its tab
// count, and 5 (every page) only with a footer.
bool pageAllowed(const RcnKindRow& kind, int page) {
  if (page == kRcnEveryPage) return kind.footerY != -1;
  return kind.tabs == 0 ? page == 0 : page >= 1 && page <= kind.tabs;
}

// The boxes of what shows on `page` of `kind`: its rows and those of every
// page. A caption label takes the room from its x to the next label on its
// line, or to the page's edge.
std::vector<Box> boxesOn(const RcnKindRow& kind, int page, const KeyTable& keys) {
  std::vector<Box> boxes;
  auto shown = [&](int rowPage) { return rowPage == page || rowPage == kRcnEveryPage; };
  for (const RcnButtonRow& b : buttonsOf(kind.kind)) {
    if (!shown(b.page)) continue;
    const auto [w, h] = keys.size.at(b.normalImage);
    boxes.push_back({b.x, b.y, b.x + w, b.y + h, "button " + std::to_string(b.control) + "/" + std::to_string(b.page)});
  }
  const std::vector<RcnLabelRow> labels = labelsOf(kind.kind);
  for (const RcnLabelRow& l : labels) {
    if (!shown(l.page)) continue;
    if (l.captionId == -1) {
      const auto [w, h] = keys.pictures.at(l.bitmapId);
      boxes.push_back({l.x, l.y, l.x + w, l.y + h, "picture " + std::to_string(l.bitmapId)});
      continue;
    }
    int right = kPageRight;
    for (const RcnLabelRow& o : labels) {
      if (shown(o.page) && o.captionId != -1 && o.y == l.y && o.x > l.x) right = std::min(right, o.x);
    }
    boxes.push_back({l.x, l.y, right, l.y + l.fontHeight, "label " + std::to_string(l.captionId)});
  }
  return boxes;
}

TEST(RcnRegionLayouts, RowsKeepTheLimitsPagesAndControlIdsOfTheirKind) {
  for (const RcnKindRow* kind = kRcnKindTable; kind->kind != -1; ++kind) {
    SCOPED_TRACE(kind->kind);
    std::map<int, int> perPage;
    std::set<std::pair<int, int>> controls;
    const std::vector<RcnButtonRow> buttons = buttonsOf(kind->kind);
    for (const RcnButtonRow& b : buttons) {
      EXPECT_TRUE(pageAllowed(*kind, b.page)) << "page " << b.page;
      ++perPage[b.page];
      EXPECT_TRUE(controls.insert({b.page, b.control}).second) << "control " << b.control << " twice on page " << b.page;
      const bool everyPage = b.page == kRcnEveryPage;
      EXPECT_GE(b.control, everyPage ? 21494 : 21529);
      EXPECT_LE(b.control, everyPage ? 21513 : 21548);
    }
    for (const auto& [page, count] : perPage) EXPECT_LE(count, 20) << "page " << page;
    for (const RcnLabelRow& l : labelsOf(kind->kind)) {
      EXPECT_TRUE(pageAllowed(*kind, l.page)) << "label page " << l.page;
      EXPECT_TRUE(l.captionId == -1 ? l.fontHeight == -1 : l.fontHeight == 12 || l.fontHeight == 10);
    }
    EXPECT_LE(buttons.size(), 100u);
    EXPECT_LE(labelsOf(kind->kind).size(), 50u);
  }
  const std::set<int> withRows = kindsWithRows();
  for (int kind : {0, 13, 14, 34}) {
    EXPECT_EQ(withRows.count(kind), 0u) << kind;
    EXPECT_TRUE(labelsOf(kind).empty()) << kind;
  }
  for (int kind = 1; kind <= 33; ++kind) {
    if (kind != 13 && kind != 14) {
      EXPECT_EQ(withRows.count(kind), 1u) << kind;
    }
  }
}

TEST(RcnRegionLayouts, EveryKeyStaysOnItsPageAndOverlapsNothingShownWithIt) {
  const KeyTable keys;
  const int footerHeight = keys.pictures.at(kFooterBitmap).second;
  for (const RcnKindRow* kind = kRcnKindTable; kind->kind != -1; ++kind) {
    SCOPED_TRACE(kind->kind);
    std::set<int> pages;
    for (const RcnButtonRow& b : buttonsOf(kind->kind)) pages.insert(b.page);
    for (int page : pages) {
      SCOPED_TRACE("page " + std::to_string(page));
      // The page's area: below the tabs down to the footer bar, or below
      // the footer bar down to the window's last rows for every page.
      const bool every = page == kRcnEveryPage;
      const int top = every ? kind->footerY + footerHeight : kPageTop;
      const int bottom = every || kind->footerY == -1 ? kPageBottom : kind->footerY;
      const std::vector<Box> boxes = boxesOn(*kind, page, keys);
      for (const RcnButtonRow& b : buttonsOf(kind->kind)) {
        if (b.page != page) continue;
        const auto [w, h] = keys.size.at(b.normalImage);
        EXPECT_TRUE(b.x >= kPageLeft && b.x + w <= kPageRight && b.y >= top && b.y + h <= bottom)
            << "button " << b.control << " at " << b.x << "," << b.y << " size " << w << "x" << h;
        EXPECT_LE(b.x + w, kWindowWidth);
        EXPECT_LE(b.y + h, kWindowHeight);
      }
      for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
          EXPECT_FALSE(boxes[i].overlaps(boxes[j])) << boxes[i].what << " and " << boxes[j].what;
        }
      }
    }
  }
}

TEST(RcnRegionLayouts, EveryIdOfTheRowsIsInTheBundleAndEveryKeyImageInTheKeyFamilies) {
  const RegionBundle region;
  ASSERT_NE(region.module(), nullptr);
  const KeyTable keys;
  std::set<int> neutral;  // command names: the same in every language
  std::set<int> texts;    // captions, labels and the function row's captions
  for (const RcnButtonRow* b = kRcnButtonTable; b->kind != -1; ++b) {
    neutral.insert(b->commandId);
    if (b->captionId != -1) texts.insert(b->captionId);
    EXPECT_EQ(keys.pairs.count({b->normalImage, b->pressedImage}), 1u)
        << "kind " << b->kind << " control " << b->control << " images " << b->normalImage << "/" << b->pressedImage;
  }
  for (const RcnLabelRow* l = kRcnLabelTable; l->kind != -1; ++l) {
    if (l->captionId != -1) texts.insert(l->captionId);
    if (l->captionId == -1) {
      EXPECT_EQ(keys.pictures.count(l->bitmapId), 1u) << l->bitmapId;
    }
  }
  for (const RcnTopButtonRow* t = kRcnTopButtonTable; t->kind != -1; ++t) {
    neutral.insert(t->commandId);
    texts.insert(t->captionId);
    EXPECT_EQ(keys.pairs.count({t->normalImage, t->pressedImage}), 1u);
  }
  for (const RcnTabRow* t = kRcnTabTable; t->kind != -1; ++t) texts.insert(t->captionId);
  for (const std::string& language : kRegionLanguages) {
    const ScopedEnv lang("TLX_UI_LANGUAGE", language);
    for (int id : neutral) EXPECT_TRUE(authoredText(id)) << "command " << id;
    for (int id : texts) EXPECT_TRUE(authoredText(id)) << "text " << id << " in " << language;
  }
}

TEST(RcnRegionLayouts, EachKindLaysOutExactlyTheCommandsItsKindsRowLists) {
  const std::map<std::string, int> ids = vocabulary();
  for (const QJsonValue& entry : regionTable("remote_kinds.json")["kinds"].toArray()) {
    const int kind = entry["kind"].toInt();
    SCOPED_TRACE(kind);
    const RcnKindRow* row = tlxRcnFindKindRow(kind);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ((std::vector<int>{entry["nameId"].toInt(), entry["titleId"].toInt(), entry["deviceId"].toInt(),
                                entry["tv"].toInt(), entry["tabs"].toInt(), entry["footer"].toInt(),
                                entry["power"].toInt()}),
              (std::vector<int>{row->nameId, row->titleId, row->deviceId, row->tv, row->tabs, row->footerY, row->power}));
    std::multiset<int> listed;
    for (const QJsonValue& name : entry["commands"].toArray()) {
      ASSERT_EQ(ids.count(name.toString().toStdString()), 1u) << name.toString().toStdString();
      listed.insert(ids.at(name.toString().toStdString()));
    }
    // What the window sends for the kind: its page buttons, its function
    // row and the power button when it shows.
    std::multiset<int> laidOut;
    for (const RcnButtonRow& b : buttonsOf(kind)) laidOut.insert(b.commandId);
    for (const RcnTopButtonRow* t = kRcnTopButtonTable; t->kind != -1; ++t) {
      if (t->kind == kind) laidOut.insert(t->commandId);
    }
    if (!laidOut.empty() && row->power == 1) laidOut.insert(ids.at("POWER"));
    EXPECT_EQ(laidOut, listed);
  }
}

}  // namespace
