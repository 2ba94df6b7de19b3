#include "ui/main_window/frames/video_frame.h"

#include "check/output_check.h"
#include "config/config_store.h"
#include "language/language_table.h"
#include "media/video_frame_rate.h"
#include "mux/input_kinds.h"
#include "mux/video_track_choice.h"
#include "platform/job_registry.h"
#include "platform/tool_runner.h"
#include "ui/common/dialogs.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/chapter_frame.h"
#include "ui/main_window/frames/file_input_row.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "ui/main_window/frames/output_frame.h"
#include "ui/track_choice/track_choice_window.h"
#include "util/chapter_import_file.h"
#include "util/message_text.h"
#include "util/paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

namespace corvane {

namespace fw = frame_widgets;
namespace mf = media_field;

namespace {
QStringList dolbyNames() {
    QStringList names;
    for (const DolbyProfileEntry& profile : dolbyProfiles())
        names << profile.name;
    return names;
}
} // namespace

const QStringList& VideoFrame::acceptedExtensions() {
    return corvane::acceptedExtensions(InputKind::Video);
}

VideoFrame::VideoFrame(Services& services, MuxDocument& document, Links links, QWidget* parent)
    : QGroupBox(QStringLiteral(" Video "), parent), services_(services), document_(document),
      links_(std::move(links)) {
    setAccessibleName(QStringLiteral("Video"));
    QTabWidget* tabs = fw::frameNotebook(this);
    QWidget* inputPage = fw::addPage(tabs, QStringLiteral("video_input_page"), QStringLiteral(" Input "));
    QWidget* optionsPage =
        fw::addPage(tabs, QStringLiteral("video_options_page"), QStringLiteral(" Options "));

    row_ = new FileInputRow({QStringLiteral("Open File"), QStringLiteral("input_button"),
                             QStringLiteral("Open video file"), QStringLiteral("input_entry"),
                             QStringLiteral("Video input path"), QStringLiteral("delete_input_button"),
                             QStringLiteral("Remove video input"), 40},
                            inputPage);
    language_ =
        fw::languageCombo(QStringLiteral("video_combo_language"), QStringLiteral("Video language"), inputPage,
                          [this](const QString& code) { document_.setLanguage(MuxDocument::kVideo, code); });
    language_->setMinimumContentsLength(15);
    // The video row also holds a 15-character combobox and the frame-rate field: the title
    // keeps 15 characters so the window still fits its 605 pixels.
    title_ =
        fw::titleEntry(QStringLiteral("video_title_entrybox"), QStringLiteral("Video title"), inputPage, 15);
    fps_ = fw::entry(QStringLiteral("fps_entry"), QStringLiteral("Video frame rate"), inputPage, 10);
    dolby_ = fw::readOnlyCombo(dolbyNames(), QStringLiteral("dolby_v_profile_combo"),
                               QStringLiteral("Dolby Vision profile"), optionsPage);
    dolby_->setMinimumContentsLength(15);

    QGridLayout* grid = fw::stretchingGrid(inputPage, 4, 3);
    grid->setContentsMargins(0, 0, 0, 0);
    // The video row sits closer to the tabs than the other frames' rows, and its field
    // ends where the "X" column begins.
    fw::place(grid, row_->button(), 0, 0, 1, 1, {5, 5, 5, 5});
    fw::place(grid, row_->entry(), 0, 1, 1, 2, {5, 5, 0, 5});
    fw::place(grid, row_->deleteButton(), 0, 3, 1, 1, {10, 5, 10, 5}, Qt::AlignRight);
    fw::place(grid, fw::label(QStringLiteral("Language:"), language_, inputPage), 1, 0, 1, 1, {10, 0, 10, 0},
              Qt::AlignLeft);
    fw::place(grid, fw::label(QStringLiteral("Video Title:"), title_, inputPage), 1, 1, 1, 1, {10, 0, 10, 0},
              Qt::AlignLeft);
    fw::place(grid, fw::label(QStringLiteral("Framerate (FPS):"), fps_, inputPage), 1, 2, 1, 1, {3, 0, 0, 0},
              Qt::AlignLeft);
    fw::place(grid, language_, 2, 0, 1, 1, {10, 0, 10, 10});
    fw::place(grid, title_, 2, 1, 1, 1, {5, 0, 15, 15});
    fw::place(grid, fps_, 2, 2, 1, 2, {5, 0, 10, 15});

    // The Options page does not stretch: its label and combobox keep their size at the top left.
    auto* options = new QGridLayout(optionsPage);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(0);
    fw::place(options, fw::label(QStringLiteral("Dolby Vision:"), dolby_, optionsPage), 0, 0, 1, 1,
              {10, 0, 10, 0}, Qt::AlignLeft);
    fw::place(options, dolby_, 1, 0, 1, 1, {10, 0, 10, 10});
    options->setRowStretch(2, 1);
    options->setColumnStretch(1, 1);

    title_->setAcceptDrops(false);
    fps_->setAcceptDrops(false);
    row_->routeDrops(inputPage, [this](const QStringList& paths) {
        takePath(paths.front());
        tellChosen(paths.front());
    });

    connect(row_->button(), &QPushButton::clicked, this, &VideoFrame::chooseVideoFile);
    connect(row_->deleteButton(), &QPushButton::clicked, this, &VideoFrame::clearVideo);
    connect(title_, &QLineEdit::textChanged, this,
            [this](const QString& text) { document_.setTitle(MuxDocument::kVideo, text); });
    connect(dolby_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && size_t(index) < dolbyProfiles().size())
            document_.setDolbyProfile(dolbyProfiles()[size_t(index)].profile);
    });

    inspection_ = new InspectionSlot(services_.media, this);
    patience_ =
        new ReadingPatience(services_.dialogs, this, QStringLiteral("removes the video input."), this);
}

