#pragma once

#include "config/ini_document.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace corvane {

namespace config_keys {
inline const QString kMp4boxSection = QStringLiteral("mp4box_path");
inline const QString kMkvextractSection = QStringLiteral("mkvextract_path");
inline const QString kDebugSection = QStringLiteral("debug_option");
inline const QString kAutoCloseSection = QStringLiteral("auto_close_progress_window");
inline const QString kResetOnStartSection = QStringLiteral("reset_program_on_start_job");
inline const QString kAutoChapterSection = QStringLiteral("auto_chapter_import");
// Written only once the user chooses a value, so a file that never chose one stays as it was.
inline const QString kJobsAtOnceSection = QStringLiteral("jobs_at_once");
inline const QString kPathKey = QStringLiteral("path");
inline const QString kOptionKey = QStringLiteral("option");
} // namespace config_keys

inline const QString kDefaultConfigPath = QStringLiteral("Runtime/config.ini");

// A configuration file that is not valid INI text: where and what, and the copy of it
// kept beside it before the program writes the file again. The program goes on with what
// it could read and the table's values for the rest; nothing it could not read is written
// over before the copy exists.
struct ConfigProblem {
    QString file;
    int line = 0; // the first thing wrong; 0 when it concerns the whole file
    QString message;
    std::vector<IniIssue> otherIssues; // further things wrong, in line order
    QString backupPath;                // empty until the copy has been made
    // One text for a message box: file, line and what is wrong.
    QString describe() const;
};

enum class SaveResult { Saved, WriteFailed, Refused /* value holds a lone "%" */ };

// The settings store: the in-memory copy of the INI file. Every change sets one value
// and writes the whole file. One lock guards each single read and write.
class ConfigStore {
  public:
    explicit ConfigStore(QString filePath = kDefaultConfigPath);

    const QString& filePath() const { return filePath_; }

    // Reads the file (a missing one reads as empty), adds missing sections and keys,
    // writes it back. Returns false when that write failed; the folder is not created.
    bool loadAndComplete();
    // Set when the file read at load was not valid INI text; the window shows describe().
    std::optional<ConfigProblem> problem() const;

    // Interpolated value ("%%", "%(key)s"); empty when absent. A value whose escapes
    // cannot be read (a lone "%", a missing key) is given as written.
    QString value(const QString& section, const QString& key) const;
    // Sets the value in memory only; Refused for a lone "%".
    SaveResult set(const QString& section, const QString& key, const QString& value);
    // Writes the whole file safely (a new file replaces the old one whole). When the file
    // read at load was not valid, a copy of it is kept first; no copy, no write.
    bool write();
    // Why the last write that failed did not happen ("read-only file system", ...);
    // empty while no write has failed.
    QString lastWriteFailure() const;
    // set + write.
    SaveResult save(const QString& section, const QString& key, const QString& value);

    // The three Options menu settings and the chapter import setting.
    struct MenuSettings {
        QString shellOptions;    // "Default" when empty
        QString autoCloseWindow; // "on" when empty
        QString resetGuiOnStart; // "on" when empty
        QString autoChapImport;  // unchanged
    };
    // Applies the defaults and saves each of the three at once (three writes).
    MenuSettings initialiseMenuSettings();

    SaveResult saveShellOption(const QString& value);
    SaveResult saveAutoClose(const QString& value);
    SaveResult saveResetOnJob(const QString& value);
    SaveResult saveChapImport(const QString& value);
    SaveResult saveMp4boxPath(const QString& quotedPath);
    SaveResult saveMkvextractPath(const QString& quotedPath);

    QString mp4boxPath() const;
    QString mkvextractPath() const;

    // Empties the tool paths and the three menu settings, keeps auto_chapter_import,
    // writes the file. Returns false when the write failed.
    bool reset();

    // The whole file as it would be written now (system line ends).
    QByteArray serialised() const;

    // Reads only the two tool paths from a file, with a reader of its own (the
    // chapter extraction window does this each time it opens). Empty when absent.
    struct ToolPaths {
        QString mp4box;
        QString mkvextract;
    };
    static ToolPaths readToolPaths(const QString& filePath = kDefaultConfigPath);

  private:
    // The callers hold mutex_.
    SaveResult setLocked(const QString& section, const QString& key, const QString& value);
    bool writeLocked();
    bool tryWriteLocked(QString* error);
    QString valueLocked(const QString& section, const QString& key) const;

    QString filePath_;
    IniDocument document_;
    std::optional<ConfigProblem> problem_;
    // The file as read when it was not valid, for the copy made before it is overwritten;
    // nothing when it could not be read at all (it is read again for the copy).
    std::optional<QByteArray> invalidOriginal_;
    QString lastWriteFailure_;
    mutable QMutex mutex_;
};

} // namespace corvane
