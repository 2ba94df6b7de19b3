#include "ui/main_window/main_panel.h"

#include "media/content_sniff.h"
#include "media/inspection_slot.h"
#include "media/media_report.h"
#include "mux/input_kinds.h"
#include "platform/working_folder.h"
#include "queue/companion_files.h"
#include "queue/season_setup.h"
#include "ui/common/dialogs.h"
#include "ui/common/hover_button.h"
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
#include "ui/main_window/multi_file_drop.h"
#include "ui/track_choice/track_choice_window.h"
#include "util/detached_work.h"
#include "util/input_file.h"
#include "util/paths.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QSet>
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

// The worker reads one file of the drop at a time; the window may give up the one
// being read, or the whole drop.
struct MainPanel::DropReading {
    std::mutex lock;
    int current = -1; // index of the file being read in the drop, -1 between files
    std::atomic<bool> cancelCurrent{false};
    bool stopAll = false;
    // Nobody waits for the worker: it tells the panel only until the panel stops it
    // (the panel going, or a setup shown over the drop), and never after.
    MainPanel* panel = nullptr;
    template <class Call> void tell(Call call) {
        const std::lock_guard<std::mutex> hold(lock);
        if (panel)
            QMetaObject::invokeMethod(
                panel, [panel = panel, call = std::move(call)] { call(panel); }, Qt::QueuedConnection);
    }
};

