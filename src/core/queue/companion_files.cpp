#include "queue/companion_files.h"

#include "mux/input_kinds.h"
#include "util/paths.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

namespace {
QString samePathForm(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
} // namespace

std::vector<Sidecar> companionFilesToOffer(const VideoSidecars& found, const QStringList& held) {
    QStringList given;
    for (const QString& path : held)
        given << samePathForm(path);
    std::vector<Sidecar> offered;
    for (const Sidecar& sidecar : found.sidecars) {
        if (sidecar.kind == SidecarKind::Chapter ||
            hasAcceptedExtension(sidecar.path, acceptedExtensions(InputKind::Video)) ||
            given.contains(samePathForm(sidecar.path)))
            continue;
        offered.push_back(sidecar);
    }
    return offered;
}

QString companionQuestion(const std::vector<Sidecar>& offered, const std::optional<QString>& cover) {
    QStringList named;
    for (const Sidecar& sidecar : offered) {
        const QString name = QFileInfo(sidecar.path).fileName();
        named << (sidecar.language ? QStringLiteral("%1 (%2)").arg(name, sidecar.language->name) : name);
    }
    if (cover)
        named << QStringLiteral("%1 (cover)").arg(QFileInfo(*cover).fileName());
    return QStringLiteral("Also add: %1?").arg(named.join(QStringLiteral(", ")));
}

std::optional<QString> coverAmong(const QString& videoPath, const QStringList& fileNames) {
    const QFileInfo video(videoPath);
    const QString stem = video.completeBaseName();
    for (const QString& base : {stem, QStringLiteral("cover"), QStringLiteral("folder")})
        for (const char* extension : {".jpg", ".jpeg", ".png"})
            for (const QString& name : fileNames)
                if (name.compare(base + QLatin1String(extension), Qt::CaseInsensitive) == 0)
                    return video.dir().filePath(name);
    return std::nullopt;
}

std::optional<QString> coverBeside(const QString& videoPath) {
    return coverAmong(videoPath, QFileInfo(videoPath).dir().entryList(QDir::Files));
}

} // namespace corvane
