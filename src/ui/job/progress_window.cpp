/*
 * Builds a top-level job window from a heading, an output log, step and time-left labels, the
 * "Automatically Close" check button, a stage bar and the hidden Retry and Edit Setup buttons,
 * then only shows what its job pushes in through the setters. Once showEnded() sets ended_, later
 * title percentages and time-left texts are ignored, so a late batch cannot put them back. A close
 * from the title bar is turned into closeRequested() and the window stays; only closeForGood()
 * sets closing_ first, letting the close through and deleting the window. The check button mirrors
 * a SharedSetting, and only the user's own clicks are sent back out as "on" or "off".
 */
#include "ui/job/progress_window.h"

#include "ui/common/hover_button.h"

#include "ui/common/log_text_area.h"
#include "ui/common/theme.h"
#include "ui/common/widget_helpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>

namespace corvane {

namespace {
const QString kOn = QStringLiteral("on");
const QString kOff = QStringLiteral("off");

// Each side is 20 pairs, 40 characters. The left run ends in a space and the right run starts with
// one, so the word stands alone between them: "- - … - Progress - … -".
QString progressHeading() {
    QString dashes;
    for (int i = 0; i < 20; ++i)
        dashes += QStringLiteral("- ");
    QString trailing;
    for (int i = 0; i < 20; ++i)
        trailing += QStringLiteral(" -");
    return dashes + QStringLiteral("Progress") + trailing;
}
} // namespace

// Qt::Window makes this a separate window even with a parent; the parent still owns it and deletes
// it with itself.
ProgressWindow::ProgressWindow(const QString& title, int totalSegments, SharedSetting& autoCloseWindow,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), title_(title) {
    setObjectName(QStringLiteral("progress_window"));
    setWindowTitle(title);
    setAccessibleName(QStringLiteral("Progress of ") + title);
    resize(600, 450);
    setAutoFillBackground(true);
    // QString::arg fills every %1, so all five rules use the same theme colour. The selectors go
    // by object name, so renaming "progress_window" or "app_progress_bar" drops their styling.
    setStyleSheet(QStringLiteral("QWidget#progress_window { background-color: %1; }"
                                 "QLabel { color: white; background-color: %1; }"
                                 "QCheckBox { color: white; background-color: %1; }"
                                 "QProgressBar#app_progress_bar { text-align: center; }"
                                 "QProgressBar#app_progress_bar::chunk { background-color: purple; }")
                      .arg(QLatin1String(theme::kWindowBackground)));

    auto* heading = new QLabel(progressHeading(), this);
    heading->setObjectName(QStringLiteral("progress_heading"));
    heading->setFont(QFont(QStringLiteral("Times New Roman"), 14));
    heading->setAlignment(Qt::AlignCenter);
    heading->setAccessibleName(QStringLiteral("Progress"));

    log_ = new LogTextArea(this);
    log_->setObjectName(QStringLiteral("encode_window_progress"));
    log_->setAccessibleName(QStringLiteral("Job output"));
    log_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Appending a big batch must not lay out the whole document again each time.
    log_->setUndoRedoEnabled(false);

    step_ = new QLabel(this);
    step_->setObjectName(QStringLiteral("step_label"));
    step_->setFont(QFont(QStringLiteral("Times New Roman"), 12));
    // Stays as set here until the job's first setStepText(); with 2 segments it reads "Step 0 out
    // of 2".
    step_->setText(QStringLiteral("Step 0 out of %1").arg(totalSegments));
    widget_helpers::makeLiveLabel(step_, QStringLiteral("Step"));

    remaining_ = new QLabel(this);
    remaining_->setObjectName(QStringLiteral("remaining_label"));
    remaining_->setFont(QFont(QStringLiteral("Times New Roman"), 12));
    widget_helpers::makeLiveLabel(remaining_, QStringLiteral("Time remaining"));
    // Hidden until setRemainingText() gets a non-empty text.
    remaining_->hide();

    autoClose_ = new QCheckBox(QStringLiteral("Automatically Close"), this);
    autoClose_->setObjectName(QStringLiteral("auto_close_window"));
    autoClose_->setAccessibleName(QStringLiteral("Automatically Close"));
    styleCheckButton(autoClose_, 12);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("app_progress_bar"));
    bar_->setAccessibleName(QStringLiteral("Progress bar"));
    bar_->setOrientation(Qt::Horizontal);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    // The bar carries no text: the percentage of the whole job goes into the title through
    // setOverallPercent().
    bar_->setTextVisible(false);

