/*
 * Hands every drag of two or more local files over a watched widget to the handler as one list of
 * paths. Any other drag or event is passed on untouched.
 */
#include "ui/main_window/multi_file_drop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace corvane {

MultiFileDrop::MultiFileDrop(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

void MultiFileDrop::watch(QWidget* widget) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

// A null mime, or one without URLs, gives an empty list. Non-local URLs are skipped, so two web
// links and one file count as one file.
QStringList MultiFileDrop::localFiles(const QMimeData* mime) {
    QStringList paths;
    if (mime && mime->hasUrls())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
    return paths;
}

bool MultiFileDrop::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Returning false leaves single-file drags to the widget's own handling.
        if (localFiles(e->mimeData()).size() < 2)
            return false;
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QStringList paths = localFiles(e->mimeData());
        if (paths.size() < 2)
            return false;
        e->acceptProposedAction();
        handler_(paths);
        return true;
    }
    default:
        return false;
    }
}

} // namespace corvane
