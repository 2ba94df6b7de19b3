/*
 * Sorts the files of a drop or batch through one caching reader. DropReader keeps each path's
 * report, or nullopt, so sortDrop can read every file first in the drop's order and then count
 * videos and plan without reading again. seasonVideos orders a batch's videos and finds the files
 * beside each. sharedFilesQuestion and companionsOffered decide which of the main window's files
 * or the folder's files a job takes.
 */
#include "mux/drop_intake.h"

#include "media/content_sniff.h"
#include "queue/companion_files.h"
#include "queue/season_setup.h"

#include <QFileInfo>
#include <algorithm>

namespace corvane {

std::optional<MediaReport> DropReader::operator()(const QString& path) {
    // Cached entries include nullopt for text and for files that failed to read, so a path reaches
    // read_ at most once.
    const auto known = reports_.constFind(path);
    if (known != reports_.constEnd())
        return *known;
    // Text is sniffed from the file's head before read_ is ever called; the path is then cached as
    // unreadable and marked in text_.
    if (looksLikeText(readHead(path))) {
        text_.insert(path);
        return *reports_.insert(path, std::nullopt);
    }
    return *reports_.insert(path, read_(path));
}

bool DropReader::isVideo(const QString& path) {
    // isVideoFile treats an unreadable file under a shared name as a video, and text reads as
    // nullopt, so without the isText check a subtitle saved as ".mp4" would count as a video.
    return isVideoFile(path, [this](const QString& file) { return (*this)(file); }) && !isText(path);
}

SortedDrop sortDrop(const QStringList& paths, DropReader& reader, const QStringList& leftOut) {
    const auto inspect = [&reader](const QString& path) { return reader(path); };
    // This pass only reads: isVideoFile calls inspect just for names both the video and the audio
    // frame take. The reader appends to the caller's leftOut while reading, so by the copy below
    // that list holds every file given up.
    for (const QString& path : paths)
        (void)isVideoFile(path, inspect);
    SortedDrop sorted;
    sorted.leftOut = leftOut;
    for (const QString& path : paths)
        if (!leftOut.contains(path))
            sorted.kept << path;
    // Two kept videos or more make a season, and no plan is formed. For example, two ".mkv" files
    // that each hold a video track are a season, while one ".mkv" with an ".srt" is planned as a
    // single job.
    sorted.season = std::count_if(sorted.kept.begin(), sorted.kept.end(),
                                  [&reader](const QString& path) { return reader.isVideo(path); }) >= 2;
    if (!sorted.season)
        sorted.plan = planDrop(sorted.kept, inspect);
    return sorted;
}

std::vector<VideoSidecars> seasonVideos(const QStringList& paths, DropReader& reader,
                                        const QStringList& knownOutputs) {
    QStringList videos;
    for (const QString& path : paths)
        if (!isProgramOutput(path, knownOutputs) && !videos.contains(path) && reader.isVideo(path))
            videos << path;
    // By name, then by the whole path: one order for one season, whatever the dialog gave.
    std::stable_sort(videos.begin(), videos.end(), [](const QString& a, const QString& b) {
        const QString nameA = QFileInfo(a).fileName();
        const QString nameB = QFileInfo(b).fileName();
        // Differing names order by name alone, so "E2.mkv" in one folder precedes "E10.mkv" in
        // another. Only equal names, such as two "E1.mkv" from different folders, fall back to the
        // whole path.
        if (naturalLess(nameA, nameB) || naturalLess(nameB, nameA))
            return naturalLess(nameA, nameB);
        return naturalLess(a, b);
    });
    QStringList names;
    for (const QString& video : videos)
        names << QFileInfo(video).fileName();
    std::vector<VideoSidecars> found;
    for (const QString& video : videos)
        found.push_back(findSidecars(video, frameSidecarKinds(), names, knownOutputs));
    return found;
}

std::optional<QString> sharedFilesQuestion(const MuxSetup& base, const std::vector<MuxSetup>& jobs) {
    const auto unmatched = std::count_if(jobs.begin(), jobs.end(), hasNoTracksOfItsOwn);
    const bool baseHasFiles = std::any_of(base.audioTracks.begin(), base.audioTracks.end(),
                                          [](const auto& t) { return t.input; }) ||
                              std::any_of(base.subtitleTracks.begin(), base.subtitleTracks.end(),
                                          [](const auto& t) { return t.input; }) ||
                              base.chapterInput;
    // There is nothing to ask when every job has tracks of its own, or when the main window holds
    // no audio, subtitle or chapter file.
    if (unmatched == 0 || !baseHasFiles)
        return std::nullopt;
    // With unmatched 1 the text reads "1 of the videos has no ... of its own ... Queue it"; with 3
    // it reads "have", "their", "them".
    const bool one = unmatched == 1;
    return QStringLiteral(
               "%1 of the videos %2 no audio, subtitle or chapter track of %3 own.\n\nQueue %4 with the "
               "audio, subtitle and chapter files of the main window?")
        .arg(unmatched)
        .arg(one ? QStringLiteral("has") : QStringLiteral("have"),
             one ? QStringLiteral("its") : QStringLiteral("their"),
             one ? QStringLiteral("it") : QStringLiteral("them"));
}

std::vector<Sidecar> companionsOffered(const MuxSetup& setup, const QString& video, const QStringList& given,
                                       const QStringList& knownOutputs) {
    if (setup.videoInput != video)
        return {};
    // The drop's own files and every file a track already uses are passed as held, so none of them
    // is offered again.
    QStringList held = given;
    for (const AudioTrackSetup& track : setup.audioTracks)
        if (track.input)
            held << *track.input;
    for (const SubtitleTrackSetup& track : setup.subtitleTracks)
        if (track.input)
            held << *track.input;
    return companionFilesToOffer(findSidecars(video, frameSidecarKinds(), {}, knownOutputs), held);
}

} // namespace corvane
