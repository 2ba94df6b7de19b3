#include "ui/quarlen/quarlen_window.h"

#include "ui/main_window/frames/reading_patience.h"

#include "extraction/chapter_extraction.h"
#include "extraction/demux_setup.h"
#include "media/media_report.h"
#include "platform/tool_runner.h"
#include "ui/common/dialogs.h"
#include "ui/common/drop_router.h"
#include "ui/common/hover_button.h"
#include "ui/common/theme.h"
#include "ui/common/widget_helpers.h"
#include "util/message_text.h"
#include "util/paths.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace corvane {

namespace {

const char* const kWindowTitle = "Quarlen 1.0";
const char* const kSourceFilter = "Supported Formats (*.mp4 *.mkv)";
const char* const kOutputFilter = "ogg.txt (*.txt)";

using widget_helpers::characterWidth;

// A widget stretched across a grid cell with blank space around it (left, top,
// right, bottom), like padding in a grid.
void place(QGridLayout* grid, QWidget* widget, int row, int column, int rowSpan, int columnSpan,
           const QMargins& space) {
    auto* box = new QHBoxLayout;
    box->setContentsMargins(space);
    box->setSpacing(0);
    box->addWidget(widget);
    grid->addLayout(box, row, column, rowSpan, columnSpan);
}

HoverButton* makeButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new HoverButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumWidth(characterWidth(button, 15));
    return button;
}

// A path field asks for room for 30 characters, but gives way when the window is
// narrower, so the window keeps its own size.
class PathEntry : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override {
        return {characterWidth(this, 30) + 2 * frameWidth(), QLineEdit::sizeHint().height()};
    }

  private:
    int frameWidth() const { return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this); }
};

// Path fields are read-only: shown disabled, and the program enables one only to
// change its text. Drops on them are taken by the window, never as typed text.
QLineEdit* makeEntry(const QString& objectName, const QString& accessibleName, QWidget* parent) {
    auto* field = new PathEntry(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(accessibleName);
    field->setAcceptDrops(false);
    field->setEnabled(false);
    return field;
}

} // namespace

QuarlenWindow::QuarlenWindow(Services& services, DemuxSetup& setup, ConfigStore::ToolPaths tools,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services), setup_(setup), tools_(std::move(tools)) {
    setObjectName(QStringLiteral("chap_extract_win"));
    setAccessibleName(QString::fromLatin1(kWindowTitle));
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    // Closing the window destroys it; the setup stays with the launcher.
    setAttribute(Qt::WA_DeleteOnClose);
    // The main window's controls do not react while this one is open.
    setWindowModality(Qt::ApplicationModal);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(theme::kWindowBackground));
    setPalette(p);
    setAutoFillBackground(true);
    inspection_ = new InspectionSlot(services_.media, this);
    patience_ = new ReadingPatience(services_.dialogs, this,
                                    QStringLiteral("leaves the chapter source empty."), this);
    buildControls();
    resize(kWidth, kHeight);
}

bool QuarlenWindow::busy() const {
    return inspection_->busy() || extracting_;
}

void QuarlenWindow::setPatienceMs(int ms) {
    patience_->setPatienceMs(ms);
}

