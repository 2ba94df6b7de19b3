#pragma once

#include <QPushButton>

namespace corvane {

// A push button with white text on "#23272A" that takes the active background
// ("grey") while the pointer is over it and gets its own background back when the
// pointer leaves. With the colour change turned off (buttons that show a status hint
// instead), it keeps its background under the pointer; pressed, it still shows the
// active background.
class HoverButton : public QPushButton {
    Q_OBJECT
  public:
    explicit HoverButton(const QString& text, QWidget* parent = nullptr);
    void setHoverColourChange(bool on);
    // The background the button shows now ("#23272A" or "grey").
    QString currentBackground() const { return current_; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void applyBackground(const QString& colour);
    QString defaultBackground_;
    QString current_;
    bool hoverColourChange_ = true;
};

} // namespace corvane
