#include "fuzz_checks.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "common/add_argument_parser.h"
#include "common/track_settings.h"
#include "sources/annex_b_scanner.h"
#include "sources/length_prefixed_nal.h"
#include "sources/matroska_tracks.h"
#include "sources/raw_video_source.h"
#include "text/matroska_chapters.h"
#include "text/subtitle_formats.h"
#include "text/text_encoding.h"
#include "text/text_tracks.h"

namespace mp4mux::fuzz {
namespace {

namespace fs = std::filesystem;

// The readers take paths, so each input is written to a file in a folder of this
// process's own, removed when the process ends.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("corvane-fuzz-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string write(const std::string& name, const uint8_t* data, size_t size) const {
        const fs::path p = path_ / name;
        std::ofstream(p, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
        return p.string();
    }

  private:
    fs::path path_;
};

std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    static const ScratchFolder folder;
    return folder.write(name, data, size);
}

std::string checkCues(const std::vector<TextCue>& cues, bool positiveLength) {
    for (size_t i = 0; i < cues.size(); ++i) {
        const TextCue& c = cues[i];
        if (c.endMs < c.startMs || (positiveLength && c.endMs == c.startMs))
            return "cue " + std::to_string(i) + " ends before it starts";
        if (i > 0 && c.startMs < cues[i - 1].startMs)
            return "cue " + std::to_string(i) + " is out of time order";
        if (!isValidUtf8(c.text))
            return "cue " + std::to_string(i) + " holds text that is not UTF-8";
        // tx3g records must each cover something, in text order, without overlapping.
        auto ordered = [](const auto& ranges) {
            for (size_t k = 0; k < ranges.size(); ++k)
                if (ranges[k].endChar <= ranges[k].startChar ||
                    (k > 0 && ranges[k].startChar < ranges[k - 1].endChar))
                    return false;
            return true;
        };
        if (!ordered(c.styles) || !ordered(c.effects.highlights) || !ordered(c.effects.blinks))
            return "cue " + std::to_string(i) + " has records out of order, empty or overlapping";
    }
    return {};
}

// Style records of one cue's text: each covers something inside it, in text order.
bool stylesInside(const std::vector<TextStyle>& styles, const std::string& text) {
    const size_t length = utf8Length(text);
    for (size_t k = 0; k < styles.size(); ++k)
        if (styles[k].endChar <= styles[k].startChar || styles[k].endChar > length ||
            (k > 0 && styles[k].startChar < styles[k - 1].endChar))
            return false;
    return true;
}

// What a reader warns about names the line it was on.
std::string checkWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings)
        if (w.rfind("line ", 0) != 0)
            return "a warning names no line: " + w;
    return {};
}

std::string checkFrames(const std::vector<RawFrame>& frames, size_t size, const char* codec) {
    int64_t end = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const RawFrame& f = frames[i];
        if (f.offset < end || f.size <= 0 || f.offset + f.size > int64_t(size))
            return std::string(codec) + " frame " + std::to_string(i) + " (offset " +
                   std::to_string(f.offset) + ", size " + std::to_string(f.size) +
                   ") is not inside the input after the frame before it";
        end = f.offset + f.size;
    }
    return {};
}

// What every reader of styled cues must give: warnings in their form, cues in order,
// none before 0, every style inside its text.
std::string checkReadCues(const std::vector<TextCue>& cues, const std::vector<std::string>& warnings) {
    std::string failure = checkWarnings(warnings);
    if (failure.empty())
        failure = checkCues(cues, true);
    for (size_t i = 0; failure.empty() && i < cues.size(); ++i)
        if (cues[i].startMs < 0 || !stylesInside(cues[i].styles, cues[i].text))
            failure = "cue " + std::to_string(i) + " starts before 0 or styles text it does not have";
    return failure;
}

} // namespace

std::string checkAddArgument(const uint8_t* data, size_t size) {
    if (size == 0)
        return {};
    const uint8_t mask = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    bool pathNotPrefix = false;
    auto exists = [&](const std::string& path) {
        if (path.size() > text.size() || text.compare(0, path.size(), path) != 0)
            pathNotPrefix = true;
        return ((mask >> (path.size() % 8)) & 1) != 0;
    };
    AddArgument arg;
    std::string error;
    const bool parsed = parseAddArgument(text, exists, arg, error);
    if (pathNotPrefix)
        return "a path asked about is not a prefix of the argument";
    if (parsed) {
        if (arg.path.empty())
            return "an accepted argument has no path";
        TrackSettings settings;
        resolveTrackSettings(arg, settings, error);
    } else if (error.empty()) {
        return "a refusal gives no reason";
    }
    AVRational r{0, 1};
    if (parseFrameRate(text, r) && (r.num <= 0 || r.den <= 0))
        return "an accepted frame rate is not positive";
    return {};
}

