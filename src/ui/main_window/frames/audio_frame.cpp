#include "ui/main_window/frames/audio_frame.h"

#include "language/language_table.h"
#include "media/audio_track_description.h"
#include "ui/common/dialogs.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/delay_spin_box.h"
#include "ui/main_window/frames/file_input_row.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "ui/track_choice/track_choice_window.h"
#include "util/paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace corvane {

namespace fw = frame_widgets;
namespace mf = media_field;

const QStringList& AudioFrame::acceptedExtensions() {
    static const QStringList extensions{
        QStringLiteral(".ac3"), QStringLiteral(".aac"), QStringLiteral(".mp4"),  QStringLiteral(".m4a"),
        QStringLiteral(".mp2"), QStringLiteral(".mp3"), QStringLiteral(".opus"), QStringLiteral(".ogg")};
    return extensions;
}

AudioFrame::AudioFrame(Services& services, MuxSetup& setup, QWidget* parent)
    : QGroupBox(QStringLiteral(" Audio "), parent), services_(services), setup_(setup) {
    setAccessibleName(QStringLiteral("Audio"));
    QWidget* page = fw::addPage(fw::frameNotebook(this), QStringLiteral("audio_track_page"),
                                QStringLiteral(" Track #1 "));

    row_ = new FileInputRow({QStringLiteral("Open File"), QStringLiteral("audio_input_button"),
                             QStringLiteral("Open audio file"), QStringLiteral("audio_input_entry"),
                             QStringLiteral("Audio input path"), QStringLiteral("delete_audio_input_button"),
                             QStringLiteral("Remove audio input")},
                            page);
    row_->button()->setEnabled(false);
    language_ = fw::languageCombo(QStringLiteral("audio_language"), QStringLiteral("Audio language"), page,
                                  [this](const QString& code) { track().languageCode = code; });
    title_ = fw::titleEntry(QStringLiteral("audio_title_entrybox"), QStringLiteral("Audio title"), page);
    delay_ = new DelaySpinBox(page);
    delay_->setObjectName(QStringLiteral("audio_delay_spinbox"));
    delay_->setAccessibleName(QStringLiteral("Audio delay"));
    delay_->setFixedWidth(fw::characterWidth(delay_, 14) + 30);

    QGridLayout* grid = fw::stretchingGrid(page, 4, 3);
    grid->setContentsMargins(0, 0, 0, 0);
    row_->placeInGrid(grid, 5);
    fw::place(grid, new QLabel(QStringLiteral("Language:"), page), 1, 0, 1, 1, {10, 0, 10, 0}, Qt::AlignLeft);
    fw::place(grid, new QLabel(QStringLiteral("Audio Title:"), page), 1, 1, 1, 1, {10, 0, 10, 0},
              Qt::AlignLeft);
    fw::place(grid, new QLabel(QStringLiteral("Delay:"), page), 1, 3, 1, 1, {10, 1, 10, 1}, Qt::AlignLeft);
    fw::place(grid, language_, 2, 0, 1, 1, {10, 0, 10, 10});
    fw::place(grid, title_, 2, 1, 1, 1, {10, 0, 10, 15});
    fw::place(grid, delay_, 2, 3, 1, 1, {10, 1, 10, 8}, Qt::AlignLeft);

    title_->setAcceptDrops(false);
    row_->routeDrops(page, [this](const QString& text) { takeDrop(text); });

    connect(row_->button(), &QPushButton::clicked, this, &AudioFrame::chooseAudioFile);
    connect(row_->deleteButton(), &QPushButton::clicked, this, &AudioFrame::clearAudio);
    connect(title_, &QLineEdit::textChanged, this,
            [this](const QString& text) { track().titleCmdInput = titleOption(text); });
    connect(delay_, &DelaySpinBox::delayTextChanged, this,
            [this](const QString& text) { track().delayText = text; });
}

AudioTrackSetup& AudioFrame::track() {
    return setup_.audioTracks.front();
}

void AudioFrame::chooseAudioFile() {
    const QString path =
        row_->askForFile(services_.dialogs, QStringLiteral("Supported Formats"), acceptedExtensions());
    if (!path.isEmpty())
        handleAudioPath(path);
}

void AudioFrame::takeDrop(const QString& dropText) {
    handleAudioPath(droppedPath(dropText));
}

