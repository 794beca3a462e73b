/*
 * Keeps the screen saver and display power saving from starting by answering the screen-saver
 * actions of SystemParametersInfoW with an inhibition from the session bus's
 * org.freedesktop.ScreenSaver service. A zero param takes one inhibition and keeps its cookie; any
 * other param gives the cookie back. SetScreenSaverInhibitor swaps in another inhibitor after
 * returning any held cookie to the one that issued it. Both entry points hold one lock, so the
 * inhibitor and the cookie change together.
 */
#include "mfc/screen_saver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <mutex>

namespace tlx::mfc {
namespace {

// The session's screen saver service. A call waits at most two seconds, so a
// hung session never holds the player.
class SessionBusInhibitor final : public ScreenSaverInhibitor {
 public:
  std::optional<uint32_t> Inhibit() override {
    QDBusMessage reply = Call("Inhibit", {QStringLiteral("TLX player"), QStringLiteral("Playing video")});
    // Only a normal reply with exactly one argument counts; an error reply, a timeout or the empty
    // message Call returns without a bus all give nullopt.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    bool ok = false;
    const uint cookie = reply.arguments().front().toUInt(&ok);
    if (!ok) return std::nullopt;
    return cookie;
  }
  void UnInhibit(uint32_t cookie) override { Call("UnInhibit", {cookie}); }

 private:
  static QDBusMessage Call(const QString& method, const QVariantList& arguments) {
    // Without an application or a connected bus, the default message's type is not ReplyMessage,
    // so Inhibit fails and UnInhibit does nothing.
    if (QCoreApplication::instance() == nullptr) return QDBusMessage();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return QDBusMessage();
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                       QStringLiteral("/org/freedesktop/ScreenSaver"),
                                       QStringLiteral("org.freedesktop.ScreenSaver"), method);
    call.setArguments(arguments);
    constexpr int kTimeoutMs = 2000;
    // This blocks the calling thread, for at most 2000 ms.
    return bus.call(call, QDBus::Block, kTimeoutMs);
  }
};

// The inhibitor in use and the cookie of the inhibition held, under one lock,
// so concurrent callers take one inhibition between them.
struct State {
  std::mutex lock;
  std::shared_ptr<ScreenSaverInhibitor> inhibitor;
  std::optional<uint32_t> cookie;
};

State& TheState() {
  // The state is never destroyed, so calls made during static destruction still find it.
  static auto* state = new State();
  return *state;
}

ScreenSaverInhibitor& InUse(State& state) {
  // A default is made on first use, and again after SetScreenSaverInhibitor(nullptr).
  if (state.inhibitor == nullptr) state.inhibitor = std::make_shared<SessionBusInhibitor>();
  return *state.inhibitor;
}

}  // namespace

std::shared_ptr<ScreenSaverInhibitor> SetScreenSaverInhibitor(std::shared_ptr<ScreenSaverInhibitor> inhibitor) {
  State& state = TheState();
  std::lock_guard lock(state.lock);
  // The cookie goes back to the old inhibitor before the swap, because that inhibitor issued it.
  if (state.cookie) InUse(state).UnInhibit(*std::exchange(state.cookie, std::nullopt));
  return std::exchange(state.inhibitor, std::move(inhibitor));
}

}  // namespace tlx::mfc

BOOL SystemParametersInfoW(UINT action, UINT param, void*, UINT) {
  if (action != SPI_SETSCREENSAVEACTIVE && action != SPI_SETLOWPOWERACTIVE && action != SPI_SETPOWEROFFACTIVE) {
    return FALSE;
  }
  tlx::mfc::State& state = tlx::mfc::TheState();
  std::lock_guard lock(state.lock);
  // Repeated zero calls share one cookie: 0, 0, then 1 takes one inhibition and releases it once.
  if (param == 0) {
    if (!state.cookie) state.cookie = tlx::mfc::InUse(state).Inhibit();
    return state.cookie ? TRUE : FALSE;
  }
  if (state.cookie) tlx::mfc::InUse(state).UnInhibit(*std::exchange(state.cookie, std::nullopt));
  return TRUE;
}
