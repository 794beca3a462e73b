/*
 * Builds MFC-style dialogs on Qt widgets from JSON templates kept as resources, and runs them
 * modally or modelessly. ParseTemplate checks a template and reads it into DialogTemplate and
 * ControlTemplate; CreateFromTemplate then makes the #32770 window, its font and each control,
 * centres it, sends WM_INITDIALOG and shows it. DoModal wraps that in a QEventLoop that EndDialog
 * quits, with the owner disabled meanwhile. OnCmdMsg and PreTranslateMessage turn clicks and the
 * Escape and Enter keys into OnOK and OnCancel.
 */
#include "mfc/dialog.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include "mfc/activation_return.h"
#include "mfc/internal/child_windows.h"
#include "mfc/internal/message_pump.h"
#include "mfc/keys.h"
#include "mfc/resources.h"
#include "mfc/win_app.h"
#include "mfc/win_thread.h"
#include "win32/muldiv.h"

using namespace tlx::mfc;

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// One entry of the template's controls array; rect is x, y, width and height, and an image of 0
// means none.
struct ControlTemplate {
  int id;
  QString className;
  QString text;
  QRect rect;
  DWORD style;
  DWORD exStyle;
  int image;
};

// Omitted fields leave a captioned, hidden pop-up with no font of its own (fontSize 0).
struct DialogTemplate {
  QString caption;
  QSize size;
  QString fontFace;
  int fontSize = 0;
  int fontWeight = FW_NORMAL;
  bool child = false;
  bool hasCaption = true;
  bool visible = false;
  std::vector<ControlTemplate> controls;
};

bool IntField(const QJsonObject& o, const char* name, int* value) {
  QJsonValue v = o.value(QLatin1String(name));
  if (!v.isDouble()) return false;
  double d = v.toDouble();
  // Whole numbers from INT32_MIN to UINT32_MAX pass, so style masks fit: 4294967295 is stored as
  // -1, which a DWORD cast turns back into 0xFFFFFFFF.
  if (d != static_cast<double>(static_cast<int64_t>(d)) || d < INT32_MIN || d > UINT32_MAX) return false;
  *value = static_cast<int>(static_cast<int64_t>(d));
  return true;
}

// A text given as "name" or as a string id "nameId".
bool TextField(const QJsonObject& o, const char* name, QString* text) {
  QJsonValue v = o.value(QLatin1String(name));
  if (v.isString()) {
    *text = v.toString();
    return true;
  }
  // A name present with a non-string value fails; it does not fall back to the id.
  if (!v.isUndefined()) return false;
  QString idName = QLatin1String(name) + QLatin1String("Id");
  if (!o.contains(idName)) {
    text->clear();
    return true;
  }
  int id = 0;
  return IntField(o, idName.toLatin1().constData(), &id) && id >= 0 &&
         LoadResourceString(static_cast<UINT>(id), text);
}

// Reads exactly count whole numbers in -32768..32767: [10, 20] passes for count 2, while [10] or
// [1.5, 2] fails.
bool Box(const QJsonValue& v, int count, int* out) {
  if (!v.isArray() || v.toArray().size() != count) return false;
  QJsonArray a = v.toArray();
  for (int i = 0; i < count; ++i) {
    if (!a[i].isDouble()) return false;
    double d = a[i].toDouble();
    if (d != static_cast<int>(d) || d < -32768 || d > 32767) return false;
    out[i] = static_cast<int>(d);
  }
  return true;
}

