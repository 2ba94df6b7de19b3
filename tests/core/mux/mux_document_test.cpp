// The mux document without any window: each intent, the notice it gives and the rules it
// keeps (one default per kind, one track of each kind at least, stable references,
// choices kept when a file cannot be read).

#include "mux/mux_command.h"
#include "mux/mux_document.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Every notice of a document, in order, as text: "video", "track 3", "added 3",
// "removed 3", "reordered audio", "chapters", "output", "reset".
struct Notices {
    // Each notice is recorded as text when it arrives, so a test compares the order as well as the
    // count.
    QStringList seen;
    explicit Notices(MuxDocument& document) {
        QObject::connect(&document, &MuxDocument::videoChanged, [this] { seen << "video"; });
        // The TrackRef is printed through arg, and the tests build their expected strings the same
        // way.
        QObject::connect(&document, &MuxDocument::trackChanged,
                         [this](TrackRef ref) { seen << QStringLiteral("track %1").arg(ref); });
        QObject::connect(&document, &MuxDocument::trackAdded,
                         [this](TrackRef ref) { seen << QStringLiteral("added %1").arg(ref); });
        QObject::connect(&document, &MuxDocument::trackRemoved,
                         [this](TrackRef ref) { seen << QStringLiteral("removed %1").arg(ref); });
        QObject::connect(&document, &MuxDocument::tracksReordered, [this](TrackKind kind) {
            seen << (kind == TrackKind::Audio ? "reordered audio" : "reordered subtitle");
        });
        QObject::connect(&document, &MuxDocument::chaptersChanged, [this] { seen << "chapters"; });
        QObject::connect(&document, &MuxDocument::outputChanged, [this] { seen << "output"; });
        QObject::connect(&document, &MuxDocument::reset, [this] { seen << "reset"; });
    }
    // take returns what was seen and clears it, so each check sees only the notices since the
    // previous take.
    QStringList take() { return std::exchange(seen, {}); }
};

// A tab without a file becomes an empty string, so empty tabs keep their place in the comparison.
std::vector<QString> inputsOf(const std::vector<AudioTrackSetup>& tracks) {
    std::vector<QString> inputs;
    for (const AudioTrackSetup& track : tracks)
        inputs.push_back(track.input.value_or(QString()));
    return inputs;
}

} // namespace

TEST(MuxDocument, EachIntentChangesItsFieldsAndTellsOfIt) {
    MuxDocument document;
    Notices notices(document);
    // The first audio and subtitle tabs have references that differ from each other and from
    // kVideo.
    const TrackRef audio = document.trackAt(TrackKind::Audio, 0);
    const TrackRef subtitle = document.trackAt(TrackKind::Subtitle, 0);
    EXPECT_NE(audio, subtitle);
    EXPECT_NE(audio, MuxDocument::kVideo);

    document.openVideo("/v/Show.ts");
    // Opening a video also sets the output from its path, Show.ts giving Show.muxed_output.mp4,
    // which is why two notices come.
    EXPECT_EQ(notices.take(), QStringList({"video", "output"}));
    EXPECT_EQ(document.setup().videoInput, "/v/Show.ts");
    EXPECT_EQ(document.setup().output, "/v/Show.muxed_output.mp4");
    // The track ID 256 and the rate 25 reach the command below as "#256" and fps=25.
    document.takeVideoTrack(256, FrameRate::fromText("25"));
    document.setTitle(MuxDocument::kVideo, QString("Main"));
    document.setLanguage(MuxDocument::kVideo, "eng");
    EXPECT_EQ(notices.take(), QStringList({"video", "video", "video"}));
    document.setLanguage(MuxDocument::kVideo, "eng"); // no change, no notice
    EXPECT_EQ(notices.take(), QStringList());

    document.setInput(audio, "/v/dub.mkv");
    document.offerChoices(audio, {{2, "Track #1"}, {3, "Track #2"}});
    document.chooseTrack(audio, 3);
    document.setDelay(audio, -20);
    // A nullopt title drops the name option, so the audio part below has no name=.
    document.setTitle(audio, std::nullopt);
    document.setLanguage(subtitle, "fre");
    const QString a = QStringLiteral("track %1").arg(audio);
    // Each of the five audio intents gives one notice for that track, and the subtitle language
    // gives one for the subtitle.
    EXPECT_EQ(notices.take(), QStringList({a, a, a, a, a, QStringLiteral("track %1").arg(subtitle)}));

    document.setChapters("/v/ch.txt");
    document.chooseOutput("/v/out.mp4");
    EXPECT_EQ(notices.take(), QStringList({"chapters", "output"}));

    // What the command is formed from is what the intents said.
    const MuxCommand command = MuxCommand::form("MP4Box", document.setup());
    ASSERT_TRUE(command.ok());
    // Choosing ID 3 writes "#3", and the chapter takes fps=25 from the video rate.
    EXPECT_EQ(command.arguments, QStringList({"-add", "/v/Show.ts#256:name=Main:lang=eng:fps=25:ID=1", "-add",
                                              "/v/dub.mkv#3:delay=-20:lang=und:ID=2", "-add",
                                              "/v/ch.txt:fps=25", "-new", "/v/out.mp4"}));
}

