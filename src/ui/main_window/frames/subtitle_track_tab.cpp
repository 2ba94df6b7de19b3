#include "ui/main_window/frames/subtitle_track_tab.h"

#include "language/language_table.h"
#include "media/inspection_slot.h"
#include "mux/input_kinds.h"
#include "mux/subtitle_track_choice.h"
#include "ui/common/dialogs.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "ui/main_window/frames/reading_patience.h"
#include "ui/main_window/frames/track_names.h"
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

const QStringList& SubtitleTrackTab::acceptedExtensions() {
    return corvane::acceptedExtensions(InputKind::Subtitle);
}

SubtitleTrackTab::SubtitleTrackTab(Services& services, MuxDocument& document, QWidget* page, int number,
                                   TrackRef ref)
    : QObject(page), services_(services), document_(document), number_(number), ref_(ref) {
    row_ = new FileInputRow(TrackNames(QStringLiteral("subtitle"), number).rowNames(), page);
    row_->button()->setEnabled(false);
    language_ = fw::languageCombo({}, {}, page, [this](const QString& code) {
        if (number_ > 0)
            document_.setLanguage(ref_, code);
    });
    title_ = fw::titleEntry({}, {}, page);
    default_ = fw::defaultBox(QStringLiteral("subtitle"), page,
                              [this](bool checked) { emit defaultClicked(checked); });
    forced_ = new QCheckBox(page);
    forced_->setAccessibleName(QStringLiteral("Forced"));
    forced_->setAccessibleDescription(
        QStringLiteral("Every line of the track is shown, whatever subtitles the viewer chose"));
    forced_->setToolTip(forced_->accessibleDescription());
    connect(forced_, &QCheckBox::clicked, this, [this](bool checked) {
        if (number_ > 0)
            document_.setForced(ref_, checked);
    });
    // Redrawn from the document, whichever way the track changed.
    connect(&document_, &MuxDocument::trackChanged, this, [this](TrackRef changed) {
        if (number_ > 0 && changed == ref_)
            forced_->setChecked(track().forced);
    });
    inspection_ = new InspectionSlot(services_.media, this);
    setNumber(number);
    // The tab tells what it holds whenever the file, the language or the title changes.
    connect(row_->entry(), &QLineEdit::textChanged, this, &SubtitleTrackTab::describeTab);
    connect(language_, &QComboBox::currentTextChanged, this, &SubtitleTrackTab::describeTab);
    connect(title_, &QLineEdit::textChanged, this, &SubtitleTrackTab::describeTab);
    describeTab();

    QGridLayout* grid = fw::stretchingGrid(page, 4, 3);
    grid->setContentsMargins(0, 0, 0, 0);
    fw::placeDefaultBox(grid, row_, default_, 5, forced_);
    fw::place(grid, fw::label(QStringLiteral("Language:"), language_, page), 1, 0, 1, 1, {10, 0, 10, 0},
              Qt::AlignLeft);
    fw::place(grid, fw::label(QStringLiteral("Subtitle Title:"), title_, page), 1, 1, 1, 1, {10, 0, 10, 0},
              Qt::AlignLeft);
    fw::place(grid, language_, 2, 0, 1, 1, {10, 0, 10, 10});
    fw::place(grid, title_, 2, 1, 1, 3, {10, 0, 10, 15});

    title_->setAcceptDrops(false);
    row_->routeDrops(page, [this](const QStringList& paths) { takePath(paths.front()); });

    connect(row_->button(), &QPushButton::clicked, this, &SubtitleTrackTab::chooseSubtitleFile);
    connect(row_->deleteButton(), &QPushButton::clicked, this, &SubtitleTrackTab::deleteClicked);
    connect(title_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (number_ > 0)
            document_.setTitle(ref_, text);
    });
}

void SubtitleTrackTab::describeTab() {
    if (number_ > 0)
        fw::describeTrackTab(row_->button()->parentWidget(), track().input, language_->currentText(),
                             title_->text());
}

void SubtitleTrackTab::setNumber(int number) {
    number_ = number;
    if (number <= 0) {
        inspection_->cancel();
        // The page is deleted later; until then nothing may find its controls by name.
        row_->setNames({});
        language_->setObjectName(QString());
        title_->setObjectName(QString());
        default_->setObjectName(QString());
        forced_->setObjectName(QString());
        return;
    }
    const TrackNames names(QStringLiteral("subtitle"), number);
    row_->setNames(names.rowNames());
    names.name(language_, QStringLiteral("language"), QStringLiteral("Subtitle language"));
    names.name(title_, QStringLiteral("title_entrybox"), QStringLiteral("Subtitle title"));
    names.name(default_, QStringLiteral("default_checkbox"), QStringLiteral("Subtitle default"));
    default_->setAccessibleName(QStringLiteral("Default"));
    names.name(forced_, QStringLiteral("forced_checkbox"), QStringLiteral("Subtitle forced"));
    forced_->setAccessibleName(QStringLiteral("Forced"));
}

