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

QString DropRouter::dropText(const QMimeData* mime) {
    if (mime->hasUrls()) {
        QStringList parts;
        for (const QUrl& url : mime->urls()) {
            const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
            parts << (path.contains(' ') ? QLatin1Char('{') + path + QLatin1Char('}') : path);
        }
        return parts.join(' ');
    }
    return mime->text();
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
        e->acceptProposedAction();
        const QString text = dropText(e->mimeData());
        handlers_.value(target)(text);
        return true;
    }
    default:
        return false;
    }
}

} // namespace corvane
