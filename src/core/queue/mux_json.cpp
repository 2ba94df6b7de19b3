#include "queue/mux_json.h"

#include "language/language_table.h"
#include "queue/tags_json.h"

#include <QJsonArray>
#include <QJsonValue>

namespace corvane {

namespace {
// Field names of the file; they never change meaning once written.
const QString kVideoKey = QStringLiteral("video");
// The ID of the video track in its file; absent in files written before the video had
// one, when the video's command names track 1 as it did then.
const QString kVideoTrackId = QStringLiteral("videoTrackId");
const QString kFrameRate = QStringLiteral("frameRate");
const QString kVideoTitle = QStringLiteral("videoTitle");
const QString kVideoLanguage = QStringLiteral("videoLanguage");
const QString kDolbyVision = QStringLiteral("dolbyVision");
const QString kAudioKey = QStringLiteral("audio");
const QString kSubtitles = QStringLiteral("subtitles");
const QString kChapters = QStringLiteral("chapters");
const QString kChaptersImportedFrom = QStringLiteral("chaptersImportedFrom");
const QString kVideoChapterCount = QStringLiteral("videoChapterCount");
const QString kOutput = QStringLiteral("output");
const QString kLastOutput = QStringLiteral("lastOutput");
const QString kOutputFolder = QStringLiteral("defaultOutputFolder");
const QString kOutputName = QStringLiteral("defaultOutputName");
const QString kPath = QStringLiteral("path");
const QString kChoices = QStringLiteral("choices");
const QString kId = QStringLiteral("id");
const QString kLabel = QStringLiteral("label");
const QString kChosenId = QStringLiteral("chosenId");
const QString kTitle = QStringLiteral("title");
const QString kLanguage = QStringLiteral("language");
const QString kDelayMs = QStringLiteral("delayMs");
// The track of a subtitle file the mux takes (a container's text track); absent (older
// files) means 1, the track of a plain subtitle file.
const QString kTrackId = QStringLiteral("trackId");
// Whether a track is the chosen default of its kind; absent (files written before there
// was a choice) means it is not.
const QString kDefault = QStringLiteral("default");
// Whether a subtitle track is forced; absent (files written before) means it is not.
const QString kForced = QStringLiteral("forced");
// The file's tags and cover; absent (files written before) means none.
const QString kTags = QStringLiteral("tags");

// The profile names the file uses, independent of the order of the enum.
const std::vector<std::pair<DolbyVisionProfile, QString>>& dolbyNames() {
    static const std::vector<std::pair<DolbyVisionProfile, QString>> names = {
        {DolbyVisionProfile::None, QStringLiteral("none")},
        {DolbyVisionProfile::Profile5, QStringLiteral("5")},
        {DolbyVisionProfile::Profile81, QStringLiteral("8.1")},
        {DolbyVisionProfile::Profile82, QStringLiteral("8.2")},
    };
    return names;
}

QJsonValue optionalText(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Reading fails at the first field that is missing or of the wrong kind: a job is
// taken whole or not at all.
struct SetupReader {
    QString failure;

    bool fail(const QString& why) {
        if (failure.isEmpty())
            failure = why;
        return false;
    }
    // A true or false that may be absent, then false.
    bool flag(const QJsonObject& object, const QString& key, bool& out) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            out = false;
            return true;
        }
        if (!value.isBool())
            return fail(QStringLiteral("\"%1\" is not true or false").arg(key));
        out = value.toBool();
        return true;
    }
    bool text(const QJsonObject& object, const QString& key, QString& out) {
        const QJsonValue value = object.value(key);
        if (!value.isString())
            return fail(QStringLiteral("\"%1\" is not a text").arg(key));
        out = value.toString();
        return true;
    }
    // A text, null or absent (absent in files written before the field existed).
    bool optionalOrAbsent(const QJsonObject& object, const QString& key, std::optional<QString>& out) {
        if (object.value(key).isUndefined()) {
            out.reset();
            return true;
        }
        return optional(object, key, out);
    }
    // A text or null (absent).
    bool optional(const QJsonObject& object, const QString& key, std::optional<QString>& out) {
        const QJsonValue value = object.value(key);
        if (value.isNull()) {
            out.reset();
            return true;
        }
        if (!value.isString())
            return fail(QStringLiteral("\"%1\" is neither a text nor null").arg(key));
        out = value.toString();
        return true;
    }
    bool integer(const QJsonValue& value, const QString& key, int& out) {
        const double number = value.toDouble(-1.5);
        if (!value.isDouble() || number != static_cast<double>(static_cast<int>(number)))
            return fail(QStringLiteral("\"%1\" is not a whole number").arg(key));
        out = static_cast<int>(number);
        return true;
    }
    // A title the mux would read differently from the text is not taken.
    bool title(const QJsonObject& object, const QString& key, std::optional<QString>& out) {
        if (!optional(object, key, out))
            return false;
        if (out)
            if (const std::optional<QString> refusal = titleRefusal(*out))
                return fail(QStringLiteral("\"%1\": %2").arg(key, *refusal));
        return true;
    }
    bool language(const QJsonObject& object, const QString& key, QString& out) {
        if (!text(object, key, out))
            return false;
        if (!LanguageTable::positionOf(out))
            return fail(QStringLiteral("\"%1\" is no language code of the table").arg(key));
        return true;
    }
    bool array(const QJsonObject& object, const QString& key, QJsonArray& out) {
        const QJsonValue value = object.value(key);
        if (!value.isArray())
            return fail(QStringLiteral("\"%1\" is not a list").arg(key));
        out = value.toArray();
        return true;
    }
};
} // namespace

