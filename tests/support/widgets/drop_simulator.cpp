#include "support/widgets/drop_simulator.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace corvane::testing {

namespace {
bool sendDrop(QWidget* control, const QMimeData& mime) {
    // A user drops onto what is in sight: a control in a scrolled area is scrolled to
    // first, as the user would.
    for (QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent))
            area->ensureWidgetVisible(control);
    }
    QWidget* top = control->window();
    QWindow* handle = top->windowHandle();
    if (!handle)
        return false;
    const QPoint pos = control->mapTo(top, control->rect().center());
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    QDragEnterEvent enter(pos, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(pos, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QDropEvent drop(QPointF(pos), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    return drop.isAccepted();
}
} // namespace

bool dropFiles(QWidget* control, const QStringList& localPaths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : localPaths)
        urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    return sendDrop(control, mime);
}

bool dropText(QWidget* control, const QString& text) {
    QMimeData mime;
    mime.setText(text);
    return sendDrop(control, mime);
}

} // namespace corvane::testing
