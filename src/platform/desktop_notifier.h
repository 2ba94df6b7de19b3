#pragma once

#include <QDBusConnection>
#include <QString>

namespace corvane {

// A word to the user when something ends while no window of it is on screen.
class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void notify(const QString& summary, const QString& body) = 0;
};

// Desktop notifications through the freedesktop Notifications service on the session
// bus. The call is sent without waiting for an answer: a desktop without the service
// (or without a session bus) shows nothing, and nothing fails or waits.
class DesktopNotifier : public Notifier {
  public:
    explicit DesktopNotifier(QDBusConnection connection = QDBusConnection::sessionBus());
    void notify(const QString& summary, const QString& body) override;

  private:
    QDBusConnection connection_;
};

} // namespace corvane
