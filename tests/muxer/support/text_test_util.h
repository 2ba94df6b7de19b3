#pragma once

// Small helpers shared by the text-input and chapter tests, in std::string form: a
// temporary folder and whole files; the media folder and tool runs come from muxtest.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "muxer/support/mux_test_support.h"

namespace texttest {

namespace fs = std::filesystem;

// A temporary folder, removed with everything in it; the current directory stays.
class TempDir {
  public:
    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / fs::u8path(name)).u8string(); }

  private:
    QTemporaryDir dir_;
    fs::path path_ = fs::u8path(dir_.path().toStdString());
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(fs::u8path(path), std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string media(const std::string& name) {
    return muxtest::media(QString::fromStdString(name)).toStdString();
}

inline std::string mp4box() {
    return muxtest::muxer().toStdString();
}

struct RunResult {
    int status = -1;
    std::string output; // standard output and error together
};

// Runs `argv` (no shell), collecting its merged output.
inline RunResult run(const std::vector<std::string>& argv) {
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i)
        args << QString::fromStdString(argv[i]);
    const muxtest::RunResult r = muxtest::run(QString::fromStdString(argv.at(0)), args);
    return {r.exitCode, r.output.toStdString()};
}

} // namespace texttest
