/*
 * Builds the file names and working-folder paths of the bundled MP4Box and mkvextract tools, with
 * the executable suffix on Windows, and sets DPI awareness on Windows.
 */
#include "platform/included_tools.h"

#include "platform/working_folder.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace corvane {

#ifdef Q_OS_WIN
static const char* const kExe = ".exe";
#else
static const char* const kExe = "";
#endif

QString mp4boxFileName() {
    return QStringLiteral("MP4Box") + kExe;
}
QString mkvextractFileName() {
    return QStringLiteral("mkvextract") + kExe;
}
QString includedMp4boxPath() {
    return workingFolder().appsPath(QStringLiteral("mp4box/") + mp4boxFileName());
}
QString includedMkvextractPath() {
    return workingFolder().appsPath(QStringLiteral("mkvextract/") + mkvextractFileName());
}

void makeDpiAware() {
#ifdef Q_OS_WIN
    using SetAwareness = HRESULT(WINAPI*)(int);
    // Per-monitor awareness is tried first; SetProcessDpiAwareness takes a PROCESS_DPI_AWARENESS
    // value, and 2 asks for per-monitor awareness.
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        if (auto fn = reinterpret_cast<SetAwareness>(GetProcAddress(shcore, "SetProcessDpiAwareness"))) {
            fn(2);
            return;
        }
    }
    // Reached only when shcore.dll or its function is missing: the older call makes the process
    // aware of the system DPI alone.
    if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
        using SetAware = BOOL(WINAPI*)();
        if (auto fn = reinterpret_cast<SetAware>(GetProcAddress(user32, "SetProcessDPIAware")))
            fn();
    }
#endif
}

} // namespace corvane
