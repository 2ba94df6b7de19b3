#pragma once

#include <QAbstractSpinBox>

namespace corvane {

// The audio delay field, in milliseconds: a whole number, negative for an earlier
// start. The arrows step from 0 to 20000 by 1, continuing at the other end past either
// one; a number below 0 steps up by 1 and down to 20000. Anything but a whole number is
// refused as it is typed; a field left empty or holding only a sign means 0.
class DelaySpinBox : public QAbstractSpinBox {
    Q_OBJECT
  public:
    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 20000;

    explicit DelaySpinBox(QWidget* parent = nullptr);

    int delay() const;
    void setDelay(int delayMs);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  signals:
    // Every change of the value, typed, stepped or set.
    void delayChanged(int delayMs);

  protected:
    StepEnabled stepEnabled() const override;
};

} // namespace corvane
