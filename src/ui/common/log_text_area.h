#pragma once

#include <QPlainTextEdit>

namespace corvane {

// The read-only text area of the progress and command windows: it asks for 60
// characters by 15 lines in whatever font the platform gives it, with a tab stop
// every 10 pixels.
class LogTextArea : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit LogTextArea(QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

} // namespace corvane
