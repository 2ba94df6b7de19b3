// How close the time remaining is halfway through a mux: runs the muxer on a video and
// an audio file, takes the estimate the progress windows show once half the job is done,
// and compares it with the time the job then really took.
//   bench_remaining_time MP4BOX VIDEO AUDIO OUTPUT [ROUNDS]
// Prints, per round, the estimate, the real remaining time and their ratio, then the
// median ratio (1.00 is exact; the goal is 0.70 to 1.30).
#include "platform/job_registry.h"
#include "platform/job_runner.h"
#include "progress/remaining_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <optional>
#include <vector>

using namespace corvane;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 5) {
        out << "usage: bench_remaining_time MP4BOX VIDEO AUDIO OUTPUT [ROUNDS]\n";
        return 2;
    }
    const QString tool = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[4]);
    const int rounds = argc > 5 ? std::max(1, atoi(argv[5])) : 3;
    const QStringList arguments{
        QStringLiteral("-add"), QString::fromLocal8Bit(argv[2]) + QStringLiteral(":fps=24"),
        QStringLiteral("-add"), QString::fromLocal8Bit(argv[3]),
        QStringLiteral("-new"), output};
    // Video, audio and the writing of the file.
    constexpr int kStages = 3;

    std::vector<double> ratios;
    JobRegistry registry;
    for (int round = 1; round <= rounds; ++round) {
        QFile::remove(output);
        JobRunner runner(tool, arguments, kStages, registry);
        QElapsedTimer clock;
        std::optional<qint64> estimate;
        qint64 estimatedAt = 0;
        QObject::connect(&runner, &JobRunner::fractionChanged, [&](double fraction) {
            if (estimate || fraction < 0.5)
                return;
            estimatedAt = clock.elapsed();
            estimate = RemainingTime::estimateMs(estimatedAt, fraction);
        });
        bool completed = false;
        QObject::connect(&runner, &JobRunner::finished, [&](const JobOutcome& outcome) {
            completed = outcome.end == JobState::Completed;
            app.quit();
        });
        clock.start();
        runner.start();
        app.exec();
        const qint64 total = clock.elapsed();
        if (!completed || !estimate) {
            out << "round " << round << ": the job " << (completed ? "never reached half way" : "failed")
                << "\n";
            continue;
        }
        const qint64 actual = total - estimatedAt;
        const double ratio = actual > 0 ? double(*estimate) / double(actual) : 0.0;
        ratios.push_back(ratio);
        out << "round " << round << ": at " << estimatedAt << " ms estimated " << *estimate
            << " ms left, took " << actual << " ms (ratio " << QString::number(ratio, 'f', 2) << ")\n";
        out.flush();
    }
    QFile::remove(output);
    if (ratios.empty())
        return 1;
    std::sort(ratios.begin(), ratios.end());
    out << "median ratio estimate/actual: " << QString::number(ratios[ratios.size() / 2], 'f', 2) << "\n";
    return 0;
}