    // What a job that did not end well offers: the same setup again, or back to the
    // main window to change it. Shown once the job has ended.
    retry_ = new HoverButton(QStringLiteral("Retry"), this);
    retry_->setObjectName(QStringLiteral("retry_button"));
    retry_->setAccessibleName(QStringLiteral("Retry"));
    retry_->hide();
    editSetup_ = new HoverButton(QStringLiteral("Edit Setup"), this);
    editSetup_->setObjectName(QStringLiteral("edit_setup_button"));
    editSetup_->setAccessibleName(QStringLiteral("Edit Setup"));
    editSetup_->hide();
    // The clicks go out as the window's own signals, which MuxJob passes on.
    connect(retry_, &QPushButton::clicked, this, &ProgressWindow::retryRequested);
    connect(editSetup_, &QPushButton::clicked, this, &ProgressWindow::editSetupRequested);

    // Two columns: the check button sits left in row 2 and the time left and step sit
    // right-aligned beside it. Column 0 takes the spare width, and rows 0 and 1 share the spare
    // height.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(heading, 0, 0, 1, 2);
    auto* logBox = new QVBoxLayout;
    logBox->setContentsMargins(10, 10, 10, 6);
    logBox->addWidget(log_);
    grid->addLayout(logBox, 1, 0, 1, 2);
    auto* checkBox = new QHBoxLayout;
    checkBox->setContentsMargins(10, 10, 10, 0);
    checkBox->addWidget(autoClose_);
    checkBox->addStretch();
    grid->addLayout(checkBox, 2, 0);
    auto* stepBox = new QHBoxLayout;
    stepBox->setContentsMargins(0, 10, 10, 0);
    stepBox->setSpacing(12);
    stepBox->addWidget(remaining_);
    stepBox->addWidget(step_);
    grid->addLayout(stepBox, 2, 1, Qt::AlignRight);
    auto* barBox = new QHBoxLayout;
    barBox->setContentsMargins(15, 10, 15, 10);
    barBox->addWidget(bar_);
    grid->addLayout(barBox, 3, 0, 1, 2);
    auto* actionBox = new QHBoxLayout;
    actionBox->setContentsMargins(15, 0, 15, 10);
    actionBox->addStretch();
    actionBox->addWidget(retry_);
    actionBox->addWidget(editSetup_);
    grid->addLayout(actionBox, 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 1);

    // The check button shows the shared choice; every progress window and the Options
    // menu follow the same variable.
    showAutoClose(autoCloseWindow.value());
    connect(&autoCloseWindow, &SharedSetting::changed, this, &ProgressWindow::showAutoClose);
    connect(autoClose_, &QCheckBox::clicked, this,
            [this](bool checked) { emit autoCloseToggled(checked ? kOn : kOff); });
}

// setChecked() never emits clicked(), so autoCloseToggled() fires only for the user. The blocker
// also silences the box's toggled() while it follows a change made elsewhere.
void ProgressWindow::showAutoClose(const QString& value) {
    const QSignalBlocker blocker(autoClose_);
    autoClose_->setChecked(value == kOn);
}

// An empty batch returns early, so no blank line is added. A whole batch goes in with one append,
// then the view jumps to the bottom, even if the user had scrolled up.
void ProgressWindow::appendLines(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    log_->appendPlainText(lines.join(QLatin1Char('\n')));
    QScrollBar* scroll = log_->verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

void ProgressWindow::setStepText(const QString& text) {
    widget_helpers::setLiveText(step_, text);
}

void ProgressWindow::setPercent(int percent) {
    bar_->setValue(percent);
}

// With percent 42 and title "Mux" the title reads "42 % - Mux". After showEnded() the plain title
// set there is kept.
void ProgressWindow::setOverallPercent(int percent) {
    if (!ended_)
        setWindowTitle(QStringLiteral("%1 % - %2").arg(percent).arg(title_));
}

// Ignored once the job has ended, so a late estimate cannot show the label again.
void ProgressWindow::setRemainingText(const QString& text) {
    if (ended_)
        return;
    widget_helpers::setLiveText(remaining_, text);
    remaining_->setVisible(!text.isEmpty());
}

void ProgressWindow::showEnded() {
    ended_ = true;
    setWindowTitle(title_);
    widget_helpers::setLiveText(remaining_, QString());
    remaining_->hide();
}

QString ProgressWindow::remainingText() const {
    return remaining_->text();
}

QString ProgressWindow::stepText() const {
    return step_->text();
}

int ProgressWindow::percent() const {
    return bar_->value();
}

QString ProgressWindow::logText() const {
    return log_->toPlainText();
}

// Each button is shown or hidden on its own flag.
void ProgressWindow::offerSetupActions(bool retry, bool editSetup) {
    retry_->setVisible(retry);
    editSetup_->setVisible(editSetup);
}

// closing_ must be set before close(), or closeEvent() would ignore the close again. deleteLater()
// removes the window once control is back in the event loop, and the destroyed() signal that
// follows is what MuxJob waits for.
void ProgressWindow::closeForGood() {
    closing_ = true;
    close();
    deleteLater();
}

// An ignored event keeps the window on screen; whether it goes is up to whoever answers
// closeRequested().
void ProgressWindow::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    // The job answers the request: at once when it has ended, after a question otherwise.
    event->ignore();
    emit closeRequested();
}

} // namespace corvane
