#include "ui/common/hover_button.h"

#include "ui/common/theme.h"
#include "ui/common/widget_helpers.h"

namespace corvane {

HoverButton::HoverButton(const QString& text, QWidget* parent)
    : QPushButton(widget_helpers::withMnemonic(text), parent),
      defaultBackground_(QLatin1String(theme::kButtonBackground)) {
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
        applyBackground(QLatin1String(theme::kButtonActiveBackground));
    QPushButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event) {
    if (hoverColourChange_)
        applyBackground(defaultBackground_);
    QPushButton::leaveEvent(event);
}

void HoverButton::applyBackground(const QString& colour) {
    current_ = colour;
    setStyleSheet(
        QStringLiteral("QPushButton { color: white; background-color: %1; border: 3px outset %1; "
                       "padding: 2px 6px; }"
                       "QPushButton:pressed { background-color: %2; border-style: inset; }"
                       "QPushButton:disabled { color: %3; }")
            .arg(colour, QLatin1String(theme::kButtonActiveBackground), QLatin1String(theme::kDisabledText)));
}

} // namespace corvane
