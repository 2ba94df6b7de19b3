#pragma once

#include "config/config_store.h"
#include "util/tool_result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

struct DemuxSetup;

// The tool run that extracts the source's chapters into the output as OGG chapter text.
struct ExtractionCommand {
    QString toolName; // "MP4Box" or "mkvextract", for messages
    QString program;  // the configured path without its double quotes; may be empty
    QStringList arguments;
};

// MP4Box's chapter dump for ".mp4", mkvextract's simple chapter form for ".mkv";
// nothing for any other extension. The source goes to the tool as it was received.
std::optional<ExtractionCommand> extractionCommand(const DemuxSetup& setup,
                                                   const ConfigStore::ToolPaths& tools);

// What the output file looked like before a run, to tell a file the tool wrote from
// one an earlier run left there.
struct OutputStamp {
    bool exists = false;
    QDateTime modified;
    qint64 size = -1;
    static OutputStamp of(const QString& path);
    bool operator==(const OutputStamp& other) const;
};

inline const char* const kExtractionCompleted = "Completed!";

// The status text after a run: "Completed!" only when the tool ended well and the
// output is a file it wrote; otherwise a short text saying why not.
QString extractionStatus(const ExtractionCommand& command, const ToolResult& result,
                         const OutputStamp& before, const QString& output);

// The status text when the tool cannot be run at all (no path set).
QString missingToolStatus(const ExtractionCommand& command);

} // namespace corvane
