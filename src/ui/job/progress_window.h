#pragma once

#include "ui/common/shared_setting.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace corvane {

class HoverButton;

// One job's window: the tool's output, the step counter, the bar and the shared
// "Automatically Close" choice. It shows what its job tells it; a close request is
// handed to the job, which decides whether the window may go.
class ProgressWindow : public QWidget {
    Q_OBJECT
  public:
    ProgressWindow(const QString& title, int totalSegments, SharedSetting& autoCloseWindow,
                   QWidget* parent = nullptr);

    // Appends the lines at the end of the log in one go and scrolls to the end.
    void appendLines(const QStringList& lines);
    void setStepText(const QString& text);
    // Moves the bar; while the job runs the title shows the percentage too.
    // The bar: the percentage of the stage the tool is in.
    void setPercent(int percent);
    // The title: the percentage of the whole job.
    void setOverallPercent(int percent);
    // "about 1 min 20 s left" beside the step text; empty hides it.
    void setRemainingText(const QString& text);
    // The job has ended: the title is the plain name again and no time is left.
    void showEnded();

    QString stepText() const;
    QString remainingText() const;
    int percent() const;
    QString logText() const;
    QCheckBox* autoCloseBox() const { return autoClose_; }
    // "Retry" and "Edit Setup", hidden until the job offers them.
    HoverButton* retryButton() const { return retry_; }
    HoverButton* editSetupButton() const { return editSetup_; }
    // Shows the buttons a job that has ended offers.
    void offerSetupActions(bool retry, bool editSetup);

    // Closes the window for good, without asking its job.
    void closeForGood();

  signals:
    // The user asked to close the window (title-bar button, Alt+F4).
    void closeRequested();
    // The user ticked or unticked "Automatically Close"; value is "on" or "off".
    void autoCloseToggled(const QString& value);
    void retryRequested();
    void editSetupRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void showAutoClose(const QString& value);

    QPlainTextEdit* log_ = nullptr;
    QLabel* step_ = nullptr;
    QLabel* remaining_ = nullptr;
    QString title_;
    bool ended_ = false;
    QCheckBox* autoClose_ = nullptr;
    QProgressBar* bar_ = nullptr;
    HoverButton* retry_ = nullptr;
    HoverButton* editSetup_ = nullptr;
    bool closing_ = false;
};

} // namespace corvane
