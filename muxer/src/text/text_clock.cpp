/*
 * Reads and writes clock times in milliseconds. parseClockTime accepts "M:S" or "H:M:S" with an
 * optional fraction after any one of the given separator characters, and formatClockTime writes
 * "HH:MM:SS.mmm".
 */
#include "text/text_clock.h"

#include <cstdio>
#include <vector>

namespace mp4mux {
namespace {

bool allDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Expects digits only; callers check them with allDigits first.
int64_t digitsValue(std::string_view s) {
    int64_t v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

} // namespace

bool parseClockTime(std::string_view text, std::string_view separators, int64_t& ms) {
    std::string_view whole = text;
    std::string_view fraction;
    const size_t sep = text.find_first_of(separators);
    if (sep != std::string_view::npos) {
        whole = text.substr(0, sep);
        fraction = text.substr(sep + 1);
        // The fraction must be 1 to 9 digits, and only its first three are used: ".5" gives 500 ms
        // and ".1234" gives 123 ms.
        if (!allDigits(fraction) || fraction.size() > 9)
            return false;
    }
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (true) {
        const size_t colon = whole.find(':', pos);
        fields.push_back(
            whole.substr(pos, colon == std::string_view::npos ? std::string_view::npos : colon - pos));
        if (colon == std::string_view::npos)
            break;
        pos = colon + 1;
    }
    // Two or three colon-separated fields are accepted, so "1:2:3:4" and a lone "5" both fail, as
    // do empty fields.
    if (fields.size() < 2 || fields.size() > 3)
        return false;
    for (auto f : fields)
        if (!allDigits(f))
            return false;
    const std::string_view hours = fields.size() == 3 ? fields[0] : std::string_view("0");
    const std::string_view minutes = fields[fields.size() - 2];
    const std::string_view seconds = fields.back();
    // Nine hour digits keep the sum far inside 64 bits.
    if (hours.size() > 9 || minutes.size() > 2 || seconds.size() > 2)
        return false;
    const int64_t m = digitsValue(minutes);
    const int64_t s = digitsValue(seconds);
    if (m > 59 || s > 59)
        return false;
    int64_t fracMs = 0;
    for (size_t i = 0; i < 3; ++i)
        fracMs = fracMs * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // "01:02:03,250" gives ((1 × 60 + 2) × 60 + 3) × 1000 + 250 = 3723250 ms.
    ms = ((digitsValue(hours) * 60 + m) * 60 + s) * 1000 + fracMs;
    return true;
}

std::string formatClockTime(int64_t ms) {
    // Negative times are written as zero. Hours are not wrapped, so 90000000 ms gives
    // "25:00:00.000".
    if (ms < 0)
        ms = 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return buf;
}

} // namespace mp4mux
