/*
 * Admits a file into one audio track of the document in two steps: take checks the extension and
 * sets the input at once, then the asynchronous inspection result reaches takeInspection, which
 * may still remove the input or offer the file's tracks. The slot is cancelled whenever the ref or
 * the file changes, so a late result never lands on the wrong track or file.
 */
#include "mux/track_intake.h"

#include "mux/input_kinds.h"
#include "util/paths.h"

#include <QFileInfo>

namespace corvane {

TrackIntake::TrackIntake(MuxDocument& document, const MediaInspector& inspector, TrackRef ref,
                         QObject* parent)
    : QObject(parent), document_(document), ref_(ref), slot_(new InspectionSlot(inspector, this)) {}

void TrackIntake::setRef(TrackRef ref) {
    if (ref == ref_)
        return;
    // Cancelled before ref_ changes, since the pending callback reads ref_ and would otherwise
    // write the old file's result into the new track.
    slot_->cancel();
    ref_ = ref;
}

void TrackIntake::take(const QString& path) {
    slot_->cancel(); // an earlier file's reading is dropped unseen
    // A file refused by its name or by its content is named the same way.
    const QString unsupported = unsupportedFileMessage(path);
    if (!hasAcceptedExtension(path, acceptedExtensions(InputKind::Audio))) {
        document_.removeInput(ref_);
        emit refused(IntakeRefusal{IntakeRefusal::Reason::NotAccepted,
                                   QString::fromLatin1(kUnsupportedFileTitle), unsupported});
        return;
    }
    // The input is set before reading starts, so the track holds the file while it is being
    // inspected.
    document_.setInput(ref_, path);
    emit reading(path);
    slot_->start(path, true, [this, path, unsupported](const Inspection& result) {
        takeInspection(path, unsupported, result);
    });
}

void TrackIntake::takeInspection(const QString& path, const QString& unsupported, const Inspection& result) {
    if (result.outcome == Inspection::Outcome::NotMedia) {
        document_.removeInput(ref_);
        emit refused(IntakeRefusal{IntakeRefusal::Reason::NotMedia,
                                   QString::fromLatin1(kUnsupportedFileTitle), unsupported});
        return;
    }
    // Without a report nothing is checked or offered, so offerChoices is not called and the
    // track's choices are left as they were.
    if (!result.report) {
        emit taken(path);
        return;
    }
    const MediaReport& report = *result.report;
    const AudioTrackCheck check = checkAudioTracks(report);
    if (check.result == AudioTrackCheck::Result::NoAudio) {
        document_.removeInput(ref_);
        emit refused(IntakeRefusal{
            IntakeRefusal::Reason::NoAudio, QStringLiteral("Info"),
            QStringLiteral("\"%1\"\n\nhas 0 audio streams, please open a file with at least 1 audio stream.")
                .arg(QFileInfo(path).fileName())});
        return;
    }
    emit taken(path);
    // The delay keeps what the user typed; a track's own delay only shows in its description.
    if (const std::optional<TrackDetails> details = detailsOfFile(report))
        emit detailsFound(*details);
    // Offered before choiceNeeded is emitted, so the track already has its first choice chosen
    // when the view asks the user.
    document_.offerChoices(ref_, check.choices);
    if (check.result == AudioTrackCheck::Result::Choice)
        emit choiceNeeded(check.choices, check.tracksWithoutId, report);
}

} // namespace corvane
