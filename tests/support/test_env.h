#pragma once

#include <QString>
#include <QStringList>

namespace corvane::testing {

// Where the tests find what the build made. Each path comes from its environment
// variable when set, else from this build folder, so a test executable also runs by
// hand. A path that does not exist ends the test executable with one message that
// says how to make it.

// Folder of the generated test media (CORVANE_TEST_MEDIA).
QString testMediaDir();
// A file of the generated test media.
QString testMedia(const QString& name);
// The included muxer built with the tests (CORVANE_MP4BOX).
QString builtMp4box();
// The source tree (CORVANE_SOURCE_DIR), for files the build does not copy.
QString sourceDir();

// Every entry of a folder (files, folders, hidden and system ones) by name: what a test
// compares before and after to see that nothing was left behind.
QStringList folderEntries(const QString& dir);

} // namespace corvane::testing
