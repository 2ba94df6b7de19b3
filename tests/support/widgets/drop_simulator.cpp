#include "support/widgets/drop_simulator.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace corvane::testing {

namespace {
bool sendDrop(QWidget* control, const QMimeData& mime) {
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