MainPanel::MainPanel(Services& services, std::function<QString()> mp4boxPath, QWidget* parent)
    : QWidget(parent), services_(services), mp4boxPath_(std::move(mp4boxPath)) {
    setObjectName(QStringLiteral("main_panel"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kPanelStyle).arg(QLatin1String(theme::kWindowBackground)));

    output_ = new OutputFrame(services_, setup_, this);
    chapter_ = new ChapterFrame(services_, setup_, this);
    subtitle_ = new SubtitleFrame(services_, setup_, this);
    audio_ = new AudioFrame(services_, setup_, this);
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
    video_ = new VideoFrame(services_, setup_, std::move(links), this);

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
    fw::place(grid, status_, 6, 0, 1, 4, {3, 0, 3, 2});

    connect(showCommand_, &QPushButton::clicked, this, &MainPanel::viewCommandRequested);
    connect(startButton_, &QPushButton::clicked, this, &MainPanel::startJobRequested);
    connect(addToQueue_, &QPushButton::clicked, this, &MainPanel::addToQueueRequested);
    bindHints();

    // Installed after the fields' own drop routers, so it sees each drag first.
    multiDrop_ = new MultiFileDrop([this](const QStringList& paths) { takeDroppedFiles(paths); }, this);
    dropPatience_ = new ReadingPatience(
        services_.dialogs, this, QStringLiteral("leaves it out of the drop; the other files go on."), this);
    planWatcher_ = new QFutureWatcher<SortedDrop>(this);
    connect(planWatcher_, &QFutureWatcherBase::finished, this, [this] {
        const bool cancelled = dropSortingCancelled_;
        dropSortingCancelled_ = false;
        dropPatience_->stop();
        dropReading_.reset();
        dropReadingIndex_ = -1;
        if (!dropReadingText_.isEmpty() && status_->text() == dropReadingText_)
            widget_helpers::setLiveText(status_, QString());
        dropReadingText_.clear();
        unplannedDrops_.pop_front();
        if (!cancelled && planWatcher_->future().resultCount() > 0) {
            const SortedDrop sorted = planWatcher_->result();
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
    // The worker sorting a drop is told to stop and left to end on its own: a file may
    // hold it for minutes. It reads through the program's inspector, which outlives it.
    planWatcher_->disconnect(this);
    stopDropReading();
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
    // Telling a video from an audio file may read the file: that happens on a worker,
    // and the drop's steps join the queue when it is done. The worker tells the window
    // which file it reads, so the status bar shows it and a slow one can be given up.
    MediaInspector& media = services_.media;
    auto promise = std::make_shared<QPromise<SortedDrop>>();
    auto reading = std::make_shared<DropReading>();
    reading->panel = this;
    dropReading_ = reading;
    planning_ = promise->future();
    promise->start();
    runDetached([promise, reading, &media, paths = unplannedDrops_.front()] {
        // Each file is read at most once, though both the count and the plan ask. Text
        // under a media name is not handed to MediaInfo, which would parse all of it:
        // it counts as unreadable, so it goes to the video frame, which refuses it.
        QHash<QString, std::optional<MediaReport>> read;
        QSet<QString> text;
        QStringList leftOut;
        const auto inspect = [&](const QString& path) {
            const auto known = read.constFind(path);
            if (known != read.constEnd())
                return *known;
            std::optional<MediaReport> report;
            if (looksLikeText(readHead(path))) {
                text.insert(path);
                return *read.insert(path, std::move(report));
            }
            const int index = int(paths.indexOf(path));
            {
                const std::lock_guard<std::mutex> hold(reading->lock);
                if (reading->stopAll)
                    return *read.insert(path, std::move(report));
                reading->current = index;
                reading->cancelCurrent = false;
            }
            reading->tell([reading, index, path](MainPanel* panel) {
                panel->dropFileReadingStarted(reading, index, path);
            });
            report = media.inspectCancellable(path, reading->cancelCurrent);
            bool gaveUp = false;
            {
                const std::lock_guard<std::mutex> hold(reading->lock);
                gaveUp = reading->cancelCurrent && !reading->stopAll;
                reading->current = -1;
            }
            reading->tell(
                [reading, index](MainPanel* panel) { panel->dropFileReadingEnded(reading, index); });
            if (gaveUp) {
                leftOut << path;
                report.reset();
            }
            return *read.insert(path, std::move(report));
        };
        // Every file that needs reading is read first, in the drop's order; a file whose
        // reading was given up then takes no part in the drop.
        for (const QString& path : paths)
            (void)isVideoFile(path, inspect);
        SortedDrop sorted;
        sorted.leftOut = leftOut;
        for (const QString& path : paths)
            if (!leftOut.contains(path))
                sorted.kept << path;
        // Several videos at once are a season: each becomes a job of its own.
        sorted.season = std::count_if(sorted.kept.begin(), sorted.kept.end(), [&](const QString& path) {
                            return isVideoFile(path, inspect) && !text.contains(path);
                        }) >= 2;
        if (!sorted.season)
            sorted.plan = planDrop(sorted.kept, inspect);
        promise->addResult(std::move(sorted));
        promise->finish();
    });
    planWatcher_->setFuture(planning_);
}

void MainPanel::dropFileReadingStarted(const std::shared_ptr<DropReading>& reading, int index,
                                       const QString& path) {
    if (reading != dropReading_ || dropSortingCancelled_)
        return;
    dropReadingIndex_ = index;
    dropReadingText_ = readingText(path);
    widget_helpers::setLiveText(status_, dropReadingText_);
    dropPatience_->start(
        path, [this, reading, index] { return reading == dropReading_ && dropReadingIndex_ == index; },
        [this, reading, index, path] {
            // Only the reading that asked is given up: the worker may have moved on.
            {
                const std::lock_guard<std::mutex> hold(reading->lock);
                if (reading->current != index)
                    return;
                reading->cancelCurrent = true;
            }
            dropReadingText_.clear();
            widget_helpers::setLiveText(status_, leftOutOfDropText({path}));
        });
}

void MainPanel::dropFileReadingEnded(const std::shared_ptr<DropReading>& reading, int index) {
    if (reading != dropReading_ || dropReadingIndex_ != index)
        return;
    dropReadingIndex_ = -1;
    dropPatience_->stop();
}

void MainPanel::stopDropReading() {
    dropPatience_->stop();
    if (!dropReading_)
        return;
    const std::lock_guard<std::mutex> hold(dropReading_->lock);
    dropReading_->stopAll = true;
    dropReading_->cancelCurrent = true;
    dropReading_->panel = nullptr;
}

void MainPanel::setDropPatienceMs(int ms) {
    dropPatience_->setPatienceMs(ms);
}

void MainPanel::queueDrop(const DropPlan& plan, const QStringList& leftOut) {
    std::deque<std::function<void()>> steps;
    if (plan.video)
        steps.push_back([this, video = *plan.video] { video_->takePath(video); });
    for (const QString& path : plan.audio)
        steps.push_back([this, path] { audio_->takeFileOfDrop(path); });
    for (const QString& path : plan.subtitles)
        steps.push_back([this, path] { subtitle_->takeFileOfDrop(path); });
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
    if (setup_.videoInput != video)
        return; // the video was refused
    QStringList held = given;
    for (const AudioTrackSetup& track : setup_.audioTracks)
        if (track.input)
            held << *track.input;
    for (const SubtitleTrackSetup& track : setup_.subtitleTracks)
        if (track.input)
            held << *track.input;
    // One listing of the video's folder.
    const std::vector<Sidecar> offered =
        companionFilesToOffer(findSidecars(video, frameSidecarKinds()), held);
    if (offered.empty() || !services_.dialogs.askYesNo(window(), QString::fromLatin1(kCompanionFilesTitle),
                                                       companionQuestion(offered)))
        return;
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
    dropSortingCancelled_ = !unplannedDrops_.empty();
    if (dropSortingCancelled_)
        stopDropReading();
    clearInputs();
    video_->showVideo(shown);
    audio_->showTracks(shown.audioTracks);
    subtitle_->showTracks(shown.subtitleTracks);
    chapter_->showChapters(shown);
    // The controls wrote what they show; the setup is taken whole, with what no control
    // shows (the track choices, the last output, the save dialog's proposal).
    setup_ = shown;
    output_->showOutput();
    if (shown.videoInput)
        unlockInputs();
}

QString MainPanel::statusText() const {
    return status_->text();
}

} // namespace corvane