std::string checkChapterText(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ChapterEntry> chapters;
    std::string error;
    if (!parseOggChapters(text, chapters, error))
        return {};
    std::vector<ChapterEntry> reparsed;
    if (!parseOggChapters(formatOggChapters(chapters), reparsed, error))
        return "the written chapters are refused: " + error;
    if (reparsed.size() != chapters.size())
        return "the written chapters read back as another number of chapters";
    for (size_t i = 0; i < chapters.size(); ++i) {
        if (reparsed[i].startMs != chapters[i].startMs || reparsed[i].name != chapters[i].name)
            return "chapter " + std::to_string(i) + " reads back differently";
    }
    return {};
}

std::string checkAnnexB(const uint8_t* data, size_t size) {
    const std::string path = writeScratch("stream.bin", data, size);
    for (const bool hevc : {false, true}) {
        const char* codec = hevc ? "HEVC" : "H.264";
        std::vector<RawFrame> frames;
        std::string error;
        const AnnexBScanResult result = scanAnnexB(
            path, hevc, frames, [](double, double) {}, error);
        if (result == AnnexBScanResult::Failed)
            return std::string(codec) + " scan failed: " + error;
        if (result != AnnexBScanResult::Done)
            continue;
        std::string failure = checkFrames(frames, size, codec);
        if (!failure.empty())
            return failure;
        const int64_t shift = assignDisplayOrder(frames);
        std::vector<bool> seen(frames.size());
        for (const RawFrame& f : frames) {
            if (f.display < 0 || size_t(f.display) >= frames.size() || seen[size_t(f.display)])
                return std::string(codec) + " display indices are not a permutation";
            seen[size_t(f.display)] = true;
        }
        if (shift < 0 || size_t(shift) > frames.size())
            return std::string(codec) + " decode shift out of range";
        AVPacket* pkt = av_packet_alloc();
        std::vector<std::pair<size_t, size_t>> nals;
        for (const RawFrame& f : frames) {
            av_packet_unref(pkt);
            toLengthPrefixed(data + f.offset, size_t(f.size), pkt, nals);
        }
        av_packet_free(&pkt);
    }
    return {};
}

std::string checkSrt(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = decodeTextFile(bytes);
    if (!isValidUtf8(text))
        return "decoded text is not UTF-8";
    if (text.find('\r') != std::string::npos)
        return "decoded text still holds a CR";
    std::vector<TextCue> cues;
    std::string error;
    if (!readSrt(writeScratch("subtitle.srt", data, size), cues, error)) {
        return error.empty() ? "a refusal gives no reason" : std::string();
    }
    return checkCues(cues, false);
}

std::string checkTtxt(const uint8_t* data, size_t size) {
    std::vector<TextCue> cues;
    std::string error;
    if (!readTtxt(writeScratch("subtitle.ttxt", data, size), cues, error))
        return error.empty() ? "a refusal gives no reason" : std::string();
    return checkCues(cues, true);
}

std::string checkVobSub(const uint8_t* data, size_t size) {
    constexpr std::string_view kSeparator = "\n@@sub@@\n";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t at = bytes.find(kSeparator);
    const size_t idxSize = at == std::string_view::npos ? size : at;
    const size_t subStart = at == std::string_view::npos ? size : at + kSeparator.size();
    const std::string idxPath = writeScratch("subtitle.idx", data, idxSize);
    writeScratch("subtitle.sub", data + subStart, size - subStart);
    VobSubTrack track;
    std::string error;
    if (!readVobSub(idxPath, track, error))
        return error.empty() ? "a refusal gives no reason" : std::string();
    for (size_t i = 0; i < track.packets.size(); ++i) {
        const VobSubPacket& p = track.packets[i];
        if (p.data.size() < 4 || p.data.size() != size_t(p.data[0] << 8 | p.data[1]))
            return "subpicture " + std::to_string(i) + " is not as long as it says";
        if (p.startMs < 0 || p.durationMs < 0)
            return "subpicture " + std::to_string(i) + " has a negative time";
        if (i > 0 && p.startMs < track.packets[i - 1].startMs)
            return "subpicture " + std::to_string(i) + " is out of time order";
    }
    return {};
}

