/*
 * Runs external programs for the mux tests and reads their results. run starts a program through
 * QProcess with stdout and stderr merged and stdin taken from the null device, so a program that
 * reads input gets end-of-file. It stores the output and exit code in a RunResult, whose methods
 * then split that output into lines and pick out progress and error lines. runMuxer and ffmpeg are
 * thin wrappers on run, and the remaining helpers read MediaInfo reports and whole files.
 */
#include "muxer/support/mux_test_support.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace muxtest {

QString muxer() {
    return corvane::testing::builtMp4box();
}

QString media(const QString& name) {
    return corvane::testing::testMedia(name);
}

QStringList RunResult::lines() const {
    return output.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
}

int RunResult::stageStarts() const {
    int n = 0;
    for (const QString& line : lines()) {
        // Only a line whose trimmed text ends at 00/100 counts as the start of a stage, so its
        // later progress lines are not counted again.
        if (line.trimmed().endsWith(QStringLiteral("(00/100)")))
            ++n;
    }
    return n;
}

QStringList RunResult::stageTitles() const {
    QStringList titles;
    for (const QString& line : lines()) {
        if (line.trimmed().endsWith(QStringLiteral("(00/100)")))
            titles << line.section(QStringLiteral(": |"), 0, 0);
    }
    return titles;
}

QStringList RunResult::errorLines() const {
    QStringList errors;
    for (const QString& line : lines()) {
        if (line.startsWith(QStringLiteral("Error:")))
            errors << line;
    }
    return errors;
}

RunResult run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    RunResult r;
    // If the program does not start within 30 seconds, the result keeps exitCode -1, crashed false
    // and empty output, so a caller that checks exitCode == 0 sees a failure.
    if (!p.waitForStarted(30000))
        return r;
    // Output is read only after this wait of up to ten minutes, so it holds whatever the program
    // wrote until then.
    p.waitForFinished(600000);
    r.output = QString::fromUtf8(p.readAll());
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    // QProcess gives a meaningful exit code only for a normal exit, so a crash is reported as -1.
    r.exitCode = r.crashed ? -1 : p.exitCode();
    return r;
}

RunResult runMuxer(const QStringList& args) {
    return run(muxer(), args);
}

bool ffmpeg(const QStringList& args) {
    QStringList all{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                    QStringLiteral("error"), QStringLiteral("-y")};
    all << args;
    return run(QStringLiteral("ffmpeg"), all).exitCode == 0;
}

std::optional<corvane::MediaReport> inspect(const QString& path) {
    return corvane::MediaInfoInspector().inspect(path);
}

QString value(const corvane::MediaReport& report, const QString& type, const QString& name, int n) {
    const auto tracks = report.tracksOfType(type);
    // A track index past the end gives the same empty string as a value that the track lacks.
    if (n >= int(tracks.size()))
        return {};
    return tracks[size_t(n)]->value(name).value_or(QString());
}

int trackCount(const corvane::MediaReport& report, const QString& type) {
    return int(report.tracksOfType(type).size());
}

bool copyFile(const QString& from, const QString& to) {
    // QFile::copy refuses to replace an existing file, so the target is removed first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    // True only when the file opens and every byte of data is written.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace muxtest
