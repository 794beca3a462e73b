/*
 * Up-down arrows, trackbars and progress bars are built on Qt widgets here, and what the user does
 * to a widget becomes the window messages a parent expects. The up-down control keeps its range
 * and position in its own fields rather than in the widget. An arrow click goes through Step,
 * which lets the parent veto or change the move (UDN_DELTAPOS), then clamps or wraps it and
 * reports WM_VSCROLL. The trackbar keeps its value in the QSlider and sends WM_HSCROLL codes from
 * queued calls, so each one reads the position after the slider has applied the action. The
 * progress bar keeps its range and position in the QProgressBar and its step in m_nStep, and both
 * it and the trackbar answer their control messages in DefWindowProc.
 */
#include "mfc/controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "mfc/controls/control_widget.h"
#include "mfc/internal/control_classes.h"
#include "mfc/internal/wnd_bridge.h"

using namespace tlx::mfc;

namespace {

// The default painting (WM_PAINT) of a range control: its widget paints its
// own look now, under what the window's handler draws after.
LRESULT PaintOwnLook(CWnd* control) {
  if (WndBridge* bridge = WndBridge::Of(control->GetWidget())) bridge->PaintWidgetNow();
  return 0;
}

// Calls `ended` when a key that moves a trackbar, or the left mouse button
// pressed on it, is let go. Owned by the trackbar's widget.
class ScrollEndWatcher : public QObject {
 public:
  // The slider is the watcher's Qt parent, so the watcher is deleted with it.
  ScrollEndWatcher(QSlider* slider, std::function<void()> ended) : QObject(slider), ended_(std::move(ended)) {
    slider->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Auto-repeated releases are skipped, so holding an arrow key gives one end of scroll, when
      // the key is finally let go.
      if (!key->isAutoRepeat() && IsScrollKey(key->key())) ended_();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) ended_();
    }
    // The event is only watched: the slider still handles every key and click.
    return false;
  }

 private:
  static bool IsScrollKey(int key) {
    switch (key) {
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End:
        return true;
      default:
        return false;
    }
  }

  std::function<void()> ended_;
};

}  // namespace

// Up-down arrows.

QWidget* CSpinButtonCtrl::CreateWidget(QWidget* parent, const CREATESTRUCT&) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* up = new QToolButton(box);
  up->setArrowType(Qt::UpArrow);
  up->setObjectName("up");
  auto* down = new QToolButton(box);
  down->setArrowType(Qt::DownArrow);
  down->setObjectName("down");
  layout->addWidget(up);
  layout->addWidget(down);
  auto step = [box](bool upArrow) {
    if (auto* self = dynamic_cast<CSpinButtonCtrl*>(Owner(box))) self->Step(self->ArrowDelta(upArrow));
  };
  QObject::connect(up, &QToolButton::clicked, box, [step] { step(true); });
  QObject::connect(down, &QToolButton::clicked, box, [step] { step(false); });
  return box;
}

void CSpinButtonCtrl::SetRange(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
  // The bounds are ordered first, so a reversed range works too: with SetRange(100, 0), a position
  // of 150 becomes 100.
  m_nPos = std::clamp(m_nPos, std::min(lower, upper), std::max(lower, upper));
}

int CSpinButtonCtrl::SetPos(int pos) {
  // Returns the previous position; the new one is clamped to the range the same way SetRange does.
  return std::exchange(m_nPos, std::clamp(pos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper)));
}

void CSpinButtonCtrl::Step(int delta) {
  NMUPDOWN change{};
  change.iPos = m_nPos;
  change.iDelta = delta;
  HWND self = m_hWnd;
  // A nonzero answer from the parent cancels the step. The parent may also rewrite change.iDelta,
  // which is read only after this. The handler may destroy the window, so the window is checked
  // before any member is used.
  if (NotifyParent(&change.hdr, UDN_DELTAPOS) != 0 || !IsWindow(self)) return;
  const int low = std::min(m_nLower, m_nUpper);
  const int high = std::max(m_nLower, m_nUpper);
  int next = m_nPos + change.iDelta;
  // Wrapping jumps to the far end rather than by the overshoot: with a range of 0..10, position 10
  // and delta 1, next is 11 and becomes 0. Without UDS_WRAP, SetPos clamps it to 10.
  if ((m_dwStyle & UDS_WRAP) != 0 && next > high) next = low;
  if ((m_dwStyle & UDS_WRAP) != 0 && next < low) next = high;
  SetPos(next);
  if (CWnd* parent = GetParent()) {
    // The new, clamped position goes in the high word of wParam.
    parent->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_nPos), reinterpret_cast<LPARAM>(m_hWnd));
  }
}

