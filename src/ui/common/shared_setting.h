#pragma once

#include <QObject>
#include <QString>

namespace corvane {

// A text setting shown by several controls at once (the auto-close choice is shown by
// the Options menu and by every open progress window). Writing it notifies them all.
class SharedSetting : public QObject {
    Q_OBJECT
  public:
    explicit SharedSetting(QString value = {}, QObject* parent = nullptr)
        : QObject(parent), value_(std::move(value)) {}
    const QString& value() const { return value_; }
    void setValue(const QString& value) {
        if (value == value_)
            return;
        value_ = value;
        emit changed(value_);
    }

  signals:
    void changed(const QString& value);

  private:
    QString value_;
};

} // namespace corvane
