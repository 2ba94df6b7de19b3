// How close the time remaining is through a mux: runs the muxer on a video and an audio
// file, takes the estimate the progress windows show (each stage weighted by the bytes it
// reads and writes, as the program weighs it) once 20, 30, ... 90 % of the job is done,
// and compares each with the time the job then really took.
//   bench_remaining_time MP4BOX VIDEO AUDIO OUTPUT [ROUNDS]
// Prints, per round, each estimate, the real remaining time and their ratio, then the
// median ratio at 50 % and the ratios furthest from 1 (1.00 is exact; the goal is every
// ratio from 20 % on within 0.70 to 1.30).
#include "mux/mux_command.h"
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
    // Video, audio and the writing of the file, weighed as a job of the program weighs them.
    MuxSetup setup;
    setup.videoInput = QString::fromLocal8Bit(argv[2]);
    setup.audioTracks[0].input = QString::fromLocal8Bit(argv[3]);
    const std::vector<double> weights = progressStageWeights(setup);
    const int stages = totalProgressSegments(setup);

    std::vector<double> ratios;
    double lowest = 1.0;
    double highest = 1.0;
    JobRegistry registry;
    for (int round = 1; round <= rounds; ++round) {
        QFile::remove(output);
        JobRunner runner(tool, arguments, stages, registry);
        runner.setStageWeights(weights);
        QElapsedTimer clock;
        // (share reached, when, estimate), at each tenth from 20 %.
        struct Estimate {
            int tenth;
            qint64 at;
            qint64 left;
        };
        std::vector<Estimate> estimates;
        // The rate is taken from the first stage on, as the program's windows take it.
        QElapsedTimer sinceFirstStage;
        QObject::connect(&runner, &JobRunner::fractionChanged, [&](double fraction) {
            if (!sinceFirstStage.isValid())
                sinceFirstStage.start();
            const int tenth = int(fraction * 10.0 + 1e-9);
            if (tenth < 2 || tenth > 9 || (!estimates.empty() && estimates.back().tenth >= tenth))
                return;
            const qint64 at = clock.elapsed();
            if (const std::optional<qint64> left =
                    RemainingTime::estimateMs(sinceFirstStage.elapsed(), fraction))
                estimates.push_back({tenth, at, *left});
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
        if (!completed || estimates.empty()) {
            out << "round " << round << ": the job " << (completed ? "gave no estimate" : "failed") << "\n";
            continue;
        }
        out << "round " << round << ": " << total << " ms in all\n";
        for (const Estimate& e : estimates) {
            const qint64 actual = total - e.at;
            const double ratio = actual > 0 ? double(e.left) / double(actual) : 0.0;
            if (e.tenth == 5)
                ratios.push_back(ratio);
            lowest = std::min(lowest, ratio);
            highest = std::max(highest, ratio);
            out << "  " << e.tenth * 10 << " % at " << e.at << " ms: estimated " << e.left
                << " ms left, took " << actual << " ms (ratio " << QString::number(ratio, 'f', 2) << ")\n";
        }
        out.flush();
    }
    QFile::remove(output);
    if (ratios.empty())
        return 1;
    std::sort(ratios.begin(), ratios.end());
    out << "median ratio estimate/actual at 50 %: " << QString::number(ratios[ratios.size() / 2], 'f', 2)
        << "\nratios from 20 % on: " << QString::number(lowest, 'f', 2) << " to "
        << QString::number(highest, 'f', 2) << "\n";
    return 0;
}
