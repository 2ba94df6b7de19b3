#pragma once

#include <QString>

namespace corvane::testing {

// A folder nobody may write in, however privileged: a read-only bind mount of itself
// for root (which ignores modes), no write permission for anyone else.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(QString folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool works() const { return works_; }

  private:
    QString folder_;
    bool mounted_ = false;
    bool works_ = false;
};

} // namespace corvane::testing
