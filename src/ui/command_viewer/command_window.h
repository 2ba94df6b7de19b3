#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace corvane {

// The "Command Line" window: the command in a read-only text area, a button that
// copies it as shown and one that copies it as a line the system's shell runs. Closing it only hides it, so
// it keeps its text until shown again.
class CommandWindow : public QWidget {
    Q_OBJECT
  public:
    explicit CommandWindow(QWidget* parent = nullptr);

    // The command as shown, and the same command quoted for the system's shell.
    void setCommand(const QString& command, const QString& shellCommand);
    QString command() const;
    QString shellCommand() const { return shellCommand_; }
    // The whole text of the text area followed by one line feed.
    void copyToClipboard();
    // The shell form alone, without a line feed, so that pasting it runs nothing
    // before the user presses Enter.
    void copyShellCommand();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPlainTextEdit* text_ = nullptr;
    QString shellCommand_;
};

} // namespace corvane
