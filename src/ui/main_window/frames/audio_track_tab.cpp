/*
 * One audio page's controls over the document track named by ref_: a file row, a language combo, a
 * title entry, a Default box and a delay box. Files go to a TrackIntake that reads them on a
 * worker and answers with reading, taken, details, a refusal or a track choice, and the tab
 * mirrors each answer in its controls. Edits to language, title and delay reach the document only
 * while number_ is above 0, since 0 marks a tab being removed. Before a file is taken the tab
 * snapshots its state, so that a cancelled track choice can put it back.
 */
#include "ui/main_window/frames/audio_track_tab.h"

#include "language/language_table.h"
#include "media/audio_track_description.h"
#include "mux/audio_track_choice.h"
#include "mux/input_kinds.h"
#include "ui/common/dialogs.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/delay_spin_box.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "ui/main_window/frames/reading_patience.h"
#include "ui/main_window/frames/track_names.h"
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

const QStringList& AudioTrackTab::acceptedExtensions() {
    return corvane::acceptedExtensions(InputKind::Audio);
}

AudioTrackTab::AudioTrackTab(Services& services, MuxDocument& document, QWidget* page, int number,
                             TrackRef ref)
    : QObject(page), services_(services), document_(document), number_(number), ref_(ref) {
    row_ = new FileInputRow(TrackNames(QStringLiteral("audio"), number).rowNames(), page);
    // "Open File" starts disabled until the frame enables inputs on its tabs.
    row_->button()->setEnabled(false);
    // A detached tab (number 0) keeps its controls working but no longer writes into the document.
    language_ = fw::languageCombo({}, {}, page, [this](const QString& code) {
        if (number_ > 0)
            document_.setLanguage(ref_, code);
    });
    title_ = fw::titleEntry({}, {}, page);
    default_ =
        fw::defaultBox(QStringLiteral("audio"), page, [this](bool checked) { emit defaultClicked(checked); });
    delay_ = new DelaySpinBox(page);
    delay_->setFixedWidth(fw::characterWidth(delay_, 14) + 30);
    intake_ = new TrackIntake(document_, services_.media, ref_, this);
    connect(intake_, &TrackIntake::refused, this, &AudioTrackTab::showRefusal);
    // While the file is read, the path field shows the reading text and the title is enabled, so a
    // title can be typed before details arrive.
    connect(intake_, &TrackIntake::reading, this, [this](const QString& path) {
        title_->setEnabled(true);
        row_->showPath(readingText(path));
    });
    connect(intake_, &TrackIntake::taken, this, [this](const QString& path) { row_->showPath(path); });
    connect(intake_, &TrackIntake::detailsFound, this, [this](const TrackDetails& details) {
        // A track with no known language falls back to combo position 0. The title is cleared
        // first so that no earlier title survives a track that has none.
        language_->setCurrentIndex(details.languagePosition.value_or(0));
        title_->clear();
        fw::showTitle(title_, details.title);
    });
    connect(intake_, &TrackIntake::choiceNeeded, this, &AudioTrackTab::offerTrackChoice);
    setNumber(number);
    // The tab tells what it holds whenever the file, the language or the title changes.
    connect(row_->entry(), &QLineEdit::textChanged, this, &AudioTrackTab::describeTab);
    connect(language_, &QComboBox::currentTextChanged, this, &AudioTrackTab::describeTab);
    connect(title_, &QLineEdit::textChanged, this, &AudioTrackTab::describeTab);
    describeTab();

    QGridLayout* grid = fw::stretchingGrid(page, 4, 3);
    grid->setContentsMargins(0, 0, 0, 0);
    fw::placeDefaultBox(grid, row_, default_, 5);
    fw::place(grid, fw::label(QStringLiteral("Language:"), language_, page), 1, 0, 1, 1, {10, 0, 10, 0},
              Qt::AlignLeft);
    fw::place(grid, fw::label(QStringLiteral("Audio Title:"), title_, page), 1, 1, 1, 1, {10, 0, 10, 0},
              Qt::AlignLeft);
    fw::place(grid, fw::label(QStringLiteral("Delay:"), delay_, page), 1, 3, 1, 1, {10, 1, 10, 1},
              Qt::AlignLeft);
    fw::place(grid, language_, 2, 0, 1, 1, {10, 0, 10, 10});
    fw::place(grid, title_, 2, 1, 1, 1, {10, 0, 10, 15});
    fw::place(grid, delay_, 2, 3, 1, 1, {10, 1, 10, 8}, Qt::AlignLeft);

    // With drops refused by the title entry, a file dropped on it is not pasted as text and can
    // reach the page's drop route.
    title_->setAcceptDrops(false);
    // Only the first path of a multi-file drop is taken on this page.
    row_->routeDrops(page, [this](const QStringList& paths) { takePath(paths.front()); });

    connect(row_->button(), &QPushButton::clicked, this, &AudioTrackTab::chooseAudioFile);
    connect(row_->deleteButton(), &QPushButton::clicked, this, &AudioTrackTab::deleteClicked);
    connect(title_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (number_ > 0)
            document_.setTitle(ref_, text);
    });
    connect(delay_, &DelaySpinBox::delayChanged, this, [this](int delayMs) {
        if (number_ > 0)
            document_.setDelay(ref_, delayMs);
    });
}

