/*
 * Checks the program's loader for a MediaInfo shared library against MediaInfo's linked C++ class,
 * and checks how the loader handles libraries it cannot use. LinkedMediaInfo adapts the linked
 * class to the MediaInfoAccess interface. That lets readMediaReport read a file through it exactly
 * as the inspector reads through the loaded library, and sameTracks then compares the two reports
 * track by track. The failure test builds a missing path, a text file under a library's name and
 * Qt's own core library, and records what each MediaInfoLibrary tells its failure notice.
 */
#include "media/mediainfo_library.h"
#include "media/mediainfo_reading.h"

#include "support/test_env.h"

#include <MediaInfo/MediaInfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <bitset>

using namespace corvane;

namespace {

// MediaInfo's C++ class, which the program linked before it loaded the library on first
// use: the same reading over it is what the program reported then.
class LinkedMediaInfo : public MediaInfoAccess {
  public:
    void option(const QString& name, const QString& value) override {
        info_.Option(name.toStdWString(), value.toStdWString());
    }
    void openBufferInit(qint64 size, qint64 offset) override {
        info_.Open_Buffer_Init(static_cast<ZenLib::int64u>(size), static_cast<ZenLib::int64u>(offset));
    }
    std::size_t openBufferContinue(unsigned char* piece, std::size_t size) override {
        // The status passes through std::bitset<32>, so only its low 32 bits reach the caller as a
        // number.
        return std::bitset<32>(info_.Open_Buffer_Continue(piece, size)).to_ulong();
    }
    std::uint64_t openBufferContinueGoToGet() override { return info_.Open_Buffer_Continue_GoTo_Get(); }
    void openBufferFinalize() override { info_.Open_Buffer_Finalize(); }
    void close() override { info_.Close(); }
    // The int kind is cast straight to stream_t, so callers must use MediaInfoLib's own stream
    // numbering; the same holds for info in the overload below.
    QString get(int kind, std::size_t stream, const QString& parameter) override {
        return QString::fromStdWString(
            info_.Get(static_cast<MediaInfoLib::stream_t>(kind), stream, parameter.toStdWString()));
    }
    QString get(int kind, std::size_t stream, std::size_t parameter, int info) override {
        return QString::fromStdWString(info_.Get(static_cast<MediaInfoLib::stream_t>(kind), stream, parameter,
                                                 static_cast<MediaInfoLib::info_t>(info)));
    }
    std::size_t count(int kind, std::size_t stream) override {
        return info_.Count_Get(static_cast<MediaInfoLib::stream_t>(kind), stream);
    }

  private:
    // One MediaInfo object per adapter: the buffer calls and the later Get and Count_Get calls all
    // work on this same object, in that order.
    MediaInfoLib::MediaInfo info_;
};

// Resolves under tests/media/real in the source tree, not through testMedia like the other tests.
QString realMedia(const char* name) {
    return QDir(corvane::testing::sourceDir())
        .filePath(QStringLiteral("tests/media/real/") + QLatin1String(name));
}

// Tracks are compared in order, on type, values and rendition lists only, so the same tracks in
// another order count as different.
bool sameTracks(const MediaReport& a, const MediaReport& b) {
    if (a.tracks.size() != b.tracks.size())
        return false;
    for (size_t i = 0; i < a.tracks.size(); ++i) {
        const MediaTrack& x = a.tracks[i];
        const MediaTrack& y = b.tracks[i];
        if (x.type != y.type || x.values != y.values || x.renditionLists != y.renditionLists)
            return false;
    }
    return true;
}

} // namespace

// The first reading of a library not loaded before loads it, and gives, value for value,
// the report the linked C++ class gives, at every depth.
TEST(MediaInfoLibrary, FirstReadingLoadsTheLibraryAndReportsAsTheLinkedClass) {
    MediaInfoLibrary library(QStringLiteral("mediainfo"), 0);
    const char* files[] = {"mkv/sample_with_chapters.mkv", "mov/dolbyVision-hdr.MOV",
                           "ts/sample_h264_mpeg_audio.ts", "mka/bear-opus.mka"};
    const MediaInfoInspector::Depth depths[] = {MediaInfoInspector::Depth::Usual,
                                                MediaInfoInspector::Depth::HeadersOnly};
    // A cancel flag that is never set, so the linked reading always runs to its end.
    const std::atomic<bool> never{false};
    for (const char* file : files) {
        for (const MediaInfoInspector::Depth depth : depths) {
            SCOPED_TRACE(std::string(file) +
                         (depth == MediaInfoInspector::Depth::Usual ? " usual" : " headers"));
            // All eight readings (four files at two depths) share one library object, so only the
            // first of them can be the one that loads it.
            const auto loaded = MediaInfoInspector(depth, library).inspect(realMedia(file));
            ASSERT_TRUE(loaded.has_value());
            QFile input(realMedia(file));
            ASSERT_TRUE(input.open(QIODevice::ReadOnly));
            LinkedMediaInfo linked;
            const auto expected = readMediaReport(linked, input, depth, never);
            ASSERT_TRUE(expected.has_value());
            // Guards against two nearly empty reports passing sameTracks as equal.
            EXPECT_GT(loaded->tracks.size(), 1u);
            EXPECT_TRUE(sameTracks(*loaded, *expected));
        }
    }
    EXPECT_TRUE(library.failure().isEmpty());
}

// A library that cannot serve as MediaInfo: no reading, no crash, and the first reading
// tells the notice why, naming the library; each later reading tells it again.
TEST(MediaInfoLibrary, UnusableLibraryGivesNoReportAndTellsWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notALibrary = dir.filePath(QStringLiteral("libmediainfo.so.0"));
    QFile text(notALibrary);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library\n");
    text.close();
    // A real shared library that loads but lacks MediaInfo_New, giving the third case.
    const QString qtCore =
        QDir(QLibraryInfo::path(QLibraryInfo::LibrariesPath)).filePath(QStringLiteral("libQt6Core.so.6"));

    struct Case {
        const char* label;
        QString library;
        QString expected; // part of the message
    };
    const Case cases[] = {
        {"missing", dir.filePath(QStringLiteral("missing/libmediainfo.so.0")),
         QStringLiteral("could not be loaded")},
        {"not a library", notALibrary, QStringLiteral("could not be loaded")},
        {"a library without MediaInfo's functions", qtCore, QStringLiteral("has no function MediaInfo_New")},
    };
    const QString media = realMedia("mka/bear-opus.mka");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MediaInfoLibrary library(c.library);
        QStringList told;
        library.setFailureNotice([&told](const QString& message) { told << message; });
        const MediaInfoInspector inspector(MediaInfoInspector::Depth::Usual, library);
        EXPECT_FALSE(inspector.inspect(media).has_value());
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.front().contains(c.expected)) << told.front().toStdString();
        EXPECT_TRUE(told.front().contains(QFileInfo(c.library).fileName())) << told.front().toStdString();
        // A failed load leaves no API behind.
        EXPECT_EQ(library.api(), nullptr);

        std::atomic<bool> cancelled{false};
        // A second reading, this time through the cancellable path with the flag unset, tells the
        // notice again, so the count rises to 2.
        EXPECT_FALSE(inspector.inspectCancellable(media, cancelled).has_value());
        EXPECT_EQ(told.size(), 2);
        // With the notice cleared, readings still fail, but nothing more is recorded.
        library.setFailureNotice(nullptr);
        EXPECT_FALSE(inspector.inspect(media).has_value());
        EXPECT_EQ(told.size(), 2);
    }
}
