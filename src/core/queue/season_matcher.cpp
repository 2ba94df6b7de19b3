/*
 * Finds the audio, subtitle and chapter files that sit beside a video and share its name stem, and
 * reads a language from the dot-separated tags of a file name. matchSidecars sorts the given
 * names, drops the video itself, excluded names and the program's own outputs, sorts each
 * remaining name by its ending into audio, subtitle or chapter, and takes the language from the
 * first tag languageFromNamePart accepts. languageFromNamePart reduces a BCP 47 tag to its primary
 * subtag, maps two-letter codes through QLocale to the table's rows, looks three-letter codes up
 * directly or keeps them as local-use codes, and matches longer parts against the table's English
 * names. findSidecars only supplies the folder's listing.
 */
#include "queue/season_matcher.h"

#include "language/language_table.h"
#include "util/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace corvane {

namespace {
// A code the table lacks as given is tried again in the form bibliographicLanguageCode returns, so
// either three-letter form can reach the same row.
std::optional<NamedLanguage> rowOfCode(const QString& code) {
    if (code.isEmpty())
        return std::nullopt;
    std::optional<int> position = LanguageTable::positionOf(code);
    if (!position)
        position = LanguageTable::positionOf(bibliographicLanguageCode(code));
    // Position 0 is the empty name: "und" names no language.
    if (!position || *position == 0)
        return std::nullopt;
    const LanguageRow& row = LanguageTable::rows()[static_cast<size_t>(*position)];
    return NamedLanguage{row.code, row.name};
}

QString joinedPath(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}
} // namespace

namespace {
bool isAsciiLetters(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

// A code ISO 639-2 leaves to local use ("qaa" for an original language, say): no
// table can name it, and it means something to whoever chose it.
bool isLocalUseCode(const QString& lower) {
    // "qaa" through "qtz": a "q", a second letter from a to t, and any third lowercase letter. The
    // text must already be lowercased: "QAA" is refused.
    return lower.size() == 3 && lower[0] == u'q' && lower[1] >= u'a' && lower[1] <= u't' &&
           isAsciiLetters(lower);
}

// The primary language of a BCP 47 tag ("pt" of "pt-BR"); empty when the text is no
// such tag. Every subtag after it is one to eight letters or digits.
QString primaryLanguageSubtag(const QString& lower) {
    // Hyphen and underscore both split, so "en_us" and "en-us" give ["en", "us"]. A lone "en" has
    // fewer than two subtags and returns empty, left to the plain-code paths of the caller.
    const QStringList subtags = lower.split(QRegularExpression(QStringLiteral("[-_]")));
    if (subtags.size() < 2 || (subtags.front().size() != 2 && subtags.front().size() != 3) ||
        !isAsciiLetters(subtags.front()))
        return {};
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString& subtag = subtags[i];
        if (subtag.isEmpty() || subtag.size() > 8 || !std::all_of(subtag.begin(), subtag.end(), [](QChar c) {
                return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
            }))
            return {};
    }
    return subtags.front();
}
} // namespace

std::optional<NamedLanguage> languageFromNamePart(const QString& part) {
    const QString lower = part.trimmed().toLower();
    // The primary subtag is two or three letters with no separator, so the recursive call finds no
    // tag in it and ends after one step: "pt-br" becomes "pt", then the row of Portuguese.
    if (const QString primary = primaryLanguageSubtag(lower); !primary.isEmpty())
        return languageFromNamePart(primary);
    if (lower.size() == 2) {
        if (!isAsciiLetters(lower))
            return std::nullopt;
        // "en" gives QLocale::English; AnyLanguage and C stand for no real language and are
        // refused.
        const QLocale::Language language = QLocale::codeToLanguage(lower, QLocale::ISO639Part1);
        if (language == QLocale::AnyLanguage || language == QLocale::C)
            return std::nullopt;
        // The bibliographic code is tried first, as the table holds that form; the terminology
        // code only when the table lacks the first.
        if (auto found = rowOfCode(QLocale::languageToCode(language, QLocale::ISO639Part2B)))
            return found;
        return rowOfCode(QLocale::languageToCode(language, QLocale::ISO639Part2T));
    }
    // A three-letter part that is neither in the table nor a local-use code falls through to
    // nullopt, as does any part of one letter.
    if (lower.size() == 3) {
        if (auto found = rowOfCode(lower))
            return found;
        if (isLocalUseCode(lower))
            return NamedLanguage{lower, lower};
    }
    // Compared with the trimmed part, not the lowercased one; the comparison ignores case, so both
    // give the same result. The table's empty name is skipped.
    if (lower.size() > 3) {
        for (const LanguageRow& row : LanguageTable::rows())
            if (!row.name.isEmpty() && row.name.compare(part.trimmed(), Qt::CaseInsensitive) == 0)
                return NamedLanguage{row.code, row.name};
    }
    return std::nullopt;
}

