#include "ui/main_window/frames/delay_spin_box.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace corvane {

namespace {
// The number a text starts with, as a C scanf("%g") would read it.
std::optional<double> leadingNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?))"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
} // namespace

DelaySpinBox::DelaySpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setWrapping(true);
    setAlignment(Qt::AlignCenter);
    setKeyboardTracking(true);
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, &DelaySpinBox::delayTextChanged);
}

QString DelaySpinBox::delayText() const {
    return lineEdit()->text();
}

void DelaySpinBox::setDelayText(const QString& text) {
    lineEdit()->setText(text);
}

QValidator::State DelaySpinBox::validate(QString&, int&) const {
    return QValidator::Acceptable; // free text: the command takes it unchecked
}

QAbstractSpinBox::StepEnabled DelaySpinBox::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled; // wrapping: both ends continue
}

void DelaySpinBox::stepBy(int steps) {
    double value = kMinimum;
    if (const std::optional<double> current = leadingNumber(delayText())) {
        value = *current;
        for (int i = 0; i < std::abs(steps); ++i) {
            if (steps > 0)
                value = value + 1 > kMaximum ? kMinimum : value + 1;
            else
                value = value - 1 < kMinimum ? kMaximum : value - 1;
        }
    }
    setDelayText(QString::number(value, 'f', 0));
}

} // namespace corvane
