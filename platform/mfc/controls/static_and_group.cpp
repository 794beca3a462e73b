#include "mfc/controls.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "mfc/controls/control_widget.h"
#include "mfc/controls/group_box.h"
#include "mfc/internal/control_classes.h"

using namespace tlx::mfc;

IMPLEMENT_DYNAMIC(CStatic, CWnd)

namespace {

// A static's text as it is shown: "&&" is one "&", and a lone "&" marks the
// next character as the static's mnemonic and is not shown itself.
QString ShownStaticText(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      shown += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == u'&') {
      shown += u'&';
      ++i;
    }
  }
  return shown;
}

// A static's label: it keeps the text as the static shows it whole and, with
// SS_ENDELLIPSIS, shows it on one line cut to its width with "…" at the end,
// again whenever its width or font changes.
class StaticLabel : public QLabel {
 public:
  using QLabel::QLabel;

  void SetWholeText(const QString& text) {
    whole_ = text;
    Refresh();
  }
  void SetEndEllipsis(bool on) {
    if (on == endEllipsis_) return;
    endEllipsis_ = on;
    Refresh();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    if (endEllipsis_) Refresh();
  }
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (endEllipsis_ && event->type() == QEvent::FontChange) Refresh();
  }

 private:
  void Refresh() {
    if (!endEllipsis_) {
      setText(whole_);
      return;
    }
    QString line = whole_;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    setText(fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width()));
  }

  QString whole_;
  bool endEllipsis_ = false;
};

// The alignment, wrapping and cutting of a static of `style` (the text
// kinds), or the placement of its picture (SS_BITMAP), and its edge.
void ApplyStaticStyle(QLabel* label, DWORD style) {
  // Text of the left, centred and right kinds is word-wrapped from the top,
  // or one line centred from top to bottom with SS_CENTERIMAGE, or one line
  // cut with "…" with SS_ENDELLIPSIS.
  const Qt::Alignment vertical = (style & SS_CENTERIMAGE) != 0 ? Qt::AlignVCenter : Qt::AlignTop;
  const bool oneLine = (style & (SS_CENTERIMAGE | SS_ENDELLIPSIS)) != 0;
  bool text = true;
  switch (style & SS_TYPEMASK) {
    case SS_LEFT:
      label->setAlignment(Qt::AlignLeft | vertical);
      break;
    case SS_CENTER:
      label->setAlignment(Qt::AlignHCenter | vertical);
      break;
    case SS_RIGHT:
      label->setAlignment(Qt::AlignRight | vertical);
      break;
    case SS_BITMAP:
      label->setAlignment((style & SS_CENTERIMAGE) != 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
      text = false;
      break;
    default:
      text = false;
      break;
  }
  label->setFrameStyle((style & SS_SUNKEN) != 0 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
  if (text) label->setWordWrap(!oneLine);
  if (auto* own = dynamic_cast<StaticLabel*>(label)) own->SetEndEllipsis(text && (style & SS_ENDELLIPSIS) != 0);
}

}  // namespace

// Static text and pictures.

QWidget* CStatic::CreateWidget(QWidget* parent, const CREATESTRUCT& cs) {
  auto* label = new StaticLabel(parent);
  ApplyStaticStyle(label, static_cast<DWORD>(cs.style));
  // The mouse goes through it to whatever lies beneath: a sibling it covers
  // (a button under a long caption) or its parent.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

void CStatic::ApplyText(const QString& text) {
  if (auto* label = dynamic_cast<StaticLabel*>(m_pWidget)) {
    label->SetWholeText(ShownStaticText(text));
  } else if (auto* plain = As<QLabel>(m_pWidget)) {
    plain->setText(ShownStaticText(text));
  }
}

CBitmap* CStatic::SetBitmap(CBitmap* bitmap) {
  return reinterpret_cast<CBitmap*>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_STYLECHANGED && static_cast<int>(wParam) == GWL_STYLE && lParam != 0) {
    if (auto* label = As<QLabel>(m_pWidget)) ApplyStaticStyle(label, reinterpret_cast<LPSTYLESTRUCT>(lParam)->styleNew);
    return 0;
  }
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  if (message != STM_SETIMAGE || wParam != IMAGE_BITMAP) return CWnd::DefWindowProc(message, wParam, lParam);
  CBitmap* old = std::exchange(m_pBitmap, reinterpret_cast<CBitmap*>(lParam));
  if (auto* label = As<QLabel>(m_pWidget)) {
    if (m_pBitmap != nullptr && m_pBitmap->created) {
      label->setPixmap(QPixmap::fromImage(m_pBitmap->image()));
    } else {
      label->clear();
    }
  }
  return reinterpret_cast<LRESULT>(old);
}

// Group boxes: buttons by class, frames like static text.

void GroupBoxWidget::SetCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void GroupBoxWidget::paintEvent(QPaintEvent*) {
  constexpr int kIndent = 6;  // from the left edge to the caption's gap
  constexpr int kGap = 2;     // between the line's ends and the caption
  QPainter painter(this);
  QFontMetrics metrics = fontMetrics();
  int top = metrics.height() / 2;
  QRect caption;
  QRegion lines(rect());
  if (!caption_.isEmpty()) {
    caption = QRect(kIndent, 0, metrics.horizontalAdvance(caption_) + 2 * kGap, metrics.height());
    lines -= caption;
  }
  // A dark line with a light one beside it, inside the widget's rectangle.
  QRect dark(0, top, width() - 2, height() - top - 2);
  painter.setClipRegion(lines);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(dark);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(dark.translated(1, 1));
  painter.setClipping(false);
  style()->drawItemText(&painter, caption.adjusted(kGap, 0, -kGap, 0), Qt::AlignLeft | Qt::AlignTop, palette(),
                        isEnabled(), caption_, QPalette::WindowText);
}

namespace {

// The classes of this file, registered with the window core as the library
// loads.
[[maybe_unused]] const bool kRegistered =
    RegisterControlClass({u"Static", []() -> CWnd* { return new CStatic; }, AsksColours<CTLCOLOR_STATIC>});

}  // namespace
