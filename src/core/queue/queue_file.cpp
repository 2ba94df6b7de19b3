#include "queue/queue_file.h"

#include "config/config_file.h"
#include "queue/mux_json.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace corvane::queue_file {

namespace {
const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kJobsKey = QStringLiteral("jobs");

// The longest text anywhere in a job's value, in characters.
qsizetype longestText(const QJsonValue& value) {
    if (value.isString())
        return value.toString().size();
    qsizetype longest = 0;
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            longest = std::max(longest, longestText(item));
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            longest = std::max({longest, it.key().size(), longestText(it.value())});
    }
    return longest;
}

// Written data reaches the disk before the file replaces the old one: a crash right
// after the rename must not leave an empty queue behind.
bool syncToDisk(QFile& file) {
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Renames a file aside under the name a damaged file's copy gets, without reading it.
std::optional<QString> moveAside(const QString& path) {
    const QDateTime now = QDateTime::currentDateTime();
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString candidate = config_file::asideName(path, now, attempt);
        if (QFileInfo::exists(candidate))
            continue;
        return QFile::rename(path, candidate) ? std::optional<QString>(candidate) : std::nullopt;
    }
    return std::nullopt;
}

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

std::optional<ParsedQueue> parseEach(const QByteArray& bytes, QString* why) {
    const auto fail = [why](const QString& reason) -> std::optional<ParsedQueue> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (bytes.size() > kMaxFileBytes)
        return fail(
            QStringLiteral("it is larger than any queue of this program (%1 bytes)").arg(bytes.size()));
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
    ParsedQueue parsed;
    const QJsonArray array = root.value(kJobsKey).toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const QJsonValue value = array.at(i);
        if (!value.isObject()) {
            parsed.refused.push_back({number, QStringLiteral("it is not a job")});
            continue;
        }
        const qsizetype longest = longestText(value);
        if (longest > kMaxFieldChars) {
            parsed.refused.push_back(
                {number,
                 QStringLiteral("a value of %1 characters is longer than any path or title").arg(longest)});
            continue;
        }
        QString reason;
        std::optional<MuxSetup> setup = muxFromJson(value.toObject(), &reason);
        if (!setup) {
            parsed.refused.push_back({number, reason});
            continue;
        }
        parsed.jobs.push_back(std::move(*setup));
    }
    return parsed;
}

std::optional<std::vector<MuxSetup>> parse(const QByteArray& bytes, QString* why) {
    std::optional<ParsedQueue> parsed = parseEach(bytes, why);
    if (!parsed)
        return std::nullopt;
    if (!parsed->refused.empty()) {
        const RefusedJob& first = parsed->refused.front();
        if (why)
            *why = QStringLiteral("job %1 cannot be read%2")
                       .arg(first.number)
                       .arg(first.reason.isEmpty() ? QString() : QStringLiteral(": ") + first.reason);
        return std::nullopt;
    }
    return std::move(parsed->jobs);
}

bool write(const QString& path, const std::vector<MuxSetup>& jobs, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (jobs.empty()) {
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return true;
        return fail(QStringLiteral("%1 could not be removed").arg(nativePath(path)));
    }
    const QByteArray bytes = serialise(jobs);
    // A name of this program's own: another program writing beside it never shares it.
    const QString temporary =
        path + QStringLiteral(".writing-") + QString::number(QCoreApplication::applicationPid());
    QFile::remove(temporary); // left by a program of the same number that died while writing
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(QStringLiteral("%1 could not be written (%2)").arg(nativePath(path), file.errorString()));
    // write() only fills Qt's buffer: a full disk shows in flush(), and a short file in
    // its size. Neither may replace the old file.
    errno = 0;
    const bool written =
        file.write(bytes) == bytes.size() && file.flush() && file.size() == bytes.size() && syncToDisk(file);
    // The system's own word for it ("No space left on device"): Qt's may be "Unknown error"
    // when the disk filled in the middle of a write.
    const QString writeError = errno != 0 ? qt_error_string(errno) : file.errorString();
    file.close();
    const auto discard = [&](const QString& reason) {
        QFile::remove(temporary);
        return fail(QStringLiteral("%1 could not be written (%2)").arg(nativePath(path), reason));
    };
    if (!written || file.error() != QFileDevice::NoError)
        return discard(written ? file.errorString() : writeError);
    QFile back(temporary);
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != bytes)
        return discard(QStringLiteral("it did not read back as written"));
    back.close();
    // std::filesystem's rename replaces an existing file in one step on every system.
    std::error_code failed;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), failed);
    if (failed)
        return discard(QString::fromStdString(failed.message()));
    return true;
}

ReadResult read(const QString& path) {
    ReadResult result;
    const QFileInfo info(path);
    if (!info.isFile())
        return result;
    const auto setAside = [&](const QString& problem, const QByteArray& bytes) {
        result.problem = problem;
        // The copy first: the file goes only once what it held is safe elsewhere.
        if (std::optional<QString> copy = config_file::keepCopy(path, bytes)) {
            if (QFile::remove(path))
                result.setAsidePath = *copy;
            else
                QFile::remove(*copy);
        }
    };
    if (info.size() > kMaxFileBytes) {
        result.problem =
            QStringLiteral("it is larger than any queue of this program (%1 bytes)").arg(info.size());
        result.setAsidePath = moveAside(path).value_or(QString());
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
        return result;
    }
    // Bounded again: the file may have grown since its size was looked at.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    file.close();
    QString why;
    std::optional<ParsedQueue> parsed = parseEach(bytes, &why);
    if (!parsed) {
        setAside(why, bytes);
        return result;
    }
    result.jobs = std::move(parsed->jobs);
    result.refusedJobs = std::move(parsed->refused);
    if (!result.refusedJobs.empty()) {
        // The refused jobs stay in a copy of the whole file; the file keeps the others,
        // so they are not refused again at the next start.
        if (std::optional<QString> copy = config_file::keepCopy(path, bytes)) {
            result.setAsidePath = *copy;
            write(path, result.jobs);
        }
    }
    return result;
}

Keeper::Keeper(QString path) : path_(std::move(path)) {
    lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
    // A lock is stale only when its program is gone, however long it has run.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return;
    // A folder where no lock can be made (read-only) has no other owner either: its
    // file is read, and the writes that fail are told as such.
    heldElsewhere_ = lock_->error() == QLockFile::LockFailedError;
    lock_.reset();
}

Keeper::~Keeper() = default;

ReadResult Keeper::read() {
    if (heldElsewhere_)
        return {};
    ReadResult result = queue_file::read(path_);
    if (result.problem && result.setAsidePath.isEmpty())
        blocked_ = true;
    return result;
}

std::optional<QString> Keeper::save(const std::vector<MuxSetup>& jobs) {
    QString cause;
    if (heldElsewhere_) {
        if (jobs.empty())
            return std::nullopt;
        cause = QStringLiteral("another copy of this program running in the same folder keeps its own "
                               "waiting jobs in %1")
                    .arg(nativePath(path_));
    } else if (blocked_) {
        if (jobs.empty())
            return std::nullopt;
        cause = QStringLiteral("%1 holds a queue that could not be read nor moved aside, and is not "
                               "written over")
                    .arg(nativePath(path_));
    } else if (write(path_, jobs, &cause)) {
        return std::nullopt;
    }
    if (told_)
        return std::nullopt;
    told_ = true;
    return QStringLiteral("The waiting jobs cannot be kept for the next start: %1.\n\nThey still run in "
                          "this session; jobs waiting when the program ends are lost.")
        .arg(cause);
}

} // namespace corvane::queue_file
