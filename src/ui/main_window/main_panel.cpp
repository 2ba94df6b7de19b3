#include "ui/main_window/main_panel.h"

#include "media/inspection_slot.h"
#include "media/media_report.h"
#include "mux/drop_intake.h"
#include "mux/drop_sorting.h"
#include "mux/input_kinds.h"
#include "platform/working_folder.h"
#include "queue/companion_files.h"
#include "queue/season_setup.h"
#include "ui/common/dialogs.h"
#include "ui/common/hover_button.h"
#include "ui/common/mnemonics.h"
#include "ui/common/theme.h"
#include "ui/common/widget_helpers.h"
#include "ui/main_window/frames/audio_frame.h"
#include "ui/main_window/frames/chapter_frame.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "ui/main_window/frames/output_frame.h"
#include "ui/main_window/frames/reading_patience.h"
#include "ui/main_window/frames/status_hints.h"
#include "ui/main_window/frames/subtitle_frame.h"
#include "ui/main_window/frames/video_frame.h"
#include "ui/main_window/job_end_note.h"
#include "ui/main_window/multi_file_drop.h"
#include "ui/track_choice/track_choice_window.h"
#include "util/input_file.h"
#include "util/paths.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>

namespace corvane {

namespace fw = frame_widgets;

namespace {
const QString kAudioHint = QStringLiteral(
    "Audio inputs supported (.ac3, .eac3/.ec3, .aac, .mp4, .m4a, .mp2, .mp3, .opus, .ogg, .flac, "
    ".mka, or the audio of .mkv, .webm, .mov, .ts, .m2ts, .mts)");
const QString kSubtitleHint = QStringLiteral(
    "Subtitle inputs supported (.srt, .idx, .ttxt, .ass, .ssa, .vtt, MicroDVD .sub, or the text "
    "subtitles of .mkv, .webm, .mov, .ts, .m2ts, .mts)");
const QString kRemoveHint = QStringLiteral("Remove input and settings");
const char* const kCompanionFilesTitle = "Also Add";

// The panel and the notebook pages take the window colour; everything else (frames,
// fields, check button, spin box, status bar) is styled by the application theme.
const char* const kPanelStyle =
    "QWidget#main_panel, QWidget#video_input_page, QWidget#video_options_page, QWidget#audio_track_page,"
    " QWidget#subtitle_track_page { background-color: %1; }";

// The status bar's word on files of a drop whose reading the user gave up.
QString leftOutOfDropText(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return QStringLiteral("Stopped reading %1: left out of the drop").arg(names.join(QStringLiteral(", ")));
}
} // namespace

MainPanel::MainPanel(Services& services, std::function<QString()> mp4boxPath, QWidget* parent)
    : QWidget(parent), services_(services), mp4boxPath_(std::move(mp4boxPath)) {
    setObjectName(QStringLiteral("main_panel"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kPanelStyle).arg(QLatin1String(theme::kWindowBackground)));

    output_ = new OutputFrame(services_, document_, this);
    chapter_ = new ChapterFrame(services_, document_, this);
    subtitle_ = new SubtitleFrame(services_, document_, this);
    audio_ = new AudioFrame(services_, document_, this);
    VideoFrame::Links links;
    links.output = output_;
    links.chapter = chapter_;
    links.unlockInputs = [this] { unlockInputs(); };
    links.mp4boxPath = [this] { return mp4boxPath_ ? mp4boxPath_() : QString(); };
    links.videoChosen = [this](const QString& path) {
        // Once the video has been read (and not refused), its companions are offered.
        const bool idle = pendingDrop_.empty();
        pendingDrop_.push_back([this, path] { queueCompanionFiles(path, {}); });
        if (idle)
            takeNextDroppedFile();
    };
    links.showStatus = [this](const QString& text) { widget_helpers::setLiveText(status_, text); };
    links.chaptersFolder = workingFolder().chaptersFolder();
    links.chaptersInUse = [this](const QString& file, bool afterThisSession) {
        return chaptersInUse_ && chaptersInUse_(file, afterThisSession);
    };
    video_ = new VideoFrame(services_, document_, std::move(links), this);

    showCommand_ = fw::button(QStringLiteral("View Command"), QStringLiteral("show_command"), this);
    showCommand_->setEnabled(false);
    startButton_ = fw::button(QStringLiteral("Start Job"), QStringLiteral("start_button"), this);
    startButton_->setEnabled(false);
    addToQueue_ = fw::button(QStringLiteral("Add to Queue"), QStringLiteral("add_to_queue_button"), this);
    addToQueue_->setEnabled(false);
    status_ = new QLabel(StatusHints::kStartText, this);
    status_->setObjectName(QStringLiteral("status_label"));
    widget_helpers::makeLiveLabel(status_, QStringLiteral("Status"));
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status_->setFrameShape(QFrame::Panel);
    status_->setFrameShadow(QFrame::Sunken);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    for (int r = 0; r < 6; ++r)
        grid->setRowStretch(r, 1);
    fw::place(grid, video_, 0, 0, 1, 3, {20, 5, 20, 0});
    fw::place(grid, audio_, 1, 0, 1, 4, {20, 5, 20, 5});
    fw::place(grid, subtitle_, 2, 0, 1, 4, {20, 5, 20, 5});
    fw::place(grid, chapter_, 3, 0, 1, 4, {20, 5, 20, 5});
    fw::place(grid, output_, 4, 0, 1, 4, {20, 5, 20, 5});
    fw::place(grid, showCommand_, 5, 0, 1, 1, {20, 15, 10, 2}, Qt::AlignLeft);
    // "Add to Queue" sits just left of "Start Job", in the same cell.
    auto* jobButtons = new QWidget(this);
    auto* jobButtonRow = new QHBoxLayout(jobButtons);
    jobButtonRow->setContentsMargins(0, 0, 0, 0);
    jobButtonRow->setSpacing(10);
    addToQueue_->setParent(jobButtons);
    startButton_->setParent(jobButtons);
    jobButtonRow->addWidget(addToQueue_);
    jobButtonRow->addWidget(startButton_);
    fw::place(grid, jobButtons, 5, 2, 1, 1, {10, 15, 20, 2}, Qt::AlignRight);
    // The status bar: how the last job ended on its left, the hints on its right.
    auto* statusRow = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(0);
    jobEnd_ = new JobEndNote(services_.browser, statusRow);
    status_->setParent(statusRow);
    statusLayout->addWidget(jobEnd_);
    statusLayout->addWidget(status_, 1);
    fw::place(grid, statusRow, 6, 0, 1, 4, {3, 0, 3, 2});

    connect(showCommand_, &QPushButton::clicked, this, &MainPanel::viewCommandRequested);
    connect(startButton_, &QPushButton::clicked, this, &MainPanel::startJobRequested);
    connect(addToQueue_, &QPushButton::clicked, this, &MainPanel::addToQueueRequested);
    bindHints();

    // Installed after the fields' own drop routers, so it sees each drag first.
    multiDrop_ = new MultiFileDrop([this](const QStringList& paths) { takeDroppedFiles(paths); }, this);
    dropPatience_ = new ReadingPatience(
        services_.dialogs, this, QStringLiteral("leaves it out of the drop; the other files go on."), this);
    sorting_ = new DropSorting(services_.media, this);
    connect(sorting_, &DropSorting::fileReadingStarted, this, &MainPanel::dropFileReadingStarted);
    connect(sorting_, &DropSorting::fileReadingEnded, this, &MainPanel::dropFileReadingEnded);
    connect(sorting_, &DropSorting::sorted, this, [this](const SortedDrop& sorted, bool stopped) {
        dropPatience_->stop();
        dropReadingIndex_ = -1;
        if (!dropReadingText_.isEmpty() && status_->text() == dropReadingText_)
            widget_helpers::setLiveText(status_, QString());
        dropReadingText_.clear();
        unplannedDrops_.pop_front();
        // A drop stopped by showSetup() is dropped with the rest.
        if (!stopped) {
            if (!sorted.leftOut.isEmpty())
                widget_helpers::setLiveText(status_, leftOutOfDropText(sorted.leftOut));
            if (sorted.season)
                emit videosDropped(sorted.kept);
            else
                queueDrop(sorted.plan, sorted.leftOut);
        }
        if (!unplannedDrops_.empty())
            planNextDrop();
    });
    multiDrop_->watch(this);
    for (QWidget* child : findChildren<QWidget*>())
        if (child->acceptDrops())
            multiDrop_->watch(child);
    connect(audio_, &AudioFrame::trackAdded, this, [this](HoverButton* open, HoverButton* remove) {
        hintTrackButtons(open, remove, kAudioHint);
        orderFocusChain();
    });
    connect(subtitle_, &SubtitleFrame::trackAdded, this, [this](HoverButton* open, HoverButton* remove) {
        hintTrackButtons(open, remove, kSubtitleHint);
        orderFocusChain();
    });
    orderFocusChain();
    addShortcuts();
}

void MainPanel::orderFocusChain() {
    // Tab follows reading order: the frames top to bottom, each in the order its
    // controls were made (left to right, row by row), then the two job buttons. The
    // frames are built bottom to top, which alone would make Tab climb the window.
    QList<QWidget*> chain;
    for (QWidget* frame :
         {static_cast<QWidget*>(video_), static_cast<QWidget*>(audio_), static_cast<QWidget*>(subtitle_),
          static_cast<QWidget*>(chapter_), static_cast<QWidget*>(output_)}) {
        for (QWidget* w : frame->findChildren<QWidget*>()) {
            // A control that hands its focus on (a notebook to its tab bar, a spin box
            // to its field) is represented by the one that takes it; a combobox's list
            // is a window of its own.
            if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || w->window() != window() ||
                qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            chain << w;
        }
    }
    // A control put into a row after the row was made takes its place in that row.
    for (qsizetype i = 0; i < chain.size(); ++i) {
        QWidget* before = fw::focusesBefore(chain[i]);
        const qsizetype target = before ? chain.indexOf(before) : -1;
        if (target >= 0 && target < i)
            chain.insert(target, chain.takeAt(i));
    }
    chain << showCommand_ << addToQueue_ << startButton_;
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    focusChain_.clear();
    for (QWidget* control : chain)
        focusChain_ << control;
    mnemonics::assign(chain, lettersTaken_);
}

void MainPanel::setLettersTaken(const QSet<QChar>& letters) {
    lettersTaken_ = letters;
    orderFocusChain();
}

bool MainPanel::focusNextPrevChild(bool next) {
    // Qt's own chain runs on from the last control into whatever else the window holds
    // (the scroll area, its bars): the panel's chain is walked here, as a ring.
    qsizetype at = -1;
    for (QWidget* w = QApplication::focusWidget(); w && at < 0 && w != this; w = w->parentWidget())
        at = focusChain_.indexOf(w);
    const qsizetype count = focusChain_.size();
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    for (qsizetype step = 1; step < count; ++step) {
        QWidget* candidate = focusChain_[(at + (next ? step : count - step)) % count];
        if (!candidate || !candidate->isEnabled() || !candidate->isVisible() ||
            !(candidate->focusPolicy() & Qt::TabFocus))
            continue;
        candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        for (QWidget* up = parentWidget(); up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                scroll->ensureWidgetVisible(candidate);
                break;
            }
        return true;
    }
    return false;
}

void MainPanel::addShortcuts() {
    // Ctrl+O opens a video; Ctrl+Return starts the job (the button decides whether it may).
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, video_->inputButton(), &QPushButton::click);
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* start = new QShortcut(key, this);
        connect(start, &QShortcut::activated, startButton_, &QPushButton::click);
    }
}

