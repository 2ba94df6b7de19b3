#pragma once

#include "mux/mux_setup.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace corvane {

// One mux setup as JSON fields of plain values: paths, track IDs, titles, language
// codes, milliseconds. Read back, it forms the same command it was written from.
QJsonObject muxToJson(const MuxSetup& setup);
// nullopt with the reason when a field is missing or of the wrong type.
std::optional<MuxSetup> muxFromJson(const QJsonObject& object, QString* why = nullptr);

} // namespace corvane
