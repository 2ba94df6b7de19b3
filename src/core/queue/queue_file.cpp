#include "queue/queue_file.h"

#include "config/config_file.h"
#include "queue/mux_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace corvane::queue_file {

namespace {
const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kJobsKey = QStringLiteral("jobs");
} // namespace

QString pathBeside(const QString& configPath) {
    return QFileInfo(configPath).dir().filePath(kFileName);
}

QByteArray serialise(const std::vector<MuxSetup>& jobs) {
    QJsonArray array;
    for (const MuxSetup& setup : jobs)
        array.append(muxToJson(setup));
    QJsonObject root;
    root.insert(kFormatKey, kFormat);
    root.insert(kVersionKey, kVersion);
    root.insert(kJobsKey, array);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<std::vector<MuxSetup>> parse(const QByteArray& bytes, QString* why) {
    const auto fail = [why](const QString& reason) -> std::optional<std::vector<MuxSetup>> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(QStringLiteral("it is not valid JSON (%1 at byte %2)")
                        .arg(error.errorString())
                        .arg(error.offset));
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(kFormatKey).toString() != kFormat)
        return fail(QStringLiteral("it is not a queue of this program"));
    if (root.value(kVersionKey).toInt(-1) != kVersion)
        return fail(QStringLiteral("it was written by another version of this program"));
    if (!root.value(kJobsKey).isArray())
        return fail(QStringLiteral("it holds no list of jobs"));
    std::vector<MuxSetup> jobs;
    const QJsonArray array = root.value(kJobsKey).toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString reason;
        std::optional<MuxSetup> setup =
            array.at(i).isObject() ? muxFromJson(array.at(i).toObject(), &reason) : std::optional<MuxSetup>();
        if (!setup)
            return fail(QStringLiteral("job %1 cannot be read%2")
                            .arg(i + 1)
                            .arg(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        jobs.push_back(std::move(*setup));
    }
    return jobs;
}

bool write(const QString& path, const std::vector<MuxSetup>& jobs, QString* error) {
    if (jobs.empty()) {
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return true;
        if (error)
            *error = QStringLiteral("%1 could not be removed").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = serialise(jobs);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

ReadResult read(const QString& path) {
    ReadResult result;
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QString why;
    if (std::optional<std::vector<MuxSetup>> jobs = parse(bytes, &why)) {
        result.jobs = std::move(*jobs);
        return result;
    }
    result.problem = why;
    // The copy first: the file goes only once what it held is safe elsewhere.
    if (std::optional<QString> copy = config_file::keepCopy(path, bytes)) {
        if (QFile::remove(path))
            result.setAsidePath = *copy;
        else
            QFile::remove(*copy);
    }
    return result;
}

} // namespace corvane::queue_file
