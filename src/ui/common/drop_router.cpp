#include "ui/common/drop_router.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace corvane {

DropRouter::DropRouter(QWidget* host) : QObject(host), host_(host) {
    host_->setAcceptDrops(true);
    host_->installEventFilter(this);
}

void DropRouter::addTarget(QWidget* control, Handler handler) {
    handlers_.insert(control, std::move(handler));
    QObject::connect(control, &QObject::destroyed, this, [this, control] { handlers_.remove(control); });
}

QStringList DropRouter::droppedPaths(const QMimeData* mime) {
    QStringList paths;
    if (mime->hasUrls()) {
        for (const QUrl& url : mime->urls())
            paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    } else if (mime->hasText() && !mime->text().isEmpty()) {
        paths << mime->text();
    }
    return paths;
}

QWidget* DropRouter::targetAt(const QPoint& hostPos) const {
    QWidget* w = host_->childAt(hostPos);
    for (; w && w != host_; w = w->parentWidget()) {
        if (handlers_.contains(w))
            return w;
    }
    return nullptr;
}

bool DropRouter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != host_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        const bool usable = e->mimeData()->hasUrls() || e->mimeData()->hasText();
        if (usable && targetAt(e->position().toPoint()))
            e->acceptProposedAction();
        else if (event->type() == QEvent::DragEnter && usable)
            e->acceptProposedAction(); // keep receiving moves; the target is decided per position
        else
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        QWidget* target = targetAt(e->position().toPoint());
        if (!target) {
            e->ignore();
            return true;
        }
        const QStringList paths = droppedPaths(e->mimeData());
        if (paths.isEmpty()) {
            e->ignore();
            return true;
        }
        e->acceptProposedAction();
        handlers_.value(target)(paths);
        return true;
    }
    default:
        return false;
    }
}

} // namespace corvane
