/*
 * Picks the track source for one input: timed text and .idx inputs are recognized from their path
 * before any content detection, and everything else goes by detectInputKind, with raw video to
 * RawVideoSource and containers to ContainerSource.
 */
#include "mux/source_factory.h"

#include "sources/container_source.h"
#include "sources/input_kind.h"
#include "sources/raw_video_source.h"
#include "text/subtitle_source.h"

namespace mp4mux {

std::unique_ptr<TrackSource> makeTrackSource(const AddArgument& argument, const TrackSettings& settings,
                                             std::string& error, AVRational videoRate) {
    const std::string ext = lowerExtension(argument.path);
    if (isTimedTextFile(argument.path))
        return makeTimedTextSource(argument, settings, videoRate);
    if (ext == ".idx")
        return makeVobSubSource(argument, settings);
    const InputKindResult kind = detectInputKind(argument.path);
    switch (kind.kind) {
    case InputKind::RawVideo:
        return std::make_unique<RawVideoSource>(argument, settings, kind.rawFormat, kind.name);
    // The only null return; the error joins the detector's name and reason so the caller can
    // report why the input was refused.
    case InputKind::Unsupported:
        error = "\"" + argument.path + "\" is " + kind.name + ": " + kind.reason;
        return nullptr;
    case InputKind::Container:
        break;
    }
    return std::make_unique<ContainerSource>(argument, settings, kind.name, containerTextConverter());
}

} // namespace mp4mux
