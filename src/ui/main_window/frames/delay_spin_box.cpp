/*
 * A wrapping spin box for a delay in milliseconds, whose value lives only in the line edit's text.
 * validate admits an optional sign and at most nine digits. The text is read back with toInt, and
 * every text change emits delayChanged. When editing finishes, the text is normalised. Stepping
 * wraps between kMinimum and kMaximum.
 */
#include "ui/main_window/frames/delay_spin_box.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace corvane {

namespace {
// A whole number of at most 9 digits, so that it fits an int; the sign alone or nothing
// is a number still being typed.
const QRegularExpression& wholeNumber() {
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?\d{0,9}$)"));
    return number;
}

int valueOf(const QString& text) {
    return text.toInt(); // "", "-" and "+" read as 0
}
} // namespace

DelaySpinBox::DelaySpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setWrapping(true);
    setAlignment(Qt::AlignCenter);
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { emit delayChanged(valueOf(text)); });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        QString text = lineEdit()->text();
        // Normalises the text, for example "+007" to "7" and a lone "-" to "0"; the field is
        // rewritten only when the text actually differs.
        fixup(text);
        if (text != lineEdit()->text())
            lineEdit()->setText(text);
    });
}

int DelaySpinBox::delay() const {
    return valueOf(lineEdit()->text());
}

void DelaySpinBox::setDelay(int delayMs) {
    lineEdit()->setText(QString::number(delayMs));
}

QValidator::State DelaySpinBox::validate(QString& input, int&) const {
    if (!wholeNumber().match(input).hasMatch())
        return QValidator::Invalid;
    // An empty text or a lone sign is Intermediate, so typing can go on; a text with a digit is
    // Acceptable.
    return input.contains(QRegularExpression(QStringLiteral(R"(\d)"))) ? QValidator::Acceptable
                                                                       : QValidator::Intermediate;
}

void DelaySpinBox::fixup(QString& input) const {
    if (wholeNumber().match(input).hasMatch())
        input = QString::number(valueOf(input));
}

QAbstractSpinBox::StepEnabled DelaySpinBox::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled; // wrapping: both ends continue
}

void DelaySpinBox::stepBy(int steps) {
    // Held as qint64 so that value + 1 and value - 1 are computed wider than int. Stepping up from
    // kMaximum lands on kMinimum, and stepping down from kMinimum lands on kMaximum.
    qint64 value = delay();
    for (int i = 0; i < std::abs(steps); ++i) {
        if (steps > 0)
            value = value + 1 > kMaximum ? kMinimum : value + 1;
        else
            value = value - 1 < kMinimum ? kMaximum : value - 1;
    }
    setDelay(int(value));
}

} // namespace corvane
