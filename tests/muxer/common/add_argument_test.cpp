// The "-add" argument and its options, resolved against a set of existing files.

#include <gtest/gtest.h>

#include <set>

#include "common/add_argument_parser.h"
#include "common/track_settings.h"

using namespace mp4mux;

namespace {

// One row: the files that exist, the argument, and the path, track number and options expected
// back. std::nullopt means the option must be absent.
struct SplitCase {
    const char* label;
    std::set<std::string> files;
    std::string argument;
    std::string path;
    int64_t trackId; // -1: none
    std::optional<std::string> name;
    std::optional<std::string> lang;
    std::optional<std::string> fps;
};

// The existence callback looks only in files, so a path counts only if the set holds it exactly. A
// refused parse fails the current test and shows the error; out is returned either way.
AddArgument parseOk(const std::set<std::string>& files, const std::string& arg) {
    AddArgument out;
    std::string error;
    EXPECT_TRUE(parseAddArgument(
        arg, [&](const std::string& p) { return files.count(p) > 0; }, out, error))
        << arg << ": " << error;
    return out;
}

} // namespace

TEST(MuxAddArgument, SplitsPathSelectorAndOptions) {
    // The rows show that the split is settled by which files exist, not by the first '#' or ':'.
    // "a#1.mp4" is kept whole even when "a" also exists, and "x:name=y.mp4" is a path. A name runs
    // on past ':' and "name=", stopping before ":lang=": "b:name=x:lang=eng" gives "b:name=x". An
    // empty "name=" gives "" rather than nothing. A chapter file takes options with no track
    // selector.
    const SplitCase cases[] = {
        {"program's video form",
         {"C:/v/a.mp4"},
         "C:/v/a.mp4#1:name=Main:lang=eng:fps=23.976:ID=1",
         "C:/v/a.mp4",
         1,
         "Main",
         "eng",
         "23.976"},
        {"empty title",
         {"C:/v/a.m4a"},
         "C:/v/a.m4a#1:name=:delay=0:lang=und:ID=2",
         "C:/v/a.m4a",
         1,
         "",
         "und",
         std::nullopt},
        {"title holding colons",
         {"v.mp4"},
         "v.mp4#1:name=Part 1: The a:b:lang=eng",
         "v.mp4",
         1,
         "Part 1: The a:b",
         "eng",
         std::nullopt},
        {"title holding # and =",
         {"v.mp4"},
         "v.mp4#2:name=#1 = best",
         "v.mp4",
         2,
         "#1 = best",
         std::nullopt,
         std::nullopt},
        {"title holding an option name",
         {"v.mp4"},
         "v.mp4#1:name=b:name=x:lang=eng",
         "v.mp4",
         1,
         "b:name=x",
         "eng",
         std::nullopt},
        {"hash in the file name",
         {"a#1.mp4"},
         "a#1.mp4#1:name=x",
         "a#1.mp4",
         1,
         "x",
         std::nullopt,
         std::nullopt},
        {"shorter name exists too",
         {"a", "a#1.mp4"},
         "a#1.mp4#1:name=x",
         "a#1.mp4",
         1,
         "x",
         std::nullopt,
         std::nullopt},
        {"option text in the file name",
         {"x:name=y.mp4"},
         "x:name=y.mp4#3:lang=fre",
         "x:name=y.mp4",
         3,
         std::nullopt,
         "fre",
         std::nullopt},
        {"chapter file", {"c h.txt"}, "c h.txt:fps=25", "c h.txt", -1, std::nullopt, std::nullopt, "25"},
        {"bare path",
         {"-lead 'q' \"$x`&;%.mp4"},
         "-lead 'q' \"$x`&;%.mp4",
         "-lead 'q' \"$x`&;%.mp4",
         -1,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"non-ASCII",
         {"Ünï #1 ü.h264"},
         "Ünï #1 ü.h264#1:fps=25",
         "Ünï #1 ü.h264",
         1,
         std::nullopt,
         std::nullopt,
         "25"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.label);
        const AddArgument a = parseOk(c.files, c.argument);
        EXPECT_EQ(a.path, c.path);
        // A missing track number is compared as -1.
        EXPECT_EQ(a.trackId.value_or(-1), c.trackId);
        EXPECT_EQ(a.name, c.name);
        EXPECT_EQ(a.lang, c.lang);
        EXPECT_EQ(a.fps, c.fps);
    }
}

