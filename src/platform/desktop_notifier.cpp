#include "platform/desktop_notifier.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace corvane {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kApplication = QStringLiteral("Corvane");
// The server's own default time on screen.
constexpr int kDefaultTimeout = -1;
} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection connection) : connection_(std::move(connection)) {}

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    if (!connection_.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Starting a notification server just for this would surprise more than help.
    call.setAutoStartService(false);
    call << kApplication << 0u << QString() << summary << body << QStringList() << QVariantMap()
         << kDefaultTimeout;
    connection_.send(call);
}

} // namespace corvane
