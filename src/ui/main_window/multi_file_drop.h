#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace corvane {

// Catches drops of several files anywhere on the watched widgets. It is installed after
// the fields' own drop routers, so it sees each drag first: a drag of several local
// files is taken here, anything else is left to the routers as before.
class MultiFileDrop : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<void(const QStringList& paths)>;

    MultiFileDrop(Handler handler, QObject* parent);
    void watch(QWidget* widget);

    // The local files a drag carries, in its order.
    static QStringList localFiles(const QMimeData* mime);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Handler handler_;
};

} // namespace corvane
