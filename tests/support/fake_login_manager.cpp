/*
 * Provides a private D-Bus daemon that stands in for the system bus, with a fake login manager
 * served on it. LoginBus starts the daemon, reads its address, exports it, then starts a thread
 * that opens a named connection, registers the manager and runs an event loop until the destructor
 * ends it. Signals go out through that named connection from the calling thread. The manager
 * answers Inhibit, GetSessionByPID and Properties.Get on the bus thread, guarding its lock list
 * and active flag with a mutex the test thread also takes.
 */
#include "support/fake_login_manager.h"

#include <poll.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QEventLoop>
#include <cstdlib>
#include <future>

namespace tlx::test {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kConnection = QStringLiteral("fake-login1");

// For example, 31 gives "/org/freedesktop/login1/session/_31".
QString SessionPath(int session) { return QStringLiteral("/org/freedesktop/login1/session/_%1").arg(session); }

}  // namespace

bool LockReleased(int readEnd) {
  pollfd watch{readEnd, POLLIN, 0};
  // The zero time-out only checks and never blocks; POLLHUP appears once every write end is
  // closed.
  return poll(&watch, 1, 0) == 1 && (watch.revents & (POLLHUP | POLLIN)) != 0;
}

FakeLoginManager::~FakeLoginManager() {
  std::lock_guard lock(mutex_);
  // The manager owns the read ends it kept and closes them here.
  for (int fd : locks_) close(fd);
}

bool FakeLoginManager::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  QVariantList answer;
  if (message.member() == QLatin1String("Inhibit")) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    // The wrapper holds its own duplicate of the write end, so closing ends[1] leaves the caller's
    // copy as the lock's only holder once the reply is gone.
    answer << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
    close(ends[1]);
    std::lock_guard lock(mutex_);
    locks_.push_back(ends[0]);
  } else if (message.member() == QLatin1String("GetSessionByPID")) {
    // Every pid is answered with session 31.
    answer << QVariant::fromValue(QDBusObjectPath(SessionPath(31)));
  } else if (message.interface() == kProperties && message.member() == QLatin1String("Get")) {
    // Properties.Get takes (interface, property), so index 1 is the property name; any name other
    // than Id is answered with active_.
    const QString name = message.arguments().value(1).toString();
    std::lock_guard lock(mutex_);
    answer << QVariant::fromValue(
        QDBusVariant(name == QLatin1String("Id") ? QVariant(QStringLiteral("31")) : QVariant(active_)));
  } else {
    return false;
  }
  connection.send(message.createReply(answer));
  return true;
}

void FakeLoginManager::SetActive(bool active) {
  std::lock_guard lock(mutex_);
  active_ = active;
}

std::vector<int> FakeLoginManager::Locks() const {
  std::lock_guard lock(mutex_);
  return locks_;
}

LoginBus::LoginBus()
    : daemon_("/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address=1",
                                       "--address=unix:path=" + (folder_.path() / "bus").string()}) {
  // --print-address=1 makes the daemon print its address on standard output; an empty line leaves
  // ready_ false.
  address_ = QString::fromStdString(daemon_.ReadLine());
  if (address_.isEmpty()) return;
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8().constData(), 1);
  // The manager's connection is made, served and closed on the thread, so a
  // call the GUI thread waits in is answered meanwhile.
  std::promise<bool> registered;
  std::future<bool> ready = registered.get_future();
  // The constructor waits on the future below, so capturing the promise by reference is valid
  // until set_value.
  thread_.reset(QThread::create([this, &registered] {
    {
      // This local handle goes out of scope before the loop, but the connection stays open under
      // its name.
      QDBusConnection bus = QDBusConnection::connectToBus(address_, kConnection);
      registered.set_value(bus.registerVirtualObject(kManagerPath, &manager_, QDBusConnection::SubPath) &&
                           bus.registerService(kService));
    }
    QEventLoop loop;
    // The loop runs until the destructor calls quit.
    loop.exec();
    {
      // The connection is looked up by name on the same thread to unregister everything before it
      // is closed.
      QDBusConnection bus(kConnection);
      bus.unregisterService(kService);
      bus.unregisterObject(kManagerPath, QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(kConnection);
  }));
  // Puts the manager on the bus thread, where its connection is served.
  manager_.moveToThread(thread_.get());
  thread_->start();
  // Blocks until the thread reports whether registration succeeded.
  ready_ = ready.get();
}

LoginBus::~LoginBus() {
  if (thread_ != nullptr) {
    thread_->quit();
    // Waiting here means the thread's cleanup finishes before the manager member is destroyed.
    thread_->wait();
  }
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

void LoginBus::PrepareForSleep(bool start) { Signal(kManagerPath, kManager, QStringLiteral("PrepareForSleep"), {start}); }

void LoginBus::Lock(int session) { Signal(SessionPath(session), kSession, QStringLiteral("Lock"), {}); }

void LoginBus::ActiveChanged(bool active) {
  // The flag is updated before the signal, so a Get sent in response already sees the new value.
  manager_.SetActive(active);
  Signal(SessionPath(31), kProperties, QStringLiteral("PropertiesChanged"),
         {kSession, QVariantMap{{QStringLiteral("Active"), active}}, QStringList{}});
}

void LoginBus::Signal(const QString& path, const QString& interface, const QString& name,
                      const QVariantList& arguments) {
  QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
  signal.setArguments(arguments);
  // Works only while the bus thread keeps the named connection open.
  QDBusConnection(kConnection).send(signal);
}

}  // namespace tlx::test
