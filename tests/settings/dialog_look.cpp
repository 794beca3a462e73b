/*
 * Checks a dialog built from a JSON template against a grabbed image of it, and gathers each
 * problem as a readable string. DialogLookFaults loads the template and derives its font, then
 * feeds every text through a Faults collector that measures width and glyph coverage in that font.
 * Each control is checked for lying inside the client area, for fitting its text in the room
 * TextRoom gives it, for the texts its tree, list or list box holds at run time, for overlapping
 * later controls and for drawing anything in the grab. Ids in frames skip only the overlap and
 * drawing checks.
 */
#include "dialog_look.h"

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QRawFont>
#include <QTreeWidget>
#include <filesystem>

#include "mfc/controls.h"
#include "mfc/resources.h"

namespace settings_test {
namespace {

QString Text(UINT id) {
  QString text;
  tlx::mfc::LoadResourceString(id, &text);
  return text;
}

// fromJson gives a null document on bad or empty bytes, and object() of that is empty, so every
// later lookup reads defaults: zero size and no controls.
QJsonObject Template(UINT id) {
  QByteArray json;
  tlx::mfc::LoadDialogTemplate(id, &json);
  return QJsonDocument::fromJson(json).object();
}

// The template's font as the window layer makes it: its face at the point
// size for 96 dots an inch.
QFont TemplateFont(const QJsonObject& dialog) {
  const QJsonObject font = dialog.value("font").toObject();
  QFont qfont(Text(static_cast<UINT>(font.value("faceId").toInt())));
  // Points become pixels with integer division: size 9 gives 9*96/72 = 12 pixels, and size 8 gives
  // 768/72 = 10.
  qfont.setPixelSize(font.value("size").toInt() * 96 / 72);
  return qfont;
}

// The room a control leaves its text: a radio button or check box its
// mark, a push button its edges, a group box the gaps of its caption.
int TextRoom(const QString& className, DWORD style, int width) {
  if (className != "Button") return width;
  // BS_TYPEMASK keeps only the button type bits, so extra style flags don't change the case
  // chosen.
  switch (style & BS_TYPEMASK) {
    case BS_AUTORADIOBUTTON:
    case BS_AUTOCHECKBOX:
      // A 100-wide check box leaves 78 pixels for its text.
      return width - 22;
    case BS_GROUPBOX:
      return width - 16;
    default:
      return width - 12;
  }
}

struct Control {
  int id;
  QString className;
  QString text;
  QRect rect;
  DWORD style;
};

std::vector<Control> Controls(const QJsonObject& dialog) {
  std::vector<Control> controls;
  for (const QJsonValue value : dialog.value("controls").toArray()) {
    const QJsonObject c = value.toObject();
    const QJsonArray r = c.value("rect").toArray();
    // A textId resource wins over an inline text.
    const QString text = c.contains("textId") ? Text(static_cast<UINT>(c.value("textId").toInt())) : c.value("text").toString();
    // The rect array is read as left, top, width and height; a missing entry reads as 0.
    controls.push_back({c.value("id").toInt(), c.value("class").toString(), text,
                        QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()),
                        static_cast<DWORD>(c.value("style").toInt())});
  }
  return controls;
}

// Gives names such as "101 control 1002 (OK)".
std::string Name(UINT templateId, const Control& control) {
  return std::to_string(templateId) + " control " + std::to_string(control.id) + " (" +
         control.text.toStdString() + ")";
}

class Faults {
 public:
  // Widths come from the metrics and glyph support from the raw font, both built from the template
  // font.
  explicit Faults(const QFont& font) : metrics_(font), raw_(QRawFont::fromFont(font)) {}
  // The text within `room` pixels, each character with a glyph.
  void Text(const QString& text, int room, const std::string& where) {
    // A text exactly as wide as its room passes.
    if (metrics_.horizontalAdvance(text) > room) {
      Add(where + ": '" + text.toStdString() + "' is " + std::to_string(metrics_.horizontalAdvance(text)) +
          " pixels wide in " + std::to_string(room));
    }
    // toUcs4 joins surrogate pairs, so a character outside the basic plane is checked as one code
    // point.
    for (const uint c : text.toUcs4()) {
      if (!raw_.supportsCharacter(c)) Add(where + ": no glyph for U+" + QString::number(c, 16).toStdString());
    }
  }
  void Add(const std::string& fault) { faults_.push_back(fault); }
  // Moves the collected list out, so it is meant to be called once at the end.
  std::vector<std::string> Take() { return std::move(faults_); }

 private:
  QFontMetrics metrics_;
  QRawFont raw_;
  std::vector<std::string> faults_;
};

// A control drew something: a pixel inside it differs from the dialog's
// background.
bool DrawsInside(const QImage& grab, const QRect& area, QRgb background) {
  // Clipping keeps reads inside the image; an area wholly outside it gives an empty loop and
  // false, which is reported as drawing nothing.
  const QRect inside = area.intersected(grab.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (grab.pixel(x, y) != background) return true;
    }
  }
  return false;
}

