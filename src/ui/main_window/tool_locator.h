#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace corvane {

class BrowserOpener;
class ConfigStore;
class Dialogs;

// The two external tools the program drives.
enum class Tool { Mp4box, Mkvextract };

// How the program names a tool in its messages and dialogs: the file the user has to
// find ("mp4box.exe" on Windows, "MP4Box" elsewhere).
QString toolDisplayName(Tool tool);
// The download page opened when the tool is nowhere to be found.
QUrl toolDownloadPage(Tool tool);

// Finds the tool at start-up and returns its tool path (the text put at the head of
// its command lines). In this order:
//  1. the configured path, when it names a file once its double quotes are removed:
//     used as written, quotes included, silently;
//  2. the tool shipped in the Apps folder: announced, stored quoted;
//  3. (not on Windows) the tool found on the PATH: announced, stored quoted;
//  4. nothing: an error box, then the download page; the configured text is returned.
QString locateTool(Tool tool, ConfigStore& config, Dialogs& dialogs, BrowserOpener& browser, QWidget* parent);

} // namespace corvane
