#include "ui/common/log_text_area.h"

#include <QFontMetrics>

namespace corvane {

LogTextArea::LogTextArea(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTabStopDistance(10);
}

QSize LogTextArea::sizeHint() const {
    const QFontMetrics metrics(font());
    const int frame = 2 * frameWidth() + 6;
    // 2 pixels above each line and 3 below it.
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 60 + frame,
            (metrics.lineSpacing() + 5) * 15 + frame};
}

} // namespace corvane
