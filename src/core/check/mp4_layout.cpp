/*
 * Reads the index (moov box) of an MP4 or QuickTime file into an Mp4Layout, so that a finished
 * output can be checked. The top level is walked by reading only each box header, so media data is
 * never loaded. The moov box is read whole, and each trak inside it is parsed into an Mp4Track:
 * its header, edit list, media header, handler, first sample description and raw sample tables.
 * Every reader shares one Fault and returns false at its first problem, and that first reason is
 * the one reported. The Mp4Track methods later expand those raw tables into sample offsets, times
 * and a presented duration.
 */
#include "check/mp4_layout.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>

namespace corvane {

namespace {

// An index larger than this is not one a muxer writes for any film (a 4 GB output's is
// a few megabytes); reading it whole would only cost memory.
constexpr qint64 kLargestIndex = 512LL * 1024 * 1024;
// Samples a track's times or places are worked out for at most: a day of video at 240
// frames a second. A table announcing more (a damaged or crafted index) is not expanded.
constexpr quint32 kMostExpandedSamples = 24 * 3600 * 240;

// A non-owning view over big-endian bytes, which here point into the moov buffer. The
// u16/u32/u64/type readers do no bounds checks, so each read must first pass has().
struct Bytes {
    const uchar* data = nullptr;
    qint64 size = 0;

    bool has(qint64 offset, qint64 count) const {
        // Rejects negative values and any range past the end. With size 8, has(4, 4) is true and
        // has(5, 4) is false.
        return offset >= 0 && count >= 0 && offset + count <= size;
    }
    quint16 u16(qint64 at) const { return quint16(data[at] << 8 | data[at + 1]); }
    quint32 u32(qint64 at) const {
        return quint32(data[at]) << 24 | quint32(data[at + 1]) << 16 | quint32(data[at + 2]) << 8 |
               quint32(data[at + 3]);
    }
    quint64 u64(qint64 at) const { return quint64(u32(at)) << 32 | u32(at + 4); }
    QByteArray type(qint64 at) const { return QByteArray(reinterpret_cast<const char*>(data + at), 4); }
    // No bounds check: callers slice only ranges that has() or childBoxes has already confirmed.
    Bytes slice(qint64 offset, qint64 count) const { return {data + offset, count}; }
};

// One parsed box. Its body points into the buffer it was parsed from, so it is valid only while
// that buffer lives.
struct Box {
    QByteArray type;
    Bytes body; // without the header
};

// Keeps only the first reason, so the report names the earliest problem. It also raises a failure
// flag even when out is null. Because set returns false, a reader can write `return
// fault.set(...)`.
class Fault {
  public:
    explicit Fault(QString* out) : out_(out) {}
    bool set(const QString& reason) {
        if (out_ && out_->isEmpty())
            *out_ = reason;
        failed_ = true;
        return false;
    }
    bool failed() const { return failed_; }