VideoFrame::~VideoFrame() {
    import_.reset();
    releaseImportedChapters(true);
}

bool VideoFrame::busy() const {
    return inspection_->busy() || importing_;
}

void VideoFrame::setPatienceMs(int ms) {
    patience_->setPatienceMs(ms);
}

void VideoFrame::showStatus(const QString& text) {
    if (links_.showStatus)
        links_.showStatus(text);
}

void VideoFrame::chooseVideoFile() {
    const QString path =
        row_->askForFile(services_.dialogs, QStringLiteral("Supported Formats"), acceptedExtensions());
    if (path.isEmpty())
        return;
    handleVideoPath(path, normalisedPath(path));
    tellChosen(path);
}

void VideoFrame::tellChosen(const QString& path) {
    if (document_.setup().videoInput == path && links_.videoChosen)
        links_.videoChosen(path);
}

void VideoFrame::takePath(const QString& path) {
    handleVideoPath(path, path);
}

void VideoFrame::handleVideoPath(const QString& path, const QString& shown) {
    // Whatever an earlier video still had under way is dropped unseen.
    stopWork();
    if (!row_->admitPath(services_.dialogs, path, acceptedExtensions())) {
        refuse(path);
        return; // the field stays enabled and empty; output and other inputs stay
    }
    releaseImportedChapters(false);
    document_.openVideo(path);
    title_->setEnabled(true);
    links_.output->showOutput();
    links_.unlockInputs();

    // The file is read on a worker: the window stays usable, "Open File" and "X" can
    // replace or drop the video meanwhile, and a slow file is noticed.
    const QString reading = readingText(path);
    row_->showPath(reading);
    showStatus(reading);
    patience_->start(
        path, [this, path] { return inspection_->busy() && inspection_->path() == path; },
        [this] {
            choiceWindow_ = nullptr; // closing already
            clearVideo();
        });
    inspection_->start(
        path, true, [this, path, shown](const Inspection& result) { takeInspection(path, shown, result); });
}

