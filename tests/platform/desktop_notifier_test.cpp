#include "platform/desktop_notifier.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace corvane;

namespace {
// A private session bus for one test: its own dbus-daemon, ended with the test.
class PrivateBus {
  public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            return;
        daemon_.start(daemon, {"--session", "--nofork", "--print-address=1"});
        if (!daemon_.waitForStarted(5000))
            return;
        for (int i = 0; i < 100 && !daemon_.canReadLine(); ++i)
            daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    QString address() const { return address_; }

  private:
    QProcess daemon_;
    QString address_;
};

// Answers Notify calls as a notification server would, keeping what it was sent.
class NotificationServer : public QDBusVirtualObject {
  public:
    std::vector<QList<QVariant>> calls;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != "org.freedesktop.Notifications" || message.member() != "Notify")
            return false;
        calls.push_back(message.arguments());
        connection.send(message.createReply(QVariant::fromValue(uint(calls.size()))));
        return true;
    }
};
} // namespace

TEST(DesktopNotifier, ReachesTheNotificationServiceOfTheSessionBus) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not start a session bus";
    QDBusConnection serverSide = QDBusConnection::connectToBus(bus.address(), "notification-server");
    QDBusConnection programSide = QDBusConnection::connectToBus(bus.address(), "program");
    ASSERT_TRUE(serverSide.isConnected() && programSide.isConnected());
    NotificationServer server;
    ASSERT_TRUE(serverSide.registerVirtualObject("/org/freedesktop/Notifications", &server));
    ASSERT_TRUE(serverSide.registerService("org.freedesktop.Notifications"));

    DesktopNotifier notifier(programSide);
    notifier.notify("Completed: Show S01E01.muxed_output.mp4", "1 video, 2 audio, 2 subtitle, 0:00:02.0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.calls.empty(); }, 10000));
    const QList<QVariant>& args = server.calls.front();
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), "Corvane");
    EXPECT_EQ(args[3].toString(), "Completed: Show S01E01.muxed_output.mp4");
    EXPECT_EQ(args[4].toString(), "1 video, 2 audio, 2 subtitle, 0:00:02.0");

    serverSide.unregisterObject("/org/freedesktop/Notifications");
    QDBusConnection::disconnectFromBus("notification-server");
    QDBusConnection::disconnectFromBus("program");
}

TEST(DesktopNotifier, NothingFailsWithoutAService) {
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not start a session bus";
    {
        // A bus where nobody serves notifications, and no bus at all.
        DesktopNotifier onEmptyBus(QDBusConnection::connectToBus(bus.address(), "lonely"));
        onEmptyBus.notify("Stopped", {});
        DesktopNotifier noBus(QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "none"));
        noBus.notify("Failed: x", "y");
        QTest::qWait(100);
    }
    QDBusConnection::disconnectFromBus("lonely");
    QDBusConnection::disconnectFromBus("none");
}