// Trackbars.

QWidget* CSliderCtrl::CreateWidget(QWidget* parent, const CREATESTRUCT&) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  // The position is read when the notification is sent, not when the action fired.
  auto scroll = [slider](UINT code) {
    CWnd* self = Owner(slider);
    CWnd* parent = self == nullptr ? nullptr : self->GetParent();
    if (parent == nullptr) return;
    parent->SendMessage(WM_HSCROLL, MAKEWPARAM(static_cast<int>(code), slider->sliderPosition()),
                        reinterpret_cast<LPARAM>(self->m_hWnd));
  };
  QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [slider, scroll](int action) {
    // The position the action leads to is set after this signal.
    const auto later = [slider, scroll](UINT code) {
      QMetaObject::invokeMethod(slider, [scroll, code] { scroll(code); }, Qt::QueuedConnection);
    };
    switch (action) {
      case QAbstractSlider::SliderToMinimum:
        later(SB_TOP);
        return;
      case QAbstractSlider::SliderToMaximum:
        later(SB_BOTTOM);
        return;
      case QAbstractSlider::SliderMove:
        // A move without the thumb held is the wheel's: a line each way.
        if (!slider->isSliderDown() && slider->sliderPosition() != slider->value()) {
          later(slider->sliderPosition() < slider->value() ? SB_LINELEFT : SB_LINERIGHT);
        }
        return;
      default:
        break;
    }
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub:
        QMetaObject::invokeMethod(slider, [scroll] { scroll(SB_LINELEFT); }, Qt::QueuedConnection);
        break;
      case QAbstractSlider::SliderSingleStepAdd:
        QMetaObject::invokeMethod(slider, [scroll] { scroll(SB_LINERIGHT); }, Qt::QueuedConnection);
        break;
      case QAbstractSlider::SliderPageStepSub:
        QMetaObject::invokeMethod(slider, [scroll] { scroll(SB_PAGELEFT); }, Qt::QueuedConnection);
        break;
      case QAbstractSlider::SliderPageStepAdd:
        QMetaObject::invokeMethod(slider, [scroll] { scroll(SB_PAGERIGHT); }, Qt::QueuedConnection);
        break;
      default:
        break;
    }
  });
  // While the thumb is dragged, each move is reported at once with the dragged position.
  QObject::connect(slider, &QAbstractSlider::sliderMoved, slider, [scroll] { scroll(SB_THUMBTRACK); });
  // A new position repaints the trackbar, as a program's repaint would.
  QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [slider] {
    if (CWnd* self = Owner(slider)) self->Invalidate(FALSE);
  });
  // Releasing the thumb sends SB_THUMBPOSITION here, and the watcher's queued SB_ENDSCROLL follows
  // it.
  QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [scroll] { scroll(SB_THUMBPOSITION); });
  // The key or the mouse button let go ends the scroll, after what it did.
  new ScrollEndWatcher(slider, [slider, scroll] {
    QMetaObject::invokeMethod(slider, [scroll] { scroll(SB_ENDSCROLL); }, Qt::QueuedConnection);
  });
  return slider;
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL) {
  // Signals are blocked, so a range the program sets sends no WM_HSCROLL to the parent.
  QSignalBlocker quiet(m_pWidget);
  As<QSlider>(m_pWidget)->setRange(minimum, maximum);
}

void CSliderCtrl::SetPos(int pos) {
  {
    // Blocking signals also stops the valueChanged repaint, so the trackbar is invalidated
    // explicitly afterwards.
    QSignalBlocker quiet(m_pWidget);
    As<QSlider>(m_pWidget)->setValue(pos);
  }
  Invalidate(FALSE);
}