TEST(MuxDocument, TracksKeepTheirReferenceThroughAddsMovesAndRemovals) {
    MuxDocument document;
    Notices notices(document);
    const TrackRef first = document.trackAt(TrackKind::Audio, 0);
    const TrackRef second = document.addTrack(TrackKind::Audio);
    const TrackRef third = document.addTrack(TrackKind::Audio);
    EXPECT_EQ(notices.take(),
              QStringList({QStringLiteral("added %1").arg(second), QStringLiteral("added %1").arg(third)}));
    document.setInput(first, "a");
    document.setInput(second, "b");
    document.setInput(third, "c");
    notices.take();

    // Moving changes positions, not references: indexOf follows each track to its new place.
    document.moveTrack(third, 0);
    EXPECT_EQ(notices.take(), QStringList({"reordered audio"}));
    EXPECT_EQ(inputsOf(document.setup().audioTracks), std::vector<QString>({"c", "a", "b"}));
    EXPECT_EQ(document.indexOf(third), 0);
    EXPECT_EQ(document.indexOf(first), 1);
    // Moving a track to where it already is gives no notice.
    document.moveTrack(third, 0); // already there
    EXPECT_EQ(notices.take(), QStringList());

    document.removeTrack(first);
    EXPECT_EQ(notices.take(), QStringList({QStringLiteral("removed %1").arg(first)}));
    EXPECT_EQ(inputsOf(document.setup().audioTracks), std::vector<QString>({"c", "b"}));
    EXPECT_EQ(document.indexOf(first), -1);
    // A removed reference finds no track: indexOf gives -1 and audioTrack a null pointer.
    EXPECT_EQ(document.audioTrack(first), nullptr);
    // An intent for a track that is gone changes nothing.
    document.setInput(first, "late");
    EXPECT_EQ(notices.take(), QStringList());
    EXPECT_EQ(inputsOf(document.setup().audioTracks), std::vector<QString>({"c", "b"}));

    // The last track of a kind is emptied, not removed: one tab of each kind stays.
    document.removeTrack(third);
    document.removeTrack(second);
    // Removing the last audio tab empties it instead, so it gives a track notice rather than a
    // removed notice, and its reference stays valid.
    ASSERT_EQ(document.trackCount(TrackKind::Audio), 1);
    EXPECT_EQ(document.trackAt(TrackKind::Audio, 0), second);
    EXPECT_FALSE(document.setup().audioTracks.front().input);
    EXPECT_EQ(notices.take(),
              QStringList({QStringLiteral("removed %1").arg(third), QStringLiteral("track %1").arg(second)}));
}

