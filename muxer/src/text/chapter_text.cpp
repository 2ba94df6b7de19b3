// The OGG chapter text form, as mkvextract and MP4Box write it and mkvmerge reads it.

#include "text/text_clock.h"
#include "text/text_encoding.h"
#include "text/text_tracks.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace mp4mux {
namespace {

// Upper-cases only the line's letters, so word must be given in upper case. The result is false
// when the line ends before word does.
bool startsWithNoCase(const std::string& s, size_t pos, const char* word) {
    for (size_t i = 0; word[i]; ++i) {
        if (pos + i >= s.size())
            return false;
        char c = s[pos + i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i])
            return false;
    }
    return true;
}

bool digitsOnly(const std::string& s) {
    // Nine digits at most keeps every field below 10^9, so hours times 3,600,000 stays far inside
    // int64. An empty field is rejected here.
    return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

// The value of a field digitsOnly accepted.
int64_t fieldValue(const std::string& s) {
    uint64_t v = 0;
    parseUnsigned(s, 10, v);
    return int64_t(v);
}

// The chapter time forms people's files hold: "hh:mm:ss.mmm" and its relatives,
// "h:m:s" with one-digit fields, a fraction after ".", "," or ":" ("00:1:58:00"), and
// "mm:ss". A fraction after ":" counts frames where the chapters come with a frame
// rate, as in MP4Box; otherwise, like the others, it is a decimal fraction.
bool parseChapterTime(const std::string& text, double fps, int64_t& ms) {
    std::vector<std::string> fields;
    size_t pos = 0;
    // Splits at every ":" and keeps empty fields, so "1::2" gives three fields and then fails on
    // the empty one.
    while (true) {
        const size_t colon = text.find(':', pos);
        fields.push_back(text.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos));
        if (colon == std::string::npos)
            break;
        pos = colon + 1;
    }
    // Accepts "mm:ss", "h:m:s" and "h:m:s:ff". Text without a colon gives one field and fails, and
    // so do five fields or more.
    if (fields.size() < 2 || fields.size() > 4)
        return false;
    std::string fraction;
    bool hasFraction = false;
    bool frames = false;
    if (fields.size() == 4) {
        fraction = fields.back();
        fields.pop_back();
        hasFraction = true;
        frames = fps > 0;
    } else {
        std::string& last = fields.back();
        // With two or three fields, a "." or "," in the last field splits off a decimal fraction,
        // so "1:02.5" becomes fields "1" and "02" with fraction "5".
        const size_t mark = last.find_first_of(".,");
        if (mark != std::string::npos) {
            fraction = last.substr(mark + 1);
            last.resize(mark);
            hasFraction = true;
        }
    }
    // A leading hour of 0 is added, so from here fields always holds hours, minutes and seconds.
    // This also holds after the four-field case popped its fraction.
    if (fields.size() == 2)
        fields.insert(fields.begin(), "0");
    for (const std::string& f : fields)
        if (!digitsOnly(f))
            return false;
    if (hasFraction && !digitsOnly(fraction))
        return false;
    const int64_t h = fieldValue(fields[0]);
    const int64_t m = fieldValue(fields[1]);
    const int64_t s = fieldValue(fields[2]);
    // Minutes and seconds take at most two digits and stay below 60. Hours are limited only by
    // digitsOnly.
    if (fields[1].size() > 2 || fields[2].size() > 2 || m > 59 || s > 59)
        return false;
    int64_t part = 0;
    if (frames) {
        // Frames are converted to milliseconds and rounded. For example, "00:1:58:12" at fps 24
        // gives 12*1000/24 = 500 ms.
        part = std::llround(double(fieldValue(fraction)) * 1000.0 / fps);
    } else {
        // Only the first three fraction digits count, padded with zeros: "5" gives 500 and "12345"
        // gives 123, with the extra digits dropped rather than rounded.
        for (size_t i = 0; i < 3; ++i)
            part = part * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    }
    // For example, "1:02:03.25" gives ((1*60+2)*60+3)*1000+250 = 3723250.
    ms = ((h * 60 + m) * 60 + s) * 1000 + part;
    return true;
}

} // namespace