  private:
    QString* out_;
    bool failed_ = false;
};

// The boxes one after another in `bytes`; false (with the reason) when one runs past
// the end.
bool childBoxes(Bytes bytes, std::vector<Box>& out, Fault& fault, const char* parent) {
    qint64 at = 0;
    while (at < bytes.size) {
        if (!bytes.has(at, 8))
            return fault.set(
                QStringLiteral("the %1 box ends inside a box header").arg(QLatin1String(parent)));
        // A size field of 1 means a 64-bit size follows the type, making a 16-byte header. A size
        // of 0 means the box runs to the end of its parent.
        qint64 size = bytes.u32(at);
        qint64 header = 8;
        if (size == 1) {
            if (!bytes.has(at, 16))
                return fault.set(
                    QStringLiteral("the %1 box ends inside a box header").arg(QLatin1String(parent)));
            size = qint64(bytes.u64(at + 8));
            header = 16;
        } else if (size == 0) {
            size = bytes.size - at;
        }
        // A size smaller than its header could not advance past the header, so it is rejected
        // along with any box overrunning the parent. A 64-bit size above the qint64 range turns
        // negative and fails has(). Example: a size field of 16 at offset 0 gives an 8-byte body.
        if (size < header || !bytes.has(at, size))
            return fault.set(QStringLiteral("a %1 box inside %2 runs past its end")
                                 .arg(QString::fromLatin1(bytes.type(at + 4)), QLatin1String(parent)));
        // Boxes before a broken one are already in out when false returns.
        out.push_back({bytes.type(at + 4), bytes.slice(at + header, size - header)});
        at += size;
    }
    return true;
}

// Returns only the first box of a type; later duplicates are ignored.
const Box* findBox(const std::vector<Box>& boxes, const char* type) {
    for (const Box& box : boxes)
        if (box.type == type)
            return &box;
    return nullptr;
}

// Where a sample entry's own boxes start, by the kind of entry it is.
std::optional<qint64> sampleEntryChildren(const QByteArray& handler, Bytes entry) {
    // Every sample entry starts with 6 reserved bytes and a 2-byte data reference index. A visual
    // entry adds 70 fixed bytes, so its boxes start at 78. Handlers not listed are treated as
    // having only the common part.
    constexpr qint64 kCommon = 8; // reserved, data reference index
    if (handler == "vide")
        return kCommon + 70;
    if (handler == "soun") {
        if (!entry.has(kCommon, 2))
            return std::nullopt;
        // QuickTime's sound description versions 1 and 2 are longer.
        switch (entry.u16(kCommon)) {
        case 1:
            return kCommon + 20 + 16;
        case 2:
            return kCommon + 20 + 36;
        default:
            return kCommon + 20;
        }
    }
    if (handler == "text" || handler == "sbtl")
        return kCommon + 30;
    return kCommon;
}

// The decoder configuration a sample entry of this type carries; empty for one that
// needs none of its own (timed text, MP3).
QByteArray configTypeFor(const QByteArray& entry) {
    // Maps a sample entry's four-character code to the box that must hold its decoder
    // configuration. Entries not listed need none.
    static const std::pair<const char*, const char*> kConfigs[] = {
        {"avc1", "avcC"}, {"avc3", "avcC"}, {"hvc1", "hvcC"}, {"hev1", "hvcC"}, {"dvh1", "hvcC"},
        {"dvhe", "hvcC"}, {"mp4a", "esds"}, {"mp4v", "esds"}, {"mp4s", "esds"}, {"Opus", "dOps"},
        {"fLaC", "dfLa"}, {"ac-3", "dac3"}, {"ec-3", "dec3"}, {"vp08", "vpcC"}, {"vp09", "vpcC"},
        {"av01", "av1C"}, {"alac", "alac"}};
    for (const auto& [type, config] : kConfigs)
        if (entry == type)
            return config;
    return {};
}

// The stsd body is 4 bytes of version and flags, then a 4-byte entry count. A count of 0 is
// reported as a missing description. Only the first entry is read.
bool readSampleDescription(const Box& stsd, Mp4Track& track, Fault& fault) {
    const Bytes body = stsd.body;
    if (!body.has(0, 8) || body.u32(4) == 0)
        return fault.set(QStringLiteral("track %1 has no sample description").arg(track.id));
    std::vector<Box> entries;
    if (!childBoxes(body.slice(8, body.size - 8), entries, fault, "stsd"))
        return false;
    if (entries.empty())
        return fault.set(QStringLiteral("track %1 has no sample description").arg(track.id));
    const Box& entry = entries.front();
    track.sampleEntry = entry.type;
    const QByteArray wanted = configTypeFor(entry.type);
    track.neededConfig = wanted;
    const std::optional<qint64> children = sampleEntryChildren(track.handler, entry.body);
    // When no configuration is wanted, the entry layout is unknown, or the fixed fields are longer
    // than the entry, the track keeps an empty config and configType.
    if (wanted.isEmpty() || !children || *children > entry.body.size)
        return true;
    std::vector<Box> boxes;
    // A sample entry's own boxes that cannot be walked leave the configuration missing,
    // which is what a decoder then meets.
    Fault ignored(nullptr);
    // The result is ignored on purpose. Boxes parsed before a broken one are still searched, so a
    // configuration placed ahead of the damage is still found.
    childBoxes(entry.body.slice(*children, entry.body.size - *children), boxes, ignored, "");
    if (const Box* config = findBox(boxes, wanted.constData())) {
        track.configType = config->type;
        // The configuration is copied out, so it outlives the moov buffer the views point into.
        track.config = QByteArray(reinterpret_cast<const char*>(config->body.data), int(config->body.size));
    }
    return true;
}

// A full box's entry count, checked against the room its entries take.
std::optional<quint32> entryCount(const Box& box, qint64 headerBytes, qint64 entryBytes, Fault& fault,
                                  quint32 trackId) {
    if (!box.body.has(0, headerBytes)) {
        fault.set(QStringLiteral("track %1: its %2 table is cut short")
                      .arg(trackId)
                      .arg(QString::fromLatin1(box.type)));
        return std::nullopt;
    }
    const quint32 count = box.body.u32(headerBytes - 4);
    if (!box.body.has(headerBytes, qint64(count) * entryBytes)) {
        fault.set(QStringLiteral("track %1: its %2 table holds fewer entries than it announces")
                      .arg(trackId)
                      .arg(QString::fromLatin1(box.type)));
        return std::nullopt;
    }
    return count;
}

// Only stsd is required. A missing stts, ctts, stsz/stz2, stsc or stco/co64 leaves that table
// empty for the expanders to handle.
bool readSampleTables(const std::vector<Box>& stbl, Mp4Track& track, Fault& fault) {
    const quint32 id = track.id;
    const Box* stsd = findBox(stbl, "stsd");
    if (!stsd)
        return fault.set(QStringLiteral("track %1 has no sample description").arg(id));
    if (!readSampleDescription(*stsd, track, fault))
        return false;

    if (const Box* stts = findBox(stbl, "stts")) {
        const std::optional<quint32> count = entryCount(*stts, 8, 8, fault, id);
        if (!count)
            return false;
        // Each stts entry is a pair: a sample count, then the decode-time delta those samples
        // share.
        for (quint32 i = 0; i < *count; ++i)
            track.decodeDeltas.emplace_back(stts->body.u32(8 + 8 * i), stts->body.u32(12 + 8 * i));
    }
    if (const Box* ctts = findBox(stbl, "ctts")) {
        const std::optional<quint32> count = entryCount(*ctts, 8, 8, fault, id);
        if (!count)
            return false;
        // The offsets are read as signed, so a value at or above 2^31 counts as negative, as
        // version 1 of ctts defines.
        for (quint32 i = 0; i < *count; ++i)
            track.compositionOffsets.emplace_back(ctts->body.u32(8 + 8 * i),
                                                  qint32(ctts->body.u32(12 + 8 * i)));
    }
    if (const Box* stsz = findBox(stbl, "stsz")) {
        if (!stsz->body.has(0, 12))
            return fault.set(QStringLiteral("track %1: its stsz table is cut short").arg(id));
        // The stsz body is version and flags, a constant size, then the sample count. A nonzero
        // constant size means no per-sample table follows.
        track.constantSampleSize = stsz->body.u32(4);
        track.sampleCount = stsz->body.u32(8);
        if (track.constantSampleSize == 0) {
            const std::optional<quint32> count = entryCount(*stsz, 12, 4, fault, id);
            if (!count)
                return false;
            track.sampleSizes.reserve(*count);
            for (quint32 i = 0; i < *count; ++i)
                track.sampleSizes.push_back(stsz->body.u32(12 + 4 * i));
        }
    } else if (const Box* stz2 = findBox(stbl, "stz2")) {
        if (!stz2->body.has(0, 12))
            return fault.set(QStringLiteral("track %1: its stz2 table is cut short").arg(id));
        // The field size is the last byte of the reserved word. The room check rounds bits up to
        // whole bytes: 5 samples of 4 bits need (20 + 7) / 8 = 3 bytes.
        const int bits = stz2->body.data[7];
        const quint32 count = stz2->body.u32(8);
        if ((bits != 4 && bits != 8 && bits != 16) || !stz2->body.has(12, (qint64(count) * bits + 7) / 8))
            return fault.set(QStringLiteral("track %1: its stz2 table is cut short").arg(id));
        track.sampleCount = count;
        for (quint32 i = 0; i < count; ++i) {
            const qint64 bit = qint64(i) * bits;
            const uchar* at = stz2->body.data + 12 + bit / 8;
            // With 4-bit fields, even samples take the high nibble and odd samples the low one.
            // Example: i = 1 gives bit 4, and 4 % 8 is nonzero, so it takes at[0] & 0xF.
            track.sampleSizes.push_back(bits == 16  ? quint32(at[0] << 8 | at[1])
                                        : bits == 8 ? at[0]
                                                    : (bit % 8 ? at[0] & 0xF : at[0] >> 4));
        }
    }
    // An stsc entry is 12 bytes: first chunk, samples per chunk, and a sample description index
    // that is not kept.
    if (const Box* stsc = findBox(stbl, "stsc")) {
        const std::optional<quint32> count = entryCount(*stsc, 8, 12, fault, id);
        if (!count)
            return false;
        for (quint32 i = 0; i < *count; ++i)
            track.chunkRuns.push_back({stsc->body.u32(8 + 12 * i), stsc->body.u32(12 + 12 * i)});
    }
    // co64 is consulted only when no stco exists.
    if (const Box* stco = findBox(stbl, "stco")) {
        const std::optional<quint32> count = entryCount(*stco, 8, 4, fault, id);
        if (!count)
            return false;
        for (quint32 i = 0; i < *count; ++i)
            track.chunkOffsets.push_back(stco->body.u32(8 + 4 * i));
    } else if (const Box* co64 = findBox(stbl, "co64")) {
        const std::optional<quint32> count = entryCount(*co64, 8, 8, fault, id);
        if (!count)
            return false;
        for (quint32 i = 0; i < *count; ++i)
            track.chunkOffsets.push_back(co64->body.u64(8 + 8 * i));
    }
    return true;
}

bool readTrakBox(const Box& trak, Mp4Track& track, Fault& fault) {
    std::vector<Box> boxes;
    if (!childBoxes(trak.body, boxes, fault, "trak"))
        return false;
    const Box* tkhd = findBox(boxes, "tkhd");
    if (!tkhd || !tkhd->body.has(0, 24))
        return fault.set(QStringLiteral("a track has no track header"));
    // tkhd's low 24 flag bits follow the version byte, and bit 0x1 marks the track enabled. The
    // track ID comes after the creation and modification times, which are 4 bytes each in version
    // 0 and 8 bytes each in version 1. That puts the ID at 12 or 20, and a 24-byte body covers
    // both.
    const bool v1 = tkhd->body.data[0] == 1;
    track.enabled = (tkhd->body.u32(0) & 0x1) != 0;
    track.id = tkhd->body.u32(v1 ? 20 : 12);

    if (const Box* edts = findBox(boxes, "edts")) {
        std::vector<Box> edtsBoxes;
        if (!childBoxes(edts->body, edtsBoxes, fault, "edts"))
            return false;
        if (const Box* elst = findBox(edtsBoxes, "elst")) {
            // A version 1 elst entry holds a 64-bit duration and a 64-bit media time plus a 4-byte
            // rate, 20 bytes in all. A version 0 entry uses 32-bit fields, 12 bytes in all. The
            // 32-bit media time is sign-extended so that -1, an empty edit, stays negative.
            const bool wide = elst->body.has(0, 1) && elst->body.data[0] == 1;
            const qint64 entry = wide ? 20 : 12;
            const std::optional<quint32> count = entryCount(*elst, 8, entry, fault, track.id);
            if (!count)
                return false;
            for (quint32 i = 0; i < *count; ++i) {
                const qint64 at = 8 + entry * i;
                Mp4Edit edit;
                edit.segmentDuration = wide ? qint64(elst->body.u64(at)) : qint64(elst->body.u32(at));
                edit.mediaTime =
                    wide ? qint64(elst->body.u64(at + 8)) : qint64(qint32(elst->body.u32(at + 4)));
                track.edits.push_back(edit);
            }
        }
    }

    const Box* mdia = findBox(boxes, "mdia");
    if (!mdia)
        return fault.set(QStringLiteral("track %1 has no media box").arg(track.id));
    std::vector<Box> media;
    if (!childBoxes(mdia->body, media, fault, "mdia"))
        return false;
    const Box* mdhd = findBox(media, "mdhd");
    const Box* hdlr = findBox(media, "hdlr");
    // The handler type follows hdlr's version and flags and its 4-byte pre_defined field, at
    // offset 8.
    if (!mdhd || !hdlr || !hdlr->body.has(8, 4))
        return fault.set(QStringLiteral("track %1 has no media header").arg(track.id));
    // In version 1, mdhd holds 8-byte times, putting the timescale at 20 and the 64-bit duration
    // at 24. In version 0 they sit at 12 and 16.
    const bool mdhdV1 = mdhd->body.has(0, 1) && mdhd->body.data[0] == 1;
    if (!mdhd->body.has(0, mdhdV1 ? 32 : 20))
        return fault.set(QStringLiteral("track %1 has no media header").arg(track.id));
    track.timescale = mdhd->body.u32(mdhdV1 ? 20 : 12);
    track.mediaDuration = mdhdV1 ? mdhd->body.u64(24) : mdhd->body.u32(16);
    track.handler = hdlr->body.type(8);

    const Box* minf = findBox(media, "minf");
    std::vector<Box> minfBoxes;
    // When minf exists but cannot be walked, childBoxes has already set the reason. Since Fault
    // keeps the first reason, this message appears only when minf is absent.
    if (!minf || !childBoxes(minf->body, minfBoxes, fault, "minf"))
        return fault.set(QStringLiteral("track %1 has no sample tables").arg(track.id));
    const Box* stbl = findBox(minfBoxes, "stbl");
    std::vector<Box> tables;
    if (!stbl || !childBoxes(stbl->body, tables, fault, "stbl"))
        return fault.set(QStringLiteral("track %1 has no sample tables").arg(track.id));
    return readSampleTables(tables, track, fault);
}

// An MPEG-4 descriptor's length: up to four bytes of seven bits each.
bool descriptorAt(const QByteArray& bytes, qsizetype& at, int& tag, qsizetype& length) {
    if (at >= bytes.size())
        return false;
    tag = uchar(bytes[at++]);
    length = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= bytes.size())
            return false;
        const uchar b = uchar(bytes[at++]);
        length = length << 7 | (b & 0x7F);
        if (!(b & 0x80))
            break;
    }
    return at + length <= bytes.size();
}