TEST(MuxDocument, OneDefaultPerKind) {
    MuxDocument document;
    const TrackRef first = document.trackAt(TrackKind::Subtitle, 0);
    const TrackRef second = document.addTrack(TrackKind::Subtitle);
    const TrackRef third = document.addTrack(TrackKind::Subtitle);
    // Builds one '0' or '1' per subtitle tab from defaultTrack, first tab first.
    const auto defaults = [&] {
        QString flags;
        for (const SubtitleTrackSetup& track : document.setup().subtitleTracks)
            flags += track.defaultTrack ? '1' : '0';
        return flags;
    };
    const struct {
        TrackRef ref;
        bool checked;
        QString expected;
    } steps[] = {
        {second, true, "010"},
        {third, true, "001"},   // the former default gives way
        {second, false, "000"}, // unchecking another changes the default too: the first is
        {first, true, "100"},
    };
    for (const auto& step : steps) {
        document.setDefault(step.ref, step.checked);
        EXPECT_EQ(defaults(), step.expected);
    }
    document.setDefault(third, true);
    document.removeTrack(third); // a removed default leaves it to the first track
    EXPECT_EQ(defaults(), "00");
    // With no flag set, the first track counts as the default, index 0.
    EXPECT_EQ(defaultTrackIndex(document.setup().subtitleTracks), 0);
}

TEST(MuxDocument, AFileThatCannotBeReadKeepsTheChoicesOfTheOneBefore) {
    MuxDocument document;
    const TrackRef audio = document.trackAt(TrackKind::Audio, 0);
    document.setInput(audio, "/v/first.mkv");
    document.offerChoices(audio, {{2, "Track #1"}, {5, "Track #2"}});
    document.chooseTrack(audio, 5);
    // An unreadable file offers no choices, so the former choices and the chosen ID 5 stay until
    // new ones come.
    document.setInput(audio, "/v/unreadable.mkv"); // no choices come for it
    ASSERT_NE(document.audioTrack(audio)->chosen(), nullptr);
    EXPECT_EQ(document.audioTrack(audio)->chosen()->id, 5);
    document.offerChoices(audio, {{1, "Only One Track"}});
    // A new offer without ID 5 moves the choice to the one offered.
    EXPECT_EQ(document.audioTrack(audio)->chosen()->id, 1);
}

TEST(MuxDocument, ClearInputsAndRestoreTakeTheWholeSetupAndRenameTheTracks) {
    MuxDocument document;
    Notices notices(document);
    MuxSetup saved;
    saved.videoInput = "/v/a.mp4";
    saved.videoTrackId = 1;
    saved.audioTracks.resize(2);
    saved.audioTracks[1].input = "/v/b.ac3";
    saved.audioTracks[1].defaultTrack = true;
    saved.chooseOutput("/v/o.mp4");
    const TrackRef before = document.trackAt(TrackKind::Audio, 0);
    // restore gives a single reset notice and replaces the tracks with new ones, so earlier
    // references no longer resolve.
    document.restore(saved);
    EXPECT_EQ(notices.take(), QStringList({"reset"}));
    EXPECT_TRUE(document.setup() == saved);
    ASSERT_EQ(document.trackCount(TrackKind::Audio), 2);
    EXPECT_EQ(document.indexOf(before), -1); // the tracks are new ones
    EXPECT_EQ(document.audioTrack(document.trackAt(TrackKind::Audio, 1))->input, "/v/b.ac3");

    // clearInputs also gives only a reset notice. It leaves one empty tab of each kind and clears
    // the output and the default flags, but keeps lastOutput.
    document.clearInputs();
    EXPECT_EQ(notices.take(), QStringList({"reset"}));
    EXPECT_FALSE(document.setup().hasInputs());
    EXPECT_EQ(document.trackCount(TrackKind::Audio), 1);
    EXPECT_EQ(document.trackCount(TrackKind::Subtitle), 1);
    EXPECT_FALSE(document.setup().output);
    EXPECT_EQ(document.setup().lastOutput, saved.lastOutput); // the command still names it
    EXPECT_FALSE(document.setup().audioTracks.front().defaultTrack);

    // A setup without tracks of a kind (never written so) still leaves one tab.
    MuxSetup bare;
    // Even a restored setup with no audio tab ends with one.
    bare.audioTracks.clear();
    document.restore(bare);
    EXPECT_EQ(document.trackCount(TrackKind::Audio), 1);
}
