/*
 * Tests chapter dumps in the Ogg text form, mostly through the built tool's -dump-chap-ogg option
 * and once through mp4mux::dumpChaptersOgg called directly. Output is compared byte for byte with
 * mkvextract's simple form or with kTwoChapters, the text expected for the generated with_chapters
 * media. Failure cases check that an earlier output and the input are left as they were and that
 * no stray file remains in the folder. The last test dumps the chapters, muxes the dump into an
 * MP4 next to a video track, and dumps them again.
 */
#include "muxer/support/text_test_util.h"
#include "text/text_tracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

using namespace texttest;

// The input is the first argument, and -out names the text file to write.
RunResult dumpWithTool(const std::string& in, const std::string& out) {
    return run({mp4box(), in, "-dump-chap-ogg", "-out", out});
}

// Files in the folder other than the ones named: a temporary left behind shows here.
std::vector<std::string> strayFiles(const TempDir& dir, const std::vector<std::string>& known) {
    std::vector<std::string> stray;
    // Only the folder's own entries are listed, and any of them not in known counts as stray,
    // including folders.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().u8string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            stray.push_back(name);
    }
    return stray;
}

// The text expected from the two-chapter media: two-digit chapter numbers, hh:mm:ss.mmm times, one
// NAME line per chapter and LF line ends.
const char* const kTwoChapters =
    "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\nCHAPTER02=00:00:01.000\nCHAPTER02NAME=Middle part\n";

TEST(ChapterDump, MkvMatchesMkvextractSimpleOutput) {
    TempDir dir;
    // Besides the generated media: over a hundred chapters, names with "=" and UTF-8,
    // and start times finer than a millisecond, which both tools must cut the same way.
    std::string xml = "<?xml version=\"1.0\"?>\n<Chapters><EditionEntry>\n";
    // 105 chapters push the numbers to three digits from CHAPTER100 on. Minutes are i / 60 and
    // seconds are i % 60, with a nine-digit fraction: i = 61 gives 00:01:01.075308587, which is
    // finer than a millisecond.
    for (int i = 0; i < 105; ++i) {
        char time[64];
        std::snprintf(time, sizeof time, "00:%02d:%02d.%09d", i / 60, i % 60, i * 1234567 % 1000000000);
        // Each name holds "=", an "&" written as an XML entity, and non-ASCII UTF-8 characters.
        xml += std::string("<ChapterAtom><ChapterTimeStart>") + time +
               "</ChapterTimeStart><ChapterDisplay><ChapterString>Part " + std::to_string(i) +
               " = x &amp; \xC3\xA9\xE2\x82\xAC</ChapterString></ChapterDisplay></ChapterAtom>\n";
    }
    xml += "</EditionEntry></Chapters>\n";
    writeFile(dir.file("many.xml"), xml);
    const std::string many = dir.file("many.mkv");
    ASSERT_EQ(
        run({"mkvmerge", "-q", "-o", many, "--chapters", dir.file("many.xml"), media("plain.mkv")}).status,
        0);

    // Both sources reuse the same two output paths inside the one folder.
    for (const std::string& source : {media("with_chapters.mkv"), many}) {
        SCOPED_TRACE(source);
        const std::string ours = dir.file("ours.txt");
        const std::string theirs = dir.file("theirs.txt");
        const RunResult r = dumpWithTool(source, ours);
        ASSERT_EQ(r.status, 0) << r.output;
        // -s asks mkvextract for its simple chapter form, the one the tool must match.
        ASSERT_EQ(run({"mkvextract", source, "chapters", "-s", theirs}).status, 0);
        EXPECT_EQ(readFile(ours), readFile(theirs));
    }
}

TEST(ChapterDump, Mp4ChaptersOnceWhateverFormsTheFileCarries) {
    TempDir dir;
    // FFmpeg writes both a chapter track and a Nero chapter list; the second file has
    // the chapter track alone.
    const std::string trackOnly = dir.file("track_only.mp4");
    // disable_chpl stops ffmpeg's MP4 muxer from writing the Nero chapter list, so this copy
    // carries only the chapter track.
    ASSERT_EQ(run({"ffmpeg", "-nostdin", "-v", "error", "-i", media("with_chapters.mp4"), "-c", "copy",
                   "-movflags", "disable_chpl", trackOnly})
                  .status,
              0);
    for (const std::string& source : {media("with_chapters.mp4"), trackOnly}) {
        SCOPED_TRACE(source);
        const std::string out = dir.file("out.txt");
        const RunResult r = dumpWithTool(source, out);
        ASSERT_EQ(r.status, 0) << r.output;
        // Both files must give the two chapters exactly once, so a file holding both forms must
        // not list its chapters twice.
        EXPECT_EQ(readFile(out), kTwoChapters);
    }
}

TEST(ChapterDump, FileWithoutChaptersWritesNothingAndSaysSo) {
    TempDir dir;
    for (const std::string& source : {media("plain.mkv"), media("video_only.mp4")}) {
        const std::string out = dir.file("none.txt");
        const RunResult r = dumpWithTool(source, out);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("No chapters"), std::string::npos) << r.output;
        // Without chapters, no output file is created, not even an empty one, and the next check
        // finds no temporary left behind.
        EXPECT_FALSE(fs::exists(fs::u8path(out)));
        EXPECT_TRUE(strayFiles(dir, {}).empty());
    }
}