void VideoFrame::refuse(const QString& path) {
    (void)path;
    language_->setCurrentIndex(0);
    fw::emptyIfEnabled(title_);
    fps_->clear();
    document_.removeVideo();
}

void VideoFrame::takeInspection(const QString& path, const QString& shown, const Inspection& result) {
    patience_->stop();
    showStatus(QString());
    if (result.outcome == Inspection::Outcome::NotMedia) {
        // Text under a video's name (a subtitle named ".mp4"): refused as any file of
        // a kind the frame does not take.
        row_->entry()->setEnabled(true);
        row_->entry()->clear();
        services_.dialogs.information(window(), QString::fromLatin1(kUnsupportedFileTitle),
                                      unsupportedFileMessage(path));
        refuse(path);
        return;
    }
    row_->showPath(shown);
    if (!result.report)
        return; // unreadable: what is set so far stands
    const MediaReport& report = *result.report;
    // A transport stream's program table is reported as a menu too; only real chapter
    // lists are imported.
    if (holdsChapters(report) && services_.config.value(config_keys::kAutoChapterSection,
                                                        config_keys::kOptionKey) == QLatin1String("on"))
        importChapters(path, chapterCountOf(report));
    chooseVideoTrack(path, report);
}

void VideoFrame::chooseVideoTrack(const QString& path, const MediaReport& report) {
    const std::vector<const MediaTrack*> videos = report.tracksOfType(QStringLiteral("Video"));
    if (videos.empty())
        return; // nothing of an earlier video is reset: a file without a Video track keeps its values
    const VideoTrackCheck check = checkVideoTracks(report);
    if (check.choices.empty()) {
        // Several tracks and none with an ID: the file's first track, named as track 1.
        takeVideoTrack(path, *videos.front(), std::nullopt);
        return;
    }
    if (check.choices.size() == 1) {
        takeVideoTrack(path, *videoTrackOf(report, check.choices.front().id), check.choices.front().id);
        return;
    }
    dropTrackChoice();
    auto picked = std::make_shared<int>(check.choices.front().id);
    choiceWindow_ = new TrackChoiceWindow(window(), check.choices, QStringLiteral("Video track"),
                                          [picked](int id) { *picked = id; });
    // Cancelling takes no track of the file: the video is removed, as when it cannot be read.
    connect(choiceWindow_, &TrackChoiceWindow::cancelledByUser, this, [this] {
        choiceWindow_ = nullptr; // closing already
        clearVideo();
    });
    connect(choiceWindow_, &TrackChoiceWindow::closed, this,
            [this, path, report, picked, window = choiceWindow_.data()] {
                if (window != choiceWindow_.data())
                    return; // cancelled, or the video was replaced or removed meanwhile
                choiceWindow_ = nullptr;
                if (const MediaTrack* track = videoTrackOf(report, *picked))
                    takeVideoTrack(path, *track, *picked);
            });
}

void VideoFrame::stopWork() {
    dropTrackChoice();
    const bool wasBusy = busy();
    patience_->stop();
    inspection_->cancel();
    import_.reset();
    importing_ = false;
    if (wasBusy)
        showStatus(QString());
}

