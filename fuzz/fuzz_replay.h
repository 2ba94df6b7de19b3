#pragma once

// Replays the inputs a fuzz target once failed on (tests/fuzz_regressions/<name>/)
// through its check; the regression tests of the normal build call this.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz_check.h"

namespace fuzzing {

// One "<file>: <what went wrong>" per input that fails its check again.
inline std::vector<std::string> replayFindings(const NamedCheck& check,
                                               const std::filesystem::path& regressionsRoot) {
    std::vector<std::string> failures;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(regressionsRoot / check.name, ec)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string failure = check.check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (!failure.empty())
            failures.push_back(entry.path().filename().string() + ": " + failure);
    }
    return failures;
}

} // namespace fuzzing