void QuarlenWindow::buildControls() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);

    auto* frame = new QGroupBox(QStringLiteral(" Chapter Extraction "), this);
    frame->setObjectName(QStringLiteral("chapter_extraction_frame"));
    frame->setAccessibleName(QStringLiteral("Chapter Extraction"));
    auto* frameGrid = new QGridLayout(frame);
    frameGrid->setSpacing(0);
    frameGrid->setColumnStretch(0, 1);
    frameGrid->setRowStretch(0, 1);

    inputButton_ = makeButton(QStringLiteral("Input"), QStringLiteral("input_button"), frame);
    inputEntry_ = makeEntry(QStringLiteral("input_entry"), QStringLiteral("Chapter source path"), frame);
    outputButton_ = makeButton(QStringLiteral("Output"), QStringLiteral("output_button"), frame);
    outputButton_->setEnabled(false);
    outputEntry_ = makeEntry(QStringLiteral("output_entry"), QStringLiteral("Chapter output path"), frame);
    place(frameGrid, inputButton_, 0, 0, 1, 1, {10, 5, 5, 5});
    place(frameGrid, inputEntry_, 0, 1, 1, 2, {5, 5, 10, 5});
    place(frameGrid, outputButton_, 1, 0, 1, 1, {10, 40, 5, 5});
    place(frameGrid, outputEntry_, 1, 1, 1, 2, {5, 40, 10, 5});

    extractButton_ = makeButton(QStringLiteral("Extract"), QStringLiteral("extract_button"), this);
    extractButton_->setEnabled(false);

    status_ = new QLabel(QString::fromLatin1(kStartText), this);
    status_->setObjectName(QStringLiteral("status_label"));
    widget_helpers::makeLiveLabel(status_, QStringLiteral("Status"));
    styleAsStatusBar(status_);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status_->setFrameShape(QFrame::Panel);
    status_->setFrameShadow(QFrame::Sunken);
    // A long failure text must not widen the window.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    place(grid, frame, 0, 0, 1, 3, {20, 5, 20, 0});
    place(grid, extractButton_, 2, 2, 1, 1, {20, 20, 20, 5});
    // The last row takes the height the window has to spare; the status bar sits in
    // its middle, as a cell stretched only across holds it.
    auto* statusCell = new QVBoxLayout;
    statusCell->setContentsMargins(5, 0, 5, 2);
    statusCell->addStretch();
    statusCell->addWidget(status_);
    statusCell->addStretch();
    grid->addLayout(statusCell, 3, 0, 1, 4);

    connect(inputButton_, &QPushButton::clicked, this, &QuarlenWindow::chooseSource);
    connect(outputButton_, &QPushButton::clicked, this, &QuarlenWindow::chooseOutput);
    connect(extractButton_, &QPushButton::clicked, this, &QuarlenWindow::startJob);

    // Qt gives no drop to a disabled field, so the window takes the drops for both.
    auto* drops = new DropRouter(this);
    // One file is taken; several dropped at once name no file of their own.
    const auto dropInput = [this](const QStringList& paths) {
        updateFileInput(paths.size() == 1 ? paths.front() : paths.join(QLatin1Char(' ')));
    };
    drops->addTarget(inputButton_, dropInput);
    drops->addTarget(inputEntry_, dropInput);
}

QString QuarlenWindow::statusText() const {
    return status_->text();
}

void QuarlenWindow::chooseSource() {
    const QString path = services_.dialogs.openFile(this, QStringLiteral("Select A File"),
                                                    QStringLiteral("/"), QString::fromLatin1(kSourceFilter));
    if (!path.isEmpty())
        updateFileInput(path);
}

void QuarlenWindow::updateFileInput(const QString& path) {
    inputEntry_->setEnabled(true);
    inputEntry_->clear();
    setup_.chapterSourceInput = path;
    // Until this file is known to carry chapters, nothing can be extracted from it.
    extractButton_->setEnabled(false);

    const QString reading = readingText(path);
    if (!inspection_->busy())
        statusBeforeReading_ = status_->text();
    widget_helpers::setReadOnlyText(inputEntry_, reading);
    widget_helpers::setLiveText(status_, reading);
    // A slow source (a share that stopped answering, a crafted file) is asked about as
    // the main window's inputs are; "No" abandons the reading at once.
    patience_->start(
        path, [this, path] { return inspection_->busy() && inspection_->path() == path; },
        [this] { giveUpReading(); });
    inspection_->start(path, true, [this, path](const Inspection& result) { takeInspection(path, result); });
}

void QuarlenWindow::giveUpReading() {
    inspection_->cancel();
    setup_.chapterSourceInput.clear();
    inputEntry_->clear();
    inputEntry_->setEnabled(false);
    widget_helpers::setLiveText(status_, statusBeforeReading_);
}