void AudioFrame::handleAudioPath(const QString& path) {
    if (!row_->admitPath(services_.dialogs, path, acceptedExtensions())) {
        delay_->setDelayText(QStringLiteral("0"));
        language_->setCurrentIndex(0);
        fw::emptyIfEnabled(title_);
        track().input.reset();
        return; // the field stays enabled and empty
    }
    track().input = path;
    row_->showPath(path);
    title_->setEnabled(true);

    // One inspection serves the language, the title and the track check.
    const std::optional<MediaReport> report = services_.media.inspect(path);
    if (!report)
        return; // unreadable: the input stays, no track check runs
    for (const MediaTrack* track : report->tracksOfType(QStringLiteral("Audio"))) {
        if (const std::optional<int> position = LanguageTable::detect(track->renditions(mf::kLanguage))) {
            language_->setCurrentIndex(*position);
            title_->clear();
            title_->setText(track->value(mf::kTitle).value_or(QString()));
        }
    }
    // The delay keeps what the user typed; a track's own delay only shows in its description.
    checkAudioTracks(path, *report);
}

void AudioFrame::checkAudioTracks(const QString& path, const MediaReport& report) {
    bool counted = false;
    int count = 0;
    if (const MediaTrack* general = report.general())
        count = general->value(mf::kAudioCount).value_or(QString()).toInt(&counted);
    if (!counted || count <= 0) {
        refuseTracklessFile(path);
        return;
    }
    if (count == 1) {
        // A raw stream reports no ID; its one track is track 1, as for raw video.
        QString id = QStringLiteral("1");
        const std::vector<const MediaTrack*> tracks = report.tracksOfType(QStringLiteral("Audio"));
        if (!tracks.empty())
            if (const std::optional<QString> trackId = tracks.front()->value(mf::kId);
                trackId && !trackId->isEmpty())
                id = *trackId;
        track().acodecStreamChoices = {{kOnlyOneTrack, QLatin1Char('#') + id}};
        track().acodecStream = kOnlyOneTrack;
        return;
    }
    offerTrackChoice(report);
}

void AudioFrame::offerTrackChoice(const MediaReport& report) {
    std::vector<std::pair<QString, QString>> choices;
    QStringList labels;
    int n = 0;
    for (const MediaTrack* track : report.tracksOfType(QStringLiteral("Audio"))) {
        ++n;
        const std::optional<QString> id = track->value(mf::kId);
        if (!id || id->isEmpty()) {
            // No selector can name this track, so it is not offered: a guessed one
            // could mux another track than the one the user picked.
            services_.dialogs.error(window(), QStringLiteral("Error!"),
                                    QStringLiteral("Cannot auto detect track ID"));
            continue;
        }
        const QString label = trackChoiceLabel(n, describeAudioTrack(*track));
        choices.emplace_back(label, QLatin1Char('#') + *id);
        labels << label;
    }
    track().acodecStreamChoices = choices;
    track().acodecStream = labels.isEmpty() ? QString() : labels.first();
    if (choiceWindow_)
        choiceWindow_->close();
    choiceWindow_ = new TrackChoiceWindow(window(), labels,
                                          [this](const QString& label) { track().acodecStream = label; });
}

void AudioFrame::refuseTracklessFile(const QString& path) {
    delay_->setDelayText(QStringLiteral("0"));
    language_->setCurrentIndex(0);
    title_->clear();
    row_->clearPath();
    services_.dialogs.information(
        window(), QStringLiteral("Info"),
        QStringLiteral("\"%1\"\n\nhas 0 audio streams, please open a file with at least 1 audio stream.")
            .arg(QFileInfo(path).fileName()));
    track().input.reset();
}

void AudioFrame::clearAudio() {
    track().titleCmdInput.clear();
    fw::emptyIfEnabled(title_);
    title_->setEnabled(false);
    row_->clearPath();
    if (!track().input)
        return; // nothing to remove: language and delay stay as they are
    track().input.reset();
    language_->setCurrentIndex(0);
    delay_->setDelayText(QStringLiteral("0"));
}

void AudioFrame::clearForReset() {
    track().titleCmdInput.clear();
    fw::emptyIfEnabled(title_);
    title_->setEnabled(false);
    row_->clearPath();
    language_->setCurrentIndex(0);
    delay_->setDelayText(QStringLiteral("0"));
    row_->button()->setEnabled(false);
    track().input.reset();
}

} // namespace corvane
