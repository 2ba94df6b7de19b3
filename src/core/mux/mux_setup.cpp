/*
 * Provides the value logic behind a mux setup: the Dolby Vision profiles with their display names
 * and "-add" option fragments, and a check that refuses a title holding one of the muxer's option
 * keys. It also builds the title option text, picks the chosen audio track, and compares setups
 * field by field so that changes can be spotted. Setting a default output places the file beside
 * the video. Each function works only on its arguments or the setup and sends no notice.
 */
#include "mux/mux_setup.h"

#include "util/paths.h"

#include "common/add_option_keys.h"

#include <QFileInfo>
#include <algorithm>

namespace corvane {

namespace {
// The option keys the muxer knows in an "-add" value, from its own list.
const QStringList& optionKeys() {
    // Built once, on first use, from the muxer's key table; later calls return the same list.
    static const QStringList keys = [] {
        QStringList texts;
        for (const mp4mux::AddOptionKey& key : mp4mux::kAddOptionKeys)
            texts << QString::fromLatin1(key.text);
        return texts;
    }();
    return keys;
}
} // namespace

const std::vector<DolbyProfileEntry>& dolbyProfiles() {
    // Lookups scan this table in order; None maps to an empty fragment, so no option is appended
    // for it.
    static const std::vector<DolbyProfileEntry> profiles = {
        {DolbyVisionProfile::None, QStringLiteral("None"), QString()},
        {DolbyVisionProfile::Profile5, QStringLiteral("Profile 5"), QStringLiteral(":dv-profile=5:hdr=none")},
        {DolbyVisionProfile::Profile81, QStringLiteral("Profile 8.1"),
         QStringLiteral(":dv-profile=8.hdr10:hdr=none")},
        {DolbyVisionProfile::Profile82, QStringLiteral("Profile 8.2"),
         QStringLiteral(":dv-profile=8.bt709:hdr=none")},
    };
    return profiles;
}

QString dolbyName(DolbyVisionProfile profile) {
    for (const DolbyProfileEntry& entry : dolbyProfiles())
        if (entry.profile == profile)
            return entry.name;
    // A profile absent from the table gives an empty name.
    return {};
}

QString dolbyFragment(DolbyVisionProfile profile) {
    for (const DolbyProfileEntry& entry : dolbyProfiles())
        if (entry.profile == profile)
            return entry.fragment;
    // An unknown profile gives an empty fragment, the same as None.
    return {};
}

std::optional<QString> titleRefusal(const QString& title) {
    // Keys are tried in table order and the first one found is named in the message; contains()
    // matches case-sensitively here.
    for (const QString& key : optionKeys())
        if (title.contains(key))
            return QStringLiteral("A title cannot contain \"%1\": MP4Box would read the rest as an option.")
                .arg(key);
    return std::nullopt;
}

QString titleOption(const std::optional<QString>& title) {
    if (!title)
        return {};
    // Surrounding spaces are dropped: "  Commentary " gives ":name=Commentary", and an empty title
    // still gives ":name=".
    return QStringLiteral(":name=") + title->trimmed();
}

const TrackChoice* AudioTrackSetup::chosen() const {
    // With no chosen ID, or with one not among the current choices, the result is nullptr.
    if (!chosenId)
        return nullptr;
    const auto it = std::find_if(choices.begin(), choices.end(),
                                 [this](const TrackChoice& choice) { return choice.id == *chosenId; });
    return it == choices.end() ? nullptr : &*it;
}

void AudioTrackSetup::offerChoices(std::vector<TrackChoice> offered) {
    choices = std::move(offered);
    // The first offered track becomes the chosen one; an empty offer leaves nothing chosen.
    chosenId = choices.empty() ? std::nullopt : std::optional<int>(choices.front().id);
}

bool AudioTrackSetup::operator==(const AudioTrackSetup& other) const {
    // Every field takes part, so MuxDocument::editTrack notices an edit to any of them.
    return input == other.input && choices == other.choices && chosenId == other.chosenId &&
           title == other.title && languageCode == other.languageCode && delayMs == other.delayMs &&
           defaultTrack == other.defaultTrack;
}

bool SubtitleTrackSetup::operator==(const SubtitleTrackSetup& other) const {
    return input == other.input && trackId == other.trackId && title == other.title &&
           languageCode == other.languageCode && defaultTrack == other.defaultTrack && forced == other.forced;
}

void MuxSetup::setDefaultOutput(const QString& videoPath) {
    const QFileInfo info(videoPath);
    defaultOutputFolder = info.path();
    defaultOutputName = baseNameWithoutLastExtension(info.fileName()) + QStringLiteral(".muxed_output");

    // Join with one separator: a root folder ("C:/", "/") already ends with one.
    QString joined = defaultOutputFolder;
    if (!joined.endsWith(QLatin1Char('/')) && !joined.endsWith(QLatin1Char('\\')))
        joined += QLatin1Char('/');
    joined += defaultOutputName + QStringLiteral(".mp4");

    output = normalisedPath(joined);
    lastOutput = *output;
}

void MuxSetup::chooseOutput(const QString& path) {
    // The output is kept exactly as given while lastOutput holds its normalised form, whereas
    // setDefaultOutput normalises both.
    output = path;
    lastOutput = normalisedPath(path);
}

bool MuxSetup::hasInputs() const {
    const auto audio = std::any_of(audioTracks.begin(), audioTracks.end(),
                                   [](const AudioTrackSetup& track) { return track.input.has_value(); });
    const auto subtitle =
        std::any_of(subtitleTracks.begin(), subtitleTracks.end(),
                    [](const SubtitleTrackSetup& track) { return track.input.has_value(); });
    // Only inputs count: an output or tags alone do not make the setup have inputs.
    return videoInput || audio || subtitle || chapterInput;
}

bool MuxSetup::operator==(const MuxSetup& other) const {
    // Compares every stored field, including the default output folder and name.
    return videoInput == other.videoInput && videoTrackId == other.videoTrackId &&
           videoFrameRate == other.videoFrameRate && videoTitle == other.videoTitle &&
           videoLanguageCode == other.videoLanguageCode && dolbyProfile == other.dolbyProfile &&
           audioTracks == other.audioTracks && subtitleTracks == other.subtitleTracks &&
           chapterInput == other.chapterInput && chaptersImportedFrom == other.chaptersImportedFrom &&
           videoChapterCount == other.videoChapterCount && output == other.output &&
           lastOutput == other.lastOutput && defaultOutputFolder == other.defaultOutputFolder &&
           defaultOutputName == other.defaultOutputName && tags == other.tags;
}

} // namespace corvane
