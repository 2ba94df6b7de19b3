#pragma once

#include <QHash>
#include <QObject>
#include <QString>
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
    using Handler = std::function<void(const QString& dropText)>;

    explicit DropRouter(QWidget* host);
    void addTarget(QWidget* control, Handler handler);

    // The text a drop of these data delivers: local file paths separated by blanks,
    // a path holding blanks wrapped in braces; plain text as it is.
    static QString dropText(const QMimeData* mime);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* targetAt(const QPoint& hostPos) const;
    QWidget* host_;
    QHash<QWidget*, Handler> handlers_;
};

} // namespace corvane