int CSliderCtrl::GetPos() const { return As<QSlider>(m_pWidget)->sliderPosition(); }

int CSliderCtrl::GetRangeMin() const { return As<QSlider>(m_pWidget)->minimum(); }

int CSliderCtrl::GetRangeMax() const { return As<QSlider>(m_pWidget)->maximum(); }

void CSliderCtrl::GetThumbRect(LPRECT rect) const {
  // The request goes through the window's procedure, so a handler can answer it before the default
  // in DefWindowProc does.
  const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect));
}

LRESULT CSliderCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* slider = As<QSlider>(m_pWidget);
  if (message == WM_PAINT) return PaintOwnLook(this);
  // Any other message, a missing slider or a null RECT pointer goes to the base procedure.
  if (message != TBM_GETTHUMBRECT || slider == nullptr || lParam == 0) {
    return CWnd::DefWindowProc(message, wParam, lParam);
  }
  // The option is filled from the slider's current state, so the handle's rectangle is in the
  // slider's own coordinates and follows the thumb during a drag.
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  QRect r = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  *reinterpret_cast<RECT*>(lParam) = RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
  return 0;
}

// Progress bars.

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

void CProgressCtrl::GetRange(int& lower, int& upper) {
  PBRANGE range{};
  // Sent with wParam TRUE; only the filled structure is used here, not the return value.
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  lower = range.iLow;
  upper = range.iHigh;
}

QWidget* CProgressCtrl::CreateWidget(QWidget* parent, const CREATESTRUCT& cs) {
  auto* bar = new QProgressBar(parent);
  bar->setOrientation((cs.style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
  // A new bar starts with the range 0..100 and the position 0.
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

LRESULT CProgressCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* bar = As<QProgressBar>(m_pWidget);
  if (bar == nullptr) return CWnd::DefWindowProc(message, wParam, lParam);
  int pos = bar->value();
  switch (message) {
    case PBM_SETRANGE: {
      // The old range is returned packed into one value, minimum in the low word and maximum in
      // the high word, each cut to 16 bits.
      int old = MAKELONG(static_cast<WORD>(bar->minimum()), static_cast<WORD>(bar->maximum()));
      // Both words of lParam are sign-extended, so negative bounds survive.
      bar->setRange(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return old;
    }
    case PBM_SETPOS:
      // The new position is clamped to the range, and the previous position is returned.
      bar->setValue(std::clamp(static_cast<int>(wParam), bar->minimum(), bar->maximum()));
      return pos;
    case PBM_SETSTEP:
      // Returns the previous step; the new one is used by PBM_STEPIT.
      return std::exchange(m_nStep, static_cast<int>(wParam));
    case PBM_STEPIT: {
      // Past the end the position wraps to the start, as on Windows.
      int next = pos + m_nStep;
      // With a range of 0..100, position 95 and step 10, next is 105 and wraps to 0 + 5 = 5. The
      // clamp then covers a step larger than the whole range.
      if (next > bar->maximum()) next = bar->minimum() + (next - bar->maximum());
      bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
      return pos;
    }
    case PBM_GETPOS:
      return pos;
    case PBM_GETRANGE:
      if (lParam != 0) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{bar->minimum(), bar->maximum()};
      // Returns the minimum when wParam is nonzero, otherwise the maximum.
      return wParam ? bar->minimum() : bar->maximum();
    case WM_PAINT:
      return PaintOwnLook(this);
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

namespace {

// The classes of this file, registered with the window core as the library
// loads.
[[maybe_unused]] const bool kRegistered =
    RegisterControlClass({u"msctls_updown32", []() -> CWnd* { return new CSpinButtonCtrl; }}) &&
    RegisterControlClass({u"msctls_trackbar32", []() -> CWnd* { return new CSliderCtrl; }}) &&
    RegisterControlClass({u"msctls_progress32", []() -> CWnd* { return new CProgressCtrl; }});

}  // namespace
