#include "ui/command_viewer/command_window.h"

#include "ui/common/hover_button.h"
#include "ui/common/log_text_area.h"
#include "ui/common/theme.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace corvane {

CommandWindow::CommandWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("cmd_line_window"));
    setWindowTitle(QStringLiteral("Command Line"));
    setAccessibleName(QStringLiteral("Command Line"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QWidget#cmd_line_window { background-color: %1; }")
                      .arg(QLatin1String(theme::kWindowBackground)));

    text_ = new LogTextArea(this);
    text_->setObjectName(QStringLiteral("encode_window_progress"));
    text_->setAccessibleName(QStringLiteral("Command line"));

    auto* copy = new HoverButton(QStringLiteral("Copy to clipboard"), this);
    copy->setObjectName(QStringLiteral("copy_to_clipboard"));
    connect(copy, &QPushButton::clicked, this, &CommandWindow::copyToClipboard);
    auto* copyShell = new HoverButton(QStringLiteral("Copy as shell command"), this);
    copyShell->setObjectName(QStringLiteral("copy_as_shell_command"));
    connect(copyShell, &QPushButton::clicked, this, &CommandWindow::copyShellCommand);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* textBox = new QVBoxLayout;
    textBox->setContentsMargins(10, 10, 10, 6);
    textBox->addWidget(text_);
    layout->addLayout(textBox, 1);
    auto* buttonBox = new QVBoxLayout;
    buttonBox->setContentsMargins(20, 15, 10, 2);
    buttonBox->addWidget(copy);
    buttonBox->addWidget(copyShell);
    layout->addLayout(buttonBox);
}

void CommandWindow::setCommand(const QString& command, const QString& shellCommand) {
    text_->setPlainText(command);
    shellCommand_ = shellCommand;
}

QString CommandWindow::command() const {
    return text_->toPlainText();
}

void CommandWindow::copyToClipboard() {
    QGuiApplication::clipboard()->setText(text_->toPlainText() + QLatin1Char('\n'));
}

void CommandWindow::copyShellCommand() {
    QGuiApplication::clipboard()->setText(shellCommand_);
}

void CommandWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window as its close button does (it is hidden, kept for later).
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CommandWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

} // namespace corvane