// An esds of AAC must hold the decoder-specific information (audio object type, rate,
// channels); other objects (MP3, MPEG-4 Visual without one) may go without.
bool esdsUsable(const QByteArray& esds) {
    // The ES descriptor (tag 0x03) starts with a 2-byte ID and a flags byte. Flag 0x80 adds a
    // 2-byte dependency ID, 0x40 a length-prefixed URL, and 0x20 a 2-byte OCR ID. The
    // DecoderConfig descriptor (tag 0x04) follows these, with the object type as its first byte
    // and 13 fixed bytes before any decoder-specific info (tag 0x05).
    qsizetype at = 4; // version and flags
    int tag = 0;
    qsizetype length = 0;
    if (!descriptorAt(esds, at, tag, length) || tag != 0x03 || length < 3)
        return false;
    const uchar flags = uchar(esds[at + 2]);
    at += 3;
    if (flags & 0x80)
        at += 2;
    if (flags & 0x40) {
        if (at >= esds.size())
            return false;
        at += 1 + uchar(esds[at]);
    }
    if (flags & 0x20)
        at += 2;
    if (!descriptorAt(esds, at, tag, length) || tag != 0x04 || length < 13)
        return false;
    const uchar objectType = uchar(esds[at]);
    at += 13;
    const bool needsSpecific = objectType == 0x40 || (objectType >= 0x66 && objectType <= 0x68);
    if (!needsSpecific)
        return true;
    return descriptorAt(esds, at, tag, length) && tag == 0x05 && length > 0;
}

} // namespace