const SubtitleTrackSetup& SubtitleTrackTab::track() const {
    // A tab only asks while it is attached (number above 0), when its track exists.
    return *document_.subtitleTrack(ref_);
}

void SubtitleTrackTab::showDefault(bool isDefault) {
    fw::showDefaultBox(default_, isDefault);
}

void SubtitleTrackTab::setLanguageOf(const QString& path, const QString& languageCode) {
    if (number_ > 0 && track().input == path)
        if (const std::optional<int> position = LanguageTable::positionOf(languageCode))
            language_->setCurrentIndex(*position);
}

bool SubtitleTrackTab::hasInput() const {
    return number_ > 0 && track().input.has_value();
}

void SubtitleTrackTab::chooseSubtitleFile() {
    const QString path =
        row_->askForFile(services_.dialogs, QStringLiteral("Supported Formats"), acceptedExtensions());
    if (!path.isEmpty())
        handleSubtitlePath(path);
}

void SubtitleTrackTab::takePath(const QString& path) {
    handleSubtitlePath(path);
}

void SubtitleTrackTab::handleSubtitlePath(const QString& path) {
    inspection_->cancel(); // an earlier container's reading is dropped unseen
    if (!row_->admitPath(services_.dialogs, path, acceptedExtensions())) {
        refuse();
        return; // the field stays enabled and empty
    }
    document_.setInput(ref_, path);
    title_->setEnabled(true);
    if (!isSubtitleContainer(path)) {
        row_->showPath(path);
        return;
    }
    // A container's text tracks are read on a worker; "Open File" and "X" stay usable.
    row_->showPath(readingText(path));
    inspection_->start(path, false, [this, path](const Inspection& result) {
        if (number_ <= 0)
            return; // the tab was taken out meanwhile
        if (!chooseContainerTrack(path, result.report)) {
            row_->clearPath();
            refuse();
            return;
        }
        row_->showPath(path);
    });
}

void SubtitleTrackTab::refuse() {
    language_->setCurrentIndex(0);
    fw::emptyIfEnabled(title_);
    document_.removeInput(ref_);
}

bool SubtitleTrackTab::chooseContainerTrack(const QString& path, const std::optional<MediaReport>& report) {
    if (!report)
        return true; // unreadable: the muxer says what is wrong with it
    const SubtitleTrackCheck check = checkSubtitleTracks(*report);
    if (check.choices.empty()) {
        services_.dialogs.information(row_->button()->window(), QStringLiteral("Info"),
                                      check.refusal(QFileInfo(path).fileName()));
        return false;
    }
    document_.chooseTrack(ref_, check.choices.front().id);
    if (check.choices.size() == 1)
        return true;
    if (choiceWindow_)
        choiceWindow_->close();
    choiceWindow_ = new TrackChoiceWindow(row_->button()->window(), check.choices,
                                          QStringLiteral("Subtitle track"), [this](int id) {
                                              if (number_ > 0)
                                                  document_.chooseTrack(ref_, id);
                                          });
    return true;
}

void SubtitleTrackTab::clearSubtitle() {
    inspection_->cancel();
    // No title option first: emptying a title field that holds text gives the track an
    // empty title again through the title handler, an empty field leaves it without.
    document_.setTitle(ref_, std::nullopt);
    row_->clearPath();
    fw::setReadOnlyText(title_, QString());
    if (!track().input)
        return; // nothing to remove: the language stays as chosen
    document_.removeInput(ref_);
    language_->setCurrentIndex(0);
}

void SubtitleTrackTab::showTrack(const SubtitleTrackSetup& shown) {
    if (shown.input)
        row_->showPath(*shown.input);
    else
        row_->clearPath();
    language_->setCurrentIndex(LanguageTable::positionOf(shown.languageCode).value_or(0));
    title_->setEnabled(true);
    title_->setText(shown.title.value_or(QString()));
    title_->setEnabled(shown.input.has_value());
    document_.replaceTrack(ref_, shown);
    forced_->setChecked(track().forced);
}

void SubtitleTrackTab::clearForReset() {
    inspection_->cancel();
    document_.setTitle(ref_, std::nullopt);
    row_->clearPath();
    fw::setReadOnlyText(title_, QString());
    language_->setCurrentIndex(0);
    row_->button()->setEnabled(false);
    document_.removeInput(ref_);
    document_.setForced(ref_, false);
}

} // namespace corvane