void MainPanel::focusFirstControl() {
    // Once the panel sits in its window for good (a scroll area reparents it).
    orderFocusChain();
    video_->inputButton()->setFocus(Qt::OtherFocusReason);
}

MainPanel::~MainPanel() {
    // The worker sorting a drop reads through the services' inspector: it is told to
    // stop reading and ends first.
    dropPatience_->stop();
    delete sorting_;
    sorting_ = nullptr;
    // The video frame lets go of its chapters while this panel can still say which of
    // them a job needs.
    delete video_;
    video_ = nullptr;
}

void MainPanel::bindHints() {
    hints_ = new StatusHints(status_, this);
    hints_->add(video_->inputButton(),
                QStringLiteral(
                    "Video inputs supported (.avi, .mp4, .m1v/.m2v, .m4v, .264, .h264, .hevc, .h265, .mkv, "
                    ".webm, .mov, .ts, .m2ts, or .mts)"));
    hints_->add(audio_->inputButton(), kAudioHint);
    hints_->add(subtitle_->inputButton(), kSubtitleHint);
    hints_->add(chapter_->inputButton(),
                QStringLiteral("Chapter input supported OGG (.txt) or Matroska XML (.xml)"));
    hints_->add(output_->outputButton(), QStringLiteral("Select File Save Location (*.mp4)"));
    const QString remove = kRemoveHint;
    for (QWidget* x :
         {static_cast<QWidget*>(video_->deleteButton()), static_cast<QWidget*>(audio_->deleteButton()),
          static_cast<QWidget*>(subtitle_->deleteButton()), static_cast<QWidget*>(chapter_->deleteButton()),
          static_cast<QWidget*>(output_->deleteButton())})
        hints_->add(x, remove);
    hints_->add(showCommand_, QStringLiteral("Select to show complete command line"));
    hints_->add(startButton_, QStringLiteral("Select to begin muxing"));
    hints_->add(addToQueue_, QStringLiteral("Select to mux after the jobs already queued (Tools > Jobs)"));
    hints_->add(chapter_->autoImportCheckbox(),
                QStringLiteral("If checked - attempts to import embedded chapter file from video input"));
}

