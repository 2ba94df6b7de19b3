/*
 * Turns the text options of one "-add" into TrackSettings, checking each against its allowed form
 * and range. It also parses frame rates into exact rationals and picks a Dolby Vision level from a
 * picture size and rate. resolveTrackSettings fills a local TrackSettings and hands it to the
 * caller only when every option has passed, so a failed call leaves out as it was.
 */
#include "common/track_settings.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

extern "C" {
#include <libavutil/rational.h>
}

namespace mp4mux {

namespace {

bool allDigits(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Euclid's algorithm; parseFrameRate calls it only with two positive values.
int64_t gcd64(int64_t a, int64_t b) {
    while (b) {
        const int64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

} // namespace

bool parseFrameRate(const std::string& text, AVRational& out) {
    const size_t slash = text.find('/');
    if (slash != std::string::npos) {
        const std::string n = text.substr(0, slash), d = text.substr(slash + 1);
        // At most nine digits keep each part below 10^9, so the reduced values fit int;
        // "60000/2002" reduces by 2 to 30000/1001.
        if (!allDigits(n) || !allDigits(d) || n.size() > 9 || d.size() > 9)
            return false;
        const int64_t num = std::atoll(n.c_str()), den = std::atoll(d.c_str());
        if (num <= 0 || den <= 0)
            return false;
        const int64_t g = gcd64(num, den);
        out = AVRational{int(num / g), int(den / g)};
        return true;
    }
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // The whole part needs a digit, so ".5" is refused. "5." is refused as well, because an empty
    // fraction fails allDigits.
    if (!allDigits(whole) || whole.size() > 6 || (dot != std::string::npos && !allDigits(frac)) ||
        frac.size() > 6)
        return false;
    int64_t scale = 1;
    for (size_t i = 0; i < frac.size(); ++i)
        scale *= 10;
    // The decimal as an integer over a power of ten: "23.976" gives 23976 over 1000.
    const int64_t num = std::atoll(whole.c_str()) * scale + (frac.empty() ? 0 : std::atoll(frac.c_str()));
    if (num <= 0)
        return false;
    // A rate with no fractional digits left, such as "25" or "25.0", goes straight to av_reduce.
    if (num % scale != 0) {
        // An NTSC rate written to a few decimals: N*1000/1001 rounded to the digits given.
        const double value = double(num) / double(scale);
        // For 23.976, 23.976 × 1.001 rounds to 24, and 24000/1001 = 23.97602 gives 23976 at three
        // decimals; that matches, so the result is 24000/1001. For 12.5, n is 13, and 12.987 gives
        // 130 against 125, so 12.5 is kept exact as 25/2.
        const int64_t n = std::llround(value * 1.001);
        const double ntsc = double(n) * 1000.0 / 1001.0;
        if (n > 0 && std::llround(ntsc * double(scale)) == num) {
            out = AVRational{int(n * 1000), 1001};
            return true;
        }
    }
    // Exact when it fits the 32-bit rational, else its closest such approximation.
    int reducedNum = 0, reducedDen = 0;
    av_reduce(&reducedNum, &reducedDen, num, scale, INT32_MAX);
    if (reducedNum <= 0 || reducedDen <= 0)
        return false;
    out = AVRational{reducedNum, reducedDen};
    return true;
}

bool resolveTrackSettings(const AddArgument& argument, TrackSettings& out, std::string& error) {
    TrackSettings s;
    s.title = argument.name;
    if (argument.lang) {
        const std::string& lang = *argument.lang;
        // Exactly three letters, stored in lower case: "ENG" becomes "eng".
        bool ok = lang.size() == 3;
        std::string lower;
        for (char c : lang) {
            ok = ok && std::isalpha(static_cast<unsigned char>(c));
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        }
        if (!ok) {
            error = "bad language \"" + lang + "\": a three-letter ISO 639-2 code is expected";
            return false;
        }
        s.language = lower;
    }
    if (argument.fps) {
        AVRational fps;
        if (!parseFrameRate(*argument.fps, fps)) {
            error = "bad frame rate \"" + *argument.fps + "\"";
            return false;
        }
        s.fps = fps;
    }
    if (argument.delay) {
        const std::string& d = *argument.delay;
        // One leading sign is allowed and atoll reads it with the digits: "-500" gives -500.
        const std::string digits = (!d.empty() && (d[0] == '-' || d[0] == '+')) ? d.substr(1) : d;
        if (!allDigits(digits) || digits.size() > 9) {
            error = "bad delay \"" + d + "\": a whole number of milliseconds is expected";
            return false;
        }
        s.delayMs = std::atoll(d.c_str());
    }
    if (argument.id) {
        const std::string& id = *argument.id;
        // Non-digits or more than ten digits give 0, which the range test refuses along with a
        // literal 0.
        const long long value = allDigits(id) && id.size() <= 10 ? std::atoll(id.c_str()) : 0;
        if (value <= 0 || value > 0x7fffffff) {
            error = "bad track ID \"" + id + "\"";
            return false;
        }
        s.trackId = int(value);
    }
    if (argument.dvProfile) {
        const std::string& p = *argument.dvProfile;
        if (p == "5")
            s.dolbyVision = DolbyVisionProfile::Profile5;
        else if (p == "8.hdr10" || p == "8.1")
            s.dolbyVision = DolbyVisionProfile::Profile8Hdr10;
        else if (p == "8.bt709" || p == "8.2")
            s.dolbyVision = DolbyVisionProfile::Profile8Bt709;
        else {
            error = "bad Dolby Vision profile \"" + p + "\" (5, 8.hdr10 or 8.bt709)";
            return false;
        }
    }
    if (argument.hdr) {
        if (*argument.hdr != "none") {
            error = "bad hdr option \"" + *argument.hdr + "\" (only \"none\")";
            return false;
        }
        s.dropHdrMetadata = true;
    }
    if (argument.disable) {
        if (!argument.disable->empty()) {
            error = "bad option \":disable" + *argument.disable + "\" (\":disable\" takes no value)";
            return false;
        }
        s.disabled = true;
    }
    if (argument.group) {
        const std::string& g = *argument.group;
        // -1 marks text that is not up to five digits, so every bad value fails the same range
        // test; group 0 is accepted.
        const long long value = allDigits(g) && g.size() <= 5 ? std::atoll(g.c_str()) : -1;
        if (value < 0 || value > 0xffff) {
            error = "bad alternate group \"" + g + "\": a number from 0 to 65535 is expected";
            return false;
        }
        s.alternateGroup = int(value);
    }
    if (argument.txtflags) {
        const std::string& f = *argument.txtflags;
        // Hex needs at least one digit after "0x". A bare "0x" falls to the decimal test and fails
        // there.
        const bool hex = f.size() > 2 && f[0] == '0' && (f[1] == 'x' || f[1] == 'X');
        const std::string digits = hex ? f.substr(2) : f;
        const bool ok =
            !digits.empty() && digits.size() <= (hex ? 8u : 10u) &&
            digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos;
        const unsigned long long value = ok ? std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10) : 0;
        // Ten decimal digits can exceed 32 bits ("4294967296"), hence the value check on top of
        // the digit count.
        if (!ok || value > 0xffffffffULL) {
            error = "bad text display flags \"" + f + "\": a 32-bit number (0x... or decimal) is expected";
            return false;
        }
        s.textDisplayFlags = uint32_t(value);
    }
    out = std::move(s);
    return true;
}

int dolbyVisionLevel(int width, int height, AVRational fps) {
    struct Level {
        int level;
        int maxWidth;
        double maxPixelRate;
    };
    static const Level kLevels[] = {
        {1, 1280, 22118400.0},    {2, 1280, 27648000.0},   {3, 1920, 49766400.0},   {4, 2560, 62208000.0},
        {5, 3840, 124416000.0},   {6, 3840, 199065600.0},  {7, 3840, 248832000.0},  {8, 3840, 398131200.0},
        {9, 3840, 497664000.0},   {10, 3840, 995328000.0}, {11, 7680, 995328000.0}, {12, 7680, 1990656000.0},
        {13, 7680, 3981312000.0},
    };
    // An unknown rate counts as 24 frames a second.
    const double rate = fps.num > 0 && fps.den > 0 ? av_q2d(fps) : 24.0;
    const double pixelRate = double(width) * double(height) * rate;
    for (const Level& l : kLevels) {
        // The first table entry whose width and pixel rate both hold wins, and the 1.0001 factor
        // lets a rate that equals a limit pass despite rounding. For example, 1920×1080 at
        // 24000/1001 gives about 49.72 million pixels a second: too wide for levels 1 and 2, and
        // within level 3.
        if (width <= l.maxWidth && pixelRate <= l.maxPixelRate * 1.0001)
            return l.level;
    }
    // Sizes or rates beyond every entry still get the highest level.
    return 13;
}

} // namespace mp4mux
