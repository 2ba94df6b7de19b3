#include "ui/main_window/frames/video_frame.h"

#include "config/config_store.h"
#include "language/language_table.h"
#include "media/video_frame_rate.h"
#include "mux/input_kinds.h"
#include "platform/tool_runner.h"
#include "ui/common/busy_cursor.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/chapter_frame.h"
#include "ui/main_window/frames/file_input_row.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "ui/main_window/frames/output_frame.h"
#include "util/chapter_import_file.h"
#include "util/paths.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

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

VideoFrame::VideoFrame(Services& services, MuxSetup& setup, Links links, QWidget* parent)
    : QGroupBox(QStringLiteral(" Video "), parent), services_(services), setup_(setup),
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
                          [this](const QString& code) { setup_.videoLanguageCode = code; });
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
    connect(title_, &QLineEdit::textChanged, this, [this](const QString& text) { setup_.videoTitle = text; });
    connect(dolby_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && size_t(index) < dolbyProfiles().size())
            setup_.dolbyProfile = dolbyProfiles()[size_t(index)].profile;
    });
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
    if (setup_.videoInput == path && links_.videoChosen)
        links_.videoChosen(path);
}

void VideoFrame::takePath(const QString& path) {
    handleVideoPath(path, path);
}

void VideoFrame::handleVideoPath(const QString& path, const QString& shown) {
    if (!row_->admitPath(services_.dialogs, path, acceptedExtensions())) {
        language_->setCurrentIndex(0);
        fw::emptyIfEnabled(title_);
        fps_->clear();
        setup_.videoFrameRate.reset();
        setup_.videoInput.reset();
        return; // the field stays enabled and empty; output and other inputs stay
    }
    setup_.videoInput = path;
    setup_.setDefaultOutput(path);
    row_->showPath(shown);
    title_->setEnabled(true);
    links_.output->showOutput();
    links_.unlockInputs();

    const std::optional<MediaReport> report = services_.media.inspect(path);
    if (!report)
        return; // unreadable: what is set so far stands
    // Nothing of an earlier video is reset: a file without a Video track keeps its values.
    for (const MediaTrack& track : report->tracks) {
        if (track.type == QLatin1String("General")) {
            if (track.value(mf::kMenuCount) &&
                services_.config.value(config_keys::kAutoChapterSection, config_keys::kOptionKey) ==
                    QLatin1String("on"))
                importChapters(path);
        } else if (track.type == QLatin1String("Video")) {
            if (!takeVideoTrack(path, track))
                return;
        }
    }
}

void VideoFrame::importChapters(const QString& path) {
    const QString source = normalisedPath(path);
    const QString target = chapterImportTarget(source);
    // The dump writes to a fresh name first: a file already at the target (an earlier
    // import, or a user's own text) is never replaced, and is no proof of an import.
    const QString scratch = chapterImportScratchPath(target);
    // Matroska chapters come from mkvextract's simple form, as Quarlen takes them; the
    // muxer's own dump reads them too, and stands in when mkvextract cannot be run.
    const QString suffix = QFileInfo(source).suffix().toLower();
    const bool matroska = suffix == QLatin1String("mkv") || suffix == QLatin1String("webm");
    const QString mkvextract = toolProgram(services_.config.mkvextractPath());
    ToolResult result;
    if (matroska && !mkvextract.isEmpty()) {
        const BusyCursor busy;
        result = services_.tools.run(mkvextract,
                                     {source, QStringLiteral("chapters"), QStringLiteral("-s"), scratch});
    }
    if (!result.ok() || QFileInfo(scratch).size() <= 0) {
        QFile::remove(scratch);
        const QString program = toolProgram(links_.mp4boxPath ? links_.mp4boxPath() : QString());
        const BusyCursor busy;
        result = services_.tools.run(
            program, {source, QStringLiteral("-dump-chap-ogg"), QStringLiteral("-out"), scratch});
    }
    if (!result.ok() || QFileInfo(scratch).size() <= 0) {
        QFile::remove(scratch);
        return; // nothing shown; a chapter input from before stays
    }
    const QString placed = placeImportedChapters(scratch, target);
    if (placed.isEmpty())
        return;
    links_.chapter->takeImportedChapters(placed, QFileInfo(path).fileName());
}

bool VideoFrame::takeVideoTrack(const QString& path, const MediaTrack& track) {
    const std::optional<FrameRate> rate = FrameRate::fromText(videoFrameRate(path, track));
    setup_.videoFrameRate = rate;
    fps_->setEnabled(true);
    fps_->clear();
    if (!rate)
        return false; // the field stays enabled and empty; the command will refuse the video
    fps_->setText(rate->text());
    fps_->setEnabled(false);
    if (const std::optional<int> position = LanguageTable::detect(track.renditions(mf::kLanguage))) {
        language_->setCurrentIndex(*position);
        title_->clear();
        fw::showTitle(title_, track.value(mf::kTitle).value_or(QString()));
    }
    return true;
}

void VideoFrame::clearVideo() {
    clearFieldsForReset();
    removeInputs();
}

void VideoFrame::clearFieldsForReset() {
    // No title option first: emptying a title field that holds text gives the video an
    // empty title again through the title handler, an empty field leaves it without.
    setup_.videoTitle.reset();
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
    setup_.videoInput.reset();
    setup_.videoFrameRate.reset();
}

} // namespace corvane