// The texts the dialog filled its views and lists with, each in its room.
void RunTimeTexts(CWnd& dialog, const Control& control, Faults& faults, const std::string& where) {
  CWnd* window = dialog.GetDlgItem(control.id);
  if (window == nullptr) return;
  if (control.className == "SysTreeView32") {
    auto* tree = static_cast<QTreeWidget*>(window->GetWidget());
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
      // The item's text starts after its indentation and its branch mark.
      const int room = tree->viewport()->width() - tree->indentation() * (depth + 1) - 4;
      faults.Text(item->text(0), room, where + " item");
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  } else if (control.className == "SysListView32") {
    auto* list = static_cast<QTreeWidget*>(window->GetWidget());
    for (int column = 0; column < list->columnCount(); ++column) {
      // The column title and every row in that column share the same room.
      const int room = list->columnWidth(column) - 8;
      faults.Text(list->headerItem()->text(column), room, where + " column title");
      for (int row = 0; row < list->topLevelItemCount(); ++row) {
        faults.Text(list->topLevelItem(row)->text(column), room, where + " row " + std::to_string(row));
      }
    }
  } else if (control.className == "ListBox") {
    auto* list = static_cast<QListWidget*>(window->GetWidget());
    const int room = list->viewport()->width() - 4;
    for (int row = 0; row < list->count(); ++row) faults.Text(list->item(row)->text(), room, where + " item");
  }
}

}  // namespace

std::vector<std::string> DialogLookFaults(CWnd& dialog, UINT templateId, const QImage& grab, QPoint origin,
                                          const std::set<int>& frames) {
  const QJsonObject dialogTemplate = Template(templateId);
  const QFont font = TemplateFont(dialogTemplate);
  Faults faults(font);
  // QFontInfo names the family that was actually matched, so a different name means the face was
  // substituted.
  if (QFontInfo(font).family() != font.family()) {
    faults.Add(std::to_string(templateId) + ": the face " + font.family().toStdString() + " is not installed");
  }
  const QJsonArray size = dialogTemplate.value("size").toArray();
  // The client rect uses the template's units, the same units as the control rects it is compared
  // with.
  const QRect client(0, 0, size[0].toInt(), size[1].toInt());
  // With no captionId the caption is empty, which fits any room.
  faults.Text(dialogTemplate.contains("captionId") ? Text(static_cast<UINT>(dialogTemplate.value("captionId").toInt()))
                                                   : QString(),
              client.width() - 60, std::to_string(templateId) + " caption");
  const QRgb background = dialog.GetWidget()->palette().color(QPalette::Window).rgb();
  const std::vector<Control> controls = Controls(dialogTemplate);
  for (size_t i = 0; i < controls.size(); ++i) {
    const Control& control = controls[i];
    const std::string where = Name(templateId, control);
    if (!client.contains(control.rect)) faults.Add(where + " lies outside the client area");
    // Controls with id 0xFFFF are never looked up: their template text is used, and they count as
    // visible.
    CWnd* window = control.id != 0xFFFF ? dialog.GetDlgItem(control.id) : nullptr;
    // A static or button shows the text the dialog gave it, else its
    // template's.
    const QString text = window != nullptr && (control.className == "Static" || control.className == "Button")
                             ? QString(window->GetWindowTextString().qstring()).replace("&&", "&")
                             : control.text;
    faults.Text(text, TextRoom(control.className, control.style, control.rect.width()), where);
    RunTimeTexts(dialog, control, faults, where);
    const bool frame = frames.count(control.id) != 0;
    // Frames still had their texts checked above; only the overlap and drawing checks are skipped.
    if (frame) continue;
    // Starting at i + 1 reports each overlapping pair once, from the earlier control.
    for (size_t j = i + 1; j < controls.size(); ++j) {
      if (frames.count(controls[j].id) == 0 && control.rect.intersects(controls[j].rect)) {
        faults.Add(where + " overlaps " + Name(templateId, controls[j]));
      }
    }
    const bool visible = window == nullptr || window->IsWindowVisible();
    // A static without text has nothing to draw.
    const bool blank = control.className == "Static" && text.isEmpty();
    // Adding origin moves template coordinates into grab coordinates.
    if (visible && !blank && !DrawsInside(grab, control.rect.translated(origin), background)) {
      faults.Add(where + " draws nothing");
    }
  }
  return faults.Take();
}

QSize TemplateSize(UINT templateId) {
  const QJsonArray size = Template(templateId).value("size").toArray();
  return QSize(size[0].toInt(), size[1].toInt());
}

void SaveGrab(const QImage& grab, const std::string& name) {
  // mkpath also creates any missing parent folders; its result and the save result go unchecked.
  QDir().mkpath(TLX_TEST_OUTPUT_DIR);
  grab.save(QString::fromStdString(std::filesystem::path(TLX_TEST_OUTPUT_DIR) / (name + ".png")));
}

}  // namespace settings_test
