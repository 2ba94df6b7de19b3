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

// The state of the mux being prepared. An input is present when its optional holds a value.
struct MuxSetup {
    std::optional<QString> videoInput;
    // Present without a value ("") when MediaInfo reported no frame rate.
    std::optional<QString> detectVideoFps;
    QString videoTitleCmdInput = QStringLiteral(":name=");

    std::optional<QString> audioInput;
    // Ordered: label -> track selector ("#" and the track ID).
    std::vector<std::pair<QString, QString>> acodecStreamChoices;
    QString acodecStream;
    QString audioTitleCmdInput = QStringLiteral(":name=");

    std::optional<QString> subtitleInput;
    QString subtitleTitleCmdInput = QStringLiteral(":name=");

    std::optional<QString> chapterInput;

    std::optional<QString> output;
    QString outputQuoted; // kept when output is removed
    QString autofilesaveDirPath;
    QString autosavefilename;

    // The selector the choices hold for acodecStream, if any.
    std::optional<QString> chosenAudioSelector() const;

    // Default output beside the video: <folder>/<name without last extension>.muxed_output.mp4,
    // normalised; sets output, outputQuoted, autofilesaveDirPath and autosavefilename.
    void setDefaultOutput(const QString& videoPath);
};

} // namespace corvane
