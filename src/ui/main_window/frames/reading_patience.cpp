/*
 * Asks the user, once a read has run longer than the patience interval, whether to keep waiting;
 * "No" stops the read through the giveUp callback. start arms a single-shot timer and stop disarms
 * it; both advance a counter, so an answer given to a read that ended or was replaced meanwhile is
 * dropped. readingText gives "Reading film.mkv…" for "/a/film.mkv".
 */
#include "ui/main_window/frames/reading_patience.h"

#include "ui/common/dialogs.h"

#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace corvane {

QString readingText(const QString& path) {
    return QStringLiteral("Reading %1\u2026").arg(QFileInfo(path).fileName());
}

ReadingPatience::ReadingPatience(Dialogs& dialogs, QWidget* asker, QString giveUpText, QObject* parent)
    : QObject(parent), dialogs_(dialogs), asker_(asker), giveUpText_(std::move(giveUpText)),
      timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(kPatienceMs);
    connect(timer_, &QTimer::timeout, this, &ReadingPatience::ask);
}

void ReadingPatience::start(const QString& path, std::function<bool()> stillReading,
                            std::function<void()> giveUp) {
    // Every start and stop advances this counter, so ask can tell whether the read it asked about
    // is still the current one.
    ++reading_;
    path_ = path;
    stillReading_ = std::move(stillReading);
    giveUp_ = std::move(giveUp);
    timer_->start();
}

void ReadingPatience::stop() {
    ++reading_;
    timer_->stop();
    stillReading_ = nullptr;
    giveUp_ = nullptr;
}

void ReadingPatience::setPatienceMs(int ms) {
    timer_->setInterval(ms);
}

void ReadingPatience::ask() {
    if (!stillReading_ || !stillReading_())
        return;
    // The dialog is modal and runs an event loop, so start or stop may be called before it
    // returns.
    const quint64 asking = reading_;
    const bool keepWaiting = dialogs_.askYesNo(
        asker_->window(), QStringLiteral("Prompt"),
        QStringLiteral("\"%1\" is still being read.\n\nKeep waiting for it? \"No\" stops reading it and %2")
            .arg(QFileInfo(path_).fileName(), giveUpText_));
    // While the box was open the reading may have ended, or another one begun.
    if (asking != reading_ || !stillReading_ || !stillReading_())
        return;
    if (keepWaiting) {
        timer_->start();
    } else {
        // Copied first because stop() empties giveUp_.
        const std::function<void()> giveUp = giveUp_;
        stop();
        if (giveUp)
            giveUp();
    }
}

} // namespace corvane
