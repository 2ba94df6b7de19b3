#include "platform/working_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {

namespace {

// Where an install puts the included tools and the icon, seen from the program's folder.
const QString kInstalledLibrary = QStringLiteral("../lib/corvane");
const QString kInstalledIcon = QStringLiteral("../share/icons/hicolor/256x256/apps/corvane.png");

QString below(const QString& base, const QString& relative) {
    return base.isEmpty() ? relative : QDir(base).filePath(relative);
}

WorkingFolder& current() {
    static WorkingFolder folder;
    return folder;
}

} // namespace

QString WorkingFolder::configFile() const {
    return below(runtimeBase, QStringLiteral("Runtime/config.ini"));
}

QString WorkingFolder::iconFile() const {
    return below(runtimeBase, QStringLiteral("Runtime/Images/corvane.png"));
}

QString WorkingFolder::chaptersFolder() const {
    return below(runtimeBase, QStringLiteral("Runtime/chapters"));
}

QString WorkingFolder::appsPath(const QString& relative) const {
    return below(appsBase, QStringLiteral("Apps/") + relative);
}

WorkingFolder workingFolderFor(const QString& programDir, const QString& userConfigHome) {
    const QDir library(QDir(programDir).filePath(kInstalledLibrary));
    if (!QFileInfo(library.filePath(QStringLiteral("Apps"))).isDir())
        return {};
    WorkingFolder folder;
    folder.appsBase = QDir::cleanPath(library.absolutePath());
    folder.runtimeBase = QDir(userConfigHome).filePath(QStringLiteral("corvane"));
    return folder;
}

const WorkingFolder& workingFolder() {
    return current();
}

void useWorkingFolder(const WorkingFolder& folder) {
    current() = folder;
}

bool prepareUserWorkingFolder(const WorkingFolder& folder, const QString& programDir) {
    const QString icon = folder.iconFile();
    if (!QDir().mkpath(QFileInfo(icon).absolutePath()))
        return false;
    if (!QFileInfo::exists(icon))
        QFile::copy(QDir(programDir).filePath(kInstalledIcon), icon); // the icon is cosmetic
    return true;
}

} // namespace corvane
