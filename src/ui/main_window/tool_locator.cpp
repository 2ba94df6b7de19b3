#include "ui/main_window/tool_locator.h"

#include "config/config_store.h"
#include "platform/browser.h"
#include "platform/included_tools.h"
#include "platform/working_folder.h"
#include "ui/common/dialogs.h"
#include "util/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvane {

namespace {

const QString kInfoTitle = QStringLiteral("Info");
const QString kErrorTitle = QStringLiteral("Error!");

// The name the save-failure message uses ("mp4box", "mkvextract").
QString shortName(Tool tool) {
    return tool == Tool::Mp4box ? QStringLiteral("mp4box") : QStringLiteral("mkvextract");
}

QString includedPath(Tool tool) {
    return tool == Tool::Mp4box ? includedMp4boxPath() : includedMkvextractPath();
}

QString executableName(Tool tool) {
    return tool == Tool::Mp4box ? mp4boxFileName() : mkvextractFileName();
}

QString configuredPath(Tool tool, const ConfigStore& config) {
    return tool == Tool::Mp4box ? config.mp4boxPath() : config.mkvextractPath();
}

SaveResult savePath(Tool tool, ConfigStore& config, const QString& quoted) {
    return tool == Tool::Mp4box ? config.saveMp4boxPath(quoted) : config.saveMkvextractPath(quoted);
}

// Stores a path the program found itself; a failed write is told, the path is still
// used for this run.
void storeFoundPath(Tool tool, const QString& toolPath, ConfigStore& config, Dialogs& dialogs,
                    QWidget* parent) {
    if (savePath(tool, config, toolPath) != SaveResult::Saved)
        dialogs.error(parent, kErrorTitle,
                      QStringLiteral("Could not save path to %1 at \n%2\n please try again")
                          .arg(shortName(tool), toolPath));
}

} // namespace

QString toolDisplayName(Tool tool) {
#ifdef Q_OS_WIN
    return tool == Tool::Mp4box ? QStringLiteral("mp4box.exe") : QStringLiteral("mkvextract.exe");
#else
    return executableName(tool);
#endif
}

QUrl toolDownloadPage(Tool tool) {
    return QUrl(tool == Tool::Mp4box ? QStringLiteral(CORVANE_MP4BOX_DOWNLOAD_URL)
                                     : QStringLiteral(CORVANE_MKVEXTRACT_DOWNLOAD_URL));
}

QString locateTool(Tool tool, ConfigStore& config, Dialogs& dialogs, BrowserOpener& browser,
                   QWidget* parent) {
    const QString configured = configuredPath(tool, config);
    const QString unquoted = toolProgram(configured);
    if (!unquoted.isEmpty() && QFileInfo(unquoted).isFile())
        return configured;

    // An installed program's user has no "Apps" folder of their own: the tools beside
    // the installed program are simply used, without a word about that folder.
    const bool installed = workingFolder().installed();
    const QString included = includedPath(tool);
    if (QFileInfo(included).isFile()) {
        if (!installed)
            dialogs.information(
                parent, kInfoTitle,
                QStringLiteral("Program will use the included \"%1\" located in the \"Apps\" folder")
                    .arg(toolDisplayName(tool)));
        const QString toolPath = quotedPath(included);
        storeFoundPath(tool, toolPath, config, dialogs, parent);
        return toolPath;
    }

#ifndef Q_OS_WIN
    // Linux installs the tools system-wide (MKVToolNix, GPAC packages); one on the
    // PATH serves as well as an included one.
    const QString onPath = QStandardPaths::findExecutable(executableName(tool));
    if (!onPath.isEmpty()) {
        if (!installed)
            dialogs.information(parent, kInfoTitle,
                                QStringLiteral("Program will use \"%1\" found on the system PATH at \"%2\"")
                                    .arg(toolDisplayName(tool), normalisedPath(onPath)));
        const QString toolPath = quotedPath(onPath);
        storeFoundPath(tool, toolPath, config, dialogs, parent);
        return toolPath;
    }
#endif

    // Installed, mkvextract comes with MKVToolNix, which the package only recommends:
    // only Quarlen's MKV extraction needs it, and Quarlen says so when it is missing.
    if (installed && tool == Tool::Mkvextract)
        return configured;

    dialogs.error(parent, kErrorTitle,
                  QStringLiteral("Please download %1 and set path to %1 in the Options menu")
                      .arg(toolDisplayName(tool)));
    browser.open(toolDownloadPage(tool));
    return configured;
}

} // namespace corvane
