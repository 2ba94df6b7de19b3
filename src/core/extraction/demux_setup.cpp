/*
 * Fills the extraction setup from an accepted source, proposing an output of
 * "<name>.Extracted_Chapters.txt" in the source's folder. Every output path passes through
 * setOutput, so output and outputQuoted stay in step.
 */
#include "extraction/demux_setup.h"

#include "util/paths.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

void DemuxSetup::acceptSource(const QString& source, const QString& extension) {
    chapterSourceInput = source;
    extensionType = extension;
    autofilesaveDirPath = QFileInfo(source).absolutePath();
    autosavefilename = baseNameWithoutLastExtension(source) + QStringLiteral(".Extracted_Chapters");
    setOutput(autofilesaveDirPath + QLatin1Char('/') + autosavefilename + QStringLiteral(".txt"));
}

void DemuxSetup::setOutput(const QString& path) {
    output = normalisedPath(path);
    outputQuoted = QLatin1Char('"') + output + QLatin1Char('"');
}

} // namespace corvane
