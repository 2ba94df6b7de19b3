#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace corvane::testing {

// A temporary folder that a test makes its working folder. The working folder from
// before comes back with leave(), at the latest when this is destroyed (before the
// folder is removed).
class TemporaryWorkingFolder {
  public:
    TemporaryWorkingFolder() = default;
    TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
    TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;
    ~TemporaryWorkingFolder() { leave(); }

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // Makes the folder the working folder, remembering the one before.
    bool enter() {
        oldDir_ = QDir::currentPath();
        return QDir::setCurrent(dir_.path());
    }
    // Goes back to the working folder from before enter(); once is enough.
    void leave() {
        if (oldDir_.isNull())
            return;
        QDir::setCurrent(oldDir_);
        oldDir_.clear();
    }

  private:
    QTemporaryDir dir_;
    QString oldDir_;
};

} // namespace corvane::testing