void MainPanel::hintTrackButtons(HoverButton* openButton, HoverButton* removeButton,
                                 const QString& openHint) {
    hints_->add(openButton, openHint);
    hints_->add(removeButton, kRemoveHint);
    multiDrop_->watch(openButton->parentWidget());
}

void MainPanel::unlockInputs() {
    output_->outputButton()->setEnabled(true);
    audio_->setInputsEnabled(true);
    subtitle_->setInputsEnabled(true);
    chapter_->inputButton()->setEnabled(true);
    startButton_->setEnabled(true);
    addToQueue_->setEnabled(true);
    showCommand_->setEnabled(true);
}

void MainPanel::setChaptersInUse(std::function<bool(const QString&, bool)> inUse) {
    chaptersInUse_ = std::move(inUse);
}

void MainPanel::jobsChanged() {
    video_->releaseChaptersOfEndedJobs();
}

void MainPanel::keepChaptersForJobs(const QStringList& files) {
    video_->keepChaptersForJobs(files);
}

void MainPanel::clearInputs() {
    video_->clearFieldsForReset();
    widget_helpers::setLiveText(status_, StatusHints::kStartText);
    showCommand_->setEnabled(false);
    startButton_->setEnabled(false);
    addToQueue_->setEnabled(false);
    video_->removeInputs();
    audio_->clearForReset();
    subtitle_->clearForReset();
    chapter_->clearForReset();
    output_->clearForReset();
}

