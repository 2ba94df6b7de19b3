#include "mux/mux_command.h"

#include "mux/input_kinds.h"
#include "util/paths.h"

#include <QFileInfo>

#include <algorithm>

namespace corvane {

namespace {
const QChar kDq = QLatin1Char('"');

// One "-add" argument in both forms. The shown text is derived from the argument
// value by quoting, so the two can never drift apart.
CommandPart addPart(const QString& value) {
    CommandPart part;
    part.view = QStringLiteral(" -add ") + kDq + value + kDq;
    part.arguments = {QStringLiteral("-add"), value};
    return part;
}

QString idOption(int trackId) {
    return QStringLiteral(":ID=") + QString::number(trackId);
}

QString disableOption(bool disabled) {
    return disabled ? QStringLiteral(":disable") : QString();
}

// MP4Box's form of a forced subtitle track: the timed text display flags saying that
// some and all of its cues are forced, as players read them.
QString forcedOption(bool forced) {
    return forced ? QStringLiteral(":txtflags=0xC0000000") : QString();
}

// Whether the track at index is to be written disabled: its kind has more than one
// track with a file and it is not the default one. A kind with a single track is
// written as it always was, without the option.
template <typename Track> bool disabledAt(const std::vector<Track>& tracks, size_t index) {
    const auto present = std::count_if(tracks.begin(), tracks.end(), [](const Track& t) { return t.input; });
    return present > 1 && tracks[index].input && int(index) != defaultTrackIndex(tracks, true);
}
} // namespace

QString failureName(const CommandFailure& failure) {
    switch (failure.kind) {
    case CommandPartKind::Video:
        return QStringLiteral("video");
    case CommandPartKind::Audio:
        return QStringLiteral("audio #%1").arg(failure.track);
    case CommandPartKind::Subtitle:
        // The first subtitle keeps the name it had when there was only one.
        return failure.track == 1 ? QStringLiteral("subtitle")
                                  : QStringLiteral("subtitle #%1").arg(failure.track);
    case CommandPartKind::Chapter:
        return QStringLiteral("chapter");
    }
    return {};
}

std::optional<QString> fpsOption(const MuxSetup& setup) {
    if (setup.videoFrameRate)
        return QStringLiteral(":fps=") + setup.videoFrameRate->text();
    // A container times its video itself; only a raw stream cannot go without a rate,
    // and chapters without a video have nothing to be timed against.
    if (!setup.videoInput || isRawVideoStream(*setup.videoInput))
        return std::nullopt;
    return QString();
}

std::optional<CommandPart> videoPart(const MuxSetup& setup) {
    const std::optional<QString> fps = fpsOption(setup);
    if (!setup.videoInput || !fps)
        return std::nullopt;
    return addPart(*setup.videoInput + QLatin1Char('#') + QString::number(setup.videoTrackId.value_or(1)) +
                   titleOption(setup.videoTitle) + QStringLiteral(":lang=") + setup.videoLanguageCode + *fps +
                   dolbyFragment(setup.dolbyProfile) + idOption(1));
}

std::optional<CommandPart> audioPart(const AudioTrackSetup& track, int trackId, bool disabled) {
    if (!track.input)
        return CommandPart{};
    // Choices left from an earlier audio file are used as they stand; only a missing
    // choice (no track check has ever run) fails.
    const TrackChoice* chosen = track.chosen();
    if (!chosen)
        return std::nullopt;
    return addPart(*track.input + QLatin1Char('#') + QString::number(chosen->id) + titleOption(track.title) +
                   QStringLiteral(":delay=") + QString::number(track.delayMs) + QStringLiteral(":lang=") +
                   track.languageCode + idOption(trackId) + disableOption(disabled));
}

std::optional<CommandPart> subtitlePart(const SubtitleTrackSetup& track, int trackId, bool disabled) {
    if (!track.input)
        return CommandPart{};
    return addPart(*track.input + QLatin1Char('#') + QString::number(track.trackId) +
                   titleOption(track.title) + QStringLiteral(":lang=") + track.languageCode +
                   idOption(trackId) + disableOption(disabled) + forcedOption(track.forced));
}

std::optional<CommandPart> chapterPart(const MuxSetup& setup) {
    if (!setup.chapterInput)
        return CommandPart{};
    const std::optional<QString> fps = fpsOption(setup);
    if (!fps)
        return std::nullopt;
    return addPart(*setup.chapterInput + *fps);
}

QString MuxCommand::runForm() const {
    return kDq + viewForm + kDq;
}

MuxCommand MuxCommand::form(const QString& toolPath, const MuxSetup& setup) {
    MuxCommand command;
    std::vector<CommandPart> parts;
    const auto take = [&](std::optional<CommandPart> part, CommandFailure failure) {
        if (part)
            parts.push_back(std::move(*part));
        else
            command.failures.push_back(failure);
    };
    // Every part is formed even after a failure, so each missing input is reported.
    // Track IDs count on from the video's 1 over the tracks that are present, audio
    // before subtitles.
    take(videoPart(setup), CommandPartKind::Video);
    int nextId = 2;
    for (size_t i = 0; i < setup.audioTracks.size(); ++i) {
        const AudioTrackSetup& track = setup.audioTracks[i];
        take(audioPart(track, nextId, disabledAt(setup.audioTracks, i)),
             {CommandPartKind::Audio, int(i) + 1});
        if (track.input)
            ++nextId;
    }
    // Without audio the subtitle keeps ID 3, as it always had.
    nextId = std::max(nextId, 3);
    for (size_t i = 0; i < setup.subtitleTracks.size(); ++i) {
        const SubtitleTrackSetup& track = setup.subtitleTracks[i];
        take(subtitlePart(track, nextId, disabledAt(setup.subtitleTracks, i)),
             {CommandPartKind::Subtitle, int(i) + 1});
        if (track.input)
            ++nextId;
    }
    take(chapterPart(setup), CommandPartKind::Chapter);
    if (!command.ok())
        return command; // nothing to show or run

    command.viewForm = toolPath;
    command.program = toolProgram(toolPath);
    for (const CommandPart& part : parts) {
        command.viewForm += part.view;
        command.arguments += part.arguments;
    }
    // The file's tags, one argument: shown quoted as the "-add" values are.
    if (const QString itags = itagsValue(setup.tags); !itags.isEmpty()) {
        command.viewForm += QStringLiteral(" -itags ") + kDq + itags + kDq;
        command.arguments += {QStringLiteral("-itags"), itags};
    }
    command.viewForm += QStringLiteral(" -new ") + QString(kDq + setup.lastOutput + kDq);
    command.arguments += {QStringLiteral("-new"), setup.lastOutput};
    return command;
}

int totalProgressSegments(const MuxSetup& setup) {
    int total = 2;
    for (const AudioTrackSetup& track : setup.audioTracks)
        total += track.input ? 1 : 0;
    for (const SubtitleTrackSetup& track : setup.subtitleTracks)
        total += track.input ? 1 : 0;
    return total;
}

} // namespace corvane

