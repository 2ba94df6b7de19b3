/*
 * Keeps the settings INI in memory and writes the whole file back after each change.
 * loadAndComplete parses the file, records what is wrong in a ConfigProblem with the bytes as
 * read, adds the table's missing sections and writes. From then on, a write first keeps a copy of
 * the invalid file beside it and does not write when no copy can be made. Methods that reach the
 * document take the lock once and hand over to the *Locked helpers, which never take it again:
 * QMutex is not recursive, so a helper calling a public method would deadlock.
 */
#include "config/config_store.h"

#include "config/config_file.h"
#include "config/write_failure.h"

#include <QDir>
#include <QMutexLocker>
#include <QStringEncoder>
#include <algorithm>

namespace corvane {

namespace {

// References to the config_keys constants, which live as long as the program, so the rows stay
// valid after settingsTable returns.
struct TableRow {
    const QString& section;
    const QString& key;
    QString createdValue;
};

// The sections the program needs, in the order it adds the missing ones.
std::vector<TableRow> settingsTable() {
    using namespace config_keys;
    // Only auto_chapter_import is created with a value; the three menu options get their defaults
    // in initialiseMenuSettings. jobs_at_once is not in the table, so it is never added.
    return {
        {kMp4boxSection, kPathKey, QString()},
        {kMkvextractSection, kPathKey, QString()},
        {kDebugSection, kOptionKey, QString()},
        {kAutoCloseSection, kOptionKey, QString()},
        {kResetOnStartSection, kOptionKey, QString()},
        {kAutoChapterSection, kOptionKey, QStringLiteral("on")},
    };
}

// A message box stays readable however broken the file is.
constexpr size_t kMaxIssuesShown = 10;

} // namespace

QString ConfigProblem::describe() const {
    QString text = QStringLiteral("The settings file \"%1\" is not valid INI text.\n")
                       .arg(QDir::toNativeSeparators(file));
    // A line of 0 concerns the whole file and is shown without a line number.
    auto addIssue = [&text](int lineNo, const QString& what) {
        text += lineNo > 0 ? QStringLiteral("\nLine %1: %2.").arg(lineNo).arg(what)
                           : QStringLiteral("\n%1.").arg(what);
    };
    addIssue(line, message);
    // Ten issues at most, the first one included: with 14 other issues, 9 are listed and "... and
    // 5 more." follows.
    const size_t shown = std::min(otherIssues.size(), kMaxIssuesShown - 1);
    for (size_t i = 0; i < shown; ++i)
        addIssue(otherIssues[i].line, otherIssues[i].message);
    if (otherIssues.size() > shown)
        text += QStringLiteral("\n... and %1 more.").arg(otherIssues.size() - shown);
    text += QStringLiteral(
        "\n\nThe program goes on with what it could read and the default settings for the rest.");
    if (!backupPath.isEmpty())
        text += QStringLiteral("\nThe file as it was has been kept in \"%1\".")
                    .arg(QDir::toNativeSeparators(backupPath));
    else
        text += QStringLiteral("\nNo copy of the file could be kept, so the program does not write over it.");
    return text;
}

ConfigStore::ConfigStore(QString filePath) : filePath_(std::move(filePath)) {}

bool ConfigStore::loadAndComplete() {
    QMutexLocker lock(&mutex_);
    // Cleared first, so a reload that finds a valid file no longer reports or copies the earlier
    // problem.
    problem_.reset();
    invalidOriginal_.reset();

    const config_file::ReadResult file = config_file::read(filePath_);
    std::vector<IniIssue> issues;
    // A missing or unreadable file gives empty text, so the document starts empty and is filled
    // from the table.
    document_ = IniDocument::parse(file.text, &issues);
    if (file.found && !file.readable)
        issues.insert(issues.begin(),
                      IniIssue{0, QStringLiteral("the file could not be read (%1)").arg(file.readError)});
    if (file.undecodableLine > 0) {
        issues.push_back(
            IniIssue{file.undecodableLine,
                     QStringLiteral("the line holds bytes that are not text in the system's encoding")});
        std::stable_sort(issues.begin(), issues.end(),
                         [](const IniIssue& a, const IniIssue& b) { return a.line < b.line; });
    }
    if (!issues.empty()) {
        ConfigProblem problem;
        problem.file = filePath_;
        problem.line = issues.front().line;
        problem.message = issues.front().message;
        problem.otherIssues.assign(issues.begin() + 1, issues.end());
        problem_ = std::move(problem);
        // An unreadable file keeps no bytes here; it is read again when the copy is made.
        if (file.readable)
            invalidOriginal_ = file.bytes;
    }

    // Existing values are never changed; only missing sections and keys are added, so the user's
    // values survive.
    for (const TableRow& row : settingsTable()) {
        if (!document_.hasSection(row.section))
            document_.addSection(row.section);
        if (!document_.hasOption(row.section, row.key))
            document_.set(row.section, row.key, row.createdValue);
    }
    // Written even when nothing was added; writeSafely leaves the file untouched when its bytes
    // already match.
    return writeLocked();
}

std::optional<ConfigProblem> ConfigStore::problem() const {
    QMutexLocker lock(&mutex_);
    return problem_;
}

QString ConfigStore::valueLocked(const QString& section, const QString& key) const {
    // A value whose escapes cannot be read is given as written.
    return document_.interpolated(section, key).text;
}

QString ConfigStore::value(const QString& section, const QString& key) const {
    QMutexLocker lock(&mutex_);
    return valueLocked(section, key);
}

SaveResult ConfigStore::setLocked(const QString& section, const QString& key, const QString& value) {
    // A refused value leaves the document as it was.
    if (!IniDocument::isSettable(value))
        return SaveResult::Refused;
    document_.set(section, key, value);
    return SaveResult::Saved;
}

SaveResult ConfigStore::set(const QString& section, const QString& key, const QString& value) {
    QMutexLocker lock(&mutex_);
    return setLocked(section, key, value);
}

bool ConfigStore::writeLocked() {
    QString error;
    if (tryWriteLocked(&error))
        return true;
    // Kept until the next failure; a later successful write does not clear it.
    lastWriteFailure_ = writeFailureCause(filePath_, error);
    return false;
}

QString ConfigStore::lastWriteFailure() const {
    QMutexLocker lock(&mutex_);
    return lastWriteFailure_;
}

bool ConfigStore::tryWriteLocked(QString* error) {
    // Runs once for each problem: once the copy exists, backupPath is set and later writes skip
    // this block.
    if (problem_ && problem_->backupPath.isEmpty()) {
        // The file the user wrote is kept before anything is written over it.
        std::optional<QByteArray> original = invalidOriginal_;
        // A file that has since vanished needs no copy and the write goes on; one still there but
        // unreadable stops the write.
        if (!original) {
            const config_file::ReadResult again = config_file::read(filePath_);
            if (again.readable)
                original = again.bytes;
            else if (again.found) {
                *error = again.readError;
                return false;
            }
        }
        if (original) {
            const std::optional<QString> copy = config_file::keepCopy(filePath_, *original, error);
            // No copy, no write: the invalid file stays as the user left it.
            if (!copy)
                return false;
            problem_->backupPath = *copy;
        }
    }
    return config_file::writeSafely(filePath_, document_.serialise(config_file::systemLineEnd()), error);
}

bool ConfigStore::write() {
    QMutexLocker lock(&mutex_);
    return writeLocked();
}

SaveResult ConfigStore::save(const QString& section, const QString& key, const QString& value) {
    QMutexLocker lock(&mutex_);
    const SaveResult result = setLocked(section, key, value);
    if (result != SaveResult::Saved)
        return result;
    // The value stays set in memory when the write fails, so a later write carries it.
    return writeLocked() ? SaveResult::Saved : SaveResult::WriteFailed;
}

ConfigStore::MenuSettings ConfigStore::initialiseMenuSettings() {
    using namespace config_keys;
    // Each call saves, so the three settings mean three whole-file writes; an empty value is
    // replaced by its default first, so "" is saved as "on".
    auto initialise = [this](const QString& section, const QString& whenEmpty) {
        QString setting = value(section, kOptionKey);
        if (setting.isEmpty())
            setting = whenEmpty;
        // A failed save is not shown: the value reaches the file with a later write.
        save(section, kOptionKey, setting);
        return setting;
    };
    MenuSettings settings;
    settings.shellOptions = initialise(kDebugSection, QStringLiteral("Default"));
    settings.autoCloseWindow = initialise(kAutoCloseSection, QStringLiteral("on"));
    settings.resetGuiOnStart = initialise(kResetOnStartSection, QStringLiteral("on"));
    // Only read, with no default and no save; the table created it as "on" when it was missing.
    settings.autoChapImport = value(kAutoChapterSection, kOptionKey);
    return settings;
}

SaveResult ConfigStore::saveShellOption(const QString& value) {
    return save(config_keys::kDebugSection, config_keys::kOptionKey, value);
}

SaveResult ConfigStore::saveAutoClose(const QString& value) {
    return save(config_keys::kAutoCloseSection, config_keys::kOptionKey, value);
}

SaveResult ConfigStore::saveResetOnJob(const QString& value) {
    return save(config_keys::kResetOnStartSection, config_keys::kOptionKey, value);
}

SaveResult ConfigStore::saveChapImport(const QString& value) {
    return save(config_keys::kAutoChapterSection, config_keys::kOptionKey, value);
}

SaveResult ConfigStore::saveMp4boxPath(const QString& quotedPath) {
    return save(config_keys::kMp4boxSection, config_keys::kPathKey, quotedPath);
}

SaveResult ConfigStore::saveMkvextractPath(const QString& quotedPath) {
    return save(config_keys::kMkvextractSection, config_keys::kPathKey, quotedPath);
}

QString ConfigStore::mp4boxPath() const {
    return value(config_keys::kMp4boxSection, config_keys::kPathKey);
}

QString ConfigStore::mkvextractPath() const {
    return value(config_keys::kMkvextractSection, config_keys::kPathKey);
}

bool ConfigStore::reset() {
    using namespace config_keys;
    QMutexLocker lock(&mutex_);
    // auto_chapter_import is skipped, so a reset keeps the chapter choice; sections outside the
    // table are not touched.
    for (const TableRow& row : settingsTable()) {
        if (row.section != kAutoChapterSection)
            document_.set(row.section, row.key, QString());
    }
    return writeLocked();
}

QByteArray ConfigStore::serialised() const {
    QMutexLocker lock(&mutex_);
    // Same system encoding and line ends as the text a write hands to writeSafely.
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(document_.serialise(config_file::systemLineEnd()));
}

ConfigStore::ToolPaths ConfigStore::readToolPaths(const QString& filePath) {
    using namespace config_keys;
    // A document of its own and no lock, so the store is untouched; any exception while reading or
    // parsing gives two empty paths.
    try {
        const IniDocument document = IniDocument::parse(config_file::read(filePath).text);
        return ToolPaths{document.interpolated(kMp4boxSection, kPathKey).text,
                         document.interpolated(kMkvextractSection, kPathKey).text};
    } catch (...) {
        return ToolPaths{};
    }
}

} // namespace corvane