// Each chapter is a "CHAPTERnn=time" line, optionally followed on any later line by
// "CHAPTERnnNAME=". Entries keep the file order of their time lines and are not sorted. On
// failure, error holds the line number, and out keeps the entries read before the bad line.
bool parseOggChapters(const std::string& text, std::vector<ChapterEntry>& out, std::string& error,
                      double fps) {
    out.clear();
    const std::string decoded = decodeTextFile(text);
    struct Slot {
        size_t index = 0;
        bool named = false;
    };
    // Numbers need not be consecutive or ascending. The map links a NAME line to the entry of its
    // time line and catches repeated chapters and repeated names.
    std::map<long, Slot> byNumber; // chapter number -> its entry
    size_t lineNo = 0;
    size_t pos = 0;
    // "<=" also processes a last line that has no newline. A trailing "\n" yields one empty final
    // line, which is skipped as blank. Empty input therefore succeeds with no chapters.
    while (pos <= decoded.size()) {
        size_t end = decoded.find('\n', pos);
        if (end == std::string::npos)
            end = decoded.size();
        const std::string line = decoded.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        if (trimBlanks(line).empty())
            continue;

        size_t p = line.find_first_not_of(" \t");
        if (!startsWithNoCase(line, p, "CHAPTER")) {
            error = where + "not a chapter line: \"" + lineExcerpt(line) + "\"";
            return false;
        }
        // 7 is the length of "CHAPTER".
        p += 7;
        const size_t digitsStart = p;
        while (p < line.size() && line[p] >= '0' && line[p] <= '9')
            ++p;
        const size_t digits = p - digitsStart;
        // Allows one to six digits, so the number fits a long. "CHAPTER=" with no number fails
        // here.
        if (digits == 0 || digits > 6) {
            error = where + "expected a chapter number after CHAPTER: \"" + lineExcerpt(line) + "\"";
            return false;
        }
        const std::string numberText = line.substr(digitsStart, digits);
        // Leading zeros are ignored, so "CHAPTER01" and "CHAPTER1" are the same chapter and
        // together are reported as given twice.
        const long number = long(fieldValue(numberText));

        if (startsWithNoCase(line, p, "NAME=")) {
            auto it = byNumber.find(number);
            if (it == byNumber.end()) {
                error = where + "name of chapter " + numberText + " comes before its time";
                return false;
            }
            if (it->second.named) {
                error = where + "chapter " + numberText + " is named twice";
                return false;
            }
            // Everything after the first "=" belongs to the name, "=" signs included.
            out[it->second.index].name = line.substr(p + 5);
            it->second.named = true;
        } else if (p < line.size() && line[p] == '=') {
            int64_t ms = 0;
            const std::string time = trimBlanks(line.substr(p + 1));
            if (!parseChapterTime(time, fps, ms)) {
                error = where + "chapter " + numberText + " has no valid time (hh:mm:ss.mmm): \"" +
                        lineExcerpt(time) + "\"";
                return false;
            }
            // The duplicate check runs after the time is parsed, so a repeated line with a bad
            // time reports the time error.
            if (byNumber.count(number)) {
                error = where + "chapter " + numberText + " is given twice";
                return false;
            }
            // The index is taken before push_back, so it points at the entry appended next.
            byNumber[number] = Slot{out.size(), false};
            out.push_back(ChapterEntry{ms, {}});
        } else {
            error = where + "expected \"=\" or \"NAME=\" after CHAPTER" + numberText + ": \"" +
                    lineExcerpt(line) + "\"";
            return false;
        }
    }
    return true;
}

std::string formatOggChapters(const std::vector<ChapterEntry>& chapters) {
    std::string out;
    for (size_t i = 0; i < chapters.size(); ++i) {
        char number[24];
        // Numbers come from list position, not from the numbers in any source file. At least two
        // digits are written: 1 gives "01" and 100 gives "100".
        std::snprintf(number, sizeof number, "%02zu", i + 1);
        std::string name = chapters[i].name;
        // A line break inside a name would start a line the reader cannot take.
        for (char& c : name)
            if (c == '\n' || c == '\r')
                c = ' ';
        out += "CHAPTER" + std::string(number) + "=" + formatClockTime(chapters[i].startMs) + "\n";
        out += "CHAPTER" + std::string(number) + "NAME=" + name + "\n";
    }
    return out;
}

} // namespace mp4mux