// Only size is required; parsing stops at the first bad field, leaving t partly filled.
bool ParseTemplate(const QByteArray& json, DialogTemplate* t) {
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
  QJsonObject o = doc.object();
  int size[2];
  if (!Box(o.value("size"), 2, size) || size[0] < 0 || size[1] < 0) return false;
  t->size = QSize(size[0], size[1]);
  if (!TextField(o, "caption", &t->caption)) return false;
  if (o.contains("font")) {
    if (!o.value("font").isObject()) return false;
    QJsonObject f = o.value("font").toObject();
    if (!TextField(f, "face", &t->fontFace)) return false;
    if (!IntField(f, "size", &t->fontSize) || t->fontSize <= 0 || t->fontSize > 200) return false;
    if (f.contains("weight") && (!IntField(f, "weight", &t->fontWeight) || t->fontWeight < 0 || t->fontWeight > 1000)) {
      return false;
    }
  }
  if (o.contains("style")) {
    if (!o.value("style").isObject()) return false;
    QJsonObject s = o.value("style").toObject();
    // Each style key that is present must be a boolean; absent keys keep the defaults.
    for (auto [name, flag] : {std::pair{"child", &t->child}, {"caption", &t->hasCaption}, {"visible", &t->visible}}) {
      QJsonValue v = s.value(QLatin1String(name));
      if (v.isUndefined()) continue;
      if (!v.isBool()) return false;
      *flag = v.toBool();
    }
  }
  QJsonValue controls = o.value("controls");
  if (controls.isUndefined()) return true;
  if (!controls.isArray()) return false;
  for (const QJsonValue& cv : controls.toArray()) {
    if (!cv.isObject()) return false;
    QJsonObject c = cv.toObject();
    ControlTemplate ct{};
    int rect[4];
    int style = 0;
    // A control needs an id, a string class and a rect with non-negative width and height; its
    // text may be absent.
    if (!IntField(c, "id", &ct.id) || !c.value("class").isString() || !Box(c.value("rect"), 4, rect) ||
        rect[2] < 0 || rect[3] < 0 || !TextField(c, "text", &ct.text)) {
      return false;
    }
    ct.className = c.value("class").toString();
    ct.rect = QRect(rect[0], rect[1], rect[2], rect[3]);
    if (c.contains("style") && !IntField(c, "style", &style)) return false;
    ct.style = static_cast<DWORD>(style);
    int exStyle = 0;
    if (c.contains("exStyle") && !IntField(c, "exStyle", &exStyle)) return false;
    ct.exStyle = static_cast<DWORD>(exStyle);
    ct.image = 0;
    if (c.contains("image") && !IntField(c, "image", &ct.image)) return false;
    // The class must be one AfxCreateControl can make, so an unknown class fails the parse before
    // any window exists.
    std::unique_ptr<CWnd> probe(AfxCreateControl(CString(ct.className)));
    if (!probe) return false;
    t->controls.push_back(ct);
  }
  return true;
}

}  // namespace

