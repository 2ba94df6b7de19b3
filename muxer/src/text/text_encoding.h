#pragma once

// Turning the bytes of a text file into UTF-8 with LF line ends, and the small text
// helpers the readers share.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mp4mux {

// Appends one code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, uint32_t cp);

// The value of a run of digits in `base` (10 or 16), all of `digits` and at least one;
// false on any other character or a value past `max`. Never throws, unlike std::stoul.
bool parseUnsigned(std::string_view digits, int base, uint64_t& value, uint64_t max = UINT64_MAX);

// `s` without the leading and trailing characters of `blanks`.
std::string trimBlanks(const std::string& s, const char* blanks = " \t");

// True when the bytes form valid UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(const std::string& bytes);

// Decodes a text file's bytes: a UTF-8 byte order mark is dropped, UTF-16 with a byte
// order mark is converted, valid UTF-8 is kept, anything else is read as Windows-1252
// (the usual encoding of subtitle files written on Western Windows systems). Line ends
// (CRLF, lone CR) become LF.
std::string decodeTextFile(const std::string& bytes);

// The lines of decoded text, split at LF; text ending in LF gives a last, empty line.
std::vector<std::string> splitLines(const std::string& text);

// XML text with its predefined entities (&amp; &lt; &gt; &quot; &apos;) and character
// references replaced; a reference to no character becomes U+FFFD, and anything else
// stays as written.
std::string decodeXmlEntities(const std::string& s);

// A little of an offending line for a message, without flooding the terminal: its first
// 40 bytes, control characters shown as "?".
std::string lineExcerpt(const std::string& line);

// The text with its ASCII letters in lower case.
std::string asciiLower(std::string s);

} // namespace mp4mux
