/*
 * Holds the MuxSetup being edited and routes every change to it through intent methods that keep
 * it consistent and emit Qt signals naming what changed. Audio and subtitle tracks are addressed
 * by TrackRef serial numbers kept in audioRefs_ and subtitleRefs_. These run parallel to
 * setup_.audioTracks and setup_.subtitleTracks: index i in a ref list names track i, so every
 * insertion, erase and move is made on both vectors alike. Track edits go through editTrack, which
 * compares the track before and after and emits trackChanged only on a real change. Whole-setup
 * replacements (clearInputs, restore) renumber all tracks and send reset.
 */
#include "mux/mux_document.h"

#include <algorithm>
#include <type_traits>

namespace corvane {

namespace {

// Clears the track's input and title and puts its language back to undetermined, then clears the
// one field only its kind has, chosen at compile time: the delay for audio, the forced flag for
// subtitles.
template <typename Track> void emptyTrack(Track& track) {
    track.input.reset();
    track.title.reset();
    track.languageCode = kUndeterminedLanguage;
    if constexpr (std::is_same_v<Track, AudioTrackSetup>)
        track.delayMs = 0;
    else
        track.forced = false;
}

} // namespace

MuxDocument::MuxDocument(QObject* parent) : QObject(parent) {
    // Gives whatever tracks the default setup_ holds their first references, so the ref lists and
    // track lists line up from the start.
    renumber();
}

void MuxDocument::renumber() {
    // Every track gets a fresh reference: views made for the former tracks are gone.
    audioRefs_.clear();
    subtitleRefs_.clear();
    // nextRef_ is never rewound, so new references never repeat old ones: with nextRef_ at 5 and
    // two audio and one subtitle track, the audio tracks get 5 and 6, the subtitle gets 7, and
    // nextRef_ ends at 8.
    for (size_t i = 0; i < setup_.audioTracks.size(); ++i)
        audioRefs_.push_back(nextRef_++);
    for (size_t i = 0; i < setup_.subtitleTracks.size(); ++i)
        subtitleRefs_.push_back(nextRef_++);
}

std::vector<TrackRef>& MuxDocument::refsOf(TrackKind kind) {
    return kind == TrackKind::Audio ? audioRefs_ : subtitleRefs_;
}

const std::vector<TrackRef>& MuxDocument::refsOf(TrackKind kind) const {
    return kind == TrackKind::Audio ? audioRefs_ : subtitleRefs_;
}

// Finds a reference by a linear search of both ref lists. kVideo (0) needs no search, because
// renumber and addTrack hand out numbers from 1 upward, so no audio or subtitle ref ever equals
// it.
std::optional<MuxDocument::Place> MuxDocument::placeOf(TrackRef ref) const {
    if (ref == kVideo)
        return Place{TrackKind::Video, 0};
    for (TrackKind kind : {TrackKind::Audio, TrackKind::Subtitle}) {
        const std::vector<TrackRef>& refs = refsOf(kind);
        const auto it = std::find(refs.begin(), refs.end(), ref);
        if (it != refs.end())
            return Place{kind, size_t(it - refs.begin())};
    }
    return std::nullopt;
}

int MuxDocument::trackCount(TrackKind kind) const {
    return kind == TrackKind::Video ? 1 : int(refsOf(kind).size());
}

TrackRef MuxDocument::trackAt(TrackKind kind, int index) const {
    if (kind == TrackKind::Video)
        return kVideo;
    const std::vector<TrackRef>& refs = refsOf(kind);
    // An index out of range gives -1, which no track ever has, since references start at 1.
    return index >= 0 && size_t(index) < refs.size() ? refs[size_t(index)] : -1;
}

int MuxDocument::indexOf(TrackRef ref) const {
    const std::optional<Place> place = placeOf(ref);
    return place ? int(place->index) : -1;
}

std::optional<TrackKind> MuxDocument::kindOf(TrackRef ref) const {
    const std::optional<Place> place = placeOf(ref);
    return place ? std::optional<TrackKind>(place->kind) : std::nullopt;
}

const AudioTrackSetup* MuxDocument::audioTrack(TrackRef ref) const {
    const std::optional<Place> place = placeOf(ref);
    // The pointer is into setup_.audioTracks, so it holds only until that vector next grows or
    // loses an element.
    return place && place->kind == TrackKind::Audio ? &setup_.audioTracks[place->index] : nullptr;
}

const SubtitleTrackSetup* MuxDocument::subtitleTrack(TrackRef ref) const {
    const std::optional<Place> place = placeOf(ref);
    return place && place->kind == TrackKind::Subtitle ? &setup_.subtitleTracks[place->index] : nullptr;
}

template <typename Edit> void MuxDocument::editTrack(TrackRef ref, Edit edit) {
    const std::optional<Place> place = placeOf(ref);
    // Video and unknown references are ignored; the video's fields are set on setup_ directly by
    // their own intents.
    if (!place || place->kind == TrackKind::Video)
        return;
    bool changed = false;
    // Copies the track, applies the edit and compares with the kind's operator==. An edit that
    // sets a value already held, or that does nothing for this kind (setDelay on a subtitle),
    // sends no trackChanged.
    const auto apply = [&](auto& track) {
        const auto before = track;
        edit(track);
        changed = !(track == before);
    };
    if (place->kind == TrackKind::Audio)
        apply(setup_.audioTracks[place->index]);
    else
        apply(setup_.subtitleTracks[place->index]);
    if (changed)
        emit trackChanged(ref);
}

void MuxDocument::openVideo(const QString& path) {
    setup_.videoInput = path;
    // A new file's track ID and chapter count are unknown until read, so they are cleared here;
    // takeVideoTrack and setVideoChapterCount fill them later.
    setup_.videoTrackId.reset();
    setup_.videoChapterCount.reset();
    // The default output is derived from the new video path, hence the second notice.
    setup_.setDefaultOutput(path);
    emit videoChanged();
    emit outputChanged();
}

void MuxDocument::takeVideoTrack(std::optional<int> id, std::optional<FrameRate> rate) {
    setup_.videoTrackId = id;
    setup_.videoFrameRate = rate;
    emit videoChanged();
}

void MuxDocument::setDolbyProfile(DolbyVisionProfile profile) {
    if (setup_.dolbyProfile == profile)
        return;
    setup_.dolbyProfile = profile;
    emit videoChanged();
}

void MuxDocument::setVideoChapterCount(std::optional<int> count) {
    setup_.videoChapterCount = count;
    emit videoChanged();
}

void MuxDocument::forgetVideoFile() {
    // Sends no signal, so clearInputs can clear everything and announce it once with reset().
    setup_.videoInput.reset();
    setup_.videoTrackId.reset();
    setup_.videoFrameRate.reset();
    setup_.videoChapterCount.reset();
}

void MuxDocument::removeVideo() {
    forgetVideoFile();
    emit videoChanged();
}

TrackRef MuxDocument::addTrack(TrackKind kind) {
    if (kind == TrackKind::Video)
        return kVideo;
    // The ref and the track are pushed onto the ends of their parallel vectors, so their indices
    // match.
    const TrackRef ref = nextRef_++;
    if (kind == TrackKind::Audio)
        setup_.audioTracks.emplace_back();
    else
        setup_.subtitleTracks.emplace_back();
    refsOf(kind).push_back(ref);
    emit trackAdded(ref);
    return ref;
}

void MuxDocument::removeTrack(TrackRef ref) {
    const std::optional<Place> place = placeOf(ref);
    if (!place || place->kind == TrackKind::Video)
        return;
    std::vector<TrackRef>& refs = refsOf(place->kind);
    // The last track of a kind is emptied rather than erased, keeping at least one track per kind;
    // views then get trackChanged, not trackRemoved.
    if (refs.size() == 1) {
        editTrack(ref, [](auto& track) { emptyTrack(track); });
        return;
    }
    // The ref and the track are erased at the same index to keep the two vectors parallel.
    refs.erase(refs.begin() + std::ptrdiff_t(place->index));
    // A removed default leaves the choice to the first track.
    if (place->kind == TrackKind::Audio)
        setup_.audioTracks.erase(setup_.audioTracks.begin() + std::ptrdiff_t(place->index));
    else
        setup_.subtitleTracks.erase(setup_.subtitleTracks.begin() + std::ptrdiff_t(place->index));
    emit trackRemoved(ref);
}

void MuxDocument::moveTrack(TrackRef ref, int toIndex) {
    const std::optional<Place> place = placeOf(ref);
    if (!place || place->kind == TrackKind::Video)
        return;
    std::vector<TrackRef>& refs = refsOf(place->kind);
    // The target is clamped to the kind's range: with three tracks, 7 becomes 2 and -1 becomes 0.
    const size_t to = size_t(std::clamp(toIndex, 0, int(refs.size()) - 1));
    if (to == place->index)
        return;
    // Erasing first and then inserting at to leaves the item at index to in the final list: moving
    // A of [A,B,C] to 2 gives [B,C], then [B,C,A].
    const auto move = [&](auto& list) {
        auto item = std::move(list[place->index]);
        list.erase(list.begin() + std::ptrdiff_t(place->index));
        list.insert(list.begin() + std::ptrdiff_t(to), std::move(item));
    };
    // Refs and tracks move alike, so each ref still names its own track afterwards.
    move(refs);
    if (place->kind == TrackKind::Audio)
        move(setup_.audioTracks);
    else
        move(setup_.subtitleTracks);
    emit tracksReordered(place->kind);
}

void MuxDocument::setInput(TrackRef ref, const QString& path) {
    editTrack(ref, [&](auto& track) {
        track.input = path;
        if constexpr (std::is_same_v<std::decay_t<decltype(track)>, SubtitleTrackSetup>)
            track.trackId = 1; // a subtitle file's one track until a container's are read
    });
}

void MuxDocument::removeInput(TrackRef ref) {
    // The video has no entry in the ref lists, so removing its input is the same as removing the
    // video.
    if (ref == kVideo) {
        removeVideo();
        return;
    }
    editTrack(ref, [](auto& track) { track.input.reset(); });
}

void MuxDocument::offerChoices(TrackRef ref, std::vector<TrackChoice> choices) {
    editTrack(ref, [&](auto& track) {
        // Audio keeps the whole list and chooses its first entry; a subtitle stores only the first
        // choice's ID, and an empty list leaves its trackId as it was.
        if constexpr (std::is_same_v<std::decay_t<decltype(track)>, AudioTrackSetup>)
            track.offerChoices(std::move(choices));
        else if (!choices.empty())
            track.trackId = choices.front().id;
    });
}

void MuxDocument::chooseTrack(TrackRef ref, int id) {
    if (ref == kVideo) {
        // Unlike the track path, the video's ID is set and announced even when it is unchanged.
        setup_.videoTrackId = id;
        emit videoChanged();
        return;
    }
    editTrack(ref, [&](auto& track) {
        if constexpr (std::is_same_v<std::decay_t<decltype(track)>, AudioTrackSetup>)
            track.chosenId = id;
        else
            track.trackId = id;
    });
}

void MuxDocument::setTitle(TrackRef ref, std::optional<QString> title) {
    if (ref == kVideo) {
        // nullopt and an empty title are distinct: the first carries no title option, while the
        // second yields a bare ":name=".
        if (setup_.videoTitle == title)
            return;
        setup_.videoTitle = std::move(title);
        emit videoChanged();
        return;
    }
    editTrack(ref, [&](auto& track) { track.title = title; });
}

void MuxDocument::setLanguage(TrackRef ref, const QString& code) {
    if (ref == kVideo) {
        if (setup_.videoLanguageCode == code)
            return;
        setup_.videoLanguageCode = code;
        emit videoChanged();
        return;
    }
    editTrack(ref, [&](auto& track) { track.languageCode = code; });
}

void MuxDocument::setDelay(TrackRef ref, int delayMs) {
    editTrack(ref, [&](auto& track) {
        if constexpr (std::is_same_v<std::decay_t<decltype(track)>, AudioTrackSetup>)
            track.delayMs = delayMs;
    });
}

void MuxDocument::setForced(TrackRef ref, bool forced) {
    // Returns early for anything but a subtitle reference.
    if (kindOf(ref) != TrackKind::Subtitle)
        return;
    editTrack(ref, [&](auto& track) {
        if constexpr (std::is_same_v<std::decay_t<decltype(track)>, SubtitleTrackSetup>)
            track.forced = forced;
    });
}

void MuxDocument::setDefault(TrackRef ref, bool isDefault) {
    const std::optional<Place> place = placeOf(ref);
    if (!place || place->kind == TrackKind::Video)
        return;
    // Unchecking passes -1 in place of the track's index.
    const int index = isDefault ? int(place->index) : -1;
    // Every track of the kind may change: each one told.
    if (place->kind == TrackKind::Audio)
        chooseDefaultTrack(setup_.audioTracks, index);
    else
        chooseDefaultTrack(setup_.subtitleTracks, index);
    // Every track of the kind is announced, changed or not, since the default may have moved
    // between any of them.
    for (TrackRef each : refsOf(place->kind))
        emit trackChanged(each);
}

void MuxDocument::replaceTrack(TrackRef ref, const AudioTrackSetup& replacement) {
    editTrack(ref, [&](auto& track) {
        if constexpr (std::is_same_v<std::decay_t<decltype(track)>, AudioTrackSetup>) {
            // The default flag is carried over so that a replacement can neither add nor drop a
            // default; for a subtitle ref this edit does nothing and so sends no notice.
            const bool isDefault = track.defaultTrack;
            track = replacement;
            track.defaultTrack = isDefault;
        }
    });
}

void MuxDocument::replaceTrack(TrackRef ref, const SubtitleTrackSetup& replacement) {
    editTrack(ref, [&](auto& track) {
        if constexpr (std::is_same_v<std::decay_t<decltype(track)>, SubtitleTrackSetup>) {
            const bool isDefault = track.defaultTrack;
            track = replacement;
            track.defaultTrack = isDefault;
        }
    });
}

void MuxDocument::setChapters(const QString& path) {
    setup_.chapterInput = path;
    setup_.chaptersImportedFrom.reset();
    // The expected video chapter count is dropped here, while setImportedChapters leaves it in
    // place.
    setup_.videoChapterCount.reset();
    emit chaptersChanged();
}

void MuxDocument::setImportedChapters(const QString& path, const QString& videoFileName) {
    setup_.chapterInput = path;
    setup_.chaptersImportedFrom = videoFileName;
    emit chaptersChanged();
}

void MuxDocument::removeChapters(bool keepVideoChapters) {
    setup_.chapterInput.reset();
    setup_.chaptersImportedFrom.reset();
    if (!keepVideoChapters)
        setup_.videoChapterCount.reset();
    emit chaptersChanged();
}

void MuxDocument::chooseOutput(const QString& path) {
    setup_.chooseOutput(path);
    emit outputChanged();
}

void MuxDocument::removeOutput() {
    // With no output set there is nothing to remove, so no notice is sent.
    if (!setup_.output)
        return;
    setup_.output.reset();
    emit outputChanged();
}

std::optional<QString> MuxDocument::setTags(const LibraryTags& tags) {
    // Each text is checked in turn, and the first refusal is returned before anything is stored.
    for (const QString* text : {&tags.title, &tags.show, &tags.genre, &tags.description})
        if (std::optional<QString> why = tagRefusal(*text))
            return why;
    if (tags.cover)
        if (std::optional<QString> why = tagRefusal(*tags.cover))
            return why;
    // Equal tags change nothing and send no notice.
    if (setup_.tags == tags)
        return std::nullopt;
    setup_.tags = tags;
    emit tagsChanged();
    return std::nullopt;
}

void MuxDocument::clearInputs() {
    forgetVideoFile();
    setup_.tags = LibraryTags{};
    setup_.videoTitle.reset();
    setup_.videoLanguageCode = kUndeterminedLanguage;
    setup_.dolbyProfile = DolbyVisionProfile::None;
    // resize(1) keeps the first track of each kind and drops the rest; emptyTrack then clears what
    // that first track held.
    setup_.audioTracks.resize(1);
    setup_.subtitleTracks.resize(1);
    emptyTrack(setup_.audioTracks.front());
    emptyTrack(setup_.subtitleTracks.front());
    // Both kinds get -1, the same value setDefault passes on unchecking.
    chooseDefaultTrack(setup_.audioTracks, -1);
    chooseDefaultTrack(setup_.subtitleTracks, -1);
    setup_.chapterInput.reset();
    setup_.chaptersImportedFrom.reset();
    setup_.output.reset();
    // Fresh references mean views must rebuild all tabs, which the reset notice tells them; the
    // tags get their own notice because they were emptied too.
    renumber();
    emit reset();
    emit tagsChanged();
}

void MuxDocument::restore(const MuxSetup& setup) {
    setup_ = setup;
    // A restored setup may lack a kind, so one empty track is added to keep at least one track of
    // each kind.
    if (setup_.audioTracks.empty())
        setup_.audioTracks.emplace_back();
    if (setup_.subtitleTracks.empty())
        setup_.subtitleTracks.emplace_back();
    renumber();
    emit reset();
    emit tagsChanged();
}

} // namespace corvane
