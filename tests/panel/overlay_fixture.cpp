/*
 * Sets up what the overlay tests share and puts it back afterwards. OverlayFixture loads the
 * region bundle, installs a copy of the panel's collaborator table whose windows come from
 * OverlayFactory, swaps in the scripted message presenter, then builds a PlayerFrame whose view
 * paints a generated picture. The destructor undoes these steps in reverse, restoring the saved
 * table and presenter. MenuRecorder replaces the popup presenter while it lives, recording each
 * menu shown and answering with its choice.
 */
#include "overlay_fixture.h"

#include <QPainter>
#include <QWidget>

#include "panel/facade_host.h"

namespace overlay_test {

// The LANGID goes into the environment as decimal text, 1041 as "1041"; the destructor removes the
// variable rather than restoring an earlier value.
UiLanguage::UiLanguage(LANGID id) { setenv("TLX_UI_LANGUAGE", std::to_string(id).c_str(), 1); }

UiLanguage::~UiLanguage() { unsetenv("TLX_UI_LANGUAGE"); }

namespace {

// The view: a picture of the kind a channel shows, so the overlays are seen
// over one.
class MovieView : public CWnd {
 protected:
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    // The picture is rebuilt only when the client size changes; max(1, ...) keeps a zero-sized
    // client from producing an empty image.
    if (picture_.image().size() != QSize(client.Width(), client.Height())) {
      QImage image(std::max(1, client.Width()), std::max(1, client.Height()), QImage::Format_RGB32);
      QPainter painter(&image);
      QLinearGradient sky(0, 0, 0, image.height());
      sky.setColorAt(0, QColor(0x3A, 0x7B, 0xC8));
      sky.setColorAt(0.6, QColor(0x9C, 0xC9, 0xE8));
      sky.setColorAt(0.61, QColor(0x4E, 0x8A, 0x3E));
      sky.setColorAt(1, QColor(0x2C, 0x55, 0x24));
      painter.fillRect(image.rect(), sky);
      painter.setBrush(QColor(0xF4, 0xD0, 0x3F));
      painter.setPen(Qt::NoPen);
      // The sun sits at three quarters of the width and a quarter of the height, radius a tenth of
      // the height: 640x360 gives centre (480, 90), radius 36.
      painter.drawEllipse(QPoint(image.width() * 3 / 4, image.height() / 4), image.height() / 10,
                          image.height() / 10);
      painter.end();
      picture_.Attach(image);
    }
    CDC memory;
    memory.CreateCompatibleDC(dc);
    // The old bitmap is selected back after the blit; returning TRUE marks the background as
    // erased.
    CBitmap* old = memory.SelectObject(&picture_);
    dc->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()

 private:
  CBitmap picture_;
};

BEGIN_MESSAGE_MAP(MovieView, CWnd)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

}  // namespace

PlayerFrame::PlayerFrame(int x, int y, int width, int height) {
  // The frame grows by the border on each side so the view lands exactly at (x, y): border 4 with
  // (100, 120, 640x360) gives (96, 116, 744, 484).
  const int border = GetSystemMetrics(SM_CXFRAME);
  frame_.Create(nullptr, u"player", WS_POPUP | WS_THICKFRAME,
                CRect(x - border, y - border, x + width + border, y + height + border));
  view_ = std::make_unique<MovieView>();
  // As the first pane, RecalcLayout sizes the view to the frame's client area.
  view_->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &frame_, AFX_IDW_PANE_FIRST);
  frame_.ShowWindow(SW_SHOWNA);
  frame_.RecalcLayout();
  mfc_test::PumpFor(10);
}

PlayerFrame::~PlayerFrame() {
  if (frame_.m_hWnd != nullptr) frame_.DestroyWindow();
}

void PlayerFrame::Move(int x, int y, int width, int height) {
  const int border = GetSystemMetrics(SM_CXFRAME);
  frame_.MoveWindow(x - border, y - border, width + 2 * border, height + 2 * border);
  mfc_test::PumpFor(10);
}

RECT PlayerFrame::MovieArea() {
  CRect area;
  view_->GetClientRect(&area);
  view_->ClientToScreen(&area);
  return area;
}

// Each records its new window in the matching field; the caller owns it and the field is never
// cleared.
CTlxPcPanelChDispIf* OverlayFactory::pCreateChDisp() { return display = new CTlxPcPanelChDispDlg; }

CTlxPcPanelCtrlBarIf* OverlayFactory::pCreateCtrlBar() { return bar = new CTlxPcPanelCtrlBarDlg; }

CTlxPcPanelChannelIf* OverlayFactory::pCreateChannel() { return panel = new CTlxPcPanelChannelDlg; }

OverlayFixture::OverlayFixture() {
  mfc_test::EnsureApp();
  bundle = std::make_unique<RegionBundle>();
  EXPECT_TRUE(bundle->Loaded());
  // table_ is a member, so the installed address stays valid; later edits such as UseRealPanel
  // take effect through it.
  table_ = TlxPcPanelGetCollaborators();
  table_.pWindows = &windows;
  previousTable_ = TlxPcPanelSetCollaborators(&table_);
  previousPresenter_ = tlx::messages::SetPresenter(presenter);
  frame = std::make_unique<PlayerFrame>(100, 120, 640, 360);
}

OverlayFixture::~OverlayFixture() {
  CTlxPcCmnErrInfo ignored;
  // The panel is deleted before the frame, whose movie window the overlays lie on.
  CTlxPcPanelIf::bDelete(ignored);
  frame.reset();
  EXPECT_EQ(presenter->unexpected(), 0);
  tlx::messages::SetPresenter(previousPresenter_);
  TlxPcPanelSetCollaborators(previousTable_);
  bundle.reset();
}

void OverlayFixture::UseRealPanel() { table_.pGetPanel = &TlxPcPanelFacadeHost; }

QImage OverlayFixture::Grab(CWnd& window) {
  return window.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

CRect OverlayFixture::ScreenRect(CWnd& window) {
  CRect rect;
  window.GetWindowRect(&rect);
  return rect;
}

std::optional<tlx::messages::MessageBoxRequest> OverlayFixture::OnlyBox() {
  const std::vector<tlx::messages::MessageBoxRequest> shown = presenter->shown();
  // Zero or several boxes both give nullopt.
  if (shown.size() != 1) return std::nullopt;
  return shown[0];
}

MenuRecorder::MenuRecorder() {
  // Each showing overwrites items and at and counts in shown; the destructor clears the presenter
  // so this captured pointer is not used afterwards.
  tlx::mfc::SetPopupPresenter([this](const std::vector<tlx::mfc::MenuItemView>& shownItems, POINT point) {
    items = shownItems;
    at = point;
    ++shown;
    return choice;
  });
}

MenuRecorder::~MenuRecorder() { tlx::mfc::SetPopupPresenter({}); }

// Separators never match; the pointer is into items and lapses when the next menu is shown.
const tlx::mfc::MenuItemView* MenuRecorder::Item(UINT id) const {
  for (const tlx::mfc::MenuItemView& item : items) {
    if (!item.separator && item.id == id) return &item;
  }
  return nullptr;
}

std::vector<std::u16string> MenuRecorder::Texts() const {
  std::vector<std::u16string> texts;
  for (const tlx::mfc::MenuItemView& item : items) {
    if (!item.separator) texts.emplace_back(reinterpret_cast<const char16_t*>(item.text.utf16()));
  }
  return texts;
}

}  // namespace overlay_test
