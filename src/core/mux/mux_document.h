#pragma once

#include "mux/mux_setup.h"

#include <QObject>
#include <optional>
#include <vector>

namespace corvane {

enum class TrackKind { Video, Audio, Subtitle };

// A track of the mux as views name it: a serial number given when the track is made and
// never reused, so it stays the same track however tabs are added, moved or removed.
using TrackRef = int;

// The mux being prepared, and the one way to change it. Views call its intents, each of
// which keeps the setup whole (one default track per kind at most, at least one track of
// each kind, the choices of a file kept when it cannot be read), and redraw from the
// notices that tell what changed. The setup itself is only ever read from outside.
class MuxDocument : public QObject {
    Q_OBJECT
  public:
    // The video is a track too, always there, under this reference.
    static constexpr TrackRef kVideo = 0;

    explicit MuxDocument(QObject* parent = nullptr);

    const MuxSetup& setup() const { return setup_; }

    // The tracks of a kind in their order (the video has one).
    int trackCount(TrackKind kind) const;
    TrackRef trackAt(TrackKind kind, int index) const;
    // The place of the track among its kind, from 0; -1 for a reference that names none.
    int indexOf(TrackRef ref) const;
    std::optional<TrackKind> kindOf(TrackRef ref) const;
    const AudioTrackSetup* audioTrack(TrackRef ref) const;
    const SubtitleTrackSetup* subtitleTrack(TrackRef ref) const;

    // The video: a file taken (its track and frame rate still to come, the default output
    // beside it), the track of it the mux takes, its removal.
    void openVideo(const QString& path);
    void takeVideoTrack(std::optional<int> id, std::optional<FrameRate> rate);
    void setDolbyProfile(DolbyVisionProfile profile);
    // The chapters the video carries, when they are imported with it.
    void setVideoChapterCount(std::optional<int> count);
    void removeVideo();

    // A new empty track at the end of its kind (audio or subtitle).
    TrackRef addTrack(TrackKind kind);
    // A track and its tab go; the only track of its kind is emptied instead.
    void removeTrack(TrackRef ref);
    // Moves a track to another place among its kind; the others keep their order.
    void moveTrack(TrackRef ref, int toIndex);
    // A file given to a track. The file's choices come later (offerChoices); those of
    // an earlier file stay until then, so a file that cannot be read keeps them.
    void setInput(TrackRef ref, const QString& path);
    void removeInput(TrackRef ref);
    // The tracks a newly read file offers, the first one chosen.
    void offerChoices(TrackRef ref, std::vector<TrackChoice> choices);
    // The track of the file the mux takes, by its ID in the file.
    void chooseTrack(TrackRef ref, int id);
    // nullopt: the track carries no title option at all.
    void setTitle(TrackRef ref, std::optional<QString> title);
    void setLanguage(TrackRef ref, const QString& code);
    void setDelay(TrackRef ref, int delayMs);
    // Checked, the track becomes the one default of its kind; unchecked, the first is.
    void setDefault(TrackRef ref, bool isDefault);
    // A subtitle track's cues all forced, or none; any number of tracks may be.
    void setForced(TrackRef ref, bool forced);
    // A track's every value at once, as a view restores it after a choice the user
    // cancelled; its default flag stays.
    void replaceTrack(TrackRef ref, const AudioTrackSetup& track);
    void replaceTrack(TrackRef ref, const SubtitleTrackSetup& track);

    // A chapter file the user gave replaces the video's own: the output is no longer
    // held to the video's count. Imported ones name the video they came from.
    void setChapters(const QString& path);
    void setImportedChapters(const QString& path, const QString& videoFileName);
    // Removed by the user, the video's own chapters are no longer expected in the output
    // either; a chapter file refused or cleared with the window keeps that expectation.
    void removeChapters(bool keepVideoChapters = false);

    void chooseOutput(const QString& path);
    void removeOutput();

    // The file's tags and cover. A text the muxer would cut at the name of another tag
    // is refused: the reason comes back and nothing changes.
    std::optional<QString> setTags(const LibraryTags& tags);

    // Every input, every later track and every default go; one empty track of each kind
    // stays, with its options (language, title, delay) emptied too.
    void clearInputs();
    // Takes a whole setup, as a job's Edit Setup gives it back.
    void restore(const MuxSetup& setup);

  signals:
    void videoChanged();
    void trackChanged(corvane::TrackRef ref);
    void trackAdded(corvane::TrackRef ref);
    void trackRemoved(corvane::TrackRef ref);
    void tracksReordered(corvane::TrackKind kind);
    void chaptersChanged();
    void outputChanged();
    void tagsChanged();
    // Everything may have changed (restore, clearInputs).
    void reset();

  private:
    struct Place {
        TrackKind kind;
        size_t index;
    };
    std::optional<Place> placeOf(TrackRef ref) const;
    // Lets go of the video file and what was read of it; no notice.
    void forgetVideoFile();
    std::vector<TrackRef>& refsOf(TrackKind kind);
    const std::vector<TrackRef>& refsOf(TrackKind kind) const;
    // Applies an edit to the audio or subtitle track named and tells of it.
    template <typename Edit> void editTrack(TrackRef ref, Edit edit);
    void renumber();

    MuxSetup setup_;
    std::vector<TrackRef> audioRefs_;
    std::vector<TrackRef> subtitleRefs_;
    TrackRef nextRef_ = kVideo + 1;
};

} // namespace corvane
