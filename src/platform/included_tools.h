#pragma once

#include <QString>

namespace corvane {

// The tools shipped in the working folder's Apps/ folder, as named on this system;
// absolute beside an installed program (see working_folder.h).
QString includedMp4boxPath();     // "Apps/mp4box/MP4Box" (+ ".exe" on Windows)
QString includedMkvextractPath(); // "Apps/mkvextract/mkvextract" (+ ".exe" on Windows)
// The file names the tool-path dialogs filter on ("MP4Box", "mkvextract", + ".exe" on Windows).
QString mp4boxFileName();
QString mkvextractFileName();

// Makes the process DPI-aware on Windows; nothing elsewhere (Qt 6 handles it).
void makeDpiAware();

} // namespace corvane
