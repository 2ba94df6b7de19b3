#include "cli/command_line.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

#include "common/add_option_keys.h"
#include "common/item_tag_keys.h"
#include "common/library_log.h"
#include "mux/mux_job.h"
#include "text/text_tracks.h"

namespace mp4mux {

namespace {

const char kIdentity[] = "Corvane MP4 muxer (MP4Box-compatible command line), version 1.0";

void printVersion() {
    const unsigned v = avformat_version();
    std::printf("%s, built on FFmpeg libavformat %u.%u.%u (FFmpeg %s)\n", kIdentity, v >> 16, (v >> 8) & 0xff,
                v & 0xff, av_version_info());
    std::printf("This is not GPAC's MP4Box: it accepts the MP4Box command lines Corvane writes.\n");
}

void printHelp() {
    std::printf("%s\n\n", kIdentity);
    std::printf("Usage:\n"
                "  MP4Box -add \"FILE[#TRACK][:options]\" [-add ...] [-itags TAGS] -new OUTPUT.mp4\n"
                "  MP4Box INPUT.mp4 -dump-chap-ogg -out CHAPTERS.txt\n"
                "  MP4Box -version | -h\n\n"
                "Track selectors of -add (without one, every track of the file):\n"
                "  #N, #trackID=N     the track with ID N: MP4/MOV track ID, Matroska track number,\n"
                "                     MPEG-TS PID (\"#1\" also names a file's only track)\n"
                "  #video, #audio     the file's first video or audio track\n\n"
                "Track options of -add:\n");
    constexpr int kColumn = 21;
    for (const AddOptionKey& key : kAddOptionKeys) {
        const std::string head = std::string("  ") + key.text + key.usage;
        std::string help = key.help;
        size_t start = 0;
        for (bool first = true; start <= help.size(); first = false) {
            const size_t end = std::min(help.find('\n', start), help.size());
            std::printf("%-*s%s\n", kColumn, first ? head.c_str() : "",
                        help.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
    std::printf("\nTags of -itags, \"tag=value:tag=value...\" (names in either case):\n");
    for (const ItemTagKey& key : kItemTagKeys) {
        if (*key.help)
            std::printf("  %-19s%s\n", key.name, key.help);
    }
    std::printf("\nInputs: .mp4 .m4a .m4v .mov .avi .mkv .mka .webm .ts .m2ts .mts .264 .h264 .hevc\n"
                "        .h265 .m1v .m2v .aac .ac3 .eac3 .ec3 .mp2 .mp3 .flac .opus .ogg, subtitles\n"
                "        .srt .ttxt .ass .ssa .vtt, MicroDVD .sub, .idx (with .sub), the text subtitle\n"
                "        tracks of the containers, chapters as OGG text .txt or Matroska XML .xml\n"
                "        (extensions in either case)\n");
}

int fail(const std::string& message) {
    std::fprintf(stderr, "Error: %s\n", message.c_str());
    return 1;
}

} // namespace

int runCommandLine(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    takeOverLibraryLog();
    if (argc < 2) {
        printHelp();
        return 1;
    }
    MuxRequest mux;
    std::string input;
    std::string dumpOut;
    bool dumpChapters = false;
    bool haveOut = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (arg == "-version" || arg == "--version") {
            printVersion();
            return 0;
        }
        if (arg == "-h" || arg == "-help" || arg == "--help") {
            printHelp();
            return 0;
        }
        if (arg == "-add") {
            std::string v;
            if (!value(v))
                return fail("-add needs an argument");
            mux.adds.push_back(v);
        } else if (arg == "-itags") {
            std::string v;
            if (!value(v))
                return fail("-itags needs its tags");
            if (mux.itags)
                return fail("-itags given twice");
            mux.itags = v;
        } else if (arg == "-new") {
            if (!value(mux.output))
                return fail("-new needs an output file");
        } else if (arg == "-out") {
            if (!value(dumpOut))
                return fail("-out needs an output file");
            haveOut = true;
        } else if (arg == "-dump-chap-ogg") {
            dumpChapters = true;
        } else if (input.empty()) {
            // The one plain argument is the input file, whatever its name looks like.
            struct stat st;
            if (arg.size() > 1 && arg[0] == '-' && ::stat(arg.c_str(), &st) != 0)
                return fail("unknown option \"" + arg + "\"");
            input = arg;
        } else {
            return fail("unexpected argument \"" + arg + "\"");
        }
    }
    if (dumpChapters) {
        if (!mux.adds.empty())
            return fail("-dump-chap-ogg cannot be combined with -add");
        if (input.empty())
            return fail("-dump-chap-ogg needs an input file");
        if (!haveOut)
            return fail("-dump-chap-ogg needs -out FILE");
        return dumpChaptersOgg(input, dumpOut);
    }
    if (!input.empty())
        return fail("unexpected argument \"" + input + "\"");
    if (mux.adds.empty())
        return fail("nothing to do: use -add FILE -new OUTPUT, or -h");
    std::string error;
    if (!runMux(mux, error))
        return fail(error);
    return 0;
}

} // namespace mp4mux
