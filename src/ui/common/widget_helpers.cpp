#include "ui/common/widget_helpers.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <QAccessible>
#include <QLabel>

namespace corvane::widget_helpers {

int characterWidth(const QWidget* widget, int characters) {
    return QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char('0')) * characters;
}

void setReadOnlyText(QLineEdit* field, const QString& text) {
    field->setEnabled(true);
    field->setText(text);
    field->setEnabled(false);
}

namespace {
// An empty label is still named, by its role.
QString liveName(const QLabel* label, const QString& text) {
    return text.isEmpty() ? label->accessibleDescription() : text;
}
} // namespace

void makeLiveLabel(QLabel* label, const QString& role) {
    label->setAccessibleDescription(role);
    label->setAccessibleName(liveName(label, label->text()));
}

void setLiveText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(liveName(label, text));
    // setAccessibleName notifies only some Qt versions' listeners; the text change is
    // told in any case.
    QAccessibleEvent event(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace corvane::widget_helpers
