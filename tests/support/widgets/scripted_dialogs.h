#pragma once

#include "ui/common/dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace corvane::testing {

// Dialogs that answer from a script and record every call, so no test waits on a
// modal window. An unscripted question answers "no"; an unscripted file dialog is cancelled.
class ScriptedDialogs : public Dialogs {
  public:
    struct Call {
        QString kind; // "information", "error", "yesno", "open", "open files", "save"
        QString title;
        QString text; // message text; for file dialogs the start folder
        QString filter;
        QString proposedName;
        QString defaultSuffix;
    };

    std::deque<bool> yesNoAnswers;
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<QStringList> openFilesAnswers;
    std::vector<Call> calls;
    // The texts of the questions asked with No focused (each also a "yesno" call).
    QStringList focusNoQuestions;

    void information(QWidget*, const QString& title, const QString& text) override;
    void error(QWidget*, const QString& title, const QString& text) override;
    bool askYesNo(QWidget*, const QString& title, const QString& text) override;
    bool askYesNoFocusNo(QWidget*, const QString& title, const QString& text) override;
    QString openFile(QWidget*, const QString& title, const QString& startDir, const QString& filter) override;
    QString saveFile(QWidget*, const QString& title, const QString& startDir, const QString& proposedName,
                     const QString& filter, const QString& defaultSuffix) override;
    QStringList openFiles(QWidget*, const QString& title, const QString& startDir,
                          const QString& filter) override;

    // Calls of one kind, in order.
    std::vector<Call> callsOf(const QString& kind) const;
    // "kind|title|text" of every message box, in order (handy for comparisons).
    QStringList messageLog() const;
};

} // namespace corvane::testing
