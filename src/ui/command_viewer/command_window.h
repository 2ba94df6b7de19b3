#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace corvane {

// The "Command Line" window: the command in a read-only text area and a button that
// copies it. Closing it only hides it, so it keeps its text until shown again.
class CommandWindow : public QWidget {
    Q_OBJECT
  public:
    explicit CommandWindow(QWidget* parent = nullptr);

    void setCommand(const QString& command);
    QString command() const;
    // The whole text of the text area followed by one line feed.
    void copyToClipboard();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QPlainTextEdit* text_ = nullptr;
};

} // namespace corvane
