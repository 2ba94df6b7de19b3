// The entry of every libFuzzer target: FUZZ_CHECK names the check each input goes
// through and FUZZ_CHECK_HEADER the header declaring it. A failed check aborts, so
// libFuzzer keeps the input as a finding.

#include <cstdio>
#include <cstdlib>

#include FUZZ_CHECK_HEADER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = FUZZ_CHECK(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "fuzz check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
