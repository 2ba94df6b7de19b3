/*
 * Holds FFmpeg's latest error-level log line instead of printing it. takeOverLibraryLog installs
 * libraryLogCallback, which formats each such line with libraryLine and keeps it under a mutex;
 * takeLibraryMessage hands that line over and leaves the holder empty.
 */
#include "common/library_log.h"

#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace mp4mux {

namespace {

std::mutex g_libraryMutex;
std::string g_libraryMessage;

} // namespace

void takeOverLibraryLog() {
    av_log_set_callback(&libraryLogCallback);
}

std::string libraryLine(const char* format, va_list args) {
    char text[512];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

void libraryLogCallback(void*, int level, const char* format, va_list args) {
    // FFmpeg's levels grow with verbosity, so only errors and worse pass; a newer line replaces an
    // older one.
    if (level > AV_LOG_ERROR || !format)
        return;
    std::string line = libraryLine(format, args);
    if (line.empty())
        return;
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    g_libraryMessage = std::move(line);
}

std::string takeLibraryMessage() {
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    std::string line;
    line.swap(g_libraryMessage);
    return line;
}

} // namespace mp4mux
