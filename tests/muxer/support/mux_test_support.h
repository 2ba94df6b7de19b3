#pragma once

// Helpers of the mux tests: the built muxer and media from the environment, a working
// folder, running tools with argument vectors, and MediaInfo reads of the results.

#include <QString>
#include <QStringList>

#include <optional>

#include "media/media_report.h"
#include "support/working_folder.h"

namespace muxtest {

QString muxer(); // the built muxer
// Whether the built muxer reads its test hooks (MP4MUX_TEST_WRITE_GATE,
// MP4MUX_TEST_NAMED_OUTPUT); a normal build leaves them out.
constexpr bool muxerHasTestHooks() {
#ifdef MP4MUX_TEST_HOOKS
    return true;
#else
    return false;
#endif
}
QString media(const QString& name); // a file of the generated test media

struct RunResult {
    int exitCode = -1;
    bool crashed = false;
    QString output; // stdout and stderr together
    // Lines split as the desktop program splits them: at CR, LF or CRLF.
    QStringList lines() const;
    int stageStarts() const;         // lines ending in "(00/100)"
    QStringList stageTitles() const; // the text before ": |" of those lines
    QStringList errorLines() const;  // lines starting with "Error:"
};

RunResult run(const QString& program, const QStringList& args);
RunResult runMuxer(const QStringList& args);

// Generates a file with ffmpeg (fixed arguments, no shell); false when it failed.
bool ffmpeg(const QStringList& args);

// A temporary working folder that is also the current directory for its lifetime.
class WorkDir {
  public:
    WorkDir() { folder_.enter(); }
    QString path(const QString& name) const { return folder_.filePath(name); }
    bool valid() const { return folder_.isValid(); }

  private:
    corvane::testing::TemporaryWorkingFolder folder_;
};

std::optional<corvane::MediaReport> inspect(const QString& path);
// A value of the n-th track of a type ("Video", "Audio", "Text", "Menu"); empty when absent.
QString value(const corvane::MediaReport& report, const QString& type, const QString& name, int n = 0);
int trackCount(const corvane::MediaReport& report, const QString& type);

bool copyFile(const QString& from, const QString& to);
QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& data);

} // namespace muxtest
