/*
 * Counts and reports damaged input while packets are read. A DamageLog takes over FFmpeg's log
 * callback for its lifetime and is reached through one global pointer. Error-level lines that
 * arrive between startReading and stopReading become warnings counted against the input being
 * read, and every other line goes on to libraryLogCallback. The pointer holds one log at a time,
 * and the destructor gives the callback back.
 */
#include "mux/damage_log.h"

#include "common/library_log.h"

#include <cstdarg>
#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

namespace mp4mux {

namespace {
// FFmpeg's printer is one per process; so is the log that takes it over.
DamageLog* g_current = nullptr;
} // namespace

DamageLog::DamageLog() {
    g_current = this;
    av_log_set_callback(&DamageLog::callback);
}

DamageLog::~DamageLog() {
    av_log_set_callback(&libraryLogCallback);
    g_current = nullptr;
}

void DamageLog::startReading(const std::string& input) {
    reading_ = input;
    active_ = true;
}

void DamageLog::stopReading() {
    active_ = false;
}

void DamageLog::noteDamagedPacket(const std::string& input) {
    note(input, "a damaged packet");
}

void DamageLog::note(const std::string& input, const std::string& what) {
    ++damaged_;
    if (firstInput_.empty())
        firstInput_ = input;
    std::fprintf(stderr, "Warning: \"%s\": %s was skipped\n", input.c_str(), what.c_str());
}

void DamageLog::callback(void* avcl, int level, const char* format, va_list args) {
    DamageLog* self = g_current;
    if (!self || !self->active_ || level > AV_LOG_ERROR) {
        libraryLogCallback(avcl, level, format, args);
        return;
    }
    // Lines that the process's log level hides are dropped, neither counted nor held.
    if (level > av_log_get_level())
        return;
    self->note(self->reading_, "damaged data (" + libraryLine(format, args) + ")");
}

std::string clockText(int64_t ms) {
    // Negative times show as zero. 3723004 ms gives "01:02:03.004", and hours are not wrapped at
    // 24.
    if (ms < 0)
        ms = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

} // namespace mp4mux