void VideoFrame::importChapters(const QString& path, int chapterCount) {
    // What the check of the finished job expects, whether or not the import succeeds.
    if (chapterCount > 0)
        document_.setVideoChapterCount(chapterCount);
    const QString source = normalisedPath(path);
    const ChapterImportPlace place = chapterImportPlace(source, links_.chaptersFolder);
    if (place.target.isEmpty()) {
        importFailed(path, place.failure);
        return;
    }
    // The dump writes to a fresh name first: a file already at the target (an earlier
    // import, or a user's own text) is never replaced, and is no proof of an import.
    const QString scratch = chapterImportScratchPath(place.target);
    importing_ = true;
    showStatus(QStringLiteral("Importing the chapters of %1\u2026").arg(QFileInfo(path).fileName()));
    // Matroska chapters come from mkvextract's simple form, as Quarlen takes them; the
    // muxer's own dump reads them too, and stands in when mkvextract cannot be run or
    // gives nothing.
    const QString suffix = QFileInfo(source).suffix().toLower();
    const bool matroska = suffix == QLatin1String("mkv") || suffix == QLatin1String("webm");
    const QString mkvextract = toolProgram(services_.config.mkvextractPath());
    if (!matroska || mkvextract.isEmpty()) {
        dumpChapters(path, place, scratch);
        return;
    }
    import_ = services_.tools.start(
        mkvextract, {source, QStringLiteral("chapters"), QStringLiteral("-s"), scratch}, this,
        [this, path, place, scratch](const ToolResult& result) {
            if (result.ok() && QFileInfo(scratch).size() > 0) {
                importEnded(path, place, scratch, result);
                return;
            }
            QFile::remove(scratch);
            // The finished run's handle is let go once this report has returned.
            QTimer::singleShot(0, this, [finished = std::shared_ptr<ToolRunHandle>(std::move(import_))] {});
            dumpChapters(path, place, scratch);
        });
}

void VideoFrame::dumpChapters(const QString& path, const ChapterImportPlace& place, const QString& scratch) {
    const QString program = toolProgram(links_.mp4boxPath ? links_.mp4boxPath() : QString());
    import_ = services_.tools.start(
        program, {normalisedPath(path), QStringLiteral("-dump-chap-ogg"), QStringLiteral("-out"), scratch},
        this, [this, path, place, scratch](const ToolResult& result) {
            importEnded(path, place, scratch, result);
        });
}

void VideoFrame::importEnded(const QString& path, const ChapterImportPlace& place, const QString& scratch,
                             const ToolResult& result) {
    importing_ = false;
    showStatus(QString());
    if (!result.ok() || QFileInfo(scratch).size() <= 0) {
        QFile::remove(scratch);
        QString why;
        if (!result.started)
            why = QStringLiteral("MP4Box could not be started: %1").arg(result.errorText);
        else if (result.crashed)
            why = QStringLiteral("MP4Box crashed.");
        else if (result.exitCode != 0)
            why = QStringLiteral("MP4Box ended with exit code %1.").arg(result.exitCode);
        else
            why = QStringLiteral("MP4Box wrote no chapter file.");
        const QString said = messageExcerpt(result.output);
        if (!said.isEmpty())
            why += QStringLiteral("\n\n") + said;
        importFailed(path, why);
        return;
    }
    const QString placed = placeImportedChapters(scratch, place.target);
    if (placed.isEmpty()) {
        importFailed(path, QStringLiteral("The chapter file could not be put at %1.")
                               .arg(QDir::toNativeSeparators(place.target)));
        return;
    }
    const QString name = QFileInfo(path).fileName();
    if (!place.besideVideo) {
        outsideChapters_ << placed;
        showStatus(QStringLiteral("Chapters of %1 imported into %2: its folder cannot be written")
                       .arg(name, QDir::toNativeSeparators(QFileInfo(placed).absolutePath())));
    }
    links_.chapter->takeImportedChapters(placed, name);
}

void VideoFrame::importFailed(const QString& path, const QString& why) {
    services_.dialogs.error(window(), QStringLiteral("Error"),
                            QStringLiteral("The chapters of \"%1\" could not be imported.\n\n%2")
                                .arg(QFileInfo(path).fileName(), why));
}

