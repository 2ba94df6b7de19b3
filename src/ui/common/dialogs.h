#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace corvane {

// Every message box and file dialog of the program goes through this, so tests can
// script the answers and never wait on a modal window.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
    // The same question with No focused, for one where Yes is seldom what the user
    // means: Return alone never says yes.
    virtual bool askYesNoFocusNo(QWidget* parent, const QString& title, const QString& text) = 0;
    // Returns the chosen path, empty when cancelled. filter is in Qt's form,
    // e.g. "Supported Formats (*.avi *.mp4)".
    virtual QString openFile(QWidget* parent, const QString& title, const QString& startDir,
                             const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& startDir,
                             const QString& proposedName, const QString& filter,
                             const QString& defaultSuffix) = 0;
    // Several files chosen in one dialog, in the order given; empty when cancelled.
    virtual QStringList openFiles(QWidget* parent, const QString& title, const QString& startDir,
                                  const QString& filter) = 0;
};

// "Overwrite?": whether an existing file at path may be replaced. Every window that
// writes a file the user named asks this same question.
bool askToOverwrite(Dialogs& dialogs, QWidget* parent, const QString& path);

// The real boxes and dialogs.
class QtDialogs : public Dialogs {
  public:
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& text) override;
    bool askYesNoFocusNo(QWidget* parent, const QString& title, const QString& text) override;
    QString openFile(QWidget* parent, const QString& title, const QString& startDir,
                     const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& startDir,
                     const QString& proposedName, const QString& filter,
                     const QString& defaultSuffix) override;
    QStringList openFiles(QWidget* parent, const QString& title, const QString& startDir,
                          const QString& filter) override;
};

} // namespace corvane
