/*
 * Reads a MediaInfo report for what a video input offers: the choosable video tracks, one track
 * looked up by ID, and whether the file holds chapters worth importing. Labels come from
 * describeVideoTrack in both the single- and multi-track cases; chapter detection tells real
 * chapter menus from a transport stream's program table by their time-stamped keys.
 */
#include "mux/video_track_choice.h"

#include "media/audio_track_description.h"
#include "mux/numbered_choices.h"

#include <QRegularExpression>

namespace corvane {

namespace mf = media_field;

namespace {

const QString kVideoType = QStringLiteral("Video");

QString describeVideoTrack(const MediaTrack& track) {
    QStringList parts;
    // The language first, where the field's width never cuts it off.
    if (const std::optional<QString> language = track.value(mf::kLanguage); language && !language->isEmpty())
        parts << *language;
    // A track without a Format field is shown as "Video".
    parts << track.value(mf::kFormat).value_or(QStringLiteral("Video"));
    const std::optional<QString> width = track.value(QStringLiteral("Width"));
    const std::optional<QString> height = track.value(QStringLiteral("Height"));
    // The size appears only when both dimensions are known, as in "1920x1080".
    if (width && height)
        parts << QStringLiteral("%1x%2").arg(*width, *height);
    if (const std::optional<QString> rate = track.value(mf::kFrameRate); rate && !rate->isEmpty())
        parts << QStringLiteral("%1 fps").arg(*rate);
    if (const std::optional<QString> title = track.value(mf::kTitle); title && !title->isEmpty())
        parts << *title;
    return parts.join(QStringLiteral(", "));
}

// Transport streams as MediaInfo names them: broadcast MPEG-TS and Blu-ray's BDAV
// (M2TS/MTS).
bool isTransportStream(const MediaReport& report) {
    const MediaTrack* general = report.general();
    const QString format = general ? general->value(mf::kFormat).value_or(QString()) : QString();
    return format == QLatin1String("MPEG-TS") || format == QLatin1String("BDAV");
}

bool listsChapterTimes(const MediaTrack& menu) {
    // Matches keys such as "00:01:30.500": one or more hour digits, two-digit minutes and seconds,
    // then a fraction.
    static const QRegularExpression entry(QStringLiteral("^\\d+:\\d\\d:\\d\\d\\.\\d+$"));
    for (auto it = menu.values.cbegin(); it != menu.values.cend(); ++it)
        if (entry.match(it.key()).hasMatch())
            return true;
    return false;
}

} // namespace

VideoTrackCheck checkVideoTracks(const MediaReport& report) {
    VideoTrackCheck check;
    const std::vector<const MediaTrack*> tracks = report.tracksOfType(kVideoType);
    // The single-track case bypasses numberedChoices, so tracksWithoutId stays 0 even when that
    // track has no ID.
    if (tracks.size() == 1) {
        check.choices = {
            {tracks.front()->id().value_or(1), trackChoiceLabel(1, describeVideoTrack(*tracks.front()))}};
        return check;
    }
    check.choices = numberedChoices(tracks, describeVideoTrack, check.tracksWithoutId);
    return check;
}

const MediaTrack* videoTrackOf(const MediaReport& report, int id) {
    const std::vector<const MediaTrack*> tracks = report.tracksOfType(kVideoType);
    for (const MediaTrack* track : tracks)
        if (track->id() == id)
            return track;
    return tracks.size() == 1 ? tracks.front() : nullptr;
}

bool holdsChapters(const MediaReport& report) {
    const MediaTrack* general = report.general();
    const std::optional<QString> menus = general ? general->value(mf::kMenuCount) : std::nullopt;
    // A missing, empty or "0" menu count means the file has no menu at all.
    if (!menus || menus->isEmpty() || *menus == QLatin1String("0"))
        return false;
    // Outside transport streams any menu is taken as chapters without looking at its entries.
    if (!isTransportStream(report))
        return true;
    for (const MediaTrack* menu : report.tracksOfType(QStringLiteral("Menu")))
        if (listsChapterTimes(*menu))
            return true;
    return false;
}

} // namespace corvane
