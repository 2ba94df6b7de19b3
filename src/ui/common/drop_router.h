#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

namespace corvane {

// Takes file drops for controls that may be disabled. Qt delivers no drop to a
// disabled widget, so the drops are caught on an enabled ancestor (the host) and
// handed to the handler of the registered control under the pointer.
class DropRouter : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<void(const QStringList& paths)>;

    explicit DropRouter(QWidget* host);
    void addTarget(QWidget* control, Handler handler);

    // The paths a drop of these data carries, in its order: a local file as the system
    // names it (every character kept), another address as its text, plain text as one
    // path. Empty when the data hold neither.
    static QStringList droppedPaths(const QMimeData* mime);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* targetAt(const QPoint& hostPos) const;
    QWidget* host_;
    QHash<QWidget*, Handler> handlers_;
};

} // namespace corvane
