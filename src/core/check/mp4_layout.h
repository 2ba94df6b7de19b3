#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

class QIODevice;

namespace corvane {

// One entry of a track's edit list, as a player applies it.
struct Mp4Edit {
    qint64 segmentDuration = 0; // in the movie's time scale
    qint64 mediaTime = 0;       // in the track's time scale; -1 for an empty edit (a start later than 0)
};

// A track of an MP4 file as its index (moov) describes it: what a player reads to
// decode and time its samples, without the samples themselves.
struct Mp4Track {
    quint32 id = 0;
    QByteArray handler;     // "vide", "soun", "text", "sbtl", "subp", ...
    QByteArray sampleEntry; // the first sample description's type: "avc1", "mp4a", "tx3g", ...
    // The decoder configuration box the sample entry carries ("avcC", "esds", ...) and its
    // payload; configType is empty when the entry carries none.
    QByteArray configType;
    QByteArray config;
    // The configuration box a decoder of this sample entry needs; empty when the entry
    // itself says all (timed text, MP3) or the entry is one this reader does not know.
    QByteArray neededConfig;
    bool enabled = false; // the track header's enabled flag: the track players pick first of its kind
    quint32 timescale = 0;
    quint64 mediaDuration = 0; // in the track's time scale
    std::vector<Mp4Edit> edits;
    // Sample timing, run-length coded as stored: (count, delta) and (count, offset).
    std::vector<std::pair<quint32, quint32>> decodeDeltas;
    std::vector<std::pair<quint32, qint32>> compositionOffsets;
    quint32 sampleCount = 0;
    std::vector<quint32> sampleSizes; // empty when every sample has constantSampleSize
    quint32 constantSampleSize = 0;
    std::vector<quint64> chunkOffsets;
    struct ChunkRun {
        quint32 firstChunk = 0; // from 1
        quint32 samplesPerChunk = 0;
    };
    std::vector<ChunkRun> chunkRuns;

    quint32 sampleSize(quint32 index) const {
        return sampleSizes.empty() ? constantSampleSize : sampleSizes[index];
    }
    // Each sample's place in the file; empty when the tables do not agree or announce
    // more samples than any film has.
    std::vector<quint64> sampleOffsets() const;
    // Each sample's decode time, in the track's time scale, and its presentation time
    // (decode time plus its composition offset); empty past any film's count of samples.
    std::vector<qint64> decodeTimes() const;
    std::vector<qint64> presentationTimes() const;
    // The media time the first non-empty edit starts at, and the time the empty edits
    // before it move the track by, in milliseconds: what a player shows at 0 and how late.
    qint64 editStart() const;
    double emptyEditMs(quint32 movieTimescale) const;
    // How long the track is shown, in milliseconds: its edits when it has any, its media
    // otherwise.
    double presentedMs(quint32 movieTimescale) const;
};

struct Mp4Layout {
    quint32 movieTimescale = 0;
    std::vector<Mp4Track> tracks;
};

// Reads the index of an MP4 file. On a file whose index cannot be read as a player
// would (no index, a box running past its parent or the file, tables that contradict
// each other), nullopt with the reason in `fault`.
std::optional<Mp4Layout> readMp4Layout(const QString& path, QString* fault);
// The same from an open, seekable device.
std::optional<Mp4Layout> readMp4Layout(QIODevice& device, QString* fault);

// Whether a decoder configuration a track carries gives its decoder what it needs to
// start: not empty, not zeroed, and for the common codecs the parameters they cannot
// start without (H.264 and HEVC parameter sets, AAC's specific configuration).
bool decoderConfigUsable(const Mp4Track& track);

} // namespace corvane
