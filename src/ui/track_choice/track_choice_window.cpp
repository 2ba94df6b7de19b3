#include "ui/track_choice/track_choice_window.h"

#include "ui/common/hover_button.h"
#include "util/paths.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace corvane {

TrackChoiceWindow::TrackChoiceWindow(QWidget* mainWindow, const QStringList& labels, ChoiceHandler onChoice)
    : QWidget(mainWindow, Qt::Window | Qt::FramelessWindowHint), mainWindow_(mainWindow),
      onChoice_(std::move(onChoice)) {
    setObjectName(QStringLiteral("audio_track_choices"));
    setAccessibleName(QStringLiteral("Track Selection"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    setStyleSheet(QStringLiteral(
        "QWidget#audio_track_choices { background-color: #191a1a; }"
        // The frame's title sits on its top border, on the frame's own colour.
        "QGroupBox { background-color: #636669; color: white; border: 3px groove #636669; margin-top: 0.5em;"
        " padding-top: 2px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px; top: 0px;"
        " padding: 0 1px; color: white; background-color: #636669; }"
        "QComboBox { background-color: #23272A; color: white; border: 1px solid white; padding: 2px 4px; }"
        "QComboBox QAbstractItemView { background-color: #23272A; color: white;"
        " selection-background-color: dimgrey; }"));

    auto* frame = new QGroupBox(QStringLiteral(" Track Selection "), this);
    frame->setAccessibleName(QStringLiteral("Track Selection"));

    menu_ = new QComboBox(frame);
    menu_->setObjectName(QStringLiteral("track_choice_menu"));
    menu_->setAccessibleName(QStringLiteral("Audio track"));
    menu_->addItems(labels);
    menu_->setCurrentIndex(0);
    // 48 characters wide: long descriptions are cut at the edge, as the labels are long.
    menu_->setMinimumContentsLength(48);
    menu_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(menu_, &QComboBox::currentTextChanged, this, [this](const QString& label) {
        if (onChoice_)
            onChoice_(label);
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
    buttonBox->setContentsMargins(5, 60, 5, 5);
    buttonBox->addWidget(chooseButton_);
    grid->addLayout(buttonBox, 1, 0);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 0);
    outer->addWidget(frame, 0, Qt::AlignLeft | Qt::AlignTop);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(centredPosition(screen->size(), size()));
    setWindowModality(Qt::ApplicationModal);
    if (mainWindow_)
        mainWindow_->setWindowOpacity(0.8);
    show();
}

void TrackChoiceWindow::chooseTrack() {
    close();
}

void TrackChoiceWindow::closeEvent(QCloseEvent* event) {
    // However the window closes, the main window is never left see-through.
    if (mainWindow_)
        mainWindow_->setWindowOpacity(1.0);
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace corvane