TEST(ChapterDump, ExistingOutputIsReplacedOnlyOnSuccess) {
    TempDir dir;
    const std::string out = dir.file("chapters.txt");
    const std::string garbage = dir.file("garbage.mp4");
    writeFile(garbage, "this is not a media file at all");
    const std::string copy = dir.file("copy.mkv");
    // The copy serves as both input and output in one failure case, and its bytes are saved to
    // prove that this run leaves the input unchanged.
    fs::copy_file(media("with_chapters.mkv"), fs::u8path(copy));
    const std::string copyBytes = readFile(copy);

    const struct {
        const char* label;
        std::string in;
        std::string out;
    } failures[] = {
        {"unreadable input", garbage, out},
        {"missing input", dir.file("missing.mkv"), out},
        {"output folder missing", media("with_chapters.mkv"), dir.file("no/such/folder.txt")},
        {"output is the input", copy, copy},
        {"output is a folder", media("with_chapters.mkv"), dir.path().u8string()},
    };
    // out gets known contents before each run, so any run that truncates or replaces it changes
    // what is read back, even in cases whose own output path is elsewhere.
    for (const auto& f : failures) {
        SCOPED_TRACE(f.label);
        writeFile(out, "earlier contents\n");
        const RunResult r = dumpWithTool(f.in, f.out);
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(r.output.empty());
        EXPECT_EQ(readFile(out), "earlier contents\n");
        EXPECT_EQ(readFile(copy), copyBytes);
        // Only the three files made above may remain, so neither a temporary nor a part of
        // no/such/folder may be left.
        EXPECT_EQ(strayFiles(dir, {"chapters.txt", "garbage.mp4", "copy.mkv"}), std::vector<std::string>{});
    }
    // After all the failures, a successful run replaces the earlier contents.
    const RunResult ok = dumpWithTool(media("with_chapters.mkv"), out);
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_EQ(readFile(out), kTwoChapters);
}

TEST(ChapterDump, OddFileNamesAreTakenLiterally) {
    TempDir dir;
    // Names holding characters that the tool or FFmpeg could read as something other than a file
    // name: "#", "%", shell characters, quotes, blanks, non-ASCII text, a leading dash and
    // protocol-like prefixes. Each output name adds " #%$.txt".
    const std::vector<std::string> names = {
        "a#b.mkv",           "100% done.mkv",
        "$HOME and `x`.mkv", "quote\" and 'apostrophe'.mkv",
        "  blanks  .mkv",    "\xC3\xBC\xC3\xB1\xC3\xAF \xE2\x82\xAC \xE6\x97\xA5.mkv",
        "-leading dash.mkv", "http:not a url.mkv",
        "pipe:1.mkv",        "concat:x|y.mkv"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string in = dir.file(name);
        fs::copy_file(media("with_chapters.mkv"), fs::u8path(in), fs::copy_options::overwrite_existing);
        const std::string out = dir.file(name + " #%$.txt");
        const RunResult r = dumpWithTool(in, out);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(readFile(out), kTwoChapters);
    }

    // Relative names, as a tool started in that folder sees them: a leading dash, and
    // names that FFmpeg would otherwise take for its own protocols (stdin, a URL, a list).
    char* oldCwd = getcwd(nullptr, 0);
    // The working directory changes so these names reach the function as relative paths. The
    // results are only collected here and are checked after the old directory is restored.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::vector<std::pair<int, std::string>> results;
    for (const std::string name :
         {"-leading dash.mkv", "pipe:1.mkv", "http:not a url.mkv", "concat:x|y.mkv"}) {
        // A direct library call, so no command line parses the leading dash. The output name also
        // starts with a dash, as in "--leading dash.mkv.txt".
        const int status = mp4mux::dumpChaptersOgg(name, "-" + name + ".txt");
        results.emplace_back(status, readFile("-" + name + ".txt"));
    }
    ASSERT_EQ(chdir(oldCwd), 0);
    free(oldCwd);
    for (const auto& [status, written] : results) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(written, kTwoChapters);
    }
}

TEST(ChapterDump, DumpImportDumpRoundTrip) {
    TempDir dir;
    const std::string first = dir.file("first.txt");
    const std::string remuxed = dir.file("remuxed.mp4");
    const std::string second = dir.file("second.txt");
    ASSERT_EQ(dumpWithTool(media("with_chapters.mkv"), first).status, 0);
    // Dumped times have no frame field, so the fps given with the chapter file does not change
    // their milliseconds.
    const RunResult mux = run({mp4box(), "-add", media("video_only.mp4") + "#1:fps=23.976:ID=1", "-add",
                               first + ":fps=23.976", "-new", remuxed});
    ASSERT_EQ(mux.status, 0) << mux.output;
    const RunResult r = dumpWithTool(remuxed, second);
    ASSERT_EQ(r.status, 0) << r.output;
    // Equal text shows that every start time and name survive the dump, the import and the second
    // dump.
    EXPECT_EQ(readFile(second), readFile(first));
}

} // namespace