std::string checkAss(const uint8_t* data, size_t size) {
    std::vector<TextCue> cues;
    std::vector<std::string> warnings;
    std::string error;
    int ignored = 0;
    if (!readAss(writeScratch("subtitle.ass", data, size), cues, ignored, error, &warnings))
        return error.empty() ? "a refusal gives no reason" : std::string();
    if (ignored < 0)
        return "a negative count of ignored tags";
    if (std::string failure = checkReadCues(cues, warnings); !failure.empty())
        return failure;
    // The same bytes as a Matroska ASS track's header and one of its packets.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string packetText;
    std::vector<TextStyle> runs;
    parseAssPacket(text, parseAssStyles(text), packetText, runs, ignored);
    return stylesInside(runs, packetText) ? std::string() : "a packet's styles do not fit its text";
}

std::string checkWebVtt(const uint8_t* data, size_t size) {
    std::vector<TextCue> cues;
    std::vector<std::string> warnings;
    std::string error;
    if (!readWebVtt(writeScratch("subtitle.vtt", data, size), cues, error, &warnings))
        return error.empty() ? "a refusal gives no reason" : std::string();
    if (std::string failure = checkReadCues(cues, warnings); !failure.empty())
        return failure;
    // The same bytes as the payload of a WebVTT track's packet.
    std::string packetText;
    std::vector<TextStyle> runs;
    parseWebVttMarkup(std::string(reinterpret_cast<const char*>(data), size), packetText, runs);
    return stylesInside(runs, packetText) ? std::string() : "a packet's styles do not fit its text";
}

std::string checkMicroDvd(const uint8_t* data, size_t size) {
    const std::string path = writeScratch("subtitle.sub", data, size);
    looksLikeMicroDvd(path);
    std::vector<FrameCue> cues;
    std::string rate, error;
    if (!readMicroDvd(path, cues, rate, error))
        return error.empty() ? "a refusal gives no reason" : std::string();
    AVRational r{0, 1};
    if (!rate.empty() && parseFrameRate(rate, r) && (r.num <= 0 || r.den <= 0))
        return "an accepted frame rate is not positive";
    for (size_t i = 0; i < cues.size(); ++i) {
        const FrameCue& c = cues[i];
        if (c.startFrame < 0 || (c.endFrame != -1 && c.endFrame < c.startFrame))
            return "cue " + std::to_string(i) + " ends before it starts";
        if (!isValidUtf8(c.text) || !stylesInside(c.styles, c.text))
            return "cue " + std::to_string(i) + " holds text that is not UTF-8 or styles outside it";
    }
    return {};
}

std::string checkMatroskaChapters(const uint8_t* data, size_t size) {
    std::vector<ChapterEntry> chapters;
    std::string error;
    if (!parseMatroskaXmlChapters(std::string(reinterpret_cast<const char*>(data), size), chapters, error))
        return error.empty() ? "a refusal gives no reason" : std::string();
    for (size_t i = 0; i < chapters.size(); ++i) {
        if (chapters[i].startMs < 0 || (i > 0 && chapters[i].startMs < chapters[i - 1].startMs))
            return "chapter " + std::to_string(i) + " is before 0 or out of time order";
        if (!isValidUtf8(chapters[i].name))
            return "chapter " + std::to_string(i) + " has a name that is not UTF-8";
    }
    // What is accepted can be written as chapter text and read back.
    std::vector<ChapterEntry> reparsed;
    if (!parseOggChapters(formatOggChapters(chapters), reparsed, error) || reparsed.size() != chapters.size())
        return "the chapters read do not survive a round trip through chapter text";
    return {};
}

std::string checkMatroskaTracks(const uint8_t* data, size_t size) {
    const std::vector<MatroskaTrack> tracks = readMatroskaTracks(writeScratch("tracks.mkv", data, size));
    // Each TrackEntry takes at least its two-byte head.
    if (tracks.size() > size / 2)
        return "more tracks than the input has room for";
    return {};
}

const std::vector<fuzzing::NamedCheck>& checks() {
    static const std::vector<fuzzing::NamedCheck> all = {{"add_argument", checkAddArgument},
                                                         {"chapter_text", checkChapterText},
                                                         {"annex_b", checkAnnexB},
                                                         {"srt", checkSrt},
                                                         {"ttxt", checkTtxt},
                                                         {"vobsub", checkVobSub},
                                                         {"ass", checkAss},
                                                         {"webvtt", checkWebVtt},
                                                         {"microdvd", checkMicroDvd},
                                                         {"matroska_chapters", checkMatroskaChapters},
                                                         {"matroska_tracks", checkMatroskaTracks}};
    return all;
}

} // namespace mp4mux::fuzz
