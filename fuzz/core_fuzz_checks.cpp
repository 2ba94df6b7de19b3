/*
 * Fuzz checks for four readers of outside bytes: settings text, a tool's output lines, raw H.264
 * or HEVC streams and an MP4 index. Each check runs one reader on the fuzzer's bytes and returns
 * an empty string when every property holds, or a short message naming the one that broke. The
 * line splitter's output is taken three times from the same bytes, cut into reads of different
 * sizes, and the lists are compared. Those lines then go through progressToken and a three-stage
 * ProgressTracker. checks() holds all four under their target names in one static table.
 */
#include "core_fuzz_checks.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <numeric>

#include "bitstream/stream_frame_rate.h"
#include "check/mp4_layout.h"
#include "config/ini_document.h"
#include "progress/line_splitter.h"
#include "progress/progress_tracker.h"

namespace corvane::fuzz {
namespace {

// Feeds the bytes in pieces of the sizes `nextCut` gives and returns every line.
template <typename Cuts> QStringList splitInPieces(const QByteArray& bytes, Cuts nextCut) {
    // Each read is clipped to the bytes left, so the last piece may be shorter than nextCut asked;
    // finish returns a last line that has no line end. nextCut must return at least 1 or the loop
    // would not advance.
    LineSplitter splitter;
    QStringList lines;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype piece = std::min(nextCut(), bytes.size() - at);
        lines += splitter.feed(bytes.mid(at, piece));
        at += piece;
    }
    lines += splitter.finish();
    return lines;
}

std::string describeDifference(const char* how, const QStringList& whole, const QStringList& pieces) {
    qsizetype i = 0;
    while (i < whole.size() && i < pieces.size() && whole.at(i) == pieces.at(i))
        ++i;
    return std::string(how) + ": line " + std::to_string(i) + " differs from reading all at once (" +
           std::to_string(whole.size()) + " against " + std::to_string(pieces.size()) + " lines)";
}

} // namespace

std::string checkIniDocument(const uint8_t* data, size_t size) {
    // Invalid UTF-8 becomes replacement characters, so any bytes give some text to parse.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<IniIssue> issues;
    const IniDocument doc = IniDocument::parse(text, &issues);
    // Issue lines must not be negative and must not fall; equal neighbours are allowed.
    for (size_t i = 0; i < issues.size(); ++i) {
        if (issues[i].line < 0 || (i > 0 && issues[i].line < issues[i - 1].line))
            return "issues are not in line order";
    }
    for (const IniDocument::Section& section : doc.sections()) {
        for (const IniDocument::Entry& entry : section.entries) {
            // An entry whose value is not settable must come back from interpolation with an
            // error, never with InterpolationError::None.
            const IniDocument::Interpolated value = doc.interpolated(section.name, entry.key);
            if (value.error == IniDocument::InterpolationError::None && !IniDocument::isSettable(entry.value))
                return "a value with a stray \"%\" interpolates without error";
        }
    }
    // The text written with "\n" is the reference; writing with each line end, reading that back
    // and writing it again with "\n" must give the same text.
    const QString once = doc.serialise(QStringLiteral("\n"));
    for (const QString& lineEnd : {QStringLiteral("\n"), QStringLiteral("\r\n")}) {
        const QString again = IniDocument::parse(doc.serialise(lineEnd)).serialise(QStringLiteral("\n"));
        if (again != once)
            return "the written settings read back differently:\n" + once.toStdString() + "\n----\n" +
                   again.toStdString();
    }
    return {};
}

std::string checkLineSplitter(const uint8_t* data, size_t size) {
    if (size == 0)
        return {};
    // The first byte seeds the generator that picks the random read sizes (a seed byte of 0 still
    // gives state 1); the remaining bytes are the text split into lines.
    uint32_t state = data[0] * 2654435761u + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // A read size of 2^40 is larger than any input, so this split reads everything at once and
    // serves as the reference.
    const QStringList whole = splitInPieces(bytes, [] { return qsizetype(1) << 40; });
    const QStringList single = splitInPieces(bytes, [] { return qsizetype(1); });
    if (single != whole)
        return describeDifference("one byte per read", whole, single);
    // A linear congruential step; the top 8 bits of the state modulo 9, plus 1, give reads of 1 to
    // 9 bytes.
    const QStringList random = splitInPieces(bytes, [&state] {
        state = state * 1664525u + 1013904223u;
        return qsizetype(1 + (state >> 24) % 9);
    });
    if (random != whole)
        return describeDifference("reads of 1 to 9 bytes", whole, random);

    // Every line is fed in order to a tracker expecting 3 stages, and any percent it reports must
    // lie within 0 to 100.
    ProgressTracker tracker(3);
    for (const QString& line : whole) {
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            return "a line holds a line end";
        if (const std::optional<QString> token = progressToken(line)) {
            for (const QChar c : *token) {
                if (c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('/'))
                    return "the progress token of a line holds a blank, parenthesis or slash";
            }
        }
        const ProgressUpdate update = tracker.onLine(line);
        if (update.percent && (*update.percent < 0 || *update.percent > 100))
            return "a progress value outside 0 to 100";
    }
    // The number of stages seen must not exceed the number of lines.
    if (tracker.stagesSeen() > whole.size())
        return "more stages than lines";
    return {};
}

std::string checkStreamFrameRate(const uint8_t* data, size_t size) {
    using namespace corvane::bitstream;
    // Both codecs read the same bytes; a codec that finds no rate is skipped.
    for (const VideoCodec codec : {VideoCodec::H264, VideoCodec::Hevc}) {
        const std::optional<FrameRate> rate = frameRateOfStream(data, size, codec);
        if (!rate)
            continue;
        if (rate->num <= 0 || rate->den <= 0)
            return "a frame rate that is not a positive fraction";
        if (std::gcd(rate->num, rate->den) != 1)
            return "a frame rate not in lowest terms";
        // num at least den and at most 1000 times den means 1 to 1000 frames per second, so
        // 24000/1001 passes and 1/2 fails.
        if (rate->num < rate->den || rate->num > 1000 * rate->den)
            return "a frame rate outside 1 to 1000 frames per second";
        if (frameRateText(*rate).empty())
            return "a frame rate without a text";
    }
    return {};
}

std::string checkMp4Layout(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QString fault;
    const std::optional<Mp4Layout> layout = readMp4Layout(buffer, &fault);
    // A failed read must give a reason; a failure with a reason is accepted as a pass.
    if (!layout)
        return fault.isEmpty() ? "no layout and no reason" : std::string();
    for (const Mp4Track& track : layout->tracks) {
        const std::vector<quint64> offsets = track.sampleOffsets();
        // Sample offsets are either absent or one per sample.
        if (!offsets.empty() && offsets.size() != track.sampleCount)
            return "sample places for some samples only";
        const std::vector<qint64> times = track.decodeTimes();
        if (!std::is_sorted(times.begin(), times.end()))
            return "decode times that fall";
        (void)track.presentationTimes();
        (void)track.presentedMs(layout->movieTimescale);
        (void)decoderConfigUsable(track);
    }
    return {};
}

const std::vector<fuzzing::NamedCheck>& checks() {
    // The table is built once on the first call; each name becomes the fuzz_<name> target and its
    // regressions folder.
    static const std::vector<fuzzing::NamedCheck> all = {{"ini", checkIniDocument},
                                                         {"line_splitter", checkLineSplitter},
                                                         {"stream_frame_rate", checkStreamFrameRate},
                                                         {"mp4_layout", checkMp4Layout}};
    return all;
}

} // namespace corvane::fuzz
