// VobSub: the .idx index (header, language, timestamps and file positions) and the .sub
// file beside it, an MPEG program stream whose private stream 1 packets carry the DVD
// subpictures (SPUs) of sub-stream 0x20 + index.

#include "common/text_file.h"
#include "text/text_encoding.h"
#include "text/text_tracks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mp4mux {
namespace {

// Shown when neither the subpicture nor a later one says when the last one ends.
constexpr int64_t kLastSubpictureMs = 5000;
// How far past a subpicture's first packet its remaining packets may lie.
constexpr size_t kMaxScan = 1024 * 1024;

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// "HH:MM:SS:mmm", optionally signed (the "delay:" line).
bool parseIdxTime(const std::string& text, int64_t& ms) {
    std::string t = trimBlanks(text);
    int sign = 1;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        sign = t[0] == '-' ? -1 : 1;
        t.erase(0, 1);
    }
    unsigned h = 0, m = 0, s = 0, f = 0;
    char tail = 0;
    if (std::sscanf(t.c_str(), "%u:%u:%u:%u%c", &h, &m, &s, &f, &tail) != 4 || h > 100000 || m > 59 ||
        s > 59 || f > 999)
        return false;
    ms = sign * ((((int64_t)h * 60 + m) * 60 + s) * 1000 + f);
    return true;
}

unsigned be16(const std::string& d, size_t pos) {
    return static_cast<uint8_t>(d[pos]) << 8 | static_cast<uint8_t>(d[pos + 1]);
}

// Collects the subpicture that starts in the pack at `pos`.
bool readSubpicture(const std::string& sub, size_t pos, int subStream, std::vector<uint8_t>& spu,
                    std::string& error) {
    spu.clear();
    size_t expected = 0;
    const size_t limit = std::min(sub.size(), pos + kMaxScan);
    while (pos + 4 <= limit) {
        if (sub[pos] != 0 || sub[pos + 1] != 0 || sub[pos + 2] != 1) {
            ++pos; // lost sync: look for the next start code
            continue;
        }
        const auto code = static_cast<uint8_t>(sub[pos + 3]);
        if (code == 0xBA) { // pack header, MPEG-2 or MPEG-1
            if (pos + 14 > sub.size())
                break;
            if ((static_cast<uint8_t>(sub[pos + 4]) & 0xC0) == 0x40)
                pos += 14 + (static_cast<uint8_t>(sub[pos + 13]) & 7);
            else
                pos += 12;
            continue;
        }
        if (code == 0xB9) { // program end
            pos += 4;
            continue;
        }
        if (code < 0xBB || pos + 6 > sub.size()) {
            ++pos;
            continue;
        }
        const size_t length = be16(sub, pos + 4);
        const size_t packetEnd = pos + 6 + length;
        if (packetEnd > sub.size())
            break;
        if (code == 0xBD && length > 0) {
            size_t p = pos + 6;
            if ((static_cast<uint8_t>(sub[p]) & 0xC0) == 0x80) { // MPEG-2 PES header
                if (p + 3 > packetEnd)
                    break;
                p += 3 + static_cast<uint8_t>(sub[p + 2]);
            } else { // MPEG-1: stuffing, buffer size, time stamps
                while (p < packetEnd && static_cast<uint8_t>(sub[p]) == 0xFF)
                    ++p;
                if (p < packetEnd && (static_cast<uint8_t>(sub[p]) & 0xC0) == 0x40)
                    p += 2;
                if (p < packetEnd) {
                    const auto b = static_cast<uint8_t>(sub[p]);
                    p += (b & 0xF0) == 0x20 ? 5 : (b & 0xF0) == 0x30 ? 10 : 1;
                }
            }
            if (p < packetEnd && static_cast<uint8_t>(sub[p]) == subStream) {
                spu.insert(spu.end(), sub.begin() + p + 1, sub.begin() + packetEnd);
                if (expected == 0 && spu.size() >= 2) {
                    expected = be16(std::string(spu.begin(), spu.begin() + 2), 0);
                    if (expected < 4) {
                        error = "broken subpicture (size " + std::to_string(expected) + ")";
                        return false;
                    }
                }
                if (expected != 0 && spu.size() >= expected) {
                    spu.resize(expected);
                    return true;
                }
            }
        }
        pos = packetEnd;
    }
    error = "subpicture cut short or missing";
    return false;
}

// When the subpicture's own control sequences stop showing it, in milliseconds after
// its time stamp; -1 when none does.
int64_t stopDisplayMs(const std::vector<uint8_t>& spu) {
    const size_t size = spu.size();
    if (size < 4)
        return -1;
    size_t offset = spu[2] << 8 | spu[3];
    for (int guard = 0; guard < 256 && offset + 4 <= size; ++guard) {
        const unsigned date = spu[offset] << 8 | spu[offset + 1];
        const size_t next = spu[offset + 2] << 8 | spu[offset + 3];
        size_t p = offset + 4;
        bool end = false;
        while (p < size && !end) {
            switch (spu[p++]) {
            case 0x00: // forced start
            case 0x01: // start display
                break;
            case 0x02: // stop display: the date counts 1024 ticks of a 90 kHz clock
                return static_cast<int64_t>(date) * 1024 / 90;
            case 0x03: // palette
            case 0x04: // alpha
                p += 2;
                break;
            case 0x05: // coordinates
                p += 6;
                break;
            case 0x06: // field offsets
                p += 4;
                break;
            case 0x07: // colour/contrast change: its own length follows
                if (p + 2 > size)
                    return -1;
                p += spu[p] << 8 | spu[p + 1];
                break;
            default: // 0xFF ends the sequence; anything unknown ends it too
                end = true;
                break;
            }
        }
        if (next == offset || next < offset)
            break;
        offset = next;
    }
    return -1;
}