std::optional<NamedLanguage> languageFromFileName(const QString& path, const QString& videoPath) {
    const QString name = QFileInfo(path).fileName();
    const QString middle = baseNameWithoutLastExtension(name);
    // A file named after the video looks only at the tags after the stem, left to right:
    // "Show.en.srt" beside "Show.mp4" gives middle "Show.en" and the single tag "en". When none
    // names a language, the stem's own parts are not tried.
    if (!videoPath.isEmpty()) {
        const QString prefix =
            baseNameWithoutLastExtension(QFileInfo(videoPath).fileName()) + QLatin1Char('.');
        if (middle.startsWith(prefix)) {
            for (const QString& tag : middle.mid(prefix.size()).split(QLatin1Char('.'), Qt::SkipEmptyParts))
                if (auto language = languageFromNamePart(tag))
                    return language;
            return std::nullopt;
        }
    }
    // Nearest the extension first: "Mr. Ro.en.srt" is English, whatever "Ro" may be.
    const QStringList parts = middle.split(QLatin1Char('.'));
    // The loop stops at index 1, so the first part is never read: "Mr. Ro.en.srt" gives ["Mr", "
    // Ro", "en"], and "en" answers first.
    for (qsizetype i = parts.size() - 1; i >= 1; --i)
        if (auto language = languageFromNamePart(parts[i]))
            return language;
    return std::nullopt;
}

bool isProgramOutput(const QString& path, const QStringList& knownOutputs) {
    if (QFileInfo(path).fileName().endsWith(QLatin1String(".muxed_output.mp4"), Qt::CaseInsensitive))
        return true;
    // Both sides are made absolute and cleaned, so "a/./b.mp4" and "a/b.mp4" match; the comparison
    // keeps case.
    const QString same = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return std::any_of(knownOutputs.begin(), knownOutputs.end(), [&same](const QString& output) {
        return QDir::cleanPath(QFileInfo(output).absoluteFilePath()) == same;
    });
}

// Characters compare one by one after case folding, by code unit and not by locale; where both
// strings hold a digit, the whole runs of digits compare as numbers. "E2" against "E10": "E" is
// equal, then the runs "2" and "10" differ in length, so "E2" comes first.
bool naturalLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Runs of digits compare by value: leading zeros skipped, then length, then digits.
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            qsizetype startA = i;
            qsizetype startB = j;
            // At least one digit is always kept, so "000" compares as "0".
            while (startA + 1 < endA && a[startA] == u'0')
                ++startA;
            while (startB + 1 < endB && b[startB] == u'0')
                ++startB;
            const QStringView runA = QStringView(a).mid(startA, endA - startA);
            const QStringView runB = QStringView(b).mid(startB, endB - startB);
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (const int order = runA.compare(runB); order != 0)
                return order < 0;
            i = endA;
            j = endB;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // When one string has run out and the other has not, the shorter comes first: "E1" before
    // "E1a".
    if ((i < a.size()) != (j < b.size()))
        return j < b.size();
    // Equal but for case or leading zeros: one fixed order all the same.
    return a < b;
}