CDialog::~CDialog() {
  // Destroyed only on the GUI thread, while the window table still maps the handle to this object.
  if (m_hWnd != nullptr && OnGuiThread() && LookupWindow(m_hWnd) == this) DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(CWnd* parent, bool modal) {
  QByteArray json;
  DialogTemplate t;
  // Fails when the template cannot be loaded or parsed, the dialog or any control cannot be made,
  // or WM_INITDIALOG destroys the dialog.
  if (!LoadDialogTemplate(m_nIDTemplate, &json) || !ParseTemplate(json, &t)) return FALSE;
  DWORD style = t.child ? WS_CHILD : WS_POPUP;
  // A captioned dialog has the modal frame: a caption with its close box,
  // and a size of the template's alone.
  if (t.hasCaption && !t.child) style |= WS_CAPTION | WS_SYSMENU;
  if (!CreateEx(0, u"#32770", reinterpret_cast<const WCHAR*>(t.caption.utf16()), style, 0, 0, t.size.width(),
                t.size.height(), parent == nullptr ? nullptr : parent->m_hWnd, 0)) {
    return FALSE;
  }
  if (modal) m_pWidget->setWindowModality(Qt::WindowModal);
  if (t.fontSize > 0) {
    LOGFONT lf{};
    // Points to pixels at 96 DPI, negative to give the character height: a size of 9 gives
    // -MulDiv(9, 96, 72), which is -12.
    lf.lfHeight = -MulDiv(t.fontSize, 96, 72);
    lf.lfWeight = t.fontWeight;
    // The face is cut to LF_FACESIZE - 1 characters; lf{} left the rest zero.
    for (int i = 0; i < t.fontFace.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = t.fontFace.at(i).unicode();
    m_font.CreateFontIndirect(&lf);
    SetFont(&m_font, FALSE);
  }
  for (const ControlTemplate& c : t.controls) {
    // control is not null: the same class passed the probe in ParseTemplate.
    std::unique_ptr<CWnd> control(AfxCreateControl(CString(c.className)));
    if (!control->CreateEx(c.exStyle, reinterpret_cast<const WCHAR*>(c.className.utf16()),
                           reinterpret_cast<const WCHAR*>(c.text.utf16()), c.style | WS_CHILD, c.rect.x(),
                           c.rect.y(), c.rect.width(), c.rect.height(), m_hWnd, static_cast<UINT_PTR>(c.id))) {
      DestroyWindow();
      return FALSE;
    }
    control->SetWindowText(CString(c.text));
    if (m_font.created) control->SetFont(&m_font, FALSE);
    if (c.image != 0) {
      QImage image;
      if (LoadResourceImage(static_cast<UINT>(c.image), &image)) {
        if ((c.style & SS_TYPEMASK) == SS_ICON) {
          image = image.scaled(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
        }
        auto bitmap = std::make_unique<CBitmap>();
        bitmap->Attach(image);
        // The image is loaded for any class but attached only to a CStatic; m_images keeps the
        // bitmap alive.
        if (auto* picture = dynamic_cast<CStatic*>(control.get())) picture->SetBitmap(bitmap.get());
        m_images.push_back(std::move(bitmap));
      }
    }
    m_controls.push_back(std::move(control));
  }
  // A template places no dialog: it opens centred on its owner (on the
  // screen without one), where its WM_INITDIALOG may move it on.
  if (!t.child) CenterWindow(parent);
  // The handler may destroy the dialog, so its handle is kept to check afterwards.
  HWND self = m_hWnd;
  BOOL focusFirst = static_cast<BOOL>(SendMessage(WM_INITDIALOG, 0, 0));
  if (!IsWindow(self)) return FALSE;
  // A nonzero answer to WM_INITDIALOG focuses the first enabled child with WS_TABSTOP.
  if (focusFirst) {
    for (CWnd* child : ChildWindows(this)) {
      if ((child->GetStyle() & WS_TABSTOP) && child->IsWindowEnabled()) {
        child->GetWidget()->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  // A modeless dialog whose template is not visible stays hidden until shown.
  if (t.visible || modal) ShowWindow(SW_SHOW);
  return TRUE;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

INT_PTR CDialog::DoModal() {
  AssertGuiThread();
  // The owner is the parent's top-level window, else the main window; one without a handle counts
  // as none.
  CWnd* owner = m_pParentWnd != nullptr ? m_pParentWnd->GetTopLevelParent() : AfxGetMainWnd();
  if (owner != nullptr && owner->m_hWnd == nullptr) owner = nullptr;
  // True only for an enabled owner, so only an owner this call disabled is enabled again.
  bool disabledOwner = owner != nullptr && owner->IsWindowEnabled();
  HWND ownerHandle = owner == nullptr ? nullptr : owner->m_hWnd;
  // Declared before the dialog is made, so it goes after the dialog and the
  // owner's enabling: the window active now is active again at the end.
  ActivationReturn activation(owner == nullptr ? nullptr : owner->GetWidget());
  if (disabledOwner) owner->MarkDisabled(TRUE);
  m_bEnded = false;
  m_nResult = -1;
  INT_PTR result = -1;
  if (CreateFromTemplate(owner, true)) {
    // EndDialog during WM_INITDIALOG has already set m_bEnded; a loop started then would have
    // nothing to quit it.
    if (!m_bEnded) {
      QEventLoop loop;
      m_pLoop = &loop;
      loop.exec();
      m_pLoop = nullptr;
    }
    // result stays -1 when creation fails; otherwise it is the value given to EndDialog.
    result = m_nResult;
    if (m_hWnd != nullptr) DestroyWindow();
  }
  if (disabledOwner && IsWindow(ownerHandle)) owner->MarkDisabled(FALSE);
  return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  return CreateFromTemplate(parent, false);
}

// A modal loop is quit and DoModal destroys the window; a modeless dialog is only hidden.
void CDialog::EndDialog(int result) {
  m_nResult = result;
  m_bEnded = true;
  if (m_pLoop != nullptr) {
    m_pLoop->quit();
  } else if (m_hWnd != nullptr) {
    ShowWindow(SW_HIDE);
  }
}

void tlx::mfc::EndModalDialogs() {
  AssertGuiThread();
  // Each such dialog's DoModal then returns IDCANCEL.
  for (HWND hwnd : TopLevelWindows()) {
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandle(hwnd));
    if (dialog != nullptr && dialog->m_pLoop != nullptr) dialog->EndDialog(IDCANCEL);
  }
}

BOOL CDialog::OnInitDialog() {
  // Fills the controls from the members; TRUE asks CreateFromTemplate to focus the first tab stop.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

// TRUE reads controls into members, FALSE writes members into controls; this version always
// reports success.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra, LRESULT* result) {
  if (CWnd::OnCmdMsg(id, code, extra, result)) return TRUE;
  // Only a plain BN_CLICKED with no extra data is handled past the message map.
  if (extra != nullptr || code != static_cast<int>(BN_CLICKED)) return FALSE;
  if (id == IDOK) {
    OnOK();
    return TRUE;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  // A command the dialog leaves (an item of a menu it owns) goes on to its
  // parent, then to the application; a control's click and a system command
  // stop here, as a control's notice did above.
  if (id < kFirstCommandId || id >= SC_SIZE) return FALSE;
  if (CWnd* parent = GetParent(); parent != nullptr && parent->OnCmdMsg(id, code, extra, result)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(id, code, extra, result) ? TRUE : FALSE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Only key presses are looked at; Escape and Enter are consumed as WM_COMMAND clicks.
  if (msg->message != WM_KEYDOWN) return FALSE;
  if (msg->wParam == VK_ESCAPE) {
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
  }
  if (msg->wParam == VK_RETURN) {
    // Enter presses the focused push button, else the default one (IDOK).
    int id = IDOK;
    CWnd* focus = GetFocus();
    // Focus on a check box, an edit or anything else sends IDOK.
    if (auto* button = dynamic_cast<CButton*>(focus);
        button != nullptr && button->GetParent() == this &&
        (button->GetButtonStyle() == BS_PUSHBUTTON || button->GetButtonStyle() == BS_DEFPUSHBUTTON)) {
      id = button->GetDlgCtrlID();
    }
    SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    return TRUE;
  }
  return FALSE;
}

void CDialog::CheckDlgButton(int id, UINT check) {
  if (CWnd* item = GetDlgItem(id)) item->SendMessage(BM_SETCHECK, check);
}

UINT CDialog::IsDlgButtonChecked(int id) const {
  CWnd* item = GetDlgItem(id);
  return item == nullptr ? 0 : static_cast<UINT>(item->SendMessage(BM_GETCHECK));
}

void CDialog::CheckRadioButton(int first, int last, int check) {
  // Checks only check and unchecks the rest; a check outside first..last unchecks them all.
  for (int id = first; id <= last; ++id) CheckDlgButton(id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

void CDialog::SetDlgItemText(int id, const CString& text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

int CDialog::GetDlgItemText(int id, CString& text) const {
  CWnd* item = GetDlgItem(id);
  text = item == nullptr ? CString() : item->GetWindowTextString();
  return text.GetLength();
}

void CDialog::BeginModalState() { EnableWindow(FALSE); }

void CDialog::EndModalState() { EnableWindow(TRUE); }

void DDX_Control(CDataExchange* dx, int id, CWnd& member) {
  // Subclasses the control on the first exchange only; once member has a handle it stays bound.
  if (member.m_hWnd == nullptr) member.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
  if (item == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    value = item->GetWindowTextString();
  } else {
    item->SetWindowText(value);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
  if (item == nullptr) return;
  if (dx->m_bSaveAndValidate) {
    // value carries the button's check state, as BM_GETCHECK and BM_SETCHECK use it.
    value = static_cast<int>(item->SendMessage(BM_GETCHECK));
  } else {
    item->SendMessage(BM_SETCHECK, static_cast<WPARAM>(value));
  }
}