void MainPanel::takeDroppedFiles(const QStringList& paths) {
    unplannedDrops_.push_back(paths);
    if (unplannedDrops_.size() == 1)
        planNextDrop();
}

void MainPanel::planNextDrop() {
    // Text under a media name counts as unreadable, so it goes to the video frame,
    // which refuses it.
    sorting_->start(unplannedDrops_.front());
}

void MainPanel::dropFileReadingStarted(int index, const QString& path) {
    dropReadingIndex_ = index;
    dropReadingText_ = readingText(path);
    widget_helpers::setLiveText(status_, dropReadingText_);
    dropPatience_->start(
        path, [this, index] { return sorting_->busy() && dropReadingIndex_ == index; },
        [this, index, path] {
            // Only the reading that asked is given up: the worker may have moved on.
            if (!sorting_->giveUp(index))
                return;
            dropReadingText_.clear();
            widget_helpers::setLiveText(status_, leftOutOfDropText({path}));
        });
}

void MainPanel::dropFileReadingEnded(int index) {
    if (dropReadingIndex_ != index)
        return;
    dropReadingIndex_ = -1;
    dropPatience_->stop();
}

void MainPanel::setDropPatienceMs(int ms) {
    dropPatience_->setPatienceMs(ms);
}

void MainPanel::queueDrop(const DropPlan& plan, const QStringList& leftOut) {
    std::deque<std::function<void()>> steps;
    if (plan.video)
        steps.push_back([this, video = *plan.video] { video_->takePath(video); });
    // A language the file's name gives is set once the file is in, as for companions:
    // after an audio file's track choice, which would otherwise give the chosen track's own.
    const QString video = plan.video.value_or(QString());
    const auto nameLanguage = [&video](const QString& path) {
        const std::optional<NamedLanguage> language = languageFromFileName(path, video);
        return language ? language->code : QString();
    };
    for (const QString& path : plan.audio) {
        auto taken = std::make_shared<QPointer<AudioTrackTab>>();
        steps.push_back([this, path, taken] { *taken = audio_->takeFileOfDrop(path); });
        if (const QString language = nameLanguage(path); !language.isEmpty())
            steps.push_back([path, language, taken] {
                if (*taken)
                    (*taken)->setLanguageOf(path, language);
            });
    }
    for (const QString& path : plan.subtitles)
        steps.push_back([this, path, language = nameLanguage(path)] {
            SubtitleTrackTab* tab = subtitle_->takeFileOfDrop(path);
            if (!language.isEmpty())
                tab->setLanguageOf(path, language);
        });
    for (const QString& path : plan.chapters)
        steps.push_back([this, path] { chapter_->takePath(path); });
    for (const QString& path : plan.refused)
        steps.push_back([this, path] {
            const QString refusal = inputFileRefusal(path); // a pipe or folder says what it is
            services_.dialogs.information(window(), QString::fromLatin1(kUnsupportedFileTitle),
                                          refusal.isEmpty() ? unsupportedFileMessage(path) : refusal);
        });
    // Once the given files are placed, the video's other companions are offered.
    if (plan.video)
        steps.push_back([this, video = *plan.video, given = plan.audio + plan.subtitles] {
            queueCompanionFiles(video, given);
        });
    // The readings of the files taken may have written over it: said again at the end.
    if (!leftOut.isEmpty())
        steps.push_back(
            [this, leftOut] { widget_helpers::setLiveText(status_, leftOutOfDropText(leftOut)); });
    const bool idle = pendingDrop_.empty();
    for (auto& step : steps)
        pendingDrop_.push_back(std::move(step));
    if (idle)
        takeNextDroppedFile();
}

