/*
 * Sorts a container's MediaInfo text tracks into choices the mux can take and picture formats it
 * cannot, then words the refusal for a file left with no choice. checkSubtitleTracks builds the
 * check; refusal reads it afterwards and prefers the image-subtitle message when picture tracks
 * explain why no text track was found.
 */
#include "mux/subtitle_track_choice.h"

#include "media/audio_track_description.h"
#include "util/paths.h"

namespace corvane {

namespace mf = media_field;

namespace {

// Compared without case, so "pgs" matches too; any format outside this list is treated as text.
bool isImageFormat(const QString& format) {
    static const QStringList kImage{QStringLiteral("PGS"), QStringLiteral("DVB Subtitle"),
                                    QStringLiteral("VobSub"), QStringLiteral("RLE")};
    return kImage.contains(format, Qt::CaseInsensitive);
}

QString describe(const MediaTrack& track) {
    QStringList parts;
    // The language first, where the field's width never cuts it off.
    if (const std::optional<QString> language = track.value(mf::kLanguage); language && !language->isEmpty())
        parts << *language;
    // A track with no Format field is shown as "Text".
    parts << track.value(mf::kFormat).value_or(QStringLiteral("Text"));
    if (const std::optional<QString> title = track.value(mf::kTitle); title && !title->isEmpty())
        parts << *title;
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString SubtitleTrackCheck::refusal(const QString& fileName) const {
    // Any text choice means the file is accepted, whatever picture tracks it also holds.
    if (!choices.empty())
        return {};
    if (!imageFormats.isEmpty())
        return QStringLiteral(
                   "\"%1\"\n\nholds only image subtitles (%2), which cannot be stored in this MP4 as text.")
            .arg(fileName, imageFormats.join(QStringLiteral(", ")));
    return QStringLiteral(
               "\"%1\"\n\nhas 0 text subtitle streams, please open a file with at least 1 text subtitle "
               "stream.")
        .arg(fileName);
}

bool isSubtitleContainer(const QString& path) {
    static const QStringList kContainers{QStringLiteral(".mkv"),  QStringLiteral(".webm"),
                                         QStringLiteral(".mov"),  QStringLiteral(".ts"),
                                         QStringLiteral(".m2ts"), QStringLiteral(".mts")};
    return hasAcceptedExtension(path, kContainers);
}

SubtitleTrackCheck checkSubtitleTracks(const MediaReport& report) {
    SubtitleTrackCheck check;
    int n = 0;
    for (const MediaTrack* track : report.tracksOfType(QStringLiteral("Text"))) {
        const QString format = track->value(mf::kFormat).value_or(QString());
        if (isImageFormat(format)) {
            // Each picture format is listed once, in the order it is first met.
            if (!check.imageFormats.contains(format))
                check.imageFormats << format;
            continue;
        }
        bool ok = false;
        const int id = track->value(mf::kId).value_or(QString()).toInt(&ok);
        if (!ok)
            continue; // a guessed selector could take another track than the one shown
        // n counts only the tracks kept, so labels run 1, 2, ... over text tracks with an ID,
        // unlike numberedChoices, which counts every track.
        check.choices.push_back({id, trackChoiceLabel(++n, describe(*track))});
    }
    return check;
}

} // namespace corvane
