// Session and power notices: the windows registered for them, and the watch
// of the login manager (systemd-logind) that is their source while any window
// is registered.
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "mfc/internal/message_pump.h"
#include "mfc/shell.h"
#include "mfc/wnd.h"

namespace tlx::mfc {
namespace {

std::mutex g_sessionLock;
std::set<HWND> g_sessionWindows;

// The registered windows that still exist.
std::vector<HWND> RegisteredWindows() {
  std::lock_guard lock(g_sessionLock);
  std::erase_if(g_sessionWindows, [](HWND h) { return !IsWindow(h); });
  return {g_sessionWindows.begin(), g_sessionWindows.end()};
}

// Returns once every registered window has handled the message. GUI thread.
void SendSessionEvent(UINT message, WPARAM wParam, LPARAM lParam) {
  for (HWND h : RegisteredWindows()) ::SendMessage(h, message, wParam, lParam);
}

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The login manager's notices for this process, on a connection of the
// watch's own. A call waits at most two seconds, so a hung bus never holds the
// player long. GUI thread.
class LoginWatch : public QObject {
  Q_OBJECT

 public:
  explicit LoginWatch(QObject* parent)
      : QObject(parent), name_(NextName()), bus_(QDBusConnection::connectToBus(QDBusConnection::SystemBus, name_)) {
    if (!bus_.isConnected()) return;
    TakeSleepLock();
    Listen(kManagerPath, kManager, QStringLiteral("PrepareForSleep"), SLOT(OnPrepareForSleep(bool)));
    const QDBusMessage session =
        Call(kManagerPath, kManager, QStringLiteral("GetSessionByPID"), {static_cast<uint>(getpid())});
    if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() != 1) return;
    sessionPath_ = session.arguments().front().value<QDBusObjectPath>().path();
    if (sessionPath_.isEmpty()) return;
    Listen(sessionPath_, kSession, QStringLiteral("Lock"), SLOT(OnLock()));
    Listen(sessionPath_, kProperties, QStringLiteral("PropertiesChanged"),
           SLOT(OnSessionChanged(QString, QVariantMap, QStringList)));
    bool number = false;
    const int id = SessionProperty(QStringLiteral("Id")).toString().toInt(&number);
    sessionId_ = number ? id : 0;
    const QVariant active = SessionProperty(QStringLiteral("Active"));
    active_ = !active.isValid() || active.toBool();
  }

  // Lets the lock go and hears nothing more; the object goes later, so a
  // notice being handled may end first.
  void Stop() {
    lock_ = QDBusUnixFileDescriptor();
    // Here rather than on the bus's own thread as the connection closes, so
    // that thread never reaches this object again.
    for (const Signal& signal : signals_) {
      bus_.disconnect(kService, signal.path, signal.interface, signal.name, this, signal.slot.constData());
    }
    QDBusConnection::disconnectFromBus(name_);
    deleteLater();
  }

 private slots:
  // The machine is about to sleep (true) or has woken up (false).
  void OnPrepareForSleep(bool start) {
    if (!start) {
      TakeSleepLock();
      return;
    }
    const QPointer<LoginWatch> self(this);
    SendSessionEvent(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    if (self != nullptr) lock_ = QDBusUnixFileDescriptor();
  }

  void OnLock() { SendSessionEvent(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, sessionId_); }

  void OnSessionChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated) {
    if (interface != kSession) return;
    QVariant active = changed.value(QStringLiteral("Active"));
    if (!active.isValid() && invalidated.contains(QStringLiteral("Active"))) {
      active = SessionProperty(QStringLiteral("Active"));
    }
    if (!active.isValid()) return;
    const bool was = active_;
    active_ = active.toBool();
    if (was && !active_) SendSessionEvent(WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, sessionId_);
  }

 private:
  static QString NextName() {
    static std::atomic<int> count{0};
    return QStringLiteral("tlx-login-watch-%1").arg(++count);
  }

  // A signal of the login manager to `slot`.
  struct Signal {
    QString path;
    QString interface;
    QString name;
    QByteArray slot;
  };
  void Listen(const QString& path, const QString& interface, const QString& name, const char* slot) {
    if (bus_.connect(kService, path, interface, name, this, slot)) signals_.push_back({path, interface, name, slot});
  }

  QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, method);
    call.setArguments(arguments);
    constexpr int kTimeoutMs = 2000;
    return bus_.call(call, QDBus::Block, kTimeoutMs);
  }

  // A property of the session; invalid when it cannot be read.
  QVariant SessionProperty(const QString& name) {
    const QDBusMessage reply = Call(sessionPath_, kProperties, QStringLiteral("Get"), {kSession, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return {};
    return reply.arguments().front().value<QDBusVariant>().variant();
  }

  // The sleep delay lock: the machine waits (up to the login manager's
  // limit) until the lock is let go.
  void TakeSleepLock() {
    const QDBusMessage reply = Call(kManagerPath, kManager, QStringLiteral("Inhibit"),
                                    {QStringLiteral("sleep"), QStringLiteral("TLX player"),
                                     QStringLiteral("Goes on standby first"), QStringLiteral("delay")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return;
    lock_ = reply.arguments().front().value<QDBusUnixFileDescriptor>();
  }

  const QString name_;
  QDBusConnection bus_;
  QDBusUnixFileDescriptor lock_;
  std::vector<Signal> signals_;
  QString sessionPath_;
  LPARAM sessionId_ = 0;
  bool active_ = true;
};

// The watch; GUI thread.
QPointer<LoginWatch> g_watch;

void StopWatch() {
  if (g_watch != nullptr) g_watch->Stop();
  g_watch = nullptr;
}

// The watch runs while a window is registered; a first window starts a new
// one (on the system bus as it is now).
void UpdateWatch(bool first) {
  if (RegisteredWindows().empty()) {
    StopWatch();
    return;
  }
  if (first) StopWatch();
  if (g_watch == nullptr && QCoreApplication::instance() != nullptr) {
    g_watch = new LoginWatch(QCoreApplication::instance());
  }
}

void UpdateWatchOnGui(bool first) {
  if (OnGuiThread()) {
    UpdateWatch(first);
  } else {
    RunOnGui([first] { UpdateWatch(first); });
  }
}

}  // namespace

void DeliverSessionEvent(UINT message, WPARAM wParam, LPARAM lParam) {
  for (HWND h : RegisteredWindows()) PostMessage(h, message, wParam, lParam);
}

}  // namespace tlx::mfc

BOOL WTSRegisterSessionNotification(HWND hwnd, DWORD) {
  if (!IsWindow(hwnd)) return FALSE;
  const bool first = tlx::mfc::RegisteredWindows().empty();
  {
    std::lock_guard lock(tlx::mfc::g_sessionLock);
    tlx::mfc::g_sessionWindows.insert(hwnd);
  }
  tlx::mfc::UpdateWatchOnGui(first);
  return TRUE;
}

BOOL WTSUnRegisterSessionNotification(HWND hwnd) {
  bool registered = false;
  {
    std::lock_guard lock(tlx::mfc::g_sessionLock);
    registered = tlx::mfc::g_sessionWindows.erase(hwnd) != 0;
  }
  tlx::mfc::UpdateWatchOnGui(false);
  return registered ? TRUE : FALSE;
}

#include "session_notices.moc"
