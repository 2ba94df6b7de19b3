#pragma once

#include "media/media_report.h"

#include <QString>

namespace corvane {

// The one-line description of an audio track shown in the track choice window:
// the nine "|  ...  |" pieces, the language first, each only when its value is present.
QString describeAudioTrack(const MediaTrack& track);

// "Track #<n>:   <description>", n counting from 1.
QString trackChoiceLabel(int n, const QString& description);

} // namespace corvane