// An empty or all-zero configuration fails. Other configuration types pass once any byte is
// nonzero.
bool decoderConfigUsable(const Mp4Track& track) {
    const QByteArray& c = track.config;
    if (c.isEmpty() || c.count('\0') == c.size())
        return false;
    if (track.configType == "avcC") {
        // avc3 may carry its parameter sets in the stream instead.
        if (c.size() < 6 || c[0] != 1)
            return false;
        // avcC must have version 1, and the low 5 bits of byte 5 count its sequence parameter
        // sets.
        return track.sampleEntry == "avc3" || (uchar(c[5]) & 0x1F) > 0;
    }
    if (track.configType == "hvcC") {
        if (c.size() < 23 || c[0] != 1)
            return false;
        // Byte 22 of hvcC is its count of parameter set arrays. hev1 and dvhe, like avc3, may
        // carry them in the stream.
        return track.sampleEntry == "hev1" || track.sampleEntry == "dvhe" || uchar(c[22]) > 0;
    }
    if (track.configType == "esds")
        return esdsUsable(c);
    return true;
}

// Walks the stsc runs over 1-based chunk numbers. A run covers chunks up to the next run's first
// chunk, and the last run covers up to the final chunk offset. Example: runs {1,2} and {3,1} over
// 4 chunks give 2, 2, 1 and 1 samples, 6 in all. Any inconsistency yields an empty vector, never a
// partial one.
std::vector<quint64> Mp4Track::sampleOffsets() const {
    std::vector<quint64> offsets;
    // Samples can only be placed when sizes are known from a table or a constant, unless there are
    // none to place.
    if (sampleCount > kMostExpandedSamples || chunkRuns.empty() ||
        (sampleSizes.empty() && constantSampleSize == 0 && sampleCount > 0))
        return offsets;
    if (!sampleSizes.empty() && sampleSizes.size() != sampleCount)
        return offsets;
    offsets.reserve(sampleCount);
    quint32 sample = 0;
    for (size_t run = 0; run < chunkRuns.size() && sample < sampleCount; ++run) {
        const quint32 first = chunkRuns[run].firstChunk;
        const quint32 last =
            run + 1 < chunkRuns.size() ? chunkRuns[run + 1].firstChunk : quint32(chunkOffsets.size()) + 1;
        if (first == 0 || last < first)
            return {};
        for (quint32 chunk = first; chunk < last && sample < sampleCount; ++chunk) {
            if (chunk > chunkOffsets.size())
                return {};
            quint64 at = chunkOffsets[chunk - 1];
            for (quint32 i = 0; i < chunkRuns[run].samplesPerChunk && sample < sampleCount; ++i) {
                offsets.push_back(at);
                at += sampleSize(sample++);
            }
        }
    }
    if (offsets.size() != sampleCount)
        return {};
    return offsets;
}

