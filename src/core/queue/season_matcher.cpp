#include "queue/season_matcher.h"

#include "language/language_table.h"
#include "util/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace corvane {

namespace {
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

std::optional<NamedLanguage> languageFromNamePart(const QString& part) {
    const QString lower = part.trimmed().toLower();
    if (lower.size() == 2) {
        if (!std::all_of(lower.begin(), lower.end(), [](QChar c) { return c >= u'a' && c <= u'z'; }))
            return std::nullopt;
        const QLocale::Language language = QLocale::codeToLanguage(lower, QLocale::ISO639Part1);
        if (language == QLocale::AnyLanguage || language == QLocale::C)
            return std::nullopt;
        if (auto found = rowOfCode(QLocale::languageToCode(language, QLocale::ISO639Part2B)))
            return found;
        return rowOfCode(QLocale::languageToCode(language, QLocale::ISO639Part2T));
    }
    if (lower.size() == 3)
        if (auto found = rowOfCode(lower))
            return found;
    if (lower.size() > 3) {
        for (const LanguageRow& row : LanguageTable::rows())
            if (!row.name.isEmpty() && row.name.compare(part.trimmed(), Qt::CaseInsensitive) == 0)
                return NamedLanguage{row.code, row.name};
    }
    return std::nullopt;
}

std::vector<Sidecar> VideoSidecars::ofKind(SidecarKind kind) const {
    std::vector<Sidecar> out;
    for (const Sidecar& sidecar : sidecars)
        if (sidecar.kind == kind)
            out.push_back(sidecar);
    return out;
}

VideoSidecars matchSidecars(const QString& videoPath, const QStringList& fileNames, const SidecarKinds& kinds,
                            const QStringList& exclude) {
    const QFileInfo video(videoPath);
    const QString folder = video.path();
    const QString prefix = baseNameWithoutLastExtension(video.fileName()) + QLatin1Char('.');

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
        if (name == video.fileName() || !name.startsWith(prefix) || exclude.contains(name))
            continue;
        // What lies between the stem and the extension: nothing, or dot-separated tags.
        const QString rest = name.mid(prefix.size());
        const qsizetype lastDot = rest.lastIndexOf(QLatin1Char('.'));
        const QString middle = lastDot < 0 ? QString() : rest.left(lastDot);
        const QString path = joinedPath(folder, name);
        if (hasAcceptedExtension(name, kinds.chapter)) {
            if (middle.isEmpty())
                plainChapters = Sidecar{path, SidecarKind::Chapter, std::nullopt};
            else if (middle.compare(QLatin1String("chapters"), Qt::CaseInsensitive) == 0)
                namedChapters = Sidecar{path, SidecarKind::Chapter, std::nullopt};
            continue;
        }
        const bool isAudio = hasAcceptedExtension(name, kinds.audio);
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
    result.sidecars = std::move(audio);
    result.sidecars.insert(result.sidecars.end(), subtitles.begin(), subtitles.end());
    if (plainChapters)
        result.sidecars.push_back(*plainChapters);
    else if (namedChapters)
        result.sidecars.push_back(*namedChapters);
    return result;
}

VideoSidecars findSidecars(const QString& videoPath, const SidecarKinds& kinds, const QStringList& exclude) {
    const QFileInfo video(videoPath);
    const QStringList names = video.dir().entryList(QDir::Files | QDir::Hidden | QDir::Readable, QDir::Name);
    return matchSidecars(videoPath, names, kinds, exclude);
}

} // namespace corvane
