#pragma once

// Reading, comparing and safely replacing whole files named by UTF-8 paths.

#include <filesystem>
#include <string>

namespace mp4mux {

// A UTF-8 path as the file system takes it (wide on Windows).
std::filesystem::path pathFromUtf8(const std::string& utf8);

// True when a and b are the same existing file (also through links); false when
// either does not exist.
bool sameExistingFile(const std::string& a, const std::string& b);

// Reads a whole file; refuses folders and files larger than maxBytes.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& error,
                   uintmax_t maxBytes = 256u * 1024 * 1024);

// Writes `contents` to a new file beside `path` and renames it over `path`, so `path`
// holds either its old contents or the complete new ones, never a part.
bool replaceFileAtomically(const std::string& path, const std::string& contents, std::string& error);

} // namespace mp4mux