namespace corvane {

std::vector<double> progressStageWeights(const MuxSetup& setup,
                                         const std::function<qint64(const QString&)>& sizeOf) {
    // A byte an import looks through costs one read; a byte the writing takes costs a
    // read and a write.
    constexpr double kScanCost = 1.0;
    constexpr double kWriteCost = 2.0;
    std::vector<double> weights;
    QStringList read;
    double readBytes = 0.0;
    const auto readOnce = [&](const QString& path) {
        if (read.contains(path))
            return;
        read << path;
        readBytes += double(std::max<qint64>(sizeOf(path), 0));
    };
    const auto stage = [&](const std::optional<QString>& input, bool looksThrough) {
        if (!input)
            return;
        readOnce(*input);
        weights.push_back(looksThrough ? kScanCost * double(std::max<qint64>(sizeOf(*input), 0)) : 0.0);
    };
    static const QStringList kLookedThrough{QStringLiteral(".avi")};
    stage(setup.videoInput, setup.videoInput && (isRawVideoStream(*setup.videoInput) ||
                                                 hasAcceptedExtension(*setup.videoInput, kLookedThrough)));
    for (const AudioTrackSetup& track : setup.audioTracks)
        if (track.input)
            stage(track.input, false);
    for (const SubtitleTrackSetup& track : setup.subtitleTracks)
        if (track.input)
            stage(track.input, true);
    if (!setup.videoInput)
        weights.insert(weights.begin(), 0.0);
    weights.push_back(kWriteCost * readBytes);
    return weights;
}

std::vector<double> progressStageWeights(const MuxSetup& setup) {
    return progressStageWeights(setup, [](const QString& path) { return QFileInfo(path).size(); });
}

} // namespace corvane
