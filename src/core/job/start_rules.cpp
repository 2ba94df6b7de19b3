#include "job/start_rules.h"

#include "check/output_refusal.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace corvane {

StartVerdict judgeStart(const QString& output, const QStringList& outputsInUse) {
    StartVerdict verdict;
    if (output.isEmpty()) {
        verdict.refusal = QStringLiteral("The job has no output.");
        return verdict;
    }
    QSet<QString> inUse;
    for (const QString& other : outputsInUse)
        inUse.insert(outputKey(other));
    verdict.refusal = outputRefusal(output, inUse);
    // A link, even one that points nowhere, is written through like an existing file.
    const QFileInfo info(output);
    verdict.replacesFile = (info.exists() && !info.isDir()) || info.isSymLink();
    return verdict;
}

std::optional<QString> refusalAtTurn(const Job& job, const QStringList& outputsInUse) {
    const StartVerdict verdict = judgeStart(job.outputPath(), outputsInUse);
    if (verdict.refusal)
        return verdict.refusal;
    if (verdict.replacesFile && !job.replaceAgreed)
        return QStringLiteral("\"%1\" is there already and was not agreed to be replaced: Retry asks "
                              "whether to replace it.")
            .arg(QDir::toNativeSeparators(job.outputPath()));
    return std::nullopt;
}

} // namespace corvane
