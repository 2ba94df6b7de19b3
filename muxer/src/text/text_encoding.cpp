/*
 * Turns the bytes of a text file into UTF-8 with LF line ends, plus small string helpers the
 * readers share. decodeTextFile picks a decoder from the leading bytes: a UTF-8 byte order mark, a
 * UTF-16 one, the zero-byte pattern of UTF-16 without a mark, else a UTF-8 check with Windows-1252
 * as the fallback. Every decoder builds its output through appendUtf8, and line ends are
 * normalised last. decodeXmlEntities uses appendUtf8 and parseUnsigned for its character
 * references.
 */
#include "text/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace mp4mux {

// The byte count follows the range: below 0x80 one, below 0x800 two, below 0x10000 three, else
// four; e.g. U+20AC gives 0xE0|0x2, 0x80|0x02, 0x80|0x2C, that is E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
    // Replacing first keeps the four-byte branch at or below U+10FFFF, so its lead byte never
    // passes 0xF4 and no surrogate is ever encoded.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool parseUnsigned(std::string_view digits, int base, uint64_t& value, uint64_t max) {
    if (digits.empty())
        return false;
    uint64_t v = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        // Checked before multiplying: v*base+d stays within max exactly when v <= (max-d)/base, so
        // nothing wraps. With base 10 and max 255, "256" reaches d=6 with v=25, above 249/10=24,
        // and fails. Letters are digits only in base 16.
        if (d < 0 || d >= base || v > (max - uint64_t(d)) / uint64_t(base))
            return false;
        v = v * uint64_t(base) + uint64_t(d);
    }
    value = v;
    return true;
}

std::string trimBlanks(const std::string& s, const char* blanks) {
    const size_t b = s.find_first_not_of(blanks);
    // All blanks, or empty, gives an empty string; past this point a non-blank exists, so
    // find_last_not_of cannot return npos.
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

namespace {

// Reads two-byte units from start in the given order; an odd trailing byte is dropped by the loop
// test. A high surrogate joins a following low one: D83D DE00 gives 0x10000 + (0x3D<<10) + 0x200 =
// 0x1F600; otherwise the next unit is read on its own.
std::string utf16ToUtf8(const std::string& bytes, size_t start, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](size_t i) -> uint32_t {
        const auto a = static_cast<uint8_t>(bytes[i]);
        const auto b = static_cast<uint8_t>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    size_t i = start;
    while (i + 1 < bytes.size()) {
        uint32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
            const uint32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        appendUtf8(out, u); // an unpaired surrogate becomes U+FFFD there
    }
    return out;
}

// Windows-1252 0x80-0x9F; the five unassigned bytes map to U+FFFD.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes outside 0x80-0x9F have the same value as their code point, so only that range needs the
// table.
std::string cp1252ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x80 && b <= 0x9F)
            appendUtf8(out, kCp1252High[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

// A CRLF becomes one LF by skipping the LF after the CR; a lone CR becomes LF.
std::string normaliseLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// UTF-16 written without a byte-order mark: text in Latin script then has a zero byte
// in every other place. Judged on the first 4 KiB: at least 40 % of the units carry a
// zero high byte and no unit is all zero, which neither UTF-8 nor an 8-bit code page
// shows. Returns 0 for no, 1 for little endian, 2 for big endian.
int utf16WithoutBom(const std::string& bytes) {
    // Capped at 4096 bytes and rounded down to even, so every pair read lies inside the string;
    // fewer than two units give no verdict. E.g. 48 00 69 00: both units have a zero odd byte,
    // 2*10 >= 2*4 and no even byte is zero, so little endian.
    const size_t n = std::min<size_t>(bytes.size(), 4096) & ~size_t(1);
    if (n < 4)
        return 0;
    size_t zeroEven = 0, zeroOdd = 0;
    for (size_t i = 0; i < n; i += 2) {
        const bool evenZero = bytes[i] == '\0';
        const bool oddZero = bytes[i + 1] == '\0';
        if (evenZero && oddZero)
            return 0;
        zeroEven += evenZero;
        zeroOdd += oddZero;
    }
    const size_t units = n / 2;
    if (zeroOdd * 10 >= units * 4 && zeroEven == 0)
        return 1;
    if (zeroEven * 10 >= units * 4 && zeroOdd == 0)
        return 2;
    return 0;
}

} // namespace

// Lead bytes C0, C1 and F5 up are refused at once; three- and four-byte forms are checked after
// assembly, so E0 80 80 (value 0) fails as overlong. A sequence cut off by the end fails too.
bool isValidUtf8(const std::string& bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n)
                return false;
            const auto c = static_cast<uint8_t>(bytes[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Order matters: ASCII text in UTF-16 is also valid UTF-8, since zero bytes are ASCII, so both
// marks and the zero-byte test come before the UTF-8 check. After a UTF-8 mark, invalid bytes
// still fall back to Windows-1252, with the mark left out.
std::string decodeTextFile(const std::string& bytes) {
    auto startsWith = [&](const char* bom, size_t len) {
        return bytes.size() >= len && bytes.compare(0, len, bom, len) == 0;
    };
    std::string text;
    if (startsWith("\xEF\xBB\xBF", 3))
        text = isValidUtf8(bytes.substr(3)) ? bytes.substr(3) : cp1252ToUtf8(bytes.substr(3));
    else if (startsWith("\xFF\xFE", 2))
        text = utf16ToUtf8(bytes, 2, false);
    else if (startsWith("\xFE\xFF", 2))
        text = utf16ToUtf8(bytes, 2, true);
    else if (const int order = utf16WithoutBom(bytes))
        text = utf16ToUtf8(bytes, 0, order == 2);
    else
        text = isValidUtf8(bytes) ? bytes : cp1252ToUtf8(bytes);
    return normaliseLineEnds(text);
}

// The <= test makes empty text one empty line and a final LF one trailing empty line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

// Looks for ';' at most 12 bytes after each '&'; without one, or for an unknown name or bad
// number, only the '&' is copied and scanning resumes after it, so the rest stays as written. E.g.
// "&#x41;" gives "A" and "&#0;" gives U+FFFD.
std::string decodeXmlEntities(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '&') {
            out += s[i++];
            continue;
        }
        const size_t semi = s.find(';', i);
        if (semi == std::string::npos || semi - i > 12) {
            out += s[i++];
            continue;
        }
        const std::string name = s.substr(i + 1, semi - i - 1);
        static const std::map<std::string, char> kNamed = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        auto it = kNamed.find(name);
        if (it != kNamed.end()) {
            out += it->second;
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
            if (digits.empty() || digits.size() > 8 ||
                digits.find_first_not_of(allowed) != std::string::npos) {
                out += s[i++];
                continue;
            }
            uint64_t cp = 0;
            // Cannot fail here: the digits were checked and eight of them fit in 64 bits.
            // Surrogate values turn into U+FFFD inside appendUtf8.
            parseUnsigned(digits, hex ? 16 : 10, cp);
            // NUL and values past Unicode are no characters either.
            appendUtf8(out, cp == 0 || cp > 0x10FFFF ? 0xFFFD : uint32_t(cp));
        } else {
            out += s[i++];
            continue;
        }
        i = semi + 1;
    }
    return out;
}

std::string lineExcerpt(const std::string& line) {
    std::string out;
    for (const char c : line.substr(0, 40))
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return line.size() > 40 ? out + "..." : out;
}

std::string asciiLower(std::string s) {
    // Converting to unsigned char keeps bytes from 0x80 up from reaching tolower as negative
    // values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace mp4mux