QJsonObject muxToJson(const MuxSetup& setup) {
    QJsonObject object;
    object.insert(kVideoKey, optionalText(setup.videoInput));
    if (setup.videoTrackId)
        object.insert(kVideoTrackId, *setup.videoTrackId);
    object.insert(kFrameRate, setup.videoFrameRate ? QJsonValue(setup.videoFrameRate->text())
                                                   : QJsonValue(QJsonValue::Null));
    object.insert(kVideoTitle, optionalText(setup.videoTitle));
    object.insert(kVideoLanguage, setup.videoLanguageCode);
    for (const auto& [profile, name] : dolbyNames())
        if (profile == setup.dolbyProfile)
            object.insert(kDolbyVision, name);

    QJsonArray audio;
    for (const AudioTrackSetup& track : setup.audioTracks) {
        QJsonArray choices;
        for (const TrackChoice& choice : track.choices)
            choices.append(QJsonObject{{kId, choice.id}, {kLabel, choice.label}});
        QJsonObject entry;
        entry.insert(kPath, optionalText(track.input));
        entry.insert(kChoices, choices);
        entry.insert(kChosenId, track.chosenId ? QJsonValue(*track.chosenId) : QJsonValue(QJsonValue::Null));
        entry.insert(kTitle, optionalText(track.title));
        entry.insert(kLanguage, track.languageCode);
        entry.insert(kDelayMs, track.delayMs);
        entry.insert(kDefault, track.defaultTrack);
        audio.append(entry);
    }
    object.insert(kAudioKey, audio);

    QJsonArray subtitles;
    for (const SubtitleTrackSetup& track : setup.subtitleTracks) {
        QJsonObject entry;
        entry.insert(kPath, optionalText(track.input));
        entry.insert(kTrackId, track.trackId);
        entry.insert(kTitle, optionalText(track.title));
        entry.insert(kLanguage, track.languageCode);
        entry.insert(kDefault, track.defaultTrack);
        // Only a forced track carries the key, so files of jobs without one read as before.
        if (track.forced)
            entry.insert(kForced, true);
        subtitles.append(entry);
    }
    object.insert(kSubtitles, subtitles);

    object.insert(kChapters, optionalText(setup.chapterInput));
    object.insert(kChaptersImportedFrom, optionalText(setup.chaptersImportedFrom));
    object.insert(kVideoChapterCount, setup.videoChapterCount ? QJsonValue(*setup.videoChapterCount)
                                                              : QJsonValue(QJsonValue::Null));
    object.insert(kOutput, optionalText(setup.output));
    object.insert(kLastOutput, setup.lastOutput);
    object.insert(kOutputFolder, setup.defaultOutputFolder);
    object.insert(kOutputName, setup.defaultOutputName);
    // Only a job with tags carries the key, so files of jobs without read as before.
    if (!setup.tags.empty())
        object.insert(kTags, tagsToJson(setup.tags));
    return object;
}

