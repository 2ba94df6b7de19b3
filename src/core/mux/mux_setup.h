#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// The title option for a title field's text: ":name=" and the text trimmed of
// white space at both ends.
QString titleOption(const QString& fieldText);

struct DolbyProfile {
    QString name;     // as the combobox shows it
    QString fragment; // appended to the video track's options
};
// "None", "Profile 5", "Profile 8.1", "Profile 8.2", in combobox order.
const std::vector<DolbyProfile>& dolbyProfiles();
// The fragment of a profile name; empty for "None" and unknown names.
QString dolbyFragment(const QString& name);

// The language code of the language table's first row, the empty name.
inline const QString kUndeterminedLanguage = QStringLiteral("und");

// One tab of the Audio frame: a file, the track of it the mux takes and that track's
// options as the user set them.
struct AudioTrackSetup {
    std::optional<QString> input;
    // Ordered: label -> track selector ("#" and the track ID).
    std::vector<std::pair<QString, QString>> acodecStreamChoices;
    QString acodecStream; // the chosen label
    QString titleCmdInput = QStringLiteral(":name=");
    QString languageCode = kUndeterminedLanguage;
    QString delayText = QStringLiteral("0"); // free text, used unchecked

    // The selector the choices hold for acodecStream, if any.
    std::optional<QString> chosenSelector() const;
};

// One tab of the Subtitle frame.
struct SubtitleTrackSetup {
    std::optional<QString> input;
    QString titleCmdInput = QStringLiteral(":name=");
    QString languageCode = kUndeterminedLanguage;
};

// The state of the mux being prepared: every choice the command is formed from, written
// by the frames when the user makes it. An input is present when its optional holds a
// value. Paths are held as the user gave them, never quoted.
struct MuxSetup {
    std::optional<QString> videoInput;
    // Present without a value ("") when MediaInfo reported no frame rate.
    std::optional<QString> detectVideoFps;
    QString videoTitleCmdInput = QStringLiteral(":name=");
    QString videoLanguageCode = kUndeterminedLanguage;
    QString dolbyVisionProfile = QStringLiteral("None"); // a name of dolbyProfiles()

    // One entry per tab, in tab order; there is always at least one.
    std::vector<AudioTrackSetup> audioTracks{AudioTrackSetup{}};
    std::vector<SubtitleTrackSetup> subtitleTracks{SubtitleTrackSetup{}};

    std::optional<QString> chapterInput;
    // The chapters the video carries, set when they are imported with it automatically.
    std::optional<int> videoChapterCount;

    std::optional<QString> output;
    // The last output, normalised; kept when output is removed, and the one the
    // command names.
    QString lastOutput;
    QString autofilesaveDirPath;
    QString autosavefilename;

    // The last output between double quotes, as the command shows it.
    QString outputQuoted() const;

    // Default output beside the video: <folder>/<name without last extension>.muxed_output.mp4,
    // normalised; sets output, lastOutput, autofilesaveDirPath and autosavefilename.
    void setDefaultOutput(const QString& videoPath);
};

} // namespace corvane
