// Matroska XML chapters, the form mkvextract writes by default:
// <Chapters><EditionEntry><ChapterAtom><ChapterTimeStart>00:01:02.500000000</ChapterTimeStart>
// <ChapterDisplay><ChapterString>Name</ChapterString>...</ChapterDisplay></ChapterAtom>...

#include <algorithm>
#include <string>
#include <vector>

#include "text/matroska_chapters.h"
#include "text/text_clock.h"
#include "text/text_encoding.h"

namespace mp4mux {
namespace {

// Holds one open ChapterAtom while its children are read. startMs -1 means no ChapterTimeStart has
// been seen yet. Because hidden defaults to false and enabled to true, an atom without flag
// elements is kept.
struct Atom {
    int64_t startMs = -1;
    std::string name;
    bool haveName = false;
    bool hidden = false;
    bool enabled = true;
};

} // namespace

// Scans tags by hand instead of using a full XML parser. Text between tags collects in textRun and
// becomes the value when the matching closing tag arrives. The open stack checks nesting, and
// atoms follows the ChapterAtom nesting of the first edition.
bool parseMatroskaXmlChapters(const std::string& bytes, std::vector<ChapterEntry>& out, std::string& error) {
    out.clear();
    const std::string xml = decodeTextFile(bytes);
    std::vector<std::string> open; // element names from the root down
    std::vector<Atom> atoms;       // the chapter atoms open, innermost last
    std::string textRun;
    int editions = 0;
    bool sawChapters = false;
    size_t i = 0;
    while (i < xml.size()) {
        if (xml[i] != '<') {
            // std::min turns npos into xml.size(), so text after the last tag runs to the end.
            const size_t next = std::min(xml.find('<', i), xml.size());
            textRun += xml.substr(i, next - i);
            i = next;
            continue;
        }
        if (xml.compare(i, 4, "<!--") == 0) {
            const size_t end = xml.find("-->", i + 4);
            // A comment without "-->" swallows the rest of the document.
            i = end == std::string::npos ? xml.size() : end + 3;
            continue;
        }
        if (xml.compare(i, 9, "<![CDATA[") == 0) {
            const size_t end = xml.find("]]>", i + 9);
            textRun += xml.substr(i + 9, (end == std::string::npos ? xml.size() : end) - i - 9);
            i = end == std::string::npos ? xml.size() : end + 3;
            continue;
        }
        const size_t close = xml.find('>', i);
        if (close == std::string::npos) {
            error = "the XML ends inside a tag";
            return false;
        }
        std::string tag = xml.substr(i + 1, close - i - 1);
        i = close + 1;
        // Skips declarations such as "<?xml ...?>" and "<!DOCTYPE ...>", and also the empty tag
        // "<>".
        if (tag.empty() || tag[0] == '?' || tag[0] == '!')
            continue;
        const bool closing = tag[0] == '/';
        const bool selfClosing = !closing && tag.back() == '/';
        if (closing)
            tag.erase(0, 1);
        if (selfClosing)
            tag.pop_back();
        // The name ends at the first blank or line break, so attributes are ignored.
        const std::string name = tag.substr(0, tag.find_first_of(" \t\r\n"));
        if (!closing) {
            if (name == "Chapters")
                sawChapters = true;
            // Every EditionEntry counts, so atoms opened after the first edition are never pushed.
            // Once the first edition's atoms have closed, their elements meet an empty atoms stack
            // and are skipped.
            if (name == "EditionEntry")
                ++editions;
            // Only the first edition: further ones are other cuts of the same film.
            if (name == "ChapterAtom" && editions == 1)
                atoms.emplace_back();
            if (!selfClosing)
                open.push_back(name);
            // Because textRun is cleared at every opening tag, a parent's closing tag sees only
            // the text that follows its last child.
            textRun.clear();
            continue;
        }
        // Self-closing elements were never pushed, so they need no closing tag.
        if (open.empty() || open.back() != name) {
            error = "the XML is not well formed: </" + name + "> does not close <" +
                    (open.empty() ? std::string() : open.back()) + ">";
            return false;
        }
        open.pop_back();
        const std::string value = trimBlanks(decodeXmlEntities(textRun), " \t\r\n");
        textRun.clear();
        if (atoms.empty())
            continue;
        Atom& atom = atoms.back();
        // Fields go to atoms.back(), the innermost open atom, so a nested atom's time or name
        // never reaches its parent. A second ChapterTimeStart replaces the first.
        if (name == "ChapterTimeStart") {
            if (!parseClockTime(value, ".", atom.startMs)) {
                error = "bad chapter start time \"" + value.substr(0, 40) + "\"";
                return false;
            }
        } else if (name == "ChapterString" && !atom.haveName) {
            atom.name = value;
            atom.haveName = true;
        } else if (name == "ChapterFlagHidden") {
            // Only an exact "1" hides a chapter, and only an exact "0" disables one.
            atom.hidden = value == "1";
        } else if (name == "ChapterFlagEnabled") {
            atom.enabled = value != "0";
        } else if (name == "ChapterAtom") {
            // Checked when the atom closes, after all its children. Nested atoms without a time
            // fail here too, even though they would be dropped.
            if (atom.startMs < 0) {
                error = "a chapter without a start time";
                return false;
            }
            // Chapters inside a chapter are its parts, which mkvextract's simple form and
            // FFmpeg leave out; listed beside their parent they would read as chapters of
            // their own, often at the parent's very time.
            if (!atom.hidden && atom.enabled && atoms.size() == 1)
                out.push_back(ChapterEntry{atom.startMs, atom.name});
            atoms.pop_back();
        }
    }
    // Checked after the scan, so empty input or well-formed XML without a <Chapters> element still
    // fails.
    if (!sawChapters) {
        error = "not a Matroska chapter file: no <Chapters> element";
        return false;
    }
    if (!open.empty()) {
        error = "the XML ends before </" + open.back() + ">";
        return false;
    }
    // A stable sort keeps document order among chapters with the same start time.
    std::stable_sort(out.begin(), out.end(),
                     [](const ChapterEntry& a, const ChapterEntry& b) { return a.startMs < b.startMs; });
    return true;
}

} // namespace mp4mux
