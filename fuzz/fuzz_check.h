#pragma once

// One fuzz check: runs a reader on one input and tests what it returns. The result is
// empty when every check held, else what went wrong. The libFuzzer targets abort on a
// failure; the regression tests replay the inputs that once failed through the same
// checks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing {

using Check = std::string (*)(const uint8_t* data, size_t size);

struct NamedCheck {
    const char* name; // the target is fuzz_<name>; its findings go to tests/fuzz_regressions/<name>/
    Check check;
};

} // namespace fuzzing