std::vector<Sidecar> VideoSidecars::ofKind(SidecarKind kind) const {
    std::vector<Sidecar> out;
    for (const Sidecar& sidecar : sidecars)
        if (sidecar.kind == kind)
            out.push_back(sidecar);
    return out;
}

VideoSidecars matchSidecars(const QString& videoPath, const QStringList& fileNames, const SidecarKinds& kinds,
                            const QStringList& exclude, const QStringList& knownOutputs) {
    const QFileInfo video(videoPath);
    const QString folder = video.path();
    const QString prefix = baseNameWithoutLastExtension(video.fileName()) + QLatin1Char('.');

    // A case-insensitive comparison without locale; the order of each kind in the result follows
    // it.
    QStringList names = fileNames;
    // The same order on every system, whatever its locale.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    VideoSidecars result;
    result.video = videoPath;
    std::vector<Sidecar> audio;
    std::vector<Sidecar> subtitles;
    std::optional<Sidecar> plainChapters;
    std::optional<Sidecar> namedChapters;
    for (const QString& name : names) {
        // The prefix carries the dot, so "Show2.srt" is not taken for "Show.mp4". Names in exclude
        // must match exactly.
        if (name == video.fileName() || !name.startsWith(prefix) || exclude.contains(name))
            continue;
        // What lies between the stem and the extension: nothing, or dot-separated tags.
        const QString rest = name.mid(prefix.size());
        // "en.forced.srt" gives middle "en.forced"; "srt" has no dot and gives an empty middle,
        // the plain "<stem>.<ext>" form.
        const qsizetype lastDot = rest.lastIndexOf(QLatin1Char('.'));
        const QString middle = lastDot < 0 ? QString() : rest.left(lastDot);
        const QString path = joinedPath(folder, name);
        // An earlier output of this video would come back as its own audio track.
        if (isProgramOutput(path, knownOutputs))
            continue;
        // Chapter endings are tested first, and a chapter file with any other middle
        // ("Show.en.txt") is dropped, not taken as a subtitle.
        if (hasAcceptedExtension(name, kinds.chapter)) {
            if (middle.isEmpty())
                plainChapters = Sidecar{path, SidecarKind::Chapter, std::nullopt};
            else if (middle.compare(QLatin1String("chapters"), Qt::CaseInsensitive) == 0)
                namedChapters = Sidecar{path, SidecarKind::Chapter, std::nullopt};
            continue;
        }
        const bool isAudio = hasAcceptedExtension(name, kinds.audio);
        // An ending in both lists counts as audio.
        const bool isSubtitle = !isAudio && hasAcceptedExtension(name, kinds.subtitle);
        if (!isAudio && !isSubtitle)
            continue;
        Sidecar sidecar{path, isAudio ? SidecarKind::Audio : SidecarKind::Subtitle, std::nullopt};
        const QStringList tags = middle.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        for (const QString& tag : tags) {
            if ((sidecar.language = languageFromNamePart(tag)))
                break;
        }
        (isAudio ? audio : subtitles).push_back(std::move(sidecar));
    }
    // Audio, then subtitles, then at most one chapter file, the plain one preferred over
    // "<stem>.chapters".
    result.sidecars = std::move(audio);
    result.sidecars.insert(result.sidecars.end(), subtitles.begin(), subtitles.end());
    if (plainChapters)
        result.sidecars.push_back(*plainChapters);
    else if (namedChapters)
        result.sidecars.push_back(*namedChapters);
    return result;
}

VideoSidecars findSidecars(const QString& videoPath, const SidecarKinds& kinds, const QStringList& exclude,
                           const QStringList& knownOutputs) {
    const QFileInfo video(videoPath);
    // Hidden files are listed too, but only readable ones; matchSidecars sorts the names again
    // anyway.
    const QStringList names = video.dir().entryList(QDir::Files | QDir::Hidden | QDir::Readable, QDir::Name);
    return matchSidecars(videoPath, names, kinds, exclude, knownOutputs);
}

} // namespace corvane
