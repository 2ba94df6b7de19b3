/*
 * Checks describeAudioTrack, which builds one line of cells written as |  piece  |, in the order
 * language, format, channels, bit rate, sampling rate, delay, duration, title and ID, leaving out
 * pieces without a value, and trackChoiceLabel, which puts a track number in front. A hand-built
 * AC-3 track is changed one field at a time against exact strings, while tracks read from
 * generated files are checked only by prefix and contained text.
 */
#include "media/audio_track_description.h"

#include "support/test_env.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace corvane;
namespace f = media_field;

namespace {
// AC-3, 6 channels, 640 kb/s, 48.0 kHz, no delay, 1 h 30 min, English, no title, ID 2.
MediaTrack ac3Track() {
    // Raw values sit in values and display forms in renditionLists: the line takes format,
    // channels, delay, title and ID from values, and language, bit rate, sampling rate and
    // duration from their renditions.
    MediaTrack track;
    track.type = "Audio";
    track.values = {{f::kFormat, "AC-3"},        {f::kChannels, "6"}, {f::kBitRate, "640000"},
                    {f::kSamplingRate, "48000"}, {f::kDelay, "0"},    {f::kDuration, "5400000"},
                    {f::kLanguage, "en"},        {f::kId, "2"}};
    // Only the first duration rendition is shown, while several bit rate or sampling rate
    // renditions are all listed, as the list punctuation case shows.
    track.renditionLists = {{f::kBitRate, {"640 kb/s"}},
                            {f::kSamplingRate, {"48.0 kHz"}},
                            {f::kDuration, {"1 h 30 min", "1 h 30 min 0 s", "01:30:00.000"}},
                            {f::kLanguage, {"English", "en", "eng"}}};
    return track;
}
} // namespace

// A delay of 0 makes no cell, so the example line has none between 48.0 kHz and the duration.
TEST(AudioTrackDescription, Ac3Example) {
    EXPECT_EQ(describeAudioTrack(ac3Track()),
              "|  English  ||  AC-3  ||  Channels: 6  ||  640 kb/s  ||  48.0 kHz  ||  1 h 30 min  "
              "||  ID: 2  |");
    // The label is Track #N: and three spaces in front of the description, and the spaces stay
    // even when the description is empty.
    EXPECT_EQ(trackChoiceLabel(2, "|  AC-3  |"), "Track #2:   |  AC-3  |");
    EXPECT_EQ(trackChoiceLabel(12, ""), "Track #12:   ");
}