std::string subPathFor(const std::string& idxPath) {
    const size_t slash = idxPath.find_last_of("/\\");
    const size_t dot = idxPath.find_last_of('.');
    const std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                                 ? idxPath.substr(0, dot)
                                 : idxPath;
    std::error_code ec;
    for (const char* ext : {".sub", ".SUB", ".Sub"})
        if (std::filesystem::exists(pathFromUtf8(stem + ext), ec))
            return stem + ext;
    return stem + ".sub";
}

struct IndexEntry {
    int64_t timeMs;
    uint64_t filepos;
};

} // namespace

bool readVobSub(const std::string& idxPath, VobSubTrack& out, std::string& error) {
    out = VobSubTrack{};
    std::string bytes;
    if (!readWholeFile(idxPath, bytes, error, 64u * 1024 * 1024))
        return false;
    const std::string text = decodeTextFile(bytes);

    std::vector<IndexEntry> entries;
    int index = -1;
    int64_t delayMs = 0;
    bool inHeader = true;
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimBlanks(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        const std::string where = "line " + std::to_string(lineNo) + " of the .idx: ";
        if (line.empty() || line[0] == '#')
            continue;
        if (startsWith(line, "id:")) {
            if (index >= 0)
                break; // only the first stream is taken
            inHeader = false;
            const std::string lang = trimBlanks(line.substr(3, line.find(',') - 3));
            if (lang.size() == 2 && lang != "--")
                out.language = lang;
            const size_t at = line.find("index:");
            index = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
            if (index < 0 || index > 31) {
                error = where + "stream index out of range";
                return false;
            }
            continue;
        }
        if (inHeader) {
            // FFmpeg's vobsub demuxer hands the decoder the header lines before the first
            // stream, without comments, blank lines and "langidx:"; the same goes here.
            if (!startsWith(line, "langidx:"))
                out.idxHeader += line + "\n";
            int w = 0, h = 0;
            if (startsWith(line, "size:") && std::sscanf(line.c_str() + 5, "%dx%d", &w, &h) == 2 && w > 0 &&
                h > 0 && w <= 4096 && h <= 4096) {
                out.width = w;
                out.height = h;
            }
            continue;
        }
        if (startsWith(line, "delay:")) {
            if (!parseIdxTime(line.substr(6), delayMs)) {
                error = where + "malformed delay";
                return false;
            }
        } else if (startsWith(line, "timestamp:")) {
            const size_t comma = line.find(',');
            const size_t at = line.find("filepos:");
            int64_t ms = 0;
            unsigned long long filepos = 0;
            char tail = 0;
            if (comma == std::string::npos || at == std::string::npos ||
                !parseIdxTime(line.substr(10, comma - 10), ms) ||
                std::sscanf(line.c_str() + at + 8, " %llx%c", &filepos, &tail) != 1) {
                error = where + "malformed timestamp line";
                return false;
            }
            entries.push_back(IndexEntry{std::max<int64_t>(0, ms + delayMs), filepos});
        }
    }
    if (index < 0) {
        error = "the .idx names no subtitle stream (no \"id:\" line)";
        return false;
    }

    const std::string subPath = subPathFor(idxPath);
    std::string sub;
    if (!readWholeFile(subPath, sub, error, uintmax_t(4) * 1024 * 1024 * 1024))
        return false;

    std::stable_sort(entries.begin(), entries.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return a.timeMs < b.timeMs; });
    for (size_t k = 0; k < entries.size(); ++k) {
        VobSubPacket packet;
        packet.startMs = entries[k].timeMs;
        if (entries[k].filepos >= sub.size() ||
            !readSubpicture(sub, static_cast<size_t>(entries[k].filepos), 0x20 + index, packet.data, error)) {
            char at[32];
            std::snprintf(at, sizeof at, "%09llx", static_cast<unsigned long long>(entries[k].filepos));
            error = "\"" + subPath + "\" at position " + at + ": " +
                    (entries[k].filepos >= sub.size() ? std::string("past the end of the file") : error);
            return false;
        }
        const int64_t stop = stopDisplayMs(packet.data);
        const bool hasNext = k + 1 < entries.size();
        const int64_t untilNext = hasNext ? entries[k + 1].timeMs - packet.startMs : -1;
        if (stop > 0)
            // Never past the next subpicture: samples of one track must not overlap.
            packet.durationMs = hasNext ? std::min(stop, untilNext) : stop;
        else
            packet.durationMs = hasNext ? untilNext : kLastSubpictureMs;
        out.packets.push_back(std::move(packet));
    }
    return true;
}

} // namespace mp4mux
