/*
 * Decides which frame takes a file by its extension and, for names two frames share, by reading
 * it. acceptedExtensions holds one list per kind, and acceptsFile and isRawVideoStream match a
 * path against such a list. isVideoFile settles names both the video and audio lists hold by
 * checking for a video track. planDrop uses it to pick the drop's single video, then sends every
 * other file to the first of audio, subtitle and chapter that accepts it.
 */
#include "mux/input_kinds.h"

#include "util/paths.h"

namespace corvane {

const QStringList& acceptedExtensions(InputKind kind) {
    // Container files people bring (Matroska, WebM, QuickTime, transport streams) go
    // to every frame whose kind of track they hold; the muxer takes the chosen track.
    static const QStringList video{QStringLiteral(".avi"),  QStringLiteral(".mp4"),  QStringLiteral(".m1v"),
                                   QStringLiteral(".m2v"),  QStringLiteral(".m4v"),  QStringLiteral(".264"),
                                   QStringLiteral(".h264"), QStringLiteral(".hevc"), QStringLiteral(".h265"),
                                   QStringLiteral(".mkv"),  QStringLiteral(".webm"), QStringLiteral(".mov"),
                                   QStringLiteral(".ts"),   QStringLiteral(".m2ts"), QStringLiteral(".mts")};
    // ".mp4" and the containers are in both the video and the audio lists, which is what makes
    // isVideoFile read such files instead of deciding by name.
    static const QStringList audio{QStringLiteral(".ac3"),  QStringLiteral(".aac"),  QStringLiteral(".mp4"),
                                   QStringLiteral(".m4a"),  QStringLiteral(".mp2"),  QStringLiteral(".mp3"),
                                   QStringLiteral(".opus"), QStringLiteral(".ogg"),  QStringLiteral(".mka"),
                                   QStringLiteral(".flac"), QStringLiteral(".eac3"), QStringLiteral(".ec3"),
                                   QStringLiteral(".mkv"),  QStringLiteral(".webm"), QStringLiteral(".mov"),
                                   QStringLiteral(".ts"),   QStringLiteral(".m2ts"), QStringLiteral(".mts")};
    static const QStringList subtitle{QStringLiteral(".srt"), QStringLiteral(".idx"), QStringLiteral(".ttxt"),
                                      QStringLiteral(".ass"), QStringLiteral(".ssa"), QStringLiteral(".vtt"),
                                      QStringLiteral(".sub"), QStringLiteral(".mkv"), QStringLiteral(".webm"),
                                      QStringLiteral(".mov"), QStringLiteral(".ts"),  QStringLiteral(".m2ts"),
                                      QStringLiteral(".mts")};
    static const QStringList chapter{QStringLiteral(".txt"), QStringLiteral(".xml")};
    switch (kind) {
    case InputKind::Video:
        return video;
    case InputKind::Audio:
        return audio;
    case InputKind::Subtitle:
        return subtitle;
    case InputKind::Chapter:
        return chapter;
    }
    // This is reached only for a value outside the four enumerators; the chapter list is returned
    // so the function still yields a valid reference.
    return chapter;
}

bool acceptsFile(InputKind kind, const QString& path) {
    return hasAcceptedExtension(path, acceptedExtensions(kind));
}

bool isRawVideoStream(const QString& path) {
    // Every raw stream name the muxer reads as one, not only those the video frame offers:
    // a setup from the queue file may name any of them.
    static const QStringList raw{QStringLiteral(".264"), QStringLiteral(".h264"), QStringLiteral(".avc"),
                                 QStringLiteral(".26l"), QStringLiteral(".jsv"),  QStringLiteral(".h265"),
                                 QStringLiteral(".265"), QStringLiteral(".hevc"), QStringLiteral(".hvc"),
                                 QStringLiteral(".m1v"), QStringLiteral(".m2v")};
    return hasAcceptedExtension(path, raw);
}

bool isVideoFile(const QString& path,
                 const std::function<std::optional<MediaReport>(const QString&)>& inspect) {
    // A name no video list holds is never a video, and inspect is not called.
    if (!acceptsFile(InputKind::Video, path))
        return false;
    // A name only the video list holds (".avi", ".h264") is a video without being read.
    if (!acceptsFile(InputKind::Audio, path))
        return true;
    const std::optional<MediaReport> report = inspect(path);
    // A shared name that cannot be read goes to the video frame. One that reads but has no Video
    // track goes to audio.
    return !report || !report->tracksOfType(QStringLiteral("Video")).empty();
}

DropPlan planDrop(const QStringList& paths,
                  const std::function<std::optional<MediaReport>(const QString&)>& inspect) {
    const auto isVideo = [&](const QString& path) { return isVideoFile(path, inspect); };
    DropPlan plan;
    QStringList rest = paths;
    // Only the first video is taken, and breaking right after takeAt keeps the index valid. For
    // example, with "a.mkv", "b.mkv" and "c.srt", where both .mkv files hold video, a.mkv becomes
    // the video and b.mkv lands in audio.
    for (int i = 0; i < rest.size(); ++i) {
        if (isVideo(rest[i])) {
            plan.video = rest.takeAt(i);
            break;
        }
    }
    for (const QString& path : rest) {
        // The order of these tests matters: a container that both audio and subtitle accept goes
        // to audio. ".txt" and ".xml" go to chapters, and anything else is refused.
        if (acceptsFile(InputKind::Audio, path))
            plan.audio << path;
        else if (acceptsFile(InputKind::Subtitle, path))
            plan.subtitles << path;
        else if (acceptsFile(InputKind::Chapter, path))
            plan.chapters << path;
        else
            plan.refused << path;
    }
    return plan;
}

} // namespace corvane
