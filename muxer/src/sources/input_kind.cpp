/*
 * Classifies an input file from its first 64 KiB. detectInputKind reads that head once and checks
 * container signatures in a fixed order. It then tries the raw video extensions, then FFmpeg's
 * probe on a start-code head, and last falls back to the extension alone. Each verdict is built by
 * container(), raw() or unsupported(), which fill only the fields that kind uses. A file that
 * cannot be read gives an empty head, so every signature check fails and the extension decides. A
 * name that nothing matches is still called a container, which leaves the error to whatever opens
 * it.
 */
#include "sources/input_kind.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "sources/track_source.h"

namespace mp4mux {

namespace {

// Large enough for the deepest fixed check below, the transport stream sync byte at offset 388;
// the probe is handed the whole head.
constexpr size_t kHeadBytes = 64 * 1024;

bool isH264Extension(const std::string& ext) {
    return ext == ".264" || ext == ".h264" || ext == ".avc" || ext == ".26l" || ext == ".jsv" ||
           ext == ".x264";
}

bool isHevcExtension(const std::string& ext) {
    return ext == ".hevc" || ext == ".h265" || ext == ".265" || ext == ".hvc" || ext == ".x265";
}

// Bounds-checked match of text at pos. A head shorter than pos plus the text's length gives false
// instead of reading past the end, so truncated and empty files fall through every signature test.
bool at(const std::vector<uint8_t>& head, size_t pos, const char* text) {
    const size_t n = std::strlen(text);
    return head.size() >= pos + n && std::memcmp(head.data() + pos, text, n) == 0;
}

// ISO base media: a known top-level box first.
bool isIsoMedia(const std::vector<uint8_t>& head) {
    // The box type sits at offset 4, after the 32-bit box size, so only the type is tested and any
    // size is accepted.
    for (const char* box : {"ftyp", "moov", "mdat", "free", "wide", "skip", "pnot", "styp"})
        if (at(head, 4, box))
            return true;
    return false;
}

// Skips up to 64 leading zero bytes, then needs a 1 after at least two zeros, as in 00 00 01 or 00
// 00 00 01 opening the file. A head of only zeros gives false.
bool startsWithStartCode(const std::vector<uint8_t>& head) {
    size_t i = 0;
    while (i < head.size() && i < 64 && head[i] == 0)
        ++i;
    return i >= 2 && i < head.size() && head[i] == 1;
}

// container, raw and unsupported fill just the fields their kind reads. The rest keep
// InputKindResult's defaults, so rawFormat stays null except after raw(), and callers test it to
// tell whether a raw match was found.
InputKindResult container(const char* name) {
    InputKindResult r;
    r.kind = InputKind::Container;
    r.name = name;
    return r;
}

InputKindResult raw(const char* format, const char* name) {
    InputKindResult r;
    r.kind = InputKind::RawVideo;
    r.rawFormat = format;
    r.name = name;
    return r;
}

InputKindResult unsupported(const char* name, const char* reason) {
    InputKindResult r;
    r.kind = InputKind::Unsupported;
    r.name = name;
    r.reason = reason;
    return r;
}

// Other extensions get a default result with a null rawFormat; callers must test rawFormat rather
// than kind, because the default kind is Container.
InputKindResult rawFromExtension(const std::string& ext) {
    if (isH264Extension(ext))
        return raw("h264", "a raw H.264 stream");
    if (isHevcExtension(ext))
        return raw("hevc", "a raw HEVC stream");
    if (ext == ".m1v" || ext == ".m2v" || ext == ".mpv")
        return raw("mpegvideo", "a raw MPEG-1/2 video stream");
    if (ext == ".m4v" || ext == ".cmp")
        return raw("m4v", "a raw MPEG-4 Visual stream");
    return {};
}

// A start code stream under a name that does not tell its codec: FFmpeg's probe
// decides which raw video reader takes it.
InputKindResult probedRaw(const std::vector<uint8_t>& head) {
    // FFmpeg's probe may read past buf_size, so the copy is followed by AVPROBE_PADDING_SIZE zero
    // bytes that buf_size leaves out.
    std::vector<uint8_t> padded(head);
    padded.resize(head.size() + AVPROBE_PADDING_SIZE, 0);
    AVProbeData probe{};
    probe.filename = "";
    probe.buf = padded.data();
    probe.buf_size = int(head.size());
    int score = 0;
    const AVInputFormat* f = av_probe_input_format2(&probe, 1, &score);
    if (!f)
        return {};
    // Whatever format the probe returns is taken regardless of its score. Only the four raw video
    // demuxers map to a result; any other format gives a default result and detection goes on.
    const std::string name = f->name;
    // Each probe name is routed through rawFromExtension with a matching extension, so the demuxer
    // names and messages live in one place; .m2v stands for both MPEG-1 and MPEG-2.
    if (name == "h264")
        return rawFromExtension(".h264");
    if (name == "hevc")
        return rawFromExtension(".hevc");
    if (name == "m4v")
        return rawFromExtension(".m4v");
    if (name == "mpegvideo")
        return rawFromExtension(".m2v");
    return {};
}

} // namespace

InputKindResult detectInputKind(const std::string& path) {
    const std::string ext = lowerExtension(path);
    std::vector<uint8_t> head(kHeadBytes);
    // A file that cannot be opened leaves head empty. A short file shrinks head to what fread
    // returned, so every check below sees only bytes that were really read.
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        head.resize(std::fread(head.data(), 1, head.size(), f));
        std::fclose(f);
    } else {
        head.clear();
    }

