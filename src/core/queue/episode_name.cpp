#include "queue/episode_name.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace corvane {

namespace {
// Dots and underscores stand for spaces in such names; a trailing " -" goes.
QString showFromNamePart(QString part) {
    part.replace(QLatin1Char('.'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    static const QRegularExpression trailing(QStringLiteral("[\\s\\-\\[\\(]+$"));
    return part.remove(trailing).simplified();
}
} // namespace

std::optional<EpisodeName> episodeFromName(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(.*?)(?:^|[\\s._\\-\\[(])(?:[Ss](\\d{1,3})[\\s._\\-]*[Ee](\\d{1,4})|(\\d{1,2})[xX](\\d{1,4}))"
        "(?!\\d)"));
    const QRegularExpressionMatch match = pattern.match(QFileInfo(fileName).completeBaseName());
    if (!match.hasMatch())
        return std::nullopt;
    EpisodeName name;
    name.show = showFromNamePart(match.captured(1));
    const bool sxe = !match.captured(2).isEmpty();
    name.season = (sxe ? match.captured(2) : match.captured(4)).toInt();
    name.episode = (sxe ? match.captured(3) : match.captured(5)).toInt();
    return name;
}

LibraryTags withEpisodeTags(LibraryTags tags, const QString& videoPath) {
    const std::optional<EpisodeName> name = episodeFromName(QFileInfo(videoPath).fileName());
    if (!name)
        return tags;
    // A show the tags already name (a preset's) wins over the name's spelling of it.
    QString show = tags.show.isEmpty() ? name->show : tags.show;
    if (show.isEmpty()) {
        // The names alone: the folders need not exist, as in a queued job's setup.
        QFileInfo folder(QFileInfo(videoPath).path());
        static const QRegularExpression seasonFolder(
            QStringLiteral("^(season|series|staffel|saison)\\s*\\d+$"),
            QRegularExpression::CaseInsensitiveOption);
        if (seasonFolder.match(folder.fileName()).hasMatch())
            folder = QFileInfo(folder.path());
        show = showFromNamePart(folder.fileName());
    }
    if (!show.isEmpty())
        tags.show = show;
    tags.season = name->season;
    tags.episode = name->episode;
    return tags;
}

} // namespace corvane