// Decode times are the running sum of the stts deltas, stopping at sampleCount. Example: the entry
// (3, 1001) gives 0, 1001, 2002. An stts covering fewer samples gives a shorter vector.
std::vector<qint64> Mp4Track::decodeTimes() const {
    std::vector<qint64> times;
    if (sampleCount > kMostExpandedSamples)
        return times;
    times.reserve(sampleCount);
    qint64 time = 0;
    for (const auto& [count, delta] : decodeDeltas)
        for (quint32 i = 0; i < count && times.size() < sampleCount; ++i) {
            times.push_back(time);
            time += delta;
        }
    return times;
}

// ctts offsets apply to samples in order. Samples beyond the ctts entries keep their decode time.
std::vector<qint64> Mp4Track::presentationTimes() const {
    std::vector<qint64> times = decodeTimes();
    size_t sample = 0;
    for (const auto& [count, offset] : compositionOffsets)
        for (quint32 i = 0; i < count && sample < times.size(); ++i)
            times[sample++] += offset;
    return times;
}

// The media time of the first non-empty edit, or 0 when every edit is empty or there are none.
qint64 Mp4Track::editStart() const {
    for (const Mp4Edit& edit : edits)
        if (edit.mediaTime >= 0)
            return edit.mediaTime;
    return 0;
}

