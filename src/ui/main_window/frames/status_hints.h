#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace corvane {

// Shows a control's hint in the status bar while the pointer is over it and empties
// the bar when the pointer leaves, whether the control is enabled or not.
class StatusHints : public QObject {
    Q_OBJECT
  public:
    static inline const QString kStartText =
        QStringLiteral("Select \"Open File\" or drag and drop a video file to begin");

    explicit StatusHints(QLabel* statusBar, QObject* parent = nullptr);
    void add(QWidget* control, const QString& hint);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* statusBar_;
    QHash<QObject*, QString> hints_;
};

} // namespace corvane
