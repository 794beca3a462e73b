// A dialog shown while the GUI thread stays busy, on a real X display (an
// Xvfb of the test's own), with and without a window manager: until the
// thread gets to paint it, the dialog shows its own background, never what
// lay beneath it (a black video, a page). Skipped where the display's
// programs are missing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <string>

#include "mfc/afxwin.h"
#include "support/fixture_module.h"
#include "support/gui_app.h"
#include "support/x_display.h"

namespace {

constexpr UINT kBusyDialog = 310;
constexpr COLORREF kBeneath = RGB(200, 0, 0);

class RedWindow : public CWnd {
 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBeneath);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RedWindow, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

// Shows itself as it starts, as a busy dialog does, then keeps the GUI
// thread for a while and notes what the screen shows at its middle.
class BusyDialog : public CDialog {
 public:
  explicit BusyDialog(CWnd* parent) : CDialog(kBusyDialog, parent) {}
  QRgb shown = 0;
  QRgb background = 0;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    background = GetWidget()->palette().color(QPalette::Window).rgb();
    ShowWindow(SW_SHOW);
    UpdateWindow();
    QTimer::singleShot(0, GetWidget(), [this] {
      QThread::msleep(500);
      CRect place;
      GetWindowRect(&place);
      const CPoint middle = place.CenterPoint();
      shown = QGuiApplication::primaryScreen()->grabWindow(0, middle.x, middle.y + 20, 1, 1).toImage().pixel(0, 0);
      EndDialog(IDOK);
    });
    return TRUE;
  }
};

class FirstPaintOnX : public testing::TestWithParam<bool> {};

TEST_P(FirstPaintOnX, ADialogShownWhileTheGuiThreadIsBusyShowsItsBackgroundNotWhatLayBeneath) {
  const bool windowManager = GetParam();
  if (const std::string missing = tlx::test::XDisplay::MissingTools(windowManager); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  tlx::test::XDisplay display(windowManager);
  ASSERT_TRUE(display.ready()) << "no X display";
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  mfc_test::EnsureApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  tlx::resources::ModuleBuilder builder;
  builder.Resource("dialogs", kBusyDialog,
                   "{\"caption\": \"Busy\", \"size\": [200, 100], \"controls\": [{\"id\": 1, \"class\": \"Static\","
                   " \"text\": \"Please wait\", \"rect\": [30, 10, 120, 20]}]}");
  mfc_test::FixtureModule fixtures(builder);

  RedWindow beneath;
  ASSERT_TRUE(beneath.CreateEx(0, nullptr, u"beneath", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, 0));
  ASSERT_TRUE(mfc_test::PumpUntil(
      [&] { return beneath.GetWidget()->windowHandle() != nullptr && beneath.GetWidget()->windowHandle()->isExposed(); },
      10000));
  mfc_test::PumpFor(300);

  BusyDialog dialog(&beneath);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(QColor(dialog.shown).name().toStdString(), QColor(dialog.background).name().toStdString())
      << "the dialog showed what lay beneath it (" << QColor(kBeneath & 0xFF, 0, 0).name().toStdString() << ")";
  beneath.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Displays, FirstPaintOnX, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "UnderOpenbox" : "WithoutWindowManager");
                         });

}  // namespace
