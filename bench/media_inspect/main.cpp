// How long one inspection of a file takes, as the input handlers run it on the window
// thread, compared with MediaInfo parsing the whole file.
// Usage: media_inspect_bench FILE [REPEATS]
#include "media/media_report.h"

#include <MediaInfo/MediaInfo.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Each run is timed on its own in nanoseconds and turned into milliseconds; after sorting, the
// middle entry is returned, the upper middle for an even count (runs of 3, 5, 7 and 9 ms give 7).
// main always passes at least 1, so the vector is never empty.
double medianMs(int repeats, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: media_inspect_bench FILE [REPEATS]\n");
        return 2;
    }
    const QString path = args.at(1);
    // REPEATS is read with toInt, so text that is not a number gives 0 and std::max lifts it to 1;
    // without the argument 5 runs are made.
    const int repeats = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 5;

    const corvane::MediaInfoInspector inspector;
    std::size_t tracks = 0;
    // tracks is overwritten on each run, so the printed count comes from the last inspection, and
    // an inspection that returns no report counts as 0 tracks.
    const double inspect = medianMs(repeats, [&] {
        const auto report = inspector.inspect(path);
        tracks = report ? report->tracks.size() : 0;
    });
    // A new MediaInfo object is built per run and opened on the absolute path as a wide string at
    // parse speed 1; nothing it reads is kept, only the time.
    const double fullParse = medianMs(repeats, [&] {
        MediaInfoLib::MediaInfo info;
        info.Option(L"ParseSpeed", L"1");
        info.Open(QFileInfo(path).absoluteFilePath().toStdWString());
    });
    std::printf("file: %s (%.1f MB), %zu tracks\n", qPrintable(path), QFileInfo(path).size() / 1e6, tracks);
    std::printf("inspect (report, parse speed 0.5): median %.1f ms over %d runs\n", inspect, repeats);
    std::printf("MediaInfo open at parse speed 1:   median %.1f ms over %d runs\n", fullParse, repeats);
    return 0;
}