void VideoFrame::releaseImportedChapters(bool programEnds) {
    // A file a queued or running job names stays until that job is done with it; at
    // the program's end, the waiting jobs are saved for the next session, file and all.
    // A job started outside the queue (a debug terminal) may be reading the others:
    // while one runs they stay with this frame, until the next release or the end.
    const bool unfollowedJobMayRead = !programEnds && services_.jobs.runningCount() > 0;
    QStringList stay;
    for (const QString& file : std::as_const(outsideChapters_)) {
        if (chaptersInUse(file, programEnds)) {
            if (!keptForJobs_.contains(file))
                keptForJobs_ << file;
        } else if (unfollowedJobMayRead) {
            stay << file;
        } else {
            QFile::remove(file);
        }
    }
    outsideChapters_ = stay;
    if (programEnds) {
        QStringList stillNamed;
        for (const QString& file : std::as_const(keptForJobs_)) {
            if (chaptersInUse(file, true))
                stillNamed << file;
            else
                QFile::remove(file);
        }
        keptForJobs_ = stillNamed;
    }
}

void VideoFrame::releaseChaptersOfEndedJobs() {
    QStringList stillNamed;
    for (const QString& file : std::as_const(keptForJobs_)) {
        if (chaptersInUse(file) || document_.setup().chapterInput == file || outsideChapters_.contains(file))
            stillNamed << file;
        else
            QFile::remove(file);
    }
    keptForJobs_ = stillNamed;
}

void VideoFrame::keepChaptersForJobs(const QStringList& files) {
    for (const QString& file : files)
        if (!keptForJobs_.contains(file))
            keptForJobs_ << file;
}

bool VideoFrame::chaptersInUse(const QString& file, bool afterThisSession) const {
    return links_.chaptersInUse && links_.chaptersInUse(file, afterThisSession);
}

void VideoFrame::takeVideoTrack(const QString& path, const MediaTrack& track, std::optional<int> id) {
    // From the report alone: a raw stream's stated rate was read with it, on the worker.
    const std::optional<FrameRate> rate = FrameRate::fromText(videoFrameRate(track));
    document_.takeVideoTrack(id, rate);
    fps_->clear();
    if (rate)
        fps_->setText(rate->text());
    // Empty and enabled only for a raw stream that states no rate, which the command
    // refuses; a container without one is timed by its container and shows nothing.
    fps_->setEnabled(!rate && isRawVideoStream(path));
    if (const std::optional<int> position = LanguageTable::detect(track.renditions(mf::kLanguage))) {
        language_->setCurrentIndex(*position);
        title_->clear();
        fw::showTitle(title_, track.value(mf::kTitle).value_or(QString()));
    }
}

void VideoFrame::clearVideo() {
    clearFieldsForReset();
    removeInputs();
}

void VideoFrame::clearFieldsForReset() {
    // No title option first: emptying a title field that holds text gives the video an
    // empty title again through the title handler, an empty field leaves it without.
    document_.setTitle(MuxDocument::kVideo, std::nullopt);
    fw::setReadOnlyText(title_, QString());
    language_->setCurrentIndex(0);
    row_->clearPath();
    fw::setReadOnlyText(fps_, QString());
    dolby_->setCurrentIndex(0);
}

void VideoFrame::showVideo(const MuxSetup& shown) {
    if (shown.videoInput)
        row_->showPath(*shown.videoInput);
    else
        row_->clearPath();
    language_->setCurrentIndex(LanguageTable::positionOf(shown.videoLanguageCode).value_or(0));
    title_->setEnabled(true);
    title_->setText(shown.videoTitle.value_or(QString()));
    title_->setEnabled(shown.videoInput.has_value());
    fw::setReadOnlyText(fps_, shown.videoFrameRate ? shown.videoFrameRate->text() : QString());
    for (size_t i = 0; i < dolbyProfiles().size(); ++i)
        if (dolbyProfiles()[i].profile == shown.dolbyProfile)
            dolby_->setCurrentIndex(int(i));
}

void VideoFrame::removeInputs() {
    stopWork();
    releaseImportedChapters(false);
    document_.removeVideo();
}

void VideoFrame::dropTrackChoice() {
    // Forgotten before it closes, so its closing takes no track.
    if (TrackChoiceWindow* open = choiceWindow_.data()) {
        choiceWindow_ = nullptr;
        open->close();
    }
}

} // namespace corvane
