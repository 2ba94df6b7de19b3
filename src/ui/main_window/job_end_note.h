#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace corvane {

class BrowserOpener;

// The left end of the main window's status bar: how the last job ended and what it
// wrote, with "Show in Folder". It outlives Clear Inputs and the reset after "Start
// Job", and the hints that pass over the rest of the bar, so a job that ends with its
// window closed is still told; it stays until the next job ends.
class JobEndNote : public QWidget {
    Q_OBJECT
  public:
    JobEndNote(BrowserOpener& browser, QWidget* parent = nullptr);

    // word is the job's end word; output the file it wrote or was to write.
    void showEnd(const QString& word, const QString& output);

    QString text() const;
    QPushButton* showInFolderButton() const { return showInFolder_; }

  private:
    BrowserOpener& browser_;
    QLabel* word_ = nullptr;
    QPushButton* showInFolder_ = nullptr;
    QString output_;
};

} // namespace corvane
