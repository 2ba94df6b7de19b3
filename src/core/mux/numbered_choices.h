#pragma once

#include "media/media_report.h"
#include "mux/mux_setup.h"

#include <vector>

namespace corvane {

// The choices a file's tracks of one kind offer, labelled "Track #<n>: ..." with n
// counting every track from 1. A track without an ID cannot be named in the command:
// it is left out and counted in withoutId.
std::vector<TrackChoice> numberedChoices(const std::vector<const MediaTrack*>& tracks,
                                         QString (*describe)(const MediaTrack&), int& withoutId);

} // namespace corvane
