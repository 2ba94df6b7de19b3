#include "util/chapter_import_file.h"

#include "util/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace corvane {

QString chapterImportTarget(const QString& videoPath) {
    return videoPath.left(videoPath.size() - lastExtension(videoPath).size()) + QStringLiteral(".txt");
}

QString chapterImportScratchPath(const QString& target) {
    // Reserve a unique name, then free it again: the dump must create the file itself,
    // so that its existence afterwards proves the dump wrote it.
    // A short name of its own in the target's folder, not one grown from the target's:
    // a video whose name is near the system's limit would otherwise get no scratch file.
    QTemporaryFile reserve(QFileInfo(target).dir().filePath(QStringLiteral(".corvane-import-XXXXXX")));
    if (reserve.open()) {
        const QString name = reserve.fileName();
        reserve.close();
        reserve.remove();
        return name;
    }
    return QFileInfo(target).dir().filePath(QStringLiteral(".corvane-import"));
}

namespace {
bool canCreateFileIn(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".corvane-probe-XXXXXX")));
    return probe.open();
}

// The longest file name the usual file systems take, in bytes of the encoded name.
constexpr qsizetype kLongestName = 255;

bool nameFits(const QString& name) {
    return QFile::encodeName(name).size() <= kLongestName;
}

// The name with its stem cut, between two characters, until it fits; the extension stays.
QString fittingName(const QString& name) {
    const QString extension = lastExtension(name);
    QString stem = name.left(name.size() - extension.size());
    while (!stem.isEmpty() && !nameFits(stem + extension))
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    return stem + extension;
}
} // namespace

ChapterImportPlace chapterImportPlace(const QString& videoPath, const QString& fallbackFolder) {
    ChapterImportPlace place;
    const QString beside = chapterImportTarget(videoPath);
    // ".txt" may make the name longer than the video's, past what the folder takes.
    if (nameFits(QFileInfo(beside).fileName()) && canCreateFileIn(QFileInfo(beside).absolutePath())) {
        place.target = beside;
        return place;
    }
    place.besideVideo = false;
    if (!QDir().mkpath(fallbackFolder) || !canCreateFileIn(fallbackFolder)) {
        place.failure = QStringLiteral("neither the video's folder nor %1 takes a new file")
                            .arg(QDir::toNativeSeparators(fallbackFolder));
        return place;
    }
    place.target = QDir(QFileInfo(fallbackFolder).absoluteFilePath())
                       .filePath(fittingName(QFileInfo(beside).fileName()));
    return place;
}

namespace {
bool sameContent(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    return fa.readAll() == fb.readAll();
}

QString alternativeName(const QString& target, int n) {
    const QString stem = target.left(target.size() - lastExtension(target).size());
    return n == 1 ? stem + QStringLiteral(".chapters.txt") : stem + QStringLiteral(".chapters-%1.txt").arg(n);
}
} // namespace

QString placeImportedChapters(const QString& scratch, const QString& target) {
    if (!QFileInfo::exists(target)) {
        if (QFile::rename(scratch, target))
            return target;
    } else if (sameContent(scratch, target)) {
        QFile::remove(scratch);
        return target;
    }
    // rename() never replaces an existing file, so a name taken meanwhile is skipped.
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = alternativeName(target, n);
        if (QFileInfo::exists(candidate)) {
            if (sameContent(scratch, candidate)) {
                QFile::remove(scratch);
                return candidate;
            }
            continue;
        }
        if (QFile::rename(scratch, candidate))
            return candidate;
    }
    QFile::remove(scratch);
    return {};
}

} // namespace corvane