void AudioTrackTab::describeTab() {
    // Guarded because track() dereferences the document's track, which a detached tab may no
    // longer have.
    if (number_ > 0)
        fw::describeTrackTab(row_->button()->parentWidget(), track().input, language_->currentText(),
                             title_->text());
}

void AudioTrackTab::setNumber(int number) {
    number_ = number;
    // Detaching cancels any read in progress and closes an open choice window, so that their later
    // answers cannot touch a track being removed.
    if (number <= 0) {
        intake_->cancel();
        if (choiceWindow_)
            choiceWindow_->close();
        // The page is deleted later; until then nothing may find its controls by name.
        row_->setNames({});
        for (QWidget* control : {static_cast<QWidget*>(language_), static_cast<QWidget*>(title_),
                                 static_cast<QWidget*>(delay_), static_cast<QWidget*>(default_)})
            control->setObjectName(QString());
        return;
    }
    const TrackNames names(QStringLiteral("audio"), number);
    row_->setNames(names.rowNames());
    names.name(language_, QStringLiteral("language"), QStringLiteral("Audio language"));
    names.name(title_, QStringLiteral("title_entrybox"), QStringLiteral("Audio title"));
    names.name(default_, QStringLiteral("default_checkbox"), QStringLiteral("Audio default"));
    default_->setAccessibleName(QStringLiteral("Default"));
    names.name(delay_, QStringLiteral("delay_spinbox"), QStringLiteral("Audio delay"));
}

const AudioTrackSetup& AudioTrackTab::track() const {
    // A tab only asks while it is attached (number above 0), when its track exists.
    return *document_.audioTrack(ref_);
}

void AudioTrackTab::showDefault(bool isDefault) {
    fw::showDefaultBox(default_, isDefault);
}

void AudioTrackTab::setLanguageOf(const QString& path, const QString& languageCode) {
    // Both checks guard against a stale answer: the language is set only if this tab still holds
    // that file. A code the table lacks leaves the combo unchanged.
    if (number_ > 0 && track().input == path)
        if (const std::optional<int> position = LanguageTable::positionOf(languageCode))
            language_->setCurrentIndex(*position);
}

bool AudioTrackTab::hasInput() const {
    return number_ > 0 && track().input.has_value();
}

void AudioTrackTab::chooseAudioFile() {
    const QString path =
        row_->askForFile(services_.dialogs, QStringLiteral("Supported Formats"), acceptedExtensions());
    if (!path.isEmpty())
        handleAudioPath(path);
}

void AudioTrackTab::takePath(const QString& path) {
    handleAudioPath(path);
}

AudioTrackTab::Before AudioTrackTab::current() {
    // Snapshot of the document track plus everything the controls show, including the enabled
    // states, so restore can rebuild the tab exactly.
    return Before{
        track(),        row_->entry()->text(), row_->entry()->isEnabled(), language_->currentIndex(),
        title_->text(), title_->isEnabled()};
}

void AudioTrackTab::restore(const Before& before) {
    // The default choice is the frame's, made meanwhile perhaps on another tab: it stays.
    document_.replaceTrack(ref_, before.track);
    fw::setReadOnlyText(row_->entry(), before.shownPath);
    row_->entry()->setEnabled(before.pathFieldEnabled);
    language_->setCurrentIndex(before.language);
    title_->setEnabled(true);
    title_->setText(before.title);
    title_->setEnabled(before.titleEnabled);
}

void AudioTrackTab::handleAudioPath(const QString& path) {
    // What the tab held before this file, for a track choice the user cancels; a file
    // replacing one still being read keeps the state from before that one.
    if (!intake_->busy())
        beforeFile_ = current();
    // The field is enabled and emptied before the read starts; the intake's reading and taken
    // signals fill it in afterwards.
    row_->entry()->setEnabled(true);
    row_->entry()->clear();
    // The reading runs on a worker; "Open File" and "X" stay usable meanwhile.
    intake_->take(path);
}

