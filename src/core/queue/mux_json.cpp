#include "queue/mux_json.h"

namespace corvane {

QJsonObject muxToJson(const MuxSetup& setup) {
    QJsonObject object;
    if (setup.videoInput)
        object.insert(QStringLiteral("video"), *setup.videoInput);
    return object;
}

std::optional<MuxSetup> muxFromJson(const QJsonObject& object, QString* why) {
    MuxSetup setup;
    if (!object.value(QStringLiteral("video")).isString()) {
        if (why)
            *why = QStringLiteral("no video");
        return std::nullopt;
    }
    setup.videoInput = object.value(QStringLiteral("video")).toString();
    return setup;
}

} // namespace corvane
