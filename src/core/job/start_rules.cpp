/*
 * Decides whether a job may start. judgeStart checks the output path against other jobs' outputs,
 * and the Job overload adds a check against the largest file the output's volume takes.
 * refusalAtTurn further refuses an existing output the user did not agree to replace. The size
 * check uses estimatedOutputBytes and sizeLimitRefusal and runs only once the path checks pass.
 */
#include "job/start_rules.h"

#include "check/output_refusal.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace corvane {

StartVerdict judgeStart(const QString& output, const QStringList& outputsInUse) {
    StartVerdict verdict;
    // An empty output is refused before any file system lookup or comparison with other jobs.
    if (output.isEmpty()) {
        verdict.refusal = QStringLiteral("The job has no output.");
        return verdict;
    }
    QSet<QString> inUse;
    // Each other output goes through outputKey, so the set holds the form outputRefusal compares
    // against.
    for (const QString& other : outputsInUse)
        inUse.insert(outputKey(other));
    verdict.refusal = outputRefusal(output, inUse);
    // A link, even one that points nowhere, is written through like an existing file.
    const QFileInfo info(output);
    // Computed even when the output is refused; an existing folder does not count as a file to
    // replace.
    verdict.replacesFile = (info.exists() && !info.isDir()) || info.isSymLink();
    return verdict;
}

qint64 estimatedOutputBytes(const MuxSetup& setup) {
    QStringList inputs;
    if (setup.videoInput)
        inputs << *setup.videoInput;
    for (const AudioTrackSetup& track : setup.audioTracks)
        if (track.input)
            inputs << *track.input;
    for (const SubtitleTrackSetup& track : setup.subtitleTracks)
        if (track.input)
            inputs << *track.input;
    if (setup.chapterInput)
        inputs << *setup.chapterInput;
    // A file several tracks come from (a film's video and its own audio) is read once.
    QSet<QString> counted;
    qint64 total = 0;
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        // Counted once per absolute path, and missing inputs or non-files add nothing; e.g. video
        // and audio from one 3 GiB file count 3 GiB, not 6.
        if (info.isFile() && !counted.contains(info.absoluteFilePath())) {
            counted.insert(info.absoluteFilePath());
            total += info.size();
        }
    }
    return total;
}

std::optional<QString> sizeLimitRefusal(const QString& output, qint64 estimatedBytes,
                                        const std::optional<VolumeFileLimit>& limit) {
    // An estimate exactly equal to maxBytes still fits.
    if (!limit || estimatedBytes <= limit->maxBytes)
        return std::nullopt;
    constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
    const QString fileSystem =
        limit->fileSystem.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(limit->fileSystem);
    return QStringLiteral("\"%1\" would be about %2 GiB, and the drive it is on%3 takes no file over %4 GiB: "
                          "choose an output on another drive (NTFS, exFAT, ext4, ...).")
        .arg(QDir::toNativeSeparators(output), QString::number(double(estimatedBytes) / kGiB, 'f', 1),
             fileSystem, QString::number(double(limit->maxBytes + 1) / kGiB, 'g', 3));
}

StartVerdict judgeStart(const Job& job, const QStringList& outputsInUse, VolumeLimitProbe limitOf) {
    const QString output = job.outputPath();
    StartVerdict verdict = judgeStart(output, outputsInUse);
    // A null probe skips the size check; the probe is asked about the output's absolute folder.
    if (verdict.refusal || !limitOf)
        return verdict;
    verdict.refusal =
        sizeLimitRefusal(output, estimatedOutputBytes(job.setup), limitOf(QFileInfo(output).absolutePath()));
    return verdict;
}

std::optional<QString> refusalAtTurn(const Job& job, const QStringList& outputsInUse,
                                     VolumeLimitProbe limitOf) {
    const StartVerdict verdict = judgeStart(job, outputsInUse, limitOf);
    if (verdict.refusal)
        return verdict.refusal;
    // Reached only once judgeStart allows the job: an existing output without the user's agreement
    // still stops it.
    if (verdict.replacesFile && !job.replaceAgreed)
        return QStringLiteral("\"%1\" is there already and was not agreed to be replaced: Retry asks "
                              "whether to replace it.")
            .arg(QDir::toNativeSeparators(job.outputPath()));
    return std::nullopt;
}

} // namespace corvane
