#pragma once

// Clock times as text files write them: [h:]mm:ss[.fff], hours of any width.

#include <cstdint>
#include <string>
#include <string_view>

namespace mp4mux {

// Parses the whole of `text` (no blanks around it). `separators` lists the characters
// accepted before the fraction ("." for chapters, ",." for SRT). A fraction of up to
// nine digits is cut down to milliseconds. False on anything else.
bool parseClockTime(std::string_view text, std::string_view separators, int64_t& ms);

// "hh:mm:ss.mmm"; hours grow past two digits when needed; negative times clamp to 0.
std::string formatClockTime(int64_t ms);

} // namespace mp4mux