void AudioTrackTab::showRefusal(const IntakeRefusal& refusal) {
    // Any refusal zeroes the delay and language. NoAudio also clears the title and the path, while
    // other reasons leave the path field usable for another try.
    delay_->setDelay(0);
    language_->setCurrentIndex(0);
    if (refusal.reason == IntakeRefusal::Reason::NoAudio) {
        title_->clear();
        row_->clearPath();
    } else {
        // The field stays enabled and empty.
        row_->entry()->setEnabled(true);
        row_->entry()->clear();
        fw::emptyIfEnabled(title_);
    }
    services_.dialogs.information(row_->button()->window(), refusal.title, refusal.text);
}

void AudioTrackTab::offerTrackChoice(const std::vector<TrackChoice>& choices, int tracksWithoutId,
                                     const MediaReport& report) {
    // One error dialog per track without an ID, shown before the choice window. For example, two
    // such tracks give two dialogs in a row.
    for (int i = 0; i < tracksWithoutId; ++i)
        services_.dialogs.error(row_->button()->window(), QStringLiteral("Error!"),
                                QStringLiteral("Cannot auto detect track ID"));
    // Only one choice window at a time: a new choice closes the previous one.
    if (choiceWindow_)
        choiceWindow_->close();
    choiceWindow_ = new TrackChoiceWindow(row_->button()->window(), choices, QStringLiteral("Audio track"),
                                          [this](int id) {
                                              // Checked on each pick, since the tab may have been
                                              // detached while the window was open.
                                              if (number_ > 0)
                                                  document_.chooseTrack(ref_, id);
                                          });
    // The fields above describe the last track whose language was found; once the
    // user has picked one, they describe that one.
    connect(choiceWindow_, &TrackChoiceWindow::cancelledByUser, this, [this] {
        if (number_ > 0)
            restore(beforeFile_);
    });
    // The window is captured as its own QPointer, so a window already deleted reads as null. A
    // cancel is skipped here because cancelledByUser has already restored the tab. The report is
    // captured by value so that the details can be looked up after the window closes.
    connect(choiceWindow_, &TrackChoiceWindow::closed, this, [this, report, window = choiceWindow_] {
        if (number_ > 0 && window && !window->cancelled())
            takeChosenTrackDetails(report);
    });
}

void AudioTrackTab::takeChosenTrackDetails(const MediaReport& report) {
    const TrackChoice* chosen = track().chosen();
    // Nothing chosen, or a chosen ID that has no details in the report, leaves the fields as they
    // are.
    if (!chosen)
        return;
    if (const std::optional<TrackDetails> details = detailsOfTrack(report, chosen->id)) {
        language_->setCurrentIndex(details->languagePosition.value_or(0));
        title_->clear();
        fw::showTitle(title_, details->title);
    }
}

void AudioTrackTab::clearAudio() {
    // Cancelled first, so a read still running cannot refill the fields after they are cleared.
    intake_->cancel();
    document_.setTitle(ref_, std::nullopt);
    fw::emptyIfEnabled(title_);
    title_->setEnabled(false);
    row_->clearPath();
    if (!track().input)
        return; // nothing to remove: language and delay stay as they are
    document_.removeInput(ref_);
    language_->setCurrentIndex(0);
    delay_->setDelay(0);
}

void AudioTrackTab::showTrack(const AudioTrackSetup& shown) {
    if (shown.input)
        row_->showPath(*shown.input);
    else
        row_->clearPath();
    // A language code that is absent from the table shows position 0.
    language_->setCurrentIndex(LanguageTable::positionOf(shown.languageCode).value_or(0));
    // The title is enabled around setText and then left enabled only when the track has an input
    // file.
    title_->setEnabled(true);
    title_->setText(shown.title.value_or(QString()));
    title_->setEnabled(shown.input.has_value());
    delay_->setDelay(shown.delayMs);
    document_.replaceTrack(ref_, shown); // the controls wrote what they show; the track is taken whole
}

void AudioTrackTab::clearForReset() {
    intake_->cancel();
    document_.setTitle(ref_, std::nullopt);
    fw::emptyIfEnabled(title_);
    title_->setEnabled(false);
    row_->clearPath();
    language_->setCurrentIndex(0);
    delay_->setDelay(0);
    // Unlike clearAudio, a reset always zeroes the language and delay, removes the input, and also
    // disables "Open File".
    row_->button()->setEnabled(false);
    document_.removeInput(ref_);
}

} // namespace corvane
