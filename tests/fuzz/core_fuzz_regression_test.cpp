// Every input a fuzz target once failed on (tests/fuzz_regressions/<target>/) goes
// through the same reader and checks again, so a fixed fault stays fixed.

#include <gtest/gtest.h>

#include <cstdlib>

#include "core_fuzz_checks.h"
#include "fuzz_replay.h"
#include "support/test_env.h"

TEST(CoreFuzzRegressions, EveryKeptInputPassesItsChecks) {
    const std::string source = corvane::testing::sourceDir().toStdString();
    const std::filesystem::path root = std::filesystem::path(source) / "tests" / "fuzz_regressions";
    for (const fuzzing::NamedCheck& check : corvane::fuzz::checks()) {
        for (const std::string& failure : fuzzing::replayFindings(check, root))
            ADD_FAILURE() << check.name << ": " << failure;
    }
}
