#include "ui/common/hover_button.h"

namespace corvane {

namespace {
const char* const kBackground = "#23272A";
const char* const kActiveBackground = "grey";
} // namespace

HoverButton::HoverButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), defaultBackground_(kBackground) {
    setAccessibleName(text);
    applyBackground(defaultBackground_);
}

void HoverButton::setHoverColourChange(bool on) {
    hoverColourChange_ = on;
    if (!on)
        applyBackground(defaultBackground_);
}

void HoverButton::enterEvent(QEnterEvent* event) {
    if (hoverColourChange_)
        applyBackground(kActiveBackground);
    QPushButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event) {
    if (hoverColourChange_)
        applyBackground(defaultBackground_);
    QPushButton::leaveEvent(event);
}

void HoverButton::applyBackground(const QString& colour) {
    current_ = colour;
    setStyleSheet(QStringLiteral("QPushButton { color: white; background-color: %1; border: 3px outset %1; "
                                 "padding: 2px 6px; }"
                                 "QPushButton:pressed { background-color: %2; border-style: inset; }"
                                 "QPushButton:disabled { color: #a3a3a3; }")
                      .arg(colour, QString::fromLatin1(kActiveBackground)));
}

} // namespace corvane