std::optional<MuxSetup> muxFromJson(const QJsonObject& object, QString* why) {
    SetupReader read;
    MuxSetup setup;
    std::optional<QString> frameRate;
    QString dolby;
    QJsonArray audio;
    QJsonArray subtitles;
    bool ok =
        read.optional(object, kVideoKey, setup.videoInput) && read.optional(object, kFrameRate, frameRate) &&
        read.title(object, kVideoTitle, setup.videoTitle) &&
        read.language(object, kVideoLanguage, setup.videoLanguageCode) &&
        read.text(object, kDolbyVision, dolby) && read.array(object, kAudioKey, audio) &&
        read.array(object, kSubtitles, subtitles) && read.optional(object, kChapters, setup.chapterInput) &&
        read.optional(object, kOutput, setup.output) && read.text(object, kLastOutput, setup.lastOutput) &&
        read.text(object, kOutputFolder, setup.defaultOutputFolder) &&
        read.text(object, kOutputName, setup.defaultOutputName);
    // Queues written before the video's own chapters were kept have neither field:
    // such a job checks its output as one whose chapter file the user gave.
    if (ok && object.contains(kChaptersImportedFrom))
        ok = read.optional(object, kChaptersImportedFrom, setup.chaptersImportedFrom);
    if (ok && object.contains(kVideoChapterCount) && !object.value(kVideoChapterCount).isNull()) {
        int count = 0;
        ok = read.integer(object.value(kVideoChapterCount), kVideoChapterCount, count) &&
             (count >= 0 || read.fail(QStringLiteral("\"%1\" is negative").arg(kVideoChapterCount)));
        setup.videoChapterCount = count;
    }
    if (ok && !object.value(kVideoTrackId).isUndefined() && !object.value(kVideoTrackId).isNull()) {
        int id = 0;
        ok = read.integer(object.value(kVideoTrackId), kVideoTrackId, id) &&
             (id >= 0 || read.fail(QStringLiteral("\"%1\" is below 0").arg(kVideoTrackId)));
        setup.videoTrackId = id;
    }
    if (ok && object.contains(kTags)) {
        QString tagProblem;
        ok = tagsFromJson(object.value(kTags), setup.tags, tagProblem) || read.fail(tagProblem);
    }
    if (ok && frameRate) {
        setup.videoFrameRate = FrameRate::fromText(*frameRate);
        ok = setup.videoFrameRate || read.fail(QStringLiteral("\"%1\" is not a frame rate").arg(kFrameRate));
    }
    if (ok) {
        ok = false;
        for (const auto& [profile, name] : dolbyNames()) {
            if (name == dolby) {
                setup.dolbyProfile = profile;
                ok = true;
            }
        }
        if (!ok)
            read.fail(QStringLiteral("\"%1\" names no profile").arg(kDolbyVision));
    }
    // Every mux has one tab of each at least, as the window has.
    if (ok && (audio.isEmpty() || subtitles.isEmpty()))
        ok = read.fail(QStringLiteral("a job needs one audio and one subtitle entry at least"));

    setup.audioTracks.clear();
    for (qsizetype i = 0; ok && i < audio.size(); ++i) {
        const QJsonObject entry = audio.at(i).toObject();
        AudioTrackSetup track;
        QJsonArray choices;
        ok = audio.at(i).isObject() && read.optional(entry, kPath, track.input) &&
             read.array(entry, kChoices, choices) && read.title(entry, kTitle, track.title) &&
             read.language(entry, kLanguage, track.languageCode) &&
             read.integer(entry.value(kDelayMs), kDelayMs, track.delayMs) &&
             read.flag(entry, kDefault, track.defaultTrack);
        for (qsizetype c = 0; ok && c < choices.size(); ++c) {
            TrackChoice choice;
            ok = read.integer(choices.at(c).toObject().value(kId), kId, choice.id) &&
                 read.text(choices.at(c).toObject(), kLabel, choice.label);
            track.choices.push_back(choice);
        }
        if (ok && !entry.value(kChosenId).isNull()) {
            int id = 0;
            ok = read.integer(entry.value(kChosenId), kChosenId, id);
            track.chosenId = id;
        }
        if (!ok && read.failure.isEmpty())
            read.fail(QStringLiteral("audio entry %1 is not an object").arg(i + 1));
        setup.audioTracks.push_back(std::move(track));
    }
    setup.subtitleTracks.clear();
    for (qsizetype i = 0; ok && i < subtitles.size(); ++i) {
        const QJsonObject entry = subtitles.at(i).toObject();
        SubtitleTrackSetup track;
        ok = subtitles.at(i).isObject() && read.optional(entry, kPath, track.input) &&
             read.title(entry, kTitle, track.title) && read.language(entry, kLanguage, track.languageCode) &&
             read.flag(entry, kDefault, track.defaultTrack) && read.flag(entry, kForced, track.forced);
        if (ok && !entry.value(kTrackId).isUndefined()) {
            ok = read.integer(entry.value(kTrackId), kTrackId, track.trackId);
            if (ok && track.trackId < 0)
                ok = read.fail(QStringLiteral("\"%1\" is below 0").arg(kTrackId));
        }
        if (!ok && read.failure.isEmpty())
            read.fail(QStringLiteral("subtitle entry %1 is not an object").arg(i + 1));
        setup.subtitleTracks.push_back(std::move(track));
    }
    if (!ok) {
        if (why)
            *why = read.failure;
        return std::nullopt;
    }
    return setup;
}

} // namespace corvane
