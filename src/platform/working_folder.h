#pragma once

#include <QString>

namespace corvane {

// Where the program keeps Runtime/ (its configuration and images) and finds Apps/ (the
// included tools). Run from a build or unpacked folder, both are the current folder,
// named relatively as always. Installed, the program's own folder is no place to
// write: Runtime/ then lives in the user's configuration folder and Apps/ beside the
// installed program.
struct WorkingFolder {
    QString runtimeBase; // folder holding Runtime/; empty for the current folder
    QString appsBase;    // folder holding Apps/; empty for the current folder

    bool installed() const { return !appsBase.isEmpty(); }
    // "Runtime/config.ini", below runtimeBase when set.
    QString configFile() const;
    // "Runtime/Images/corvane.png", below runtimeBase when set.
    QString iconFile() const;
    // "Runtime/chapters", below runtimeBase when set: where chapters imported from a
    // video whose folder cannot be written go, for the life of the program.
    QString chaptersFolder() const;
    // A path below Apps/ ("mp4box/MP4Box"), below appsBase when set.
    QString appsPath(const QString& relative) const;
};

// The folder for a program in programDir: installed when its tools lie at
// <programDir>/../lib/corvane/Apps, as `cmake --install` and the package put them;
// the per-user folder is then <userConfigHome>/corvane.
WorkingFolder workingFolderFor(const QString& programDir, const QString& userConfigHome);

// The folder this process uses; the current folder until useWorkingFolder is called.
const WorkingFolder& workingFolder();
void useWorkingFolder(const WorkingFolder& folder);

// For an installed program: makes Runtime/Images in the per-user folder and puts the
// installed icon there when none is there yet. Returns false when the folder cannot
// be made (the configuration then reports its own write failure).
bool prepareUserWorkingFolder(const WorkingFolder& folder, const QString& programDir);

} // namespace corvane
