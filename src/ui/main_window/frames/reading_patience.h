#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QTimer;
class QWidget;

namespace corvane {

class Dialogs;

// The text a field or the status bar shows while a file is read: "Reading <name>…".
QString readingText(const QString& path);

// Asks, once the reading of a file has gone on for a while, whether to keep waiting for
// it. "Yes" waits as long again before asking anew; "No" gives the reading up. The
// answer counts only for the reading that asked: one that ended, or was replaced by
// another, while the box was open is left alone.
class ReadingPatience : public QObject {
    Q_OBJECT
  public:
    // How long a file may be read before the user is asked.
    static constexpr int kPatienceMs = 10000;

    // asker: the window the question belongs to; giveUpText: the end of the question,
    // what "No" does ("removes the video input.").
    ReadingPatience(Dialogs& dialogs, QWidget* asker, QString giveUpText, QObject* parent = nullptr);

    // Starts waiting for the reading of path. stillReading tells whether that reading
    // still goes on; giveUp ends it when the user answers "No".
    void start(const QString& path, std::function<bool()> stillReading, std::function<void()> giveUp);
    void stop();
    void setPatienceMs(int ms); // for tests

  private:
    void ask();

    Dialogs& dialogs_;
    QWidget* asker_;
    QString giveUpText_;
    QTimer* timer_;
    QString path_;
    std::function<bool()> stillReading_;
    std::function<void()> giveUp_;
    quint64 reading_ = 0; // which start() the current wait belongs to
};

} // namespace corvane
