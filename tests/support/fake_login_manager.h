// A login manager of the test's own: a D-Bus daemon started for the test
// stands for the system bus (DBUS_SYSTEM_BUS_ADDRESS names it while it
// lives), and a fake systemd-logind serves it from a thread of its own. The
// process's session is session 31. Needs /usr/bin/dbus-daemon.
#pragma once

#include <QDBusVirtualObject>
#include <QString>
#include <QThread>
#include <QVariantList>
#include <memory>
#include <mutex>
#include <vector>

#include "support/child_process.h"

namespace tlx::test {

// Whether every holder of the lock whose pipe has this read end let it go.
bool LockReleased(int readEnd);

// The login manager's answers: Inhibit hands out the write end of a new
// pipe, whose read end the test keeps to see the lock let go; the session is
// active until the test says otherwise.
class FakeLoginManager : public QDBusVirtualObject {
 public:
  ~FakeLoginManager() override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
  QString introspect(const QString&) const override { return {}; }

  // The read ends of the locks handed out, in order.
  std::vector<int> Locks() const;
  void SetActive(bool active);

 private:
  // What the bus thread reads and writes; the destructor takes it too, so
  // that all the thread did comes before.
  mutable std::mutex mutex_;
  std::vector<int> locks_;
  bool active_ = true;
};

class LoginBus {
 public:
  LoginBus();
  ~LoginBus();
  LoginBus(const LoginBus&) = delete;
  LoginBus& operator=(const LoginBus&) = delete;

  // Whether the bus runs with the login manager on it.
  bool ready() const { return ready_; }
  FakeLoginManager& manager() { return manager_; }

  // The login manager's notice before a suspend (true) or after waking.
  void PrepareForSleep(bool start);
  // The lock of session `session` (31 is the process's).
  void Lock(int session = 31);
  // The session's Active property changed.
  void ActiveChanged(bool active);
  // A signal from the login manager.
  void Signal(const QString& path, const QString& interface, const QString& name, const QVariantList& arguments);

 private:
  TempFolder folder_;
  ChildProcess daemon_;
  QString address_;
  std::unique_ptr<QThread> thread_;
  FakeLoginManager manager_;
  bool ready_ = false;
};

}  // namespace tlx::test
