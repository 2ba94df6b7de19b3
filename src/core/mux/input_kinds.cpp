#include "mux/input_kinds.h"

#include "util/paths.h"

namespace corvane {

const QStringList& acceptedExtensions(InputKind kind) {
    static const QStringList video{QStringLiteral(".avi"),  QStringLiteral(".mp4"),  QStringLiteral(".m1v"),
                                   QStringLiteral(".m2v"),  QStringLiteral(".m4v"),  QStringLiteral(".264"),
                                   QStringLiteral(".h264"), QStringLiteral(".hevc"), QStringLiteral(".h265")};
    static const QStringList audio{QStringLiteral(".ac3"),  QStringLiteral(".aac"), QStringLiteral(".mp4"),
                                   QStringLiteral(".m4a"),  QStringLiteral(".mp2"), QStringLiteral(".mp3"),
                                   QStringLiteral(".opus"), QStringLiteral(".ogg")};
    static const QStringList subtitle{QStringLiteral(".srt"), QStringLiteral(".idx"),
                                      QStringLiteral(".ttxt")};
    static const QStringList chapter{QStringLiteral(".txt")};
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
    return chapter;
}

bool acceptsFile(InputKind kind, const QString& path) {
    return hasAcceptedExtension(path, acceptedExtensions(kind));
}

DropPlan planDrop(const QStringList& paths,
                  const std::function<std::optional<MediaReport>(const QString&)>& inspect) {
    const auto isVideo = [&](const QString& path) {
        if (!acceptsFile(InputKind::Video, path))
            return false;
        if (!acceptsFile(InputKind::Audio, path))
            return true;
        const std::optional<MediaReport> report = inspect(path);
        return !report || !report->tracksOfType(QStringLiteral("Video")).empty();
    };
    DropPlan plan;
    QStringList rest = paths;
    for (int i = 0; i < rest.size(); ++i) {
        if (isVideo(rest[i])) {
            plan.video = rest.takeAt(i);
            break;
        }
    }
    for (const QString& path : rest) {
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
