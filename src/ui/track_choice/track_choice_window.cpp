/*
 * Shows a frameless, application-modal window with a combo box of track labels and a "Choose
 * Track" button, and dims the main window to 0.8 opacity while it is open. The list's position i
 * matches choices_[i], so each change of the current index calls onChoice_ with that track's id at
 * once. Choosing only closes the window, since the pick has already been reported. Escape sets
 * cancelled_ and emits cancelledByUser() before closing. Every close runs closeEvent, which
 * restores the main window's opacity and then emits closed().
 */
#include "ui/track_choice/track_choice_window.h"

#include "ui/common/hover_button.h"
#include "ui/common/theme.h"
#include "util/paths.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

TrackChoiceWindow::TrackChoiceWindow(QWidget* mainWindow, std::vector<TrackChoice> choices,
                                     const QString& menuName, ChoiceHandler onChoice)
    : QWidget(mainWindow, Qt::Window | Qt::FramelessWindowHint), mainWindow_(mainWindow),
      choices_(std::move(choices)), onChoice_(std::move(onChoice)) {
    // The labels are built once and used three times: as the items, as their tooltips and for
    // measuring the list's width; their order is the choices' order, which the index handler
    // relies on.
    QStringList labels;
    for (const TrackChoice& choice : choices_)
        labels << choice.label;
    setObjectName(QStringLiteral("audio_track_choices"));
    setAccessibleName(QStringLiteral("Track Selection"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    setStyleSheet(
        QStringLiteral(
            "QWidget#audio_track_choices { background-color: %1; }"
            // The frame's title sits on its top border, on the frame's own colour.
            "QGroupBox { background-color: %2; color: white; border: 3px groove %2; margin-top: 0.5em;"
            " padding-top: 2px; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px; top: "
            "0px;"
            " padding: 0 1px; color: white; background-color: %2; }"
            "QComboBox { background-color: %3; color: white; border: 1px solid white; padding: 2px 4px; }"
            "QComboBox QAbstractItemView { background-color: %3; color: white;"
            " selection-background-color: dimgrey; }")
            .arg(QLatin1String(theme::kTrackChoiceBackground), QLatin1String(theme::kTrackChoiceFrame),
                 QLatin1String(theme::kFieldBackground)));

    auto* frame = new QGroupBox(QStringLiteral(" Track Selection "), this);
    frame->setAccessibleName(QStringLiteral("Track Selection"));

    menu_ = new QComboBox(frame);
    menu_->setObjectName(QStringLiteral("track_choice_menu"));
    menu_->setAccessibleName(menuName);
    menu_->addItems(labels);
    // This runs before the connect below, so the starting selection never reaches onChoice_; only
    // a later change does.
    menu_->setCurrentIndex(0);
    // 48 characters wide: long descriptions are cut at the field's edge. Its list is as
    // wide as the longest description (as far as the screen allows), so each track's
    // language and title, at the end, can be read there; each label is its tooltip too.
    menu_->setMinimumContentsLength(48);
    menu_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    int widest = 0;
    for (int i = 0; i < menu_->count(); ++i) {
        menu_->setItemData(i, labels[i], Qt::ToolTipRole);
        // The popup view's font metrics are used because the list, not the closed field, shows the
        // labels uncut.
        widest = std::max(widest, menu_->view()->fontMetrics().horizontalAdvance(labels[i]));
    }
    // For example, a widest label of 600 px gives 640; on a screen 1280 px available width the cap
    // is 1260, so 640 stands.
    int listWidth = widest + 40; // the item's margins and the scroll bar
    // Without a primary screen the width is left uncapped.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        listWidth = std::min(listWidth, screen->availableGeometry().width() - 20);
    menu_->view()->setMinimumWidth(listWidth);
    menu_->view()->setTextElideMode(Qt::ElideNone);
    connect(menu_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The bounds check covers index -1, which the combo box reports when it is left with no
        // current item.
        if (onChoice_ && index >= 0 && size_t(index) < choices_.size())
            onChoice_(choices_[size_t(index)].id);
    });

    chooseButton_ = new HoverButton(QStringLiteral("Choose Track"), frame);
    chooseButton_->setObjectName(QStringLiteral("choose_track_button"));
    connect(chooseButton_, &QPushButton::clicked, this, &TrackChoiceWindow::chooseTrack);

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 1);
    auto* menuBox = new QVBoxLayout;
    menuBox->setContentsMargins(10, 3, 10, 3);
    menuBox->addWidget(menu_);
    grid->addLayout(menuBox, 0, 0);
    auto* buttonBox = new QVBoxLayout;
    // The 60 px top margin pushes the button down toward the bottom of the 180 px high window.
    buttonBox->setContentsMargins(5, 60, 5, 5);
    buttonBox->addWidget(chooseButton_);
    grid->addLayout(buttonBox, 1, 0);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 0);
    // The alignment keeps the frame at its own size in the top left corner instead of stretching
    // it over the window.
    outer->addWidget(frame, 0, Qt::AlignLeft | Qt::AlignTop);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(centredPosition(screen->size(), size()));
    // Modality is set before show(), because Qt does not apply a modality change to a window that
    // is already visible.
    setWindowModality(Qt::ApplicationModal);
    if (mainWindow_)
        mainWindow_->setWindowOpacity(0.8);
    show();
    // With focus on the list, the arrow keys change the track straight away, and Enter or Escape
    // reach keyPressEvent while the list is closed.
    menu_->setFocus(Qt::OtherFocusReason);
}

void TrackChoiceWindow::chooseTrack() {
    close();
}

void TrackChoiceWindow::cancel() {
    // The flag is set before the signal, so a slot connected to cancelledByUser() already sees
    // cancelled() as true; closed() follows from close().
    cancelled_ = true;
    emit cancelledByUser();
    close();
}

void TrackChoiceWindow::keyPressEvent(QKeyEvent* event) {
    // The list hands Enter and Escape on while it is closed; an open list takes them itself.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        chooseTrack();
        return;
    case Qt::Key_Escape:
        cancel();
        return;
    default:
        // Every other key goes to QWidget, so it keeps its usual handling.
        QWidget::keyPressEvent(event);
    }
}

void TrackChoiceWindow::closeEvent(QCloseEvent* event) {
    // However the window closes, the main window is never left see-through.
    if (mainWindow_)
        mainWindow_->setWindowOpacity(1.0);
    QWidget::closeEvent(event);
    // closed() comes last, after the opacity has been restored; WA_DeleteOnClose then deletes the
    // window.
    emit closed();
}

} // namespace corvane
