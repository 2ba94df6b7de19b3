#pragma once

#include "mux/mux_setup.h"

#include <QString>
#include <optional>
#include <vector>

namespace corvane {

// The options of a setup that are not its files, kept under a name to be given to
// another setup: a new one in the main window, or every episode of a season. Tracks
// count by their place among their kind; a setup with fewer tracks takes the options
// of as many as it has.
struct Preset {
    struct Audio {
        QString languageCode = kUndeterminedLanguage;
        std::optional<QString> title;
        int delayMs = 0;
        bool defaultTrack = false;
        bool operator==(const Audio& o) const {
            return languageCode == o.languageCode && title == o.title && delayMs == o.delayMs &&
                   defaultTrack == o.defaultTrack;
        }
    };
    struct Subtitle {
        QString languageCode = kUndeterminedLanguage;
        std::optional<QString> title;
        bool defaultTrack = false;
        bool forced = false;
        bool operator==(const Subtitle& o) const {
            return languageCode == o.languageCode && title == o.title && defaultTrack == o.defaultTrack &&
                   forced == o.forced;
        }
    };

    QString name;
    QString videoLanguageCode = kUndeterminedLanguage;
    std::optional<QString> videoTitle;
    DolbyVisionProfile dolbyProfile = DolbyVisionProfile::None;
    std::vector<Audio> audio;
    std::vector<Subtitle> subtitles;
    // The tags every file of a show or series shares: the show, the year, the genre,
    // the description and the cover. The title, season and episode belong to one file.
    LibraryTags tags;
    // Where the outputs go: a folder of their own, or beside each video when absent.
    std::optional<QString> outputFolder;

    bool operator==(const Preset& other) const;
};

// The options of a setup, named; the output folder kept only when the output is not
// beside the video.
Preset presetOf(const MuxSetup& setup, const QString& name);

// The setup with the preset's options: each track the preset names, in its place;
// the shared tags (the setup's own title, season and episode stay); the output in the
// preset's folder under the setup's own output name.
MuxSetup withPreset(MuxSetup setup, const Preset& preset);

// One video of a season batch made ready for a media library: the preset's options
// when there is one, then the show, season and episode its name gives.
void libraryReadyEpisode(MuxSetup& setup, const QString& video, const std::optional<Preset>& preset);

} // namespace corvane
