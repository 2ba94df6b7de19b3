#pragma once

#include "mux/library_tags.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace corvane {

// The tags of a job or a preset as a JSON object: only what is set, each under its own
// name ("title", "show", "season", "episode", "year", "genre", "description", "cover").
QJsonObject tagsToJson(const LibraryTags& tags);

// The tags back. A value of the wrong kind, a number out of range or a text the muxer
// would cut is refused with the reason; an absent key leaves its tag unset.
bool tagsFromJson(const QJsonValue& value, LibraryTags& out, QString& why);

} // namespace corvane