TEST(AudioTrackDescription, PiecesAppearOnlyWithTheirValues) {
    // A title of 50 characters is kept whole, and any longer one is cut to 50 characters and
    // followed by three dots.
    const QString title50(50, QChar('t'));
    const QString title60 = title50 + QString(10, QChar('u'));
    // 49 letters and one character outside the basic plane make 50 characters.
    const QString astral = QString(49, QChar('a')) + QString::fromUtf16(u"\U0001F3B5");
    const struct {
        const char* what;
        std::function<void(MediaTrack&)> change;
        QString description;
    } cases[] = {
        {"delay of 120", [](MediaTrack& t) { t.values[f::kDelay] = "120"; },
         "|  English  ||  AC-3  ||  Channels: 6  ||  640 kb/s  ||  48.0 kHz  ||  Delay: 120  ||  1 h 30 min  "
         "||  ID: 2  |"},
        {"no delay value", [](MediaTrack& t) { t.values.remove(f::kDelay); },
         "|  English  ||  AC-3  ||  Channels: 6  ||  640 kb/s  ||  48.0 kHz  ||  1 h 30 min  ||  ID: 2  |"},
        {"title of 50 characters", [&](MediaTrack& t) { t.values[f::kTitle] = title50; },
         "|  English  ||  AC-3  ||  Channels: 6  ||  640 kb/s  ||  48.0 kHz  ||  1 h 30 min  ||  Title: " +
             title50 + "  ||  ID: 2  |"},
        {"title of 60 characters", [&](MediaTrack& t) { t.values[f::kTitle] = title60; },
         "|  English  ||  AC-3  ||  Channels: 6  ||  640 kb/s  ||  48.0 kHz  ||  1 h 30 min  ||  Title: " +
             title50 + "...  ||  ID: 2  |"},
        {"character outside the basic plane kept whole",
         [&](MediaTrack& t) {
             t.values.clear();
             t.renditionLists.clear();
             // astral is 51 UTF-16 units, and with zz added the cut after 50 characters falls
             // after the whole surrogate pair, so the limit counts characters, not units; with
             // values and renditions cleared only the title cell is left.
             t.values[f::kTitle] = astral + "zz";
         },
         "|  Title: " + astral + "...  |"},
        {"several renditions, list punctuation removed",
         [](MediaTrack& t) {
             // Brackets and quotes left from a list form are stripped, and the renditions are
             // joined with a comma and a space.
             t.renditionLists[f::kBitRate] = {"['640 kb/s'", "640000]"};
             t.renditionLists[f::kSamplingRate] = {"48.0 kHz", "48000"};
         },
         "|  English  ||  AC-3  ||  Channels: 6  ||  640 kb/s, 640000  ||  48.0 kHz, 48000  ||  1 h 30 min  "
         "||  ID: 2  |"},
        {"only an ID",
         [](MediaTrack& t) {
             t.values = {{f::kId, "3"}};
             t.renditionLists.clear();
         },
         "|  ID: 3  |"},
        {"no ID, format or language",
         [](MediaTrack& t) {
             // The language cell goes away with its rendition list even though values still hold
             // en.
             t.values.remove(f::kId);
             t.values.remove(f::kFormat);
             t.renditionLists.remove(f::kLanguage);
         },
         "|  Channels: 6  ||  640 kb/s  ||  48.0 kHz  ||  1 h 30 min  |"},
        {"nothing", [](MediaTrack& t) { t = MediaTrack{}; }, ""},
    };
    // Each case starts from a fresh ac3Track, so changes never carry over; the empty track in the
    // last case gives an empty line rather than an empty cell.
    for (const auto& c : cases) {
        MediaTrack track = ac3Track();
        c.change(track);
        EXPECT_EQ(describeAudioTrack(track), c.description) << c.what;
    }
}

// Track numbers count from 1 here, so the audio list is indexed with track minus 1.
TEST(AudioTrackDescription, DescribesTracksMediaInfoReports) {
    const struct {
        const char* file;
        int track; // among the file's audio tracks, from 1
        QString start, contains;
        bool hasDelay;
    } cases[] = {
        {"audio.ac3", 1, "|  AC-3  ||  Channels: 2  ||  192 kb/s  ||  48.0 kHz  ||  ", " s ", false},
        {"delayed_audio.mp4", 1, "|  English  ||  AAC  ||  Channels: 1  ||  ", "||  ID: 2  |", true},
        {"three_audio.mp4", 3, "|  Japanese  ||  AAC  ||  Channels: 1  ||  ",
         "||  Title: Japanese Commentary  ||  ID: 4  |", true},
    };
    for (const auto& c : cases) {
        const auto report = MediaInfoInspector().inspect(corvane::testing::testMedia(c.file));
        ASSERT_TRUE(report) << c.file;
        const auto audio = report->tracksOfType("Audio");
        ASSERT_GE(static_cast<int>(audio.size()), c.track) << c.file;
        const QString description = describeAudioTrack(*audio[c.track - 1]);
        EXPECT_TRUE(description.startsWith(c.start)) << c.file << ": " << description.toStdString();
        EXPECT_TRUE(description.contains(c.contains)) << c.file << ": " << description.toStdString();
        EXPECT_EQ(description.contains("||  Delay: "), c.hasDelay)
            << c.file << ": " << description.toStdString();
    }
    // delayed_audio.mp4 is read again to pin the exact delay cell of its first audio track.
    const auto delayed = MediaInfoInspector().inspect(corvane::testing::testMedia("delayed_audio.mp4"));
    ASSERT_TRUE(delayed);
    EXPECT_TRUE(describeAudioTrack(*delayed->tracksOfType("Audio").at(0)).contains("||  Delay: 120  ||"));
}
