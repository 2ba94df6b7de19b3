// Time to read a finished output back (the check after a job, with FFmpeg's demuxer
// opening it as the job does, the inputs read beforehand as the job reads them while
// the muxer runs), on a large file and a small one in turn: bench_output_check BIG_INPUT BIG_OUTPUT
// SMALL_INPUT SMALL_OUTPUT [ROUNDS] Each input holds the video as track 1 and the audio as track 2, as the
// job asked.
#include "check/input_facts.h"
#include "check/mp4_layout.h"
#include "check/output_check.h"
#include "platform/demuxer_probe.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <vector>

using namespace corvane;

namespace {

OutputExpectation expectation(const QString& input, const QString& output) {
    OutputExpectation expected;
    expected.output = output;
    expected.video.input = input;
    expected.video.language = QStringLiteral("und");
    expected.videoFps = 24;
    ExpectedTrack audio;
    audio.input = input;
    audio.trackId = 2;
    audio.language = QStringLiteral("und");
    audio.delayMs = 0;
    expected.audio.push_back(audio);
    return expected;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QTextStream out(stdout);
    if (argc < 5) {
        out << "usage: bench_output_check BIG_INPUT BIG_OUTPUT SMALL_INPUT SMALL_OUTPUT [ROUNDS]\n";
        return 2;
    }
    const int rounds = argc > 5 ? std::max(1, atoi(argv[5])) : 5;
    // The job reads its inputs while the muxer runs; what it waits for once the muxer
    // has ended is the check of the output against them.
    QElapsedTimer factsTimer;
    factsTimer.start();
    const OutputExpectation big =
        readInputFacts(expectation(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    const double factsMs = factsTimer.nsecsElapsed() / 1e6;
    const OutputExpectation small =
        readInputFacts(expectation(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])));

    std::vector<double> bigMs, smallMs, ratios, demuxerMs, indexMs;
    OutputCheckResult last;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        last = checkOutput(big, demuxerOpenFault);
        bigMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        checkOutput(small, demuxerOpenFault);
        smallMs.push_back(timer.nsecsElapsed() / 1e6);
        ratios.push_back(bigMs.back() / smallMs.back());
        // Its parts on the big output: FFmpeg's demuxer opening it, and the index read.
        timer.restart();
        demuxerOpenFault(big.output);
        demuxerMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        readMp4Layout(big.output, nullptr);
        indexMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    out << "output " << big.output << ": " << QFileInfo(big.output).size() / (1024.0 * 1024 * 1024)
        << " GiB\n";
    for (const QString& line : last.logLines())
        out << "  " << line << "\n";
    out << "check of the big output, first run: " << bigMs.front() << " ms, median of " << rounds << ": "
        << median(bigMs) << " ms\n";
    out << "check of the small output, median: " << median(smallMs) << " ms\n";
    out << "median ratio big/small: " << median(ratios) << "\n";
    out << "of the big output's check, median: FFmpeg's demuxer " << median(demuxerMs)
        << " ms, the index read " << median(indexMs) << " ms\n";
    out << "the big input read as the job starts (while the muxer runs): " << factsMs << " ms\n";
    return 0;
}