// Sums in floating point: the tables' 64-bit fields may hold anything.
double Mp4Track::emptyEditMs(quint32 movieTimescale) const {
    // Counts only the empty edits (negative media time) that lead the list, in the movie
    // timescale. Example: one empty edit of 600 at a timescale of 600 is 1000 ms. A timescale of 0
    // gives 0.
    double empty = 0;
    for (const Mp4Edit& edit : edits) {
        if (edit.mediaTime >= 0)
            break;
        empty += double(edit.segmentDuration);
    }
    return movieTimescale ? empty * 1000.0 / movieTimescale : 0.0;
}

double Mp4Track::presentedMs(quint32 movieTimescale) const {
    // With edits, the presented length is the sum of their durations. A zero sum with a known
    // media timescale falls through to the media-based length.
    if (!edits.empty() && movieTimescale) {
        double total = 0;
        for (const Mp4Edit& edit : edits)
            total += double(edit.segmentDuration);
        // An edit of no length that shows the media from a point means "to its end", as
        // fragmented files write it.
        if (total > 0 || !timescale)
            return total * 1000.0 / movieTimescale;
    }
    if (!timescale)
        return 0.0;
    // Example: 90000 units of media at timescale 90000, starting at 0 with no empty edits, give
    // 1000 ms.
    return emptyEditMs(movieTimescale) + (double(mediaDuration) - double(editStart())) * 1000.0 / timescale;
}

