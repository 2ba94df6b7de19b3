#include "ui/main_window/frames/track_notebook.h"

#include "ui/common/hover_button.h"
#include "ui/main_window/frames/frame_widgets.h"

#include <QGroupBox>
#include <QTabBar>
#include <QTabWidget>

namespace corvane {

namespace fw = frame_widgets;

TrackNotebook::TrackNotebook(QGroupBox* frame, const QString& kind, const QString& pageObject)
    : QObject(frame), tabs_(fw::frameNotebook(frame)), pageObject_(pageObject) {
    addButton_ = fw::button(QStringLiteral("Add Track"), QStringLiteral("add_%1_track_button").arg(kind),
                            tabs_, QStringLiteral("Add %1 track").arg(kind));
    // Locked with the frame's "Open File" until a video is taken.
    addButton_->setEnabled(false);
    tabs_->setCornerWidget(addButton_, Qt::TopRightCorner);
    connect(addButton_, &QPushButton::clicked, this, &TrackNotebook::addRequested);
    // Tracks are muxed in tab order, which the user may change by dragging a tab.
    tabs_->setMovable(true);
    connect(tabs_->tabBar(), &QTabBar::tabMoved, this, [this](int from, int to) {
        renumber(0);
        emit pageMoved(from, to);
    });
}

void TrackNotebook::renumber(int from) {
    for (int i = from; i < tabs_->count(); ++i)
        tabs_->setTabText(i, tabTitle(i + 1));
}

int TrackNotebook::count() const {
    return tabs_->count();
}

QString TrackNotebook::tabTitle(int number) {
    return QStringLiteral(" Track #%1 ").arg(number);
}

QWidget* TrackNotebook::addPage() {
    QWidget* page = fw::addPage(tabs_, pageObject_, tabTitle(tabs_->count() + 1));
    if (tabs_->count() > 1)
        tabs_->setCurrentWidget(page);
    return page;
}

void TrackNotebook::removePage(int index) {
    if (index <= 0 || index >= tabs_->count())
        return;
    QWidget* page = tabs_->widget(index);
    tabs_->removeTab(index);
    page->deleteLater();
    renumber(index);
}

} // namespace corvane
