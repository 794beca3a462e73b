#include "mfc/controls.h"

#include <QLineEdit>
#include <QValidator>
#include <algorithm>

#include "mfc/controls/control_widget.h"
#include "mfc/internal/control_classes.h"

using namespace tlx::mfc;

namespace {

// The largest text the control takes; EM_LIMITTEXT 0 lifts the limit to it.
constexpr int kLargestText = 32767;

// The edit's text limit (EM_LIMITTEXT). It restrains what the user types,
// pastes or drops: what goes in is cut to what fits beside the text that
// stays, and a change that would then put nothing in and take nothing out is
// refused. Text the program sets never passes it, and text already there
// stays whole when the limit falls below it.
class InputLimit : public QValidator {
  Q_OBJECT

 public:
  explicit InputLimit(QLineEdit* edit) : QValidator(edit), before_(edit->text()) {
    // Every change ends here, the program's too, so the next one is seen
    // against the text as it stands.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { before_ = edit->text(); });
  }

  int limit = kLargestText;

  State validate(QString& input, int& pos) const override {
    // A change replaces a part of the text by what goes in, which ends at the
    // cursor: what follows the cursor was there before.
    const qsizetype after = input.size() - pos;
    if (input.size() <= limit || pos < 0 || after < 0 || after > before_.size()) return Acceptable;
    const qsizetype end = before_.size() - after;
    if (QStringView(input).sliced(pos) != QStringView(before_).sliced(end)) return Acceptable;
    // The replaced part is taken to begin where the two texts part; it began
    // earlier when what went in begins as what it replaced, which changes the
    // cut only for a text past the limit without the replaced part.
    qsizetype start = 0;
    while (start < std::min<qsizetype>(pos, end) && input[start] == before_[start]) ++start;
    const qsizetype kept = std::max<qsizetype>(start, limit - after);
    if (kept >= pos) return Acceptable;
    input.remove(kept, pos - kept);
    pos = static_cast<int>(kept);
    return input == before_ ? Invalid : Acceptable;
  }

 private:
  QString before_;
};

InputLimit* LimitOf(QLineEdit* edit) { return edit->findChild<InputLimit*>(QString(), Qt::FindDirectChildrenOnly); }

}  // namespace

IMPLEMENT_DYNAMIC(CEdit, CWnd)

QWidget* CEdit::CreateWidget(QWidget* parent, const CREATESTRUCT&) {
  auto* edit = new QLineEdit(parent);
  edit->setValidator(new InputLimit(edit));
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
    CWnd* self = Owner(edit);
    if (self == nullptr) return;
    HWND h = self->m_hWnd;
    tlx::mfc::UpdateWindowState(h, [&](WindowState& s) { s.text = text; });
    self->NotifyParent(EN_UPDATE);
    if (IsWindow(h)) self->NotifyParent(EN_CHANGE);
  });
  return edit;
}

void CEdit::ApplyText(const QString& text) {
  auto* edit = As<QLineEdit>(m_pWidget);
  if (edit == nullptr) return;
  // The limit holds the user back, not the program: its text goes in whole.
  const QValidator* limit = edit->validator();
  edit->setValidator(nullptr);
  edit->setText(text);
  edit->setValidator(limit);
}

void CEdit::LimitText(int maxChars) { SendMessage(EM_LIMITTEXT, maxChars < 0 ? 0 : maxChars); }

void CEdit::GetSel(int& start, int& end) const {
  DWORD_PTR s = 0;
  DWORD_PTR e = 0;
  const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}

void CEdit::SetSel(int start, int end, BOOL noScroll) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
  if (!noScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::SetInputMethod(BOOL enabled) {
  if (m_pWidget != nullptr) m_pWidget->setAttribute(Qt::WA_InputMethodEnabled, enabled != FALSE);
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* edit = As<QLineEdit>(m_pWidget);
  if (edit == nullptr) return CWnd::DefWindowProc(message, wParam, lParam);
  switch (message) {
    case EM_LIMITTEXT:
      // 0 lifts the limit to the largest the control takes.
      if (InputLimit* limit = LimitOf(edit)) {
        limit->limit = wParam == 0 ? kLargestText : static_cast<int>(std::min<WPARAM>(wParam, kLargestText));
      }
      return 0;
    case EM_GETSEL: {
      int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
      if (wParam != 0) *reinterpret_cast<DWORD_PTR*>(wParam) = static_cast<DWORD_PTR>(start);
      if (lParam != 0) *reinterpret_cast<DWORD_PTR*>(lParam) = static_cast<DWORD_PTR>(end);
      return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_SETSEL: {
      int length = static_cast<int>(edit->text().size());
      int start = static_cast<int>(static_cast<intptr_t>(wParam));
      int end = static_cast<int>(lParam);
      if (start < 0) {
        edit->deselect();
        return 0;
      }
      if (end < 0 || end > length) end = length;
      start = std::min(start, length);
      edit->setSelection(start, end - start);
      return 0;
    }
    case EM_SCROLLCARET:
      return TRUE;  // the line edit keeps its cursor in view
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

namespace {

// The classes of this file, registered with the window core as the library
// loads.
[[maybe_unused]] const bool kRegistered =
    RegisterControlClass({u"Edit", []() -> CWnd* { return new CEdit; }, AsksColours<CTLCOLOR_EDIT>});

}  // namespace

#include "edits.moc"
