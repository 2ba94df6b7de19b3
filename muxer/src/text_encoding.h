#pragma once

// Turning the bytes of a text file into UTF-8 with LF line ends.

#include <string>

namespace mp4mux {

// True when the bytes form valid UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(const std::string& bytes);

// Decodes a text file's bytes: a UTF-8 byte order mark is dropped, UTF-16 with a byte
// order mark is converted, valid UTF-8 is kept, anything else is read as Windows-1252
// (the usual encoding of subtitle files written on Western Windows systems). Line ends
// (CRLF, lone CR) become LF.
std::string decodeTextFile(const std::string& bytes);

} // namespace mp4mux