bool MainPanel::inputsBusy() const {
    if (video_->busy())
        return true;
    for (const InspectionSlot* slot : findChildren<InspectionSlot*>())
        if (slot->busy())
            return true;
    return false;
}

void MainPanel::takeNextDroppedFile() {
    while (!pendingDrop_.empty()) {
        // A file still being read holds back the next one: its track choice, or the
        // frames its video unlocks, come first. The window stays usable meanwhile.
        if (inputsBusy()) {
            QTimer::singleShot(20, this, &MainPanel::takeNextDroppedFile);
            return;
        }
        // A file of several tracks waits for the user's choice before the next file.
        TrackChoiceWindow* choice = audio_->trackChoiceWindow();
        if (choice && choice->isVisible()) {
            connect(choice, &TrackChoiceWindow::closed, this, &MainPanel::takeNextDroppedFile,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
            return;
        }
        const std::function<void()> step = std::move(pendingDrop_.front());
        pendingDrop_.pop_front();
        step();
    }
}

void MainPanel::queueCompanionFiles(const QString& video, const QStringList& given) {
    const std::vector<Sidecar> offered = companionsOffered(
        document_.setup(), video, given, programOutputs_ ? programOutputs_() : QStringList());
    // A cover beside the video is offered with them, unless the tags have one.
    const std::optional<QString> cover =
        document_.setup().videoInput == video && !document_.setup().tags.cover ? coverBeside(video)
                                                                               : std::nullopt;
    if ((offered.empty() && !cover) ||
        !services_.dialogs.askYesNo(window(), QString::fromLatin1(kCompanionFilesTitle),
                                    companionQuestion(offered, cover)))
        return;
    if (cover) {
        LibraryTags tags = document_.setup().tags;
        tags.cover = *cover;
        document_.setTags(tags);
    }
    for (const Sidecar& sidecar : offered) {
        const QString path = sidecar.path;
        const QString language = sidecar.language ? sidecar.language->code : QString();
        // The name's language is set once the file is in: after an audio file's track
        // choice, which would otherwise give the chosen track's own.
        if (sidecar.kind == SidecarKind::Audio) {
            auto taken = std::make_shared<QPointer<AudioTrackTab>>();
            pendingDrop_.push_back([this, path, taken] { *taken = audio_->takeFileOfDrop(path); });
            if (!language.isEmpty())
                pendingDrop_.push_back([path, language, taken] {
                    if (*taken)
                        (*taken)->setLanguageOf(path, language);
                });
        } else {
            pendingDrop_.push_back([this, path, language] {
                SubtitleTrackTab* tab = subtitle_->takeFileOfDrop(path);
                if (!language.isEmpty())
                    tab->setLanguageOf(path, language);
            });
        }
    }
}

void MainPanel::chooseOutput() {
    output_->chooseOutput();
}

void MainPanel::showSetup(const MuxSetup& shown) {
    pendingDrop_.clear();
    // A drop still being sorted is dropped with the rest: its plan is ignored on arrival.
    if (!unplannedDrops_.empty())
        unplannedDrops_.erase(unplannedDrops_.begin() + 1, unplannedDrops_.end());
    if (!unplannedDrops_.empty()) {
        dropPatience_->stop();
        sorting_->stop();
    }
    clearInputs();
    video_->showVideo(shown);
    audio_->showTracks(shown.audioTracks);
    subtitle_->showTracks(shown.subtitleTracks);
    chapter_->showChapters(shown);
    // The controls wrote what they show; the setup is taken whole, with what no control
    // shows (the track choices, the last output, the save dialog's proposal).
    document_.restore(shown);
    audio_->followDocument();
    subtitle_->followDocument();
    output_->showOutput();
    if (shown.videoInput)
        unlockInputs();
}

QString MainPanel::statusText() const {
    return status_->text();
}

} // namespace corvane
