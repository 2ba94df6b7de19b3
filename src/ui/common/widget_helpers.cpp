#include "ui/common/widget_helpers.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace corvane::widget_helpers {

int characterWidth(const QWidget* widget, int characters) {
    return QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char('0')) * characters;
}

void setReadOnlyText(QLineEdit* field, const QString& text) {
    field->setEnabled(true);
    field->setText(text);
    field->setEnabled(false);
}

} // namespace corvane::widget_helpers
