#include "support/widgets/scripted_dialogs.h"

namespace corvane::testing {

void ScriptedDialogs::information(QWidget*, const QString& title, const QString& text) {
    calls.push_back({"information", title, text, {}, {}, {}});
}

void ScriptedDialogs::error(QWidget*, const QString& title, const QString& text) {
    calls.push_back({"error", title, text, {}, {}, {}});
}

bool ScriptedDialogs::askYesNo(QWidget*, const QString& title, const QString& text) {
    calls.push_back({"yesno", title, text, {}, {}, {}});
    if (yesNoAnswers.empty())
        return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

bool ScriptedDialogs::askYesNoFocusNo(QWidget* parent, const QString& title, const QString& text) {
    focusNoQuestions << text;
    return askYesNo(parent, title, text);
}

QStringList ScriptedDialogs::openFiles(QWidget*, const QString& title, const QString& startDir,
                                       const QString& filter) {
    calls.push_back({"open files", title, startDir, filter, {}, {}});
    if (openFilesAnswers.empty())
        return {};
    const QStringList answer = openFilesAnswers.front();
    openFilesAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::openFile(QWidget*, const QString& title, const QString& startDir,
                                  const QString& filter) {
    calls.push_back({"open", title, startDir, filter, {}, {}});
    if (openAnswers.empty())
        return {};
    const QString answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::saveFile(QWidget*, const QString& title, const QString& startDir,
                                  const QString& proposedName, const QString& filter,
                                  const QString& defaultSuffix) {
    calls.push_back({"save", title, startDir, filter, proposedName, defaultSuffix});
    if (saveAnswers.empty())
        return {};
    const QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

std::vector<ScriptedDialogs::Call> ScriptedDialogs::callsOf(const QString& kind) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

QStringList ScriptedDialogs::messageLog() const {
    QStringList out;
    for (const Call& c : calls)
        if (c.kind == "information" || c.kind == "error" || c.kind == "yesno")
            out << c.kind + '|' + c.title + '|' + c.text;
    return out;
}

} // namespace corvane::testing