// MP4Box's own selectors, as scripts written for it use them, beside the plain "#N".
TEST(MuxAddArgument, TakesMp4BoxTrackSelectors) {
    // Besides "#N", the rows accept "trackID=N" and the lower-case kinds "video" and "audio". A
    // kind row selects by kind and leaves trackId unset.
    struct Case {
        const char* argument;
        int64_t trackId; // -1: none
        std::optional<TrackKind> kind;
        std::optional<std::string> lang;
    } cases[] = {
        {"v.ts#4113:lang=eng", 4113, std::nullopt, "eng"},
        {"v.ts#trackID=256", 256, std::nullopt, std::nullopt},
        {"v.ts#trackID=2:lang=fre", 2, std::nullopt, "fre"},
        {"v.ts#video", -1, TrackKind::Video, std::nullopt},
        {"v.ts#audio:lang=ger", -1, TrackKind::Audio, "ger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const AddArgument a = parseOk({"v.ts"}, c.argument);
        EXPECT_EQ(a.path, "v.ts");
        EXPECT_EQ(a.trackId.value_or(-1), c.trackId);
        EXPECT_EQ(a.trackKind, c.kind);
        EXPECT_EQ(a.lang, c.lang);
    }
}

// Each row must be refused, and its error must contain the given part. The refusals cover: a path
// not among the files, an unknown option, selectors "x", "trackID=" with no number or with a
// non-number, "Video" in capitals, "text", and the empty argument.
TEST(MuxAddArgument, RefusesWithOneReason) {
    struct Case {
        const char* argument;
        const char* reasonPart;
    } cases[] = {
        {"missing.mp4#1:name=x", "not found: \"missing.mp4\""},
        {"v.mp4#1:foo=1", "unknown option"},
        {"v.mp4#x", "bad track selector"},
        {"v.mp4#trackID=", "bad track selector"},
        {"v.mp4#trackID=x:lang=eng", "bad track selector"},
        {"v.mp4#Video", "bad track selector"},
        {"v.mp4#text", "bad track selector"},
        {"", "empty"},
    };
    const std::set<std::string> files{"v.mp4"};
    for (const Case& c : cases) {
        AddArgument out;
        std::string error;
        EXPECT_FALSE(parseAddArgument(
            c.argument, [&](const std::string& p) { return files.count(p) > 0; }, out, error))
            << c.argument;
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.argument << " -> " << error;
    }
}

// Decimals close to a /1001 rate map to it: both 23.976 and 23.98 give 24000/1001. Other decimals
// reduce exactly: 12.5 gives 25/2 and 50.000 gives 50/1. "num/den" text is taken as written.
TEST(MuxTrackSettings, FrameRates) {
    struct Case {
        const char* text;
        int num, den;
    } cases[] = {
        {"23.976", 24000, 1001}, {"29.97", 30000, 1001}, {"59.94", 60000, 1001},      {"23.98", 24000, 1001},
        {"25", 25, 1},           {"12.5", 25, 2},        {"30000/1001", 30000, 1001}, {"50.000", 50, 1},
    };
    for (const Case& c : cases) {
        AVRational r{0, 1};
        ASSERT_TRUE(parseFrameRate(c.text, r)) << c.text;
        EXPECT_EQ(r.num, c.num) << c.text;
        EXPECT_EQ(r.den, c.den) << c.text;
    }
    AVRational wide{0, 1}; // more digits than a 32-bit rational holds
    ASSERT_TRUE(parseFrameRate("2620.620401", wide));
    // For this rate only closeness within 1e-6 is required, not an exact fraction.
    EXPECT_NEAR(av_q2d(wide), 2620.620401, 1e-6);
    // Refused: empty text, zero, a non-number, a negative rate, a zero denominator and a second
    // dot.
    for (const char* bad : {"", "0", "abc", "-25", "25/0", "2.5.1"}) {
        AVRational r{0, 1};
        EXPECT_FALSE(parseFrameRate(bad, r)) << bad;
    }
}

// Each row sets one optional field through a pointer to member, so the same loop covers lang,
// delay, id, dvProfile, hdr and fps. Every shown value must be refused with a non-empty error.
TEST(MuxTrackSettings, RefusesBadValues) {
    struct Case {
        std::optional<std::string> AddArgument::*field;
        const char* value;
    } cases[] = {
        {&AddArgument::lang, "en"},   {&AddArgument::lang, "english"}, {&AddArgument::lang, "e1g"},
        {&AddArgument::delay, "abc"}, {&AddArgument::delay, ""},       {&AddArgument::delay, "1.5"},
        {&AddArgument::id, "0"},      {&AddArgument::id, "-1"},        {&AddArgument::dvProfile, "7"},
        {&AddArgument::hdr, "hdr10"}, {&AddArgument::fps, "fast"},
    };
    for (const Case& c : cases) {
        AddArgument a;
        a.*(c.field) = c.value;
        TrackSettings s;
        std::string error;
        EXPECT_FALSE(resolveTrackSettings(a, s, error)) << c.value;
        EXPECT_FALSE(error.empty());
    }
    // A valid set: the delay may be negative, "ENG" is lowered to "eng", "8.bt709" selects
    // Profile8Bt709, and hdr "none" sets dropHdrMetadata.
    AddArgument ok;
    ok.delay = "-500";
    ok.lang = "ENG";
    ok.dvProfile = "8.bt709";
    ok.hdr = "none";
    TrackSettings s;
    std::string error;
    ASSERT_TRUE(resolveTrackSettings(ok, s, error)) << error;
    EXPECT_EQ(s.delayMs, -500);
    EXPECT_EQ(*s.language, "eng");
    EXPECT_EQ(*s.dolbyVision, DolbyVisionProfile::Profile8Bt709);
    EXPECT_TRUE(s.dropHdrMetadata);
}