void QuarlenWindow::takeInspection(const QString& path, const Inspection& result) {
    patience_->stop();
    inputEntry_->setEnabled(true);
    inputEntry_->clear();
    widget_helpers::setLiveText(status_, statusBeforeReading_);
    if (result.outcome == Inspection::Outcome::NotMedia) {
        refuseExtension(path);
        return;
    }
    if (!result.report)
        return;
    const MediaTrack* general = result.report->general();
    const std::optional<QString> menus = general ? general->value(media_field::kMenuCount) : std::nullopt;
    if (!menus || menus->isEmpty() || *menus == QLatin1String("0")) {
        services_.dialogs.error(this, QStringLiteral("Error"), QStringLiteral("Input has no chapters"));
        return;
    }

    const QStringList accepted{QString::fromLatin1(kMp4Extension), QString::fromLatin1(kMkvExtension)};
    for (const QString& extension : accepted) {
        if (!path.endsWith(extension, Qt::CaseInsensitive))
            continue;
        // The tool follows the content: an MP4 named ".mkv" still goes to MP4Box's dump,
        // which mkvextract could not read.
        QString kind = extension;
        const QString format = general->value(media_field::kFormat).value_or(QString());
        if (format == QLatin1String("MPEG-4"))
            kind = QString::fromLatin1(kMp4Extension);
        else if (format == QLatin1String("Matroska") || format == QLatin1String("WebM"))
            kind = QString::fromLatin1(kMkvExtension);
        setup_.acceptSource(path, kind);
        widget_helpers::setReadOnlyText(inputEntry_, normalisedPath(path));
        widget_helpers::setReadOnlyText(outputEntry_, setup_.output);
        extractButton_->setEnabled(!extracting_);
        outputButton_->setEnabled(true);
        widget_helpers::setLiveText(status_, QStringLiteral("Select Extract"));
        return;
    }
    refuseExtension(path);
}

void QuarlenWindow::refuseExtension(const QString& path) {
    services_.dialogs.information(this, QString::fromLatin1(kUnsupportedFileTitle),
                                  QStringLiteral("Try again with a supported file!\n\n"
                                                 "Unsupported file extension \"%1\"")
                                      .arg(lastExtension(path)));
    extractButton_->setEnabled(false);
}

void QuarlenWindow::chooseOutput() {
    const QString path = services_.dialogs.saveFile(
        this, QStringLiteral("Select a Save Location"), setup_.autofilesaveDirPath, setup_.autosavefilename,
        QString::fromLatin1(kOutputFilter), QStringLiteral(".txt"));
    if (path.isEmpty())
        return;
    setup_.setOutput(path);
    widget_helpers::setReadOnlyText(outputEntry_, setup_.output);
}

void QuarlenWindow::startJob() {
    const std::optional<ExtractionCommand> command = extractionCommand(setup_, tools_);
    if (!command)
        return;
    if (command->program.isEmpty()) {
        widget_helpers::setLiveText(status_, missingToolStatus(*command));
        return;
    }

    // An existing file may be one the user edited: it is replaced only when asked, with
    // the question Start Job asks. "No" goes back to choosing the output.
    if (QFileInfo(setup_.output).isFile() && !askToOverwrite(services_.dialogs, this, setup_.output)) {
        chooseOutput();
        return;
    }

    const OutputStamp before = OutputStamp::of(setup_.output);
    widget_helpers::setLiveText(status_, QStringLiteral("Extracting..."));
    // The tool runs beside the window's event loop; closing the window ends it.
    extracting_ = true;
    extractButton_->setEnabled(false);
    const QString output = setup_.output;
    const ExtractionCommand ran = *command;
    extraction_ = services_.tools.start(
        command->program, command->arguments, this, [this, ran, before, output](const ToolResult& result) {
            extracting_ = false;
            // A source chosen meanwhile decides on its own.
            extractButton_->setEnabled(!inspection_->busy() &&
                                       setup_.chapterSourceInput == ran.arguments.value(0));
            const QString text = extractionStatus(ran, result, before, output);
            widget_helpers::setLiveText(status_, text);
            // The status bar is short; the whole complaint stays a pointer rest away.
            const bool completed = text == QLatin1String(kExtractionCompleted);
            const QString details = messageExcerpt(result.output);
            status_->setToolTip(completed           ? QString()
                                : details.isEmpty() ? text
                                                    : text + QStringLiteral("\n\n") + details);
        });
}

} // namespace corvane
