#pragma once

#include "ui/common/job_host.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace corvane {

// "View Command": one window, created on first use, hidden on close and shown again
// with the current command.
class CommandViewer : public QObject {
    Q_OBJECT
  public:
    explicit CommandViewer(JobHost& host, QObject* parent = nullptr);
    ~CommandViewer() override;

    // The "View Command" button.
    void viewCommand();
    // The window, once created (for tests).
    QWidget* window() const;

  private:
    JobHost& host_;
    QPointer<QWidget> window_;
};

} // namespace corvane
