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

QString companionQuestion(const std::vector<Sidecar>& offered) {
    QStringList named;
    for (const Sidecar& sidecar : offered) {
        const QString name = QFileInfo(sidecar.path).fileName();
        named << (sidecar.language ? QStringLiteral("%1 (%2)").arg(name, sidecar.language->name) : name);
    }
    return QStringLiteral("Also add: %1?").arg(named.join(QStringLiteral(", ")));
}

} // namespace corvane
