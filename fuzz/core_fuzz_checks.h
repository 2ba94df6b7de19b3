#pragma once

// The fuzz checks of the program's own readers of outside input (see fuzz_check.h).

#include "fuzz_check.h"

namespace corvane::fuzz {

// The settings file reader: what it reads, written out and read again, writes out the
// same; every value's "%" escapes resolve or fail cleanly.
std::string checkIniDocument(const uint8_t* data, size_t size);
// The line splitter on a tool's output, with each line's progress token: the same
// bytes give the same lines however they are cut into reads (the first byte picks the
// cuts), and a token holds no blank, parenthesis or "/".
std::string checkLineSplitter(const uint8_t* data, size_t size);
// The frame rate a raw H.264 or HEVC stream states: when one is found it is a positive
// fraction in lowest terms between 1 and 1000 frames per second.
std::string checkStreamFrameRate(const uint8_t* data, size_t size);

// The reader of a finished output's index, as the output check reads it: whatever the
// bytes, it ends with a layout or a reason; a layout's sample places are one per sample
// or none, and its decode times rise.
std::string checkMp4Layout(const uint8_t* data, size_t size);

const std::vector<fuzzing::NamedCheck>& checks();

} // namespace corvane::fuzz
