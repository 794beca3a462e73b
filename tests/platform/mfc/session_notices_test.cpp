// Session and power notices from the login manager, on a bus of the test's
// own with a fake login manager: the registered windows hear the suspend,
// the session's lock and the session losing the seat, each once; the sleep
// delay lock is held while they handle the suspend and taken again after
// waking.
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "support/child_process.h"
#include "support/fake_login_manager.h"
#include "support/gui_app.h"

namespace {

using mfc_test::PumpUntil;
using tlx::test::LockReleased;
using tlx::test::LoginBus;

// A window that hears the notices and, as it handles a suspend, whether the
// sleep delay lock is still held.
class NoticeWnd : public mfc_test::RecordingWnd {
 public:
  explicit NoticeWnd(LoginBus& bus) : bus_(bus) { first = WM_POWERBROADCAST; }
  std::vector<Received> Notices() const {
    std::vector<Received> notices;
    for (const Received& r : received) {
      if (r.message == WM_POWERBROADCAST || r.message == WM_WTSSESSION_CHANGE) notices.push_back(r);
    }
    return notices;
  }
  std::vector<bool> heldDuringSuspend;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_POWERBROADCAST) {
      const std::vector<int> locks = bus_.manager().Locks();
      heldDuringSuspend.push_back(!locks.empty() && !LockReleased(locks.back()));
    }
    return RecordingWnd::WindowProc(message, wParam, lParam);
  }

 private:
  LoginBus& bus_;
};

TEST(SessionNotices, TheLoginManagersNoticesReachTheRegisteredWindowsOnce) {
  mfc_test::EnsureApp();
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/dbus-daemon")) << "scripts/install-deps installs dbus-daemon";
  LoginBus bus;
  ASSERT_TRUE(bus.ready());
  NoticeWnd window(bus);
  NoticeWnd other(bus);
  ASSERT_TRUE(WTSRegisterSessionNotification(window.m_hWnd, NOTIFY_FOR_THIS_SESSION));
  ASSERT_EQ(bus.manager().Locks().size(), 1u) << "the sleep delay lock is taken as the watch starts";
  const int firstLock = bus.manager().Locks()[0];
  EXPECT_FALSE(LockReleased(firstLock));

  bus.PrepareForSleep(true);
  ASSERT_TRUE(PumpUntil([&] { return LockReleased(firstLock); })) << "let go once the windows have handled it";
  EXPECT_EQ(window.heldDuringSuspend, std::vector<bool>{true});
  bus.PrepareForSleep(false);
  ASSERT_TRUE(PumpUntil([&] { return bus.manager().Locks().size() == 2; })) << "taken again after waking";
  EXPECT_FALSE(LockReleased(bus.manager().Locks()[1]));

  bus.Lock();
  bus.Lock(32);  // another session's
  bus.ActiveChanged(false);
  bus.ActiveChanged(false);  // no change: no notice
  bus.ActiveChanged(true);
  bus.Signal(QStringLiteral("/org/freedesktop/login1/session/_31"), QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("PropertiesChanged"),
             {QStringLiteral("org.freedesktop.login1.User"), QVariantMap{{QStringLiteral("Active"), false}},
              QStringList{}});
  ASSERT_TRUE(PumpUntil([&] { return window.Notices().size() >= 3; }));
  mfc_test::PumpFor(100);
  const std::vector<mfc_test::RecordingWnd::Received> notices = window.Notices();
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].message, WM_POWERBROADCAST);
  EXPECT_EQ(notices[0].wParam, PBT_APMSUSPEND);
  EXPECT_EQ(notices[1].message, WM_WTSSESSION_CHANGE);
  EXPECT_EQ(notices[1].wParam, WTS_SESSION_LOCK);
  EXPECT_EQ(notices[1].lParam, 31);
  EXPECT_EQ(notices[2].message, WM_WTSSESSION_CHANGE);
  EXPECT_EQ(notices[2].wParam, WTS_CONSOLE_DISCONNECT);
  EXPECT_EQ(notices[2].lParam, 31);
  EXPECT_TRUE(other.Notices().empty()) << "not registered";

  // The last window gone, the watch lets the lock go.
  EXPECT_TRUE(WTSUnRegisterSessionNotification(window.m_hWnd));
  EXPECT_TRUE(PumpUntil([&] { return LockReleased(bus.manager().Locks()[1]); }));
}

TEST(SessionNotices, WithoutABusNothingComesAndNothingFails) {
  mfc_test::EnsureApp();
  tlx::test::TempFolder empty;
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (empty.path() / "none").string()).c_str(), 1);
  mfc_test::RecordingWnd window;
  window.first = WM_POWERBROADCAST;
  EXPECT_TRUE(WTSRegisterSessionNotification(window.m_hWnd, NOTIFY_FOR_THIS_SESSION));
  mfc_test::PumpFor(50);
  EXPECT_TRUE(window.received.empty());
  tlx::mfc::DeliverSessionEvent(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  EXPECT_TRUE(PumpUntil([&] { return !window.received.empty(); })) << "what the layer delivers still comes";
  EXPECT_TRUE(WTSUnRegisterSessionNotification(window.m_hWnd));
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
