#pragma once

#include <QAbstractSpinBox>

namespace corvane {

// The audio delay field: any text may be typed (it goes into the command as it
// stands), and the arrows step a number from 0 to 20000 by 1, continuing at the other
// end past either one. Text that does not start with a number steps from 0.
class DelaySpinBox : public QAbstractSpinBox {
    Q_OBJECT
  public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 20000;

    explicit DelaySpinBox(QWidget* parent = nullptr);

    QString delayText() const;
    void setDelayText(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

  signals:
    // Every change of the text, typed, stepped or set.
    void delayTextChanged(const QString& text);

  protected:
    StepEnabled stepEnabled() const override;
};

} // namespace corvane
