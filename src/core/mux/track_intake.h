#pragma once

#include "media/inspection_slot.h"
#include "media/media_report.h"
#include "mux/audio_track_choice.h"
#include "mux/mux_document.h"

#include <QObject>
#include <QString>
#include <vector>

namespace corvane {

// Why a file given to an audio track was not taken, and what the user is told.
struct IntakeRefusal {
    enum class Reason {
        NotAccepted, // no audio input has its extension
        NotMedia,    // plain text under a media name
        NoAudio,     // media without an audio track
    };
    Reason reason = Reason::NotAccepted;
    QString title;
    QString text;
};

// Takes a file into one audio track of the document: admits it by its name, reads it
// off the caller's thread, checks which tracks it offers and gives the track its input
// and its choices. A view only hands the file over and shows what it hears: the
// refusal, the file's details, a choice to make.
class TrackIntake : public QObject {
    Q_OBJECT
  public:
    TrackIntake(MuxDocument& document, const MediaInspector& inspector, TrackRef ref,
                QObject* parent = nullptr);

    // The document's track the files go to; a reading still going on for the track
    // before is dropped unseen.
    void setRef(TrackRef ref);
    TrackRef ref() const { return ref_; }

    // A file for the track: refused at once, or made its input and read. A file given
    // while another is still read replaces it; the earlier reading is never heard of.
    void take(const QString& path);
    void cancel() { slot_->cancel(); }
    bool busy() const { return slot_->busy(); }

  signals:
    // The file was not taken: the track has no input now.
    void refused(const IntakeRefusal& refusal);
    // The file was taken and is being read.
    void reading(const QString& path);
    // The reading ended and the track keeps the file; an unreadable one is kept without
    // a track check, its earlier choices standing.
    void taken(const QString& path);
    // The language and title the newly read file gives its track.
    void detailsFound(const TrackDetails& details);
    // Several tracks to choose from, already offered to the track with the first chosen;
    // tracksWithoutId were left out for want of an ID. report serves the details of the
    // one the user picks.
    void choiceNeeded(const std::vector<TrackChoice>& choices, int tracksWithoutId,
                      const MediaReport& report);

  private:
    void takeInspection(const QString& path, const QString& unsupported, const Inspection& result);

    MuxDocument& document_;
    TrackRef ref_;
    // A child, so that whoever waits for the readings under a window finds it.
    InspectionSlot* slot_;
};

} // namespace corvane
