#include "preset/preset_file.h"

#include "config/config_file.h"
#include "language/language_table.h"
#include "queue/tags_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace corvane::preset_file {

namespace {
const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kPresetsKey = QStringLiteral("presets");
const QString kPresetName = QStringLiteral("name");
const QString kPresetVideoLanguage = QStringLiteral("videoLanguage");
const QString kPresetVideoTitle = QStringLiteral("videoTitle");
const QString kPresetDolby = QStringLiteral("dolbyVision");
const QString kPresetAudio = QStringLiteral("audio");
const QString kPresetSubtitles = QStringLiteral("subtitles");
const QString kPresetLanguage = QStringLiteral("language");
const QString kPresetTitle = QStringLiteral("title");
const QString kPresetDelay = QStringLiteral("delayMs");
const QString kPresetDefault = QStringLiteral("default");
const QString kPresetForced = QStringLiteral("forced");
const QString kPresetTags = QStringLiteral("tags");
const QString kPresetOutputFolder = QStringLiteral("outputFolder");

QJsonValue optionalValue(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Reading stops at the first value that is missing or of the wrong kind, naming it.
struct PresetReader {
    QString failure;
    bool fail(const QString& why) {
        if (failure.isEmpty())
            failure = why;
        return false;
    }
    bool text(const QJsonObject& o, const QString& key, QString& out) {
        if (!o.value(key).isString())
            return fail(QStringLiteral("\"%1\" is not a text").arg(key));
        out = o.value(key).toString();
        return true;
    }
    bool language(const QJsonObject& o, const QString& key, QString& out) {
        return text(o, key, out) && (LanguageTable::positionOf(out) ||
                                     fail(QStringLiteral("\"%1\" is no language code").arg(key)));
    }
    bool title(const QJsonObject& o, const QString& key, std::optional<QString>& out) {
        const QJsonValue v = o.value(key);
        if (v.isNull() || v.isUndefined()) {
            out.reset();
            return true;
        }
        if (!v.isString())
            return fail(QStringLiteral("\"%1\" is neither a text nor null").arg(key));
        out = v.toString();
        if (const std::optional<QString> why = titleRefusal(*out))
            return fail(QStringLiteral("\"%1\": %2").arg(key, *why));
        return true;
    }
    bool flag(const QJsonObject& o, const QString& key, bool& out) {
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) {
            out = false;
            return true;
        }
        if (!v.isBool())
            return fail(QStringLiteral("\"%1\" is not true or false").arg(key));
        out = v.toBool();
        return true;
    }
    bool delay(const QJsonObject& o, const QString& key, int& out) {
        const double n = o.value(key).toDouble(0.5);
        if (!o.value(key).isDouble() || n != double(int(n)) || n < -3600000 || n > 3600000)
            return fail(QStringLiteral("\"%1\" is not a delay in whole milliseconds").arg(key));
        out = int(n);
        return true;
    }
};

const std::vector<std::pair<DolbyVisionProfile, QString>>& dolbyValues() {
    static const std::vector<std::pair<DolbyVisionProfile, QString>> values = {
        {DolbyVisionProfile::None, QStringLiteral("none")},
        {DolbyVisionProfile::Profile5, QStringLiteral("5")},
        {DolbyVisionProfile::Profile81, QStringLiteral("8.1")},
        {DolbyVisionProfile::Profile82, QStringLiteral("8.2")},
    };
    return values;
}

std::optional<Preset> presetFromJson(const QJsonValue& value, QString& why) {
    if (!value.isObject()) {
        why = QStringLiteral("a preset is not an object");
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    PresetReader read;
    Preset preset;
    QString dolby;
    bool ok = read.text(o, kPresetName, preset.name) &&
              (!preset.name.trimmed().isEmpty() || read.fail(QStringLiteral("a preset has no name"))) &&
              read.language(o, kPresetVideoLanguage, preset.videoLanguageCode) &&
              read.title(o, kPresetVideoTitle, preset.videoTitle) && read.text(o, kPresetDolby, dolby);
    if (ok) {
        ok = false;
        for (const auto& [profile, text] : dolbyValues())
            if (text == dolby) {
                preset.dolbyProfile = profile;
                ok = true;
            }
        if (!ok)
            read.fail(QStringLiteral("\"%1\" is no Dolby Vision profile").arg(kPresetDolby));
    }
    const QJsonValue audio = o.value(kPresetAudio);
    const QJsonValue subtitles = o.value(kPresetSubtitles);
    if (ok && (!audio.isArray() || !subtitles.isArray()))
        ok = read.fail(QStringLiteral("the audio or subtitle options are not lists"));
    for (qsizetype i = 0; ok && i < audio.toArray().size(); ++i) {
        const QJsonObject entry = audio.toArray().at(i).toObject();
        Preset::Audio track;
        ok = read.language(entry, kPresetLanguage, track.languageCode) &&
             read.title(entry, kPresetTitle, track.title) && read.delay(entry, kPresetDelay, track.delayMs) &&
             read.flag(entry, kPresetDefault, track.defaultTrack);
        preset.audio.push_back(track);
    }
    for (qsizetype i = 0; ok && i < subtitles.toArray().size(); ++i) {
        const QJsonObject entry = subtitles.toArray().at(i).toObject();
        Preset::Subtitle track;
        ok = read.language(entry, kPresetLanguage, track.languageCode) &&
             read.title(entry, kPresetTitle, track.title) &&
             read.flag(entry, kPresetDefault, track.defaultTrack) &&
             read.flag(entry, kPresetForced, track.forced);
        preset.subtitles.push_back(track);
    }
    if (ok && o.contains(kPresetTags)) {
        QString tagProblem;
        ok = tagsFromJson(o.value(kPresetTags), preset.tags, tagProblem) || read.fail(tagProblem);
    }
    if (ok && o.contains(kPresetOutputFolder) && !o.value(kPresetOutputFolder).isNull()) {
        QString folder;
        ok = read.text(o, kPresetOutputFolder, folder);
        preset.outputFolder = folder;
    }
    if (!ok) {
        why = preset.name.isEmpty() ? read.failure
                                    : QStringLiteral("preset \"%1\": %2").arg(preset.name, read.failure);
        return std::nullopt;
    }
    return preset;
}
} // namespace

QString pathBeside(const QString& configPath) {
    return QFileInfo(configPath).dir().filePath(kFileName);
}

QByteArray serialise(const std::vector<Preset>& presets) {
    QJsonArray list;
    for (const Preset& preset : presets) {
        QJsonObject o;
        o.insert(kPresetName, preset.name);
        o.insert(kPresetVideoLanguage, preset.videoLanguageCode);
        o.insert(kPresetVideoTitle, optionalValue(preset.videoTitle));
        for (const auto& [profile, text] : dolbyValues())
            if (profile == preset.dolbyProfile)
                o.insert(kPresetDolby, text);
        QJsonArray audio;
        for (const Preset::Audio& track : preset.audio)
            audio.append(QJsonObject{{kPresetLanguage, track.languageCode},
                                     {kPresetTitle, optionalValue(track.title)},
                                     {kPresetDelay, track.delayMs},
                                     {kPresetDefault, track.defaultTrack}});
        o.insert(kPresetAudio, audio);
        QJsonArray subtitles;
        for (const Preset::Subtitle& track : preset.subtitles)
            subtitles.append(QJsonObject{{kPresetLanguage, track.languageCode},
                                         {kPresetTitle, optionalValue(track.title)},
                                         {kPresetDefault, track.defaultTrack},
                                         {kPresetForced, track.forced}});
        o.insert(kPresetSubtitles, subtitles);
        o.insert(kPresetTags, tagsToJson(preset.tags));
        o.insert(kPresetOutputFolder, optionalValue(preset.outputFolder));
        list.append(o);
    }
    const QJsonObject root{{kFormatKey, kFormat}, {kVersionKey, kVersion}, {kPresetsKey, list}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<std::vector<Preset>> parse(const QByteArray& bytes, QString* why) {
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(
            QStringLiteral("it is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(kFormatKey).toString() != kFormat)
        return fail(QStringLiteral("it is not a file of this program's presets"));
    if (root.value(kVersionKey).toInt(-1) != kVersion)
        return fail(QStringLiteral("it is of a version this program does not know"));
    if (!root.value(kPresetsKey).isArray())
        return fail(QStringLiteral("it holds no list of presets"));
    std::vector<Preset> presets;
    for (const QJsonValue& value : root.value(kPresetsKey).toArray()) {
        QString reason;
        std::optional<Preset> preset = presetFromJson(value, reason);
        if (!preset)
            return fail(reason);
        presets.push_back(std::move(*preset));
    }
    return presets;
}

ReadResult read(const QString& path) {
    ReadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    QByteArray bytes;
    QString why;
    std::optional<std::vector<Preset>> presets;
    if (file.size() > kMaxFileBytes)
        why = QStringLiteral("it is larger than any file of presets");
    else if (!file.open(QIODevice::ReadOnly))
        why = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
    else {
        bytes = file.readAll();
        file.close();
        presets = parse(bytes, &why);
    }
    if (presets) {
        result.presets = std::move(*presets);
        return result;
    }
    result.problem = why;
    // The bytes are kept under another name and the file goes, so nothing it held is lost
    // and the next save starts a good file. A file too large to read is renamed instead.
    if (bytes.isEmpty() && file.size() > 0) {
        const QString aside = config_file::asideName(path, QDateTime::currentDateTime(), 1);
        if (!QFileInfo::exists(aside) && QFile::rename(path, aside))
            result.setAsidePath = aside;
        return result;
    }
    if (const std::optional<QString> copy = config_file::keepCopy(path, bytes)) {
        result.setAsidePath = *copy;
        QFile::remove(path);
    }
    return result;
}

bool write(const QString& path, const std::vector<Preset>& presets, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(serialise(presets)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1 could not be written (%2)")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace corvane::preset_file