std::optional<Mp4Layout> readMp4Layout(const QString& path, QString* fault) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fault(fault).set(QStringLiteral("it cannot be opened: %1").arg(file.errorString()));
        return std::nullopt;
    }
    return readMp4Layout(file, fault);
}

// Reads 16 bytes at each top-level box and seeks past its body, so only moov is loaded.
std::optional<Mp4Layout> readMp4Layout(QIODevice& file, QString* fault) {
    Fault problem(fault);
    const qint64 fileSize = file.size();
    qint64 at = 0;
    QByteArray moov;
    while (at + 8 <= fileSize) {
        file.seek(at);
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            break;
        const Bytes h{reinterpret_cast<const uchar*>(header.constData()), header.size()};
        qint64 size = h.u32(0);
        qint64 headerSize = 8;
        // If fewer than 16 bytes came back, the size stays 1 and fails size < headerSize below.
        if (size == 1 && h.has(8, 8)) {
            size = qint64(h.u64(8));
            headerSize = 16;
        } else if (size == 0) {
            size = fileSize - at;
        }
        const QByteArray type = h.type(4);
        const bool named =
            std::all_of(type.begin(), type.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
        static const QList<QByteArray> kFirstBoxes = {"ftyp", "moov", "mdat", "free", "skip",
                                                      "wide", "pnot", "uuid", "styp"};
        // Every type must be printable ASCII, and the first box must be one an MP4 or QuickTime
        // file can begin with.
        if (!named || size < headerSize || (at == 0 && !kFirstBoxes.contains(type))) {
            problem.set(at == 0
                            ? QStringLiteral("it is not an MP4 file")
                            : QStringLiteral("its boxes stop making sense %1 bytes into the file").arg(at));
            return std::nullopt;
        }
        // Media cut off at the end still play up to the cut; the check names the cut as
        // a difference of its own.
        if (at + size > fileSize && type == "mdat" && !moov.isEmpty())
            break;
        if (at + size > fileSize) {
            problem.set(QStringLiteral("it ends inside its %1 box: the file is cut short")
                            .arg(QString::fromLatin1(type)));
            return std::nullopt;
        }
        if (type == "moov") {
            if (size - headerSize > kLargestIndex) {
                problem.set(QStringLiteral("its index is larger than any film's"));
                return std::nullopt;
            }
            file.seek(at + headerSize);
            moov = file.read(size - headerSize);
            if (moov.size() != size - headerSize) {
                problem.set(QStringLiteral("its index cannot be read"));
                return std::nullopt;
            }
        }
        // A later moov box replaces one read before it.
        at += size;
    }
    if (moov.isEmpty()) {
        problem.set(QStringLiteral("it has no index (moov box)"));
        return std::nullopt;
    }
    std::vector<Box> boxes;
    const Bytes bytes{reinterpret_cast<const uchar*>(moov.constData()), moov.size()};
    if (!childBoxes(bytes, boxes, problem, "moov"))
        return std::nullopt;
    Mp4Layout layout;
    const Box* mvhd = findBox(boxes, "mvhd");
    if (!mvhd || !mvhd->body.has(0, 24)) {
        problem.set(QStringLiteral("it has no movie header"));
        return std::nullopt;
    }
    // mvhd's timescale follows its creation and modification times, at 20 in version 1 and 12 in
    // version 0. The 24-byte check covers both.
    layout.movieTimescale = mvhd->body.u32(mvhd->body.data[0] == 1 ? 20 : 12);
    for (const Box& box : boxes) {
        if (box.type != "trak")
            continue;
        Mp4Track track;
        // One unreadable track fails the whole layout.
        if (!readTrakBox(box, track, problem))
            return std::nullopt;
        layout.tracks.push_back(std::move(track));
    }
    return layout;
}

} // namespace corvane
