#include "mux/mux_setup.h"

#include "util/paths.h"

#include <QFileInfo>

namespace corvane {

QString titleOption(const QString& fieldText) {
    return QStringLiteral(":name=") + fieldText.trimmed();
}

const std::vector<DolbyProfile>& dolbyProfiles() {
    static const std::vector<DolbyProfile> profiles = {
        {QStringLiteral("None"), QString()},
        {QStringLiteral("Profile 5"), QStringLiteral(":dv-profile=5:hdr=none")},
        {QStringLiteral("Profile 8.1"), QStringLiteral(":dv-profile=8.hdr10:hdr=none")},
        {QStringLiteral("Profile 8.2"), QStringLiteral(":dv-profile=8.bt709:hdr=none")},
    };
    return profiles;
}

QString dolbyFragment(const QString& name) {
    for (const DolbyProfile& profile : dolbyProfiles())
        if (profile.name == name)
            return profile.fragment;
    return {};
}

std::optional<QString> AudioTrackSetup::chosenSelector() const {
    for (const auto& [label, selector] : acodecStreamChoices)
        if (label == acodecStream)
            return selector;
    return std::nullopt;
}

void MuxSetup::setDefaultOutput(const QString& videoPath) {
    const QFileInfo info(videoPath);
    autofilesaveDirPath = info.path();
    autosavefilename = baseNameWithoutLastExtension(info.fileName()) + QStringLiteral(".muxed_output");

    // Join with one separator: a root folder ("C:/", "/") already ends with one.
    QString joined = autofilesaveDirPath;
    if (!joined.endsWith(QLatin1Char('/')) && !joined.endsWith(QLatin1Char('\\')))
        joined += QLatin1Char('/');
    joined += autosavefilename + QStringLiteral(".mp4");

    output = normalisedPath(joined);
    lastOutput = *output;
}

QString MuxSetup::outputQuoted() const {
    return QLatin1Char('"') + lastOutput + QLatin1Char('"');
}

} // namespace corvane
