// Every input a fuzz target once failed on (tests/fuzz_regressions/<target>/) goes
// through the same reader and checks again, so a fixed fault stays fixed.

#include <gtest/gtest.h>

#include <cstdlib>

#include "fuzz_checks.h"
#include "fuzz_replay.h"
#include "sources/annex_b_scanner.h"
#include "support/test_env.h"

TEST(MuxerFuzzRegressions, EveryKeptInputPassesItsChecks) {
    const std::string source = corvane::testing::sourceDir().toStdString();
    const std::filesystem::path root = std::filesystem::path(source) / "tests" / "fuzz_regressions";
    for (const fuzzing::NamedCheck& check : mp4mux::fuzz::checks()) {
        for (const std::string& failure : fuzzing::replayFindings(check, root))
            ADD_FAILURE() << check.name << ": " << failure;
    }
}

// Parameter sets whose log2 fields code values near 2^32 once overflowed an int or made
// a negative shift; the scanner now refuses them and the stream goes to FFmpeg's parser.
TEST(MuxerFuzzRegressions, HugeLog2FieldsInParameterSetsAreRefused) {
    const std::filesystem::path folder = std::filesystem::path(corvane::testing::sourceDir().toStdString()) /
                                         "tests" / "fuzz_regressions" / "annex_b";
    for (const auto& [file, hevc] : {std::pair{"h264_sps_log2_frame_num_overflow", false},
                                     {"h264_sps_log2_frame_num_negative_shift", false},
                                     {"hevc_sps_log2_poc_lsb_overflow", true},
                                     {"hevc_sps_log2_poc_lsb_negative_shift", true}}) {
        std::vector<mp4mux::RawFrame> frames;
        std::string error;
        EXPECT_EQ(mp4mux::scanAnnexB((folder / file).string(), hevc, frames, [](double, double) {}, error),
                  mp4mux::AnnexBScanResult::Unsupported)
            << file;
    }
}
