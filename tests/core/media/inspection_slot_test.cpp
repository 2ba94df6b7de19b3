#include "media/content_sniff.h"
#include "media/inspection_slot.h"
#include "util/detached_work.h"

#include "support/test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace corvane;

namespace {

QByteArray srtText(int cues) {
    QByteArray text;
    for (int i = 1; i <= cues; ++i)
        text += QStringLiteral("%1\n00:00:%2,000 --> 00:00:%3,500\nLine %1 with some words\n\n")
                    .arg(i)
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    return text;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
    return path;
}

// Waits, with the event loop running, until done() or about 30 s have passed.
template <class Pred> bool pumpUntil(Pred done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

void pumpFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Stands for a reader that takes as long as the test wants: it holds on until the
// test lets go or the run is cancelled, then answers with a report naming the file.
class HeldInspector : public MediaInspector {
  public:
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    std::atomic<int> cancelledRuns{0};
    std::optional<MediaReport> inspect(const QString& path) const override {
        MediaReport report;
        MediaTrack general;
        general.type = QStringLiteral("General");
        general.values.insert(QStringLiteral("CompleteName"), path);
        report.tracks.push_back(general);
        return report;
    }
    std::optional<MediaReport> inspectCancellable(const QString& path,
                                                  const std::atomic<bool>& cancelled) const override {
        const_cast<HeldInspector*>(this)->calls++;
        while (!release && !cancelled)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (cancelled) {
            const_cast<HeldInspector*>(this)->cancelledRuns++;
            return std::nullopt;
        }
        return inspect(path);
    }
};

QString deliveredName(const Inspection& result) {
    if (!result.report || !result.report->general())
        return {};
    return result.report->general()->value(QStringLiteral("CompleteName")).value_or(QString());
}

} // namespace

// Text is told from media by its first bytes, whatever the name says.
TEST(ContentSniff, TextAndMediaHeads) {
    const QByteArray srt = srtText(5);
    const QString asUtf16 = QString::fromUtf8(srt);
    QByteArray utf16le(reinterpret_cast<const char*>(asUtf16.utf16()), asUtf16.size() * 2);
    QByteArray utf16be;
    for (int i = 0; i + 1 < utf16le.size(); i += 2)
        utf16be += QByteArray() + utf16le.at(i + 1) + utf16le.at(i);
    struct Row {
        const char* label;
        QByteArray head;
        bool text;
    } rows[] = {
        {"SRT in ASCII", srt, true},
        {"SRT in UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + srt, true},
        {"SRT in Windows-1252", QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nCaf\xE9 cr\xE8me\r\n"),
         true},
        {"UTF-16LE without BOM", utf16le, true},
        {"UTF-16LE with BOM", QByteArray("\xFF\xFE") + utf16le, true},
        {"UTF-16BE with BOM", QByteArray("\xFE\xFF") + utf16be, true},
        {"UTF-16BE without BOM", utf16be, true},
        {"empty", QByteArray(), false},
        {"a zero byte in a short text", QByteArray("abc\0def", 7), false},
        {"one control byte in front of text", QByteArray("\x01") + srt, true},
        {"a zero byte in front of text", QByteArray(1, '\0') + srt, true},
        {"text with a control byte in every line", QByteArray(srt).replace('\n', QByteArray("\x02\n")),
         false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(looksLikeText(row.head.left(kSniffBytes)), row.text) << row.label;

    // Every kind of generated media, containers and raw streams alike, is not text.
    for (const char* name : {"with_chapters.mp4", "plain.mkv", "video.avi", "video.h264", "video.264",
                             "raw_video.avc", "audio.aac", "audio.ac3", "audio.m4a", "audio.mp3", "lame.mp3",
                             "ogg_vorbis.ogg", "ogg_opus.opus", "container.m4v"}) {
        const QByteArray head = readHead(corvane::testing::testMedia(QString::fromLatin1(name)));
        ASSERT_FALSE(head.isEmpty()) << name;
        EXPECT_FALSE(looksLikeText(head)) << name;
    }
}

// readHead opens regular files only: a FIFO named like a video would wait for a writer.
TEST(ContentSniff, ReadsRegularFilesOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp4"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(readHead(fifo).isEmpty());
    EXPECT_TRUE(readHead(dir.path()).isEmpty());
    EXPECT_TRUE(readHead(dir.filePath(QStringLiteral("missing.mp4"))).isEmpty());
}

// Real MediaInfo on a worker: a media file gives its report, a text file named as
// video is refused from its head, a missing file is unreadable.
TEST(InspectionSlot, OutcomesWithMediaInfo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString srtAsMp4 = writeFile(dir, QStringLiteral("cues.mp4"), srtText(20000));
    const MediaInfoInspector inspector;
    struct Row {
        const char* label;
        QString path;
        bool refuseText;
        Inspection::Outcome outcome;
        QString firstVideoFps;
    } rows[] = {
        {"MP4 with chapters", corvane::testing::testMedia(QStringLiteral("with_chapters.mp4")), true,
         Inspection::Outcome::Report, QStringLiteral("23.976")},
        {"SRT named .mp4", srtAsMp4, true, Inspection::Outcome::NotMedia, {}},
        {"missing file", dir.filePath(QStringLiteral("gone.mp4")), true, Inspection::Outcome::Unreadable, {}},
    };
    for (const Row& row : rows) {
        InspectionSlot slot(inspector);
        std::optional<Inspection> got;
        Qt::HANDLE deliveredOn = nullptr;
        slot.start(row.path, row.refuseText, [&](const Inspection& result) {
            got = result;
            deliveredOn = QThread::currentThreadId();
        });
        EXPECT_TRUE(slot.busy()) << row.label;
        ASSERT_TRUE(pumpUntil([&] { return got.has_value(); })) << row.label;
        EXPECT_EQ(deliveredOn, QThread::currentThreadId()) << row.label;
        EXPECT_FALSE(slot.busy()) << row.label;
        EXPECT_EQ(got->outcome, row.outcome) << row.label;
        if (!row.firstVideoFps.isEmpty()) {
            const auto videos = got->report->tracksOfType(QStringLiteral("Video"));
            ASSERT_FALSE(videos.empty()) << row.label;
            EXPECT_EQ(videos.front()->value(media_field::kFrameRate).value_or(QString()), row.firstVideoFps)
                << row.label;
        }
    }
}

// A run replaced by a newer one, cancelled, or outlived by its slot never delivers.
TEST(InspectionSlot, LateResultsAreDropped) {
    HeldInspector inspector;
    {
        InspectionSlot slot(inspector);
        QStringList delivered;
        slot.start(QStringLiteral("/first.mp4"), false,
                   [&](const Inspection& r) { delivered << QStringLiteral("first:") + deliveredName(r); });
        ASSERT_TRUE(pumpUntil([&] { return inspector.calls == 1; }));
        slot.start(QStringLiteral("/second.mp4"), false,
                   [&](const Inspection& r) { delivered << QStringLiteral("second:") + deliveredName(r); });
        inspector.release = true;
        ASSERT_TRUE(pumpUntil([&] { return !delivered.isEmpty(); }));
        // Give a stray delivery of the first run every chance to arrive.
        pumpFor(200);
        EXPECT_EQ(delivered, QStringList{QStringLiteral("second:/second.mp4")});
    }
    inspector.release = false;
    inspector.calls = 0;
    inspector.cancelledRuns = 0;
    {
        InspectionSlot slot(inspector);
        bool delivered = false;
        slot.start(QStringLiteral("/held.mp4"), false, [&](const Inspection&) { delivered = true; });
        ASSERT_TRUE(pumpUntil([&] { return inspector.calls == 1; }));
        slot.cancel();
        EXPECT_FALSE(slot.busy());
        ASSERT_TRUE(pumpUntil([&] { return inspector.cancelledRuns == 1; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(delivered);
    }
    {
        // Destroyed while its worker holds the inspector: the destructor stops the run
        // without waiting for it, and nothing of it lands.
        auto slot = std::make_unique<InspectionSlot>(inspector);
        slot->start(QStringLiteral("/held.mp4"), false, [](const Inspection&) { ADD_FAILURE(); });
        ASSERT_TRUE(pumpUntil([&] { return inspector.calls == 2; }));
        slot.reset();
        ASSERT_TRUE(pumpUntil([&] { return inspector.cancelledRuns == 2; }));
        ASSERT_TRUE(pumpUntil([&] { return unfinishedDetachedWork() == 0; }));
        QCoreApplication::processEvents();
    }
}

// MediaInfo itself stops when told, even inside a large file it would read for long.
TEST(MediaInfoInspector, StopsWhenCancelled) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bigText = writeFile(dir, QStringLiteral("cues.mkv"), srtText(200000));
    const MediaInfoInspector inspector;
    std::atomic<bool> cancelled{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancelled = true;
    });
    const std::optional<MediaReport> report = inspector.inspectCancellable(bigText, cancelled);
    stopper.join();
    // Either it was done before the stop (a fast reader) or it gave up: never a hang.
    if (report) {
        EXPECT_NE(report->general(), nullptr);
    }
    const std::atomic<bool> already{true};
    EXPECT_FALSE(inspector.inspectCancellable(
        corvane::testing::testMedia(QStringLiteral("with_chapters.mp4")), already));
}