    // QuickTime is told apart only when ftyp names the qt brand at offset 8. Any other first box
    // or brand is reported as MP4.
    if (isIsoMedia(head))
        return container(at(head, 4, "ftyp") && at(head, 8, "qt  ") ? "a QuickTime file" : "an MP4 file");
    // ASF (WMA, WMV): the header object's GUID.
    if (at(head, 0, "\x30\x26\xb2\x75\x8e\x66\xcf\x11"))
        return unsupported("a Windows Media (ASF) file",
                           "WMA and WMV cannot be stored in an MP4 file; convert the audio to AAC, AC-3 or "
                           "FLAC and the video to H.264 or HEVC first");
    // MPEG transport streams: a sync byte every 188 bytes, or every 192 with the
    // time code Blu-ray puts before each packet.
    if (head.size() >= 3 * 192 && head[0] == 0x47 && head[188] == 0x47 && head[376] == 0x47)
        return container("an MPEG-TS file");
    // The same three-packet test, shifted by the 4-byte prefix, checks sync bytes at 4, 196 and
    // 388. Both tests need 576 bytes so that every index is in range.
    if (head.size() >= 3 * 192 && head[4] == 0x47 && head[196] == 0x47 && head[388] == 0x47)
        return container("an M2TS file");
    if (at(head, 0, "RIFF") && at(head, 8, "AVI "))
        return container("an AVI file");
    if (at(head, 0, "RIFF") && at(head, 8, "WAVE"))
        return unsupported("a WAV file",
                           "PCM audio cannot be written to an MP4 file by this muxer; convert it to "
                           "AAC, AC-3 or FLAC first");
    if (at(head, 0, "OggS"))
        return container("an Ogg file");
    if (at(head, 0, "fLaC"))
        return container("a FLAC file");
    if (at(head, 0, "\x1a\x45\xdf\xa3")) {
        // The EBML header, with its DocType, comes first.
        const std::string ebmlHeader(head.begin(), head.begin() + std::min<size_t>(head.size(), 64));
        const bool webm = ebmlHeader.find("webm") != std::string::npos;
        return container(webm ? "a WebM file" : "a Matroska file");
    }
    if (at(head, 0, "ID3"))
        return container("an MP3 file");
    // DTS core sync word, big and little endian, 16 and 14 bit.
    if (at(head, 0, "\x7f\xfe\x80\x01") || at(head, 0, "\xfe\x7f\x01\x80") ||
        at(head, 0, "\x1f\xff\xe8\x00") || at(head, 0, "\xff\x1f\x00\xe8"))
        return unsupported("a raw DTS stream", "DTS audio is not imported; convert it to AC-3 or AAC first");

    // AV1 (and VP8/VP9) outside a container carries no timing or track data of its
    // own that this muxer takes: say so and where it is accepted.
    if (at(head, 0, "DKIF")) {
        // The IVF header's code at offset 8 picks the codec named in the reason; an unrecognised
        // one is just called video.
        const char* codec = at(head, 8, "AV01")   ? "AV1"
                            : at(head, 8, "VP90") ? "VP9"
                            : at(head, 8, "VP80") ? "VP8"
                                                  : "video";
        InputKindResult r = unsupported("an IVF file", "");
        r.reason = std::string(codec) +
                   " in IVF form is not an accepted video input; use an MP4/MKV/WebM that holds it";
        return r;
    }
    // AV1 is checked by name only, before the raw video names, so such files never reach the
    // start-code probe.
    if (ext == ".av1" || ext == ".obu")
        return unsupported(
            "a raw AV1 stream",
            "AV1 in raw OBU form is not an accepted video input; use an MP4/MKV/WebM that holds it");

    // No container signature: a raw video name means a raw stream (its reader says
    // what is wrong with it if it is not one).
    if (InputKindResult r = rawFromExtension(ext); r.rawFormat)
        return r;
    // A start-code stream whose name gives no raw codec goes to FFmpeg's probe before any
    // container extension is looked at. So a start-code H.264 file named .mp4 is still taken as
    // raw video.
    if (startsWithStartCode(head)) {
        if (InputKindResult r = probedRaw(head); r.rawFormat)
            return r;
    }
    // From here the content has said nothing, and only the extension names the kind for messages;
    // the demuxer that opens the file decides what it really holds.
    if (ext == ".wma" || ext == ".wmv" || ext == ".asf")
        return unsupported("a Windows Media file",
                           "WMA and WMV cannot be stored in an MP4 file; convert the audio to AAC, AC-3 or "
                           "FLAC and the video to H.264 or HEVC first");
    if (ext == ".mp4" || ext == ".m4a" || ext == ".m4v")
        return container("an MP4 file");
    if (ext == ".mov")
        return container("a QuickTime file");
    if (ext == ".mkv" || ext == ".mka" || ext == ".mk3d")
        return container("a Matroska file");
    if (ext == ".webm")
        return container("a WebM file");
    if (ext == ".ts" || ext == ".mts" || ext == ".m2ts")
        return container("an MPEG-TS file");
    if (ext == ".flac")
        return container("a FLAC file");
    if (ext == ".avi")
        return container("an AVI file");
    if (ext == ".ogg" || ext == ".opus" || ext == ".oga")
        return container("an Ogg file");
    if (ext == ".aac")
        return container("an AAC stream");
    if (ext == ".ac3")
        return container("an AC-3 stream");
    if (ext == ".eac3" || ext == ".ec3")
        return container("an E-AC-3 stream");
    if (ext == ".mp3" || ext == ".mp2")
        return container("an MPEG audio stream");
    // Nothing matched: the file is still treated as a container, so FFmpeg's demuxers get to try
    // it and report what is wrong.
    return container("a media file");
}

} // namespace mp4mux
