#include "extraction/chapter_extraction.h"

#include "extraction/demux_setup.h"
#include "util/paths.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace corvane {

namespace {

// The file reader keeps blanks inside quotes; a path set by hand may have them.
QString unquotedToolPath(const QString& path) {
    return toolProgram(path).trimmed();
}

// The tool's last word on the matter: its last non-empty output line, without the
// "Error:" tag most tools start a complaint with.
QString lastComplaint(const QString& output) {
    const QStringList lines = output.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QString line = it->trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QStringLiteral("Error:"), Qt::CaseInsensitive))
            line = line.mid(6).trimmed();
        return line;
    }
    return {};
}

bool toolExists(const QString& program) {
    if (QFileInfo(program).isFile())
        return true;
    // A bare name is looked up on the search path, as a command line would.
    return !program.contains(QLatin1Char('/')) && !program.contains(QLatin1Char('\\')) &&
           !QStandardPaths::findExecutable(program).isEmpty();
}

// mkvextract is MKVToolNix's, installed apart from this program: a missing one is
// told with what to install.
QString missingToolRemedy(const ExtractionCommand& command) {
    return command.toolName == QLatin1String("mkvextract")
               ? QStringLiteral(" (install MKVToolNix to extract chapters from MKV files)")
               : QString();
}

} // namespace

std::optional<ExtractionCommand> extractionCommand(const DemuxSetup& setup,
                                                   const ConfigStore::ToolPaths& tools) {
    if (setup.extensionType == QLatin1String(kMp4Extension))
        return ExtractionCommand{QStringLiteral("MP4Box"),
                                 unquotedToolPath(tools.mp4box),
                                 {setup.chapterSourceInput, QStringLiteral("-dump-chap-ogg"),
                                  QStringLiteral("-out"), setup.output}};
    if (setup.extensionType == QLatin1String(kMkvExtension))
        return ExtractionCommand{
            QStringLiteral("mkvextract"),
            unquotedToolPath(tools.mkvextract),
            {setup.chapterSourceInput, QStringLiteral("chapters"), QStringLiteral("-s"), setup.output}};
    return std::nullopt;
}

OutputStamp OutputStamp::of(const QString& path) {
    const QFileInfo info(path);
    OutputStamp stamp;
    stamp.exists = info.isFile();
    if (stamp.exists) {
        stamp.modified = info.lastModified();
        stamp.size = info.size();
    }
    return stamp;
}

bool OutputStamp::operator==(const OutputStamp& other) const {
    return exists == other.exists && modified == other.modified && size == other.size;
}

QString missingToolStatus(const ExtractionCommand& command) {
    return QStringLiteral("Failed: no %1 path is set").arg(command.toolName) + missingToolRemedy(command);
}

QString extractionStatus(const ExtractionCommand& command, const ToolResult& result,
                         const OutputStamp& before, const QString& output) {
    if (!result.started) {
        if (!toolExists(command.program))
            return QStringLiteral("Failed: %1 not found at %2").arg(command.toolName, command.program) +
                   missingToolRemedy(command);
        return QStringLiteral("Failed: %1 could not be started (%2)").arg(command.toolName, result.errorText);
    }
    const QString complaint = lastComplaint(result.output);
    if (result.crashed)
        return QStringLiteral("Failed: %1 crashed").arg(command.toolName);
    if (result.exitCode != 0) {
        if (complaint.isEmpty())
            return QStringLiteral("Failed: %1 ended with status %2")
                .arg(command.toolName)
                .arg(result.exitCode);
        return QStringLiteral("Failed: ") + complaint;
    }
    const OutputStamp after = OutputStamp::of(output);
    // A file an earlier run left there proves nothing about this one.
    if (!after.exists || after == before) {
        if (complaint.isEmpty())
            return QStringLiteral("No chapters extracted: %1 wrote no file").arg(command.toolName);
        return QStringLiteral("No chapters extracted: ") + complaint;
    }
    return QString::fromLatin1(kExtractionCompleted);
}

} // namespace corvane
