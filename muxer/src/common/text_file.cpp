/*
 * File helpers that take UTF-8 paths. readWholeFile loads a file with a size cap, and
 * sameExistingFile compares two paths by device and inode. replaceFileAtomically writes a
 * temporary file in the target's folder, forces it to disk and renames it over the target.
 */
#include "common/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace mp4mux {
namespace fs = std::filesystem;

fs::path pathFromUtf8(const std::string& utf8) {
    return fs::u8path(utf8);
}

bool sameExistingFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& error, uintmax_t maxBytes) {
    const fs::path p = pathFromUtf8(path);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        error = "\"" + path + "\" is a folder, not a file";
        return false;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        error = "cannot open \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    // When the size cannot be read the cap is not applied, and the whole stream is read.
    const uintmax_t size = fs::file_size(p, ec);
    if (!ec && size > maxBytes) {
        error = "\"" + path + "\" is too large for a text file";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read \"" + path + "\"";
        return false;
    }
    return true;
}

namespace {

// Opens a file that must not exist yet; "x" makes the open fail instead of reusing one.
std::FILE* createNew(const fs::path& p) {
#ifdef _WIN32
    return _wfopen(p.c_str(), L"wbx");
#else
    return std::fopen(p.c_str(), "wbx");
#endif
}

} // namespace

bool replaceFileAtomically(const std::string& path, const std::string& contents, std::string& error) {
    const fs::path target = pathFromUtf8(path);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // Seeded from two random_device draws joined into 64 bits, so the 16-hex-digit suffix differs
    // from run to run.
    std::random_device rd;
    std::mt19937_64 rng((static_cast<uint64_t>(rd()) << 32) ^ rd());
    fs::path temp;
    std::FILE* f = nullptr;
    for (int attempt = 0; attempt < 100 && !f; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
        // A leading dot and our own suffix keep the temporary out of the way of real names.
        temp = folder / fs::u8path("." + target.filename().u8string() + suffix);
        f = createNew(temp);
        // Only a name clash is retried, up to 100 times; any other failure of the open stops the
        // loop at once and is reported with its errno.
        if (!f && errno != EEXIST)
            break;
    }
    if (!f) {
        error = "cannot create a file in \"" + folder.u8string() + "\": " + std::strerror(errno);
        return false;
    }
    // Each step below runs even after an earlier one failed, because ok comes last in each &&.
    // fsync puts the bytes on disk before the rename shows them under the target's name.
    bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    ok = std::fflush(f) == 0 && ok;
#ifndef _WIN32
    ok = ::fsync(fileno(f)) == 0 && ok;
#endif
    // Taken before fclose, which may change errno.
    const int writeErrno = errno;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (!ok) {
        fs::remove(temp, ec);
        error = "cannot write \"" + path + "\": " + std::strerror(writeErrno);
        return false;
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        error = "cannot write \"" + path + "\": " + ec.message();
        return false;
    }
    return true;
}

} // namespace mp4mux
