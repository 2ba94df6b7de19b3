#pragma once

// FFmpeg's own log lines ("[matroska @ 0x...] ...", "Format ... not on whitelist") are
// worded for FFmpeg's developers and would stand beside the muxer's own messages. They
// are kept from the output: the last error-level line is held so that a refusal can
// give it as the reason behind FFmpeg's bare error code.

#include <cstdarg>
#include <string>

namespace mp4mux {

// Routes FFmpeg's log through libraryLogCallback.
void takeOverLibraryLog();

// FFmpeg log callback: prints nothing, holds the last line at error level or worse.
void libraryLogCallback(void* avcl, int level, const char* format, va_list args);

// One of FFmpeg's log lines as text, without its line end and trailing blanks.
std::string libraryLine(const char* format, va_list args);

// The line held since the last call, without its line end; empty when none.
std::string takeLibraryMessage();

} // namespace mp4mux
