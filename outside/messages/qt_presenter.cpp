#include "messages/internal/presenters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QWindow>

#include "messages/tlx_pc_message.h"
#include "mfc/activation_return.h"
#include "mfc/wnd.h"

namespace tlx::messages {
namespace {

// The string with the application's name, the boxes' title.
constexpr UINT kApplicationTitle = 57344;

// The buttons' captions, in the language of the player's texts; Qt's own
// where the chain has none.
struct ButtonCaption {
  QMessageBox::StandardButton button;
  UINT id;
};
constexpr ButtonCaption kCaptions[] = {{QMessageBox::Ok, 800},
                                       {QMessageBox::Cancel, 801},
                                       {QMessageBox::Retry, 803},
                                       {QMessageBox::Yes, 805},
                                       {QMessageBox::No, 806}};

QMessageBox::StandardButtons ButtonsOf(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNO:
      return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL:
      return QMessageBox::Retry | QMessageBox::Cancel;
    default:
      return QMessageBox::Ok;
  }
}

QMessageBox::Icon IconOf(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The button Enter answers with: the style's first.
QMessageBox::StandardButton DefaultButtonOf(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_YESNO:
      return QMessageBox::Yes;
    case MB_RETRYCANCEL:
      return QMessageBox::Retry;
    default:
      return QMessageBox::Ok;
  }
}

QMessageBox::StandardButton ButtonOf(int answer) {
  switch (answer) {
    case IDCANCEL:
      return QMessageBox::Cancel;
    case IDRETRY:
      return QMessageBox::Retry;
    case IDYES:
      return QMessageBox::Yes;
    case IDNO:
      return QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

int AnswerOf(int button, UINT style) {
  switch (button) {
    case QMessageBox::Ok:
      return IDOK;
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Retry:
      return IDRETRY;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      return NegativeAnswer(style);
  }
}

// A box in a fixed frame that asks for a close button alone, opened centred
// on its owner, or on the screen while the owner is hidden or minimized (or
// there is none). The owner is the box's transient parent, not its parent widget: the
// window layer offers the keys of a widget inside one of its windows to that
// window first, and the owner's shortcuts would take the box's Enter, Space
// and Escape.
class Box : public QMessageBox {
 public:
  Box(const MessageBoxRequest& request, QWidget* owner)
      : QMessageBox(IconOf(request.style), QString(), QString(), ButtonsOf(request.style), nullptr,
                    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint),
        owner_(owner) {
    QString text = request.text;
    if (!request.record.isEmpty()) text += u'\n' + request.record;
    setText(text);
    QString title;
    ChainText(kApplicationTitle, &title);
    setWindowTitle(title);
    for (const ButtonCaption& caption : kCaptions) {
      QString found;
      if (QAbstractButton* shown = button(caption.button); shown != nullptr && ChainText(caption.id, &found)) {
        shown->setText(found);
      }
    }
    setWindowModality(Qt::ApplicationModal);
    setDefaultButton(DefaultButtonOf(request.style));
    // Escape, like closing the box, presses its negative button.
    setEscapeButton(ButtonOf(NegativeAnswer(request.style)));
    if (owner_ != nullptr && owner_->windowHandle() != nullptr) {
      winId();
      windowHandle()->setTransientParent(owner_->windowHandle());
    }
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    QRect area;
    if (owner_ != nullptr && owner_->isVisible() && !owner_->isMinimized()) {
      area = owner_->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      area = screen->geometry();
    }
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }

 private:
  QPointer<QWidget> owner_;
};

class QtPresenter : public Presenter {
 public:
  int Present(const MessageBoxRequest& request) override {
    QCoreApplication* app = QCoreApplication::instance();
    if (qobject_cast<QApplication*>(app) == nullptr) return NegativeAnswer(request.style);
    int answer = NegativeAnswer(request.style);
    auto show = [&] {
      QWidget* owner = nullptr;
      if (CWnd* wnd = request.owner != nullptr ? CWnd::FromHandle(request.owner) : nullptr;
          wnd != nullptr && wnd->GetWidget() != nullptr) {
        owner = wnd->GetWidget()->window();
      }
      tlx::mfc::ActivationReturn activation(owner);
      Box box(request, owner);
      answer = AnswerOf(box.exec(), request.style);
    };
    if (QThread::currentThread() == app->thread()) {
      show();
    } else {
      QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
    }
    return answer;
  }
};

}  // namespace

std::shared_ptr<Presenter> MakeQtPresenter() { return std::make_shared<QtPresenter>(); }

}  // namespace tlx::messages
