/*
 * Shows the jobs of a season as a tree for the user to pick from before they are queued. Each job
 * gets one ticked top-level line, and under it a fixed video line plus one tickable line for each
 * audio track, subtitle track and chapter file that has an input. Every track line stores its part
 * and its index in the setup, so chosenJob can rebuild the job without the unticked tracks. Each
 * tick change recomputes the "default" marks for its job and enables or disables the accept
 * button. Accept emits the chosen jobs and closes the window; filling_ keeps the window's own
 * edits from running the tick handler.
 */
#include "ui/jobs/season_window.h"

#include "language/language_table.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace corvane {

namespace {
// Which part of its job a track line stands for: the role holds the part (-1 for the
// video) and the index among its kind.
constexpr int kPartRole = Qt::UserRole;
// The index is the track's position in its own list (audioTracks or subtitleTracks), not its place
// among the tree's children.
constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kVideoPart = -1;

// Empty codes and the undetermined code both read "Undetermined"; a code missing from the table is
// shown as it is.
QString languageName(const QString& code) {
    if (code.isEmpty() || code == kUndeterminedLanguage)
        return QStringLiteral("Undetermined");
    const std::optional<int> position = LanguageTable::positionOf(code);
    return position ? LanguageTable::rows()[size_t(*position)].name : code;
}

// The file a track comes from, with the track's number in it when the file holds several.
QString sourceText(const QString& path, std::optional<int> trackId, const QString& video) {
    // A track from the video itself reads "in the video" instead of the file name; for example,
    // the video's own track 3 becomes "in the video (track 3)".
    QString text = QFileInfo(path).fileName();
    if (path == video)
        text = QStringLiteral("in the video");
    if (trackId)
        text += QStringLiteral(" (track %1)").arg(*trackId);
    return text;
}

QString kindText(EpisodePart part) {
    switch (part) {
    case EpisodePart::Audio:
        return QStringLiteral("Audio");
    case EpisodePart::Subtitle:
        return QStringLiteral("Subtitles");
    case EpisodePart::Chapters:
        return QStringLiteral("Chapters");
    }
    // Reached only by a value outside the three named parts, which gets no kind text.
    return {};
}
} // namespace

SeasonWindow::SeasonWindow(std::vector<SeasonJob> jobs, QWidget* parent)
    : QWidget(parent, Qt::Window), jobs_(std::move(jobs)) {
    setObjectName(QStringLiteral("season_window"));
    setWindowTitle(QStringLiteral("Add Videos"));
    setAccessibleName(QStringLiteral("Add Videos"));
    // The window deletes itself when closed, so callers must not keep a pointer to it past the
    // accepted signal.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 420);

    auto* heading = new QLabel(
        QStringLiteral("Each ticked &video becomes one queued job with the ticked tracks listed under it:"),
        this);
    heading->setObjectName(QStringLiteral("season_heading"));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("season_tree"));
    tree_->setAccessibleName(QStringLiteral("Videos to queue and their tracks"));
    // The "&video" mnemonic in the heading moves focus to the tree.
    heading->setBuddy(tree_);
    tree_->setColumnCount(ColumnCount);
    tree_->setHeaderLabels({QStringLiteral("Video / track"), QStringLiteral("Language"),
                            QStringLiteral("Default"), QStringLiteral("From")});
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setUniformRowHeights(true);
    // Setting check states while the tree is filled raises itemChanged; the flag stops the handler
    // from running on a half-built tree.
    filling_ = true;
    for (int row = 0; row < rowCount(); ++row)
        fillRow(row);
    filling_ = false;
    tree_->expandAll();
    for (int column = 0; column < ColumnCount; ++column)
        tree_->resizeColumnToContents(column);

    accept_ = new QPushButton(QStringLiteral("Add to Queue"), this);
    accept_->setObjectName(QStringLiteral("season_accept_button"));
    accept_->setAccessibleName(accept_->text());
    accept_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("season_cancel_button"));
    cancel->setAccessibleName(cancel->text());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(tree_);
    layout->addLayout(buttons);

    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (filling_)
            return;
        // A change on a track line is handled for its whole job, because the default marks depend
        // on every ticked track of that job.
        QTreeWidgetItem* top = item->parent() ? item->parent() : item;
        showDefaults(tree_->indexOfTopLevelItem(top));
        updateAcceptButton();
    });
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(accept_, &QPushButton::clicked, this, [this] {
        // The jobs are taken before close(), which schedules the window's deletion.
        const std::vector<SeasonJob> chosen = checkedJobs();
        close();
        emit accepted(chosen);
    });
    updateAcceptButton();
}

void SeasonWindow::fillRow(int row) {
    const SeasonJob& job = jobs_[size_t(row)];
    const MuxSetup& setup = job.setup;
    const QString video = setup.videoInput.value_or(QString());
    auto* top = new QTreeWidgetItem(tree_);
    top->setText(TrackColumn, QFileInfo(video).fileName());
    top->setToolTip(TrackColumn, video);
    // Top-level lines are not tristate: ticking tracks does not change the job's own tick, and the
    // reverse holds too.
    top->setFlags(top->flags() | Qt::ItemIsUserCheckable);
    top->setCheckState(TrackColumn, Qt::Checked);

    const auto line = [&](const QString& kind, const QString& language, const QString& source, int part,
                          int index, bool checkable) {
        auto* item = new QTreeWidgetItem(top);
        item->setText(TrackColumn, kind);
        item->setText(LanguageColumn, language);
        item->setText(SourceColumn, source);
        item->setToolTip(SourceColumn, source);
        item->setData(TrackColumn, kPartRole, part);
        item->setData(TrackColumn, kIndexRole, index);
        if (checkable) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(TrackColumn, Qt::Checked);
        }
    };
    // The video line has no check box: the video always stays in its job.
    line(QStringLiteral("Video"), languageName(setup.videoLanguageCode),
         sourceText(video, setup.videoTrackId, video), kVideoPart, 0, false);
    for (size_t i = 0; i < setup.audioTracks.size(); ++i) {
        const AudioTrackSetup& track = setup.audioTracks[i];
        // A track without an input gets no line, so child positions and setup indices may differ;
        // the stored index keeps them linked.
        if (track.input)
            line(kindText(EpisodePart::Audio), languageName(track.languageCode),
                 sourceText(*track.input, track.input == video ? track.chosenId : std::nullopt, video),
                 int(EpisodePart::Audio), int(i), true);
    }
    for (size_t i = 0; i < setup.subtitleTracks.size(); ++i) {
        const SubtitleTrackSetup& track = setup.subtitleTracks[i];
        if (track.input)
            line(kindText(EpisodePart::Subtitle), languageName(track.languageCode),
                 sourceText(*track.input,
                            track.input == video ? std::optional<int>(track.trackId) : std::nullopt, video),
                 int(EpisodePart::Subtitle), int(i), true);
    }
    // There is at most one chapter line, stored with index 0.
    if (setup.chapterInput)
        line(kindText(EpisodePart::Chapters), QString(), sourceText(*setup.chapterInput, std::nullopt, video),
             int(EpisodePart::Chapters), 0, true);
    showDefaults(row);
}

SeasonJob SeasonWindow::chosenJob(int row) const {
    SeasonJob job = jobs_[size_t(row)];
    const QTreeWidgetItem* top = tree_->topLevelItem(row);
    // Later tracks first, so the indices of those still to go hold.
    std::vector<std::pair<int, int>> leftOut;
    for (int i = 0; i < top->childCount(); ++i) {
        const QTreeWidgetItem* item = top->child(i);
        const int part = item->data(TrackColumn, kPartRole).toInt();
        // The video line has no check state and would read as Unchecked, so it is skipped by its
        // part rather than by its tick.
        if (part != kVideoPart && item->checkState(TrackColumn) == Qt::Unchecked)
            leftOut.emplace_back(part, item->data(TrackColumn, kIndexRole).toInt());
    }
    // Only the index is compared, because each part keeps its own list. For example, unticked
    // audio 1 and 2 are removed as 2, then 1, so 1 still points at the same track.
    std::sort(leftOut.begin(), leftOut.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [part, index] : leftOut)
        leaveOutPart(job, EpisodePart(part), index);
    return job;
}

void SeasonWindow::showDefaults(int row) {
    if (row < 0 || row >= rowCount())
        return;
    // The marks are computed from the job as it would be queued, with the unticked tracks already
    // removed.
    const SeasonJob job = chosenJob(row);
    QTreeWidgetItem* top = tree_->topLevelItem(row);
    // The tracks left keep their order: the nth ticked track of a kind is the nth of the job.
    int audioSeen = 0;
    int subtitleSeen = 0;
    const int defaultAudio = defaultTrackIndex(job.setup.audioTracks, true);
    const int defaultSubtitle = defaultTrackIndex(job.setup.subtitleTracks, true);
    // A mark appears only when the chosen track has its own defaultTrack flag set, not merely
    // because it was picked as the default.
    const bool audioNamed = defaultAudio >= 0 && job.setup.audioTracks[size_t(defaultAudio)].defaultTrack;
    const bool subtitleNamed =
        defaultSubtitle >= 0 && job.setup.subtitleTracks[size_t(defaultSubtitle)].defaultTrack;
    // setText raises itemChanged too; the old flag is restored, not cleared, because fillRow calls
    // this while filling_ is already set.
    const bool wasFilling = filling_;
    filling_ = true;
    for (int i = 0; i < top->childCount(); ++i) {
        QTreeWidgetItem* item = top->child(i);
        const int part = item->data(TrackColumn, kPartRole).toInt();
        const bool ticked = item->checkState(TrackColumn) != Qt::Unchecked;
        QString mark;
        if (part == int(EpisodePart::Audio) && ticked) {
            if (audioSeen == defaultAudio && audioNamed)
                mark = QStringLiteral("default");
            ++audioSeen;
        } else if (part == int(EpisodePart::Subtitle) && ticked) {
            if (subtitleSeen == defaultSubtitle && subtitleNamed)
                mark = QStringLiteral("default");
            ++subtitleSeen;
        }
        item->setText(DefaultColumn, mark);
    }
    filling_ = wasFilling;
}

void SeasonWindow::setChecked(int row, bool checked) {
    if (QTreeWidgetItem* item = tree_->topLevelItem(row))
        item->setCheckState(TrackColumn, checked ? Qt::Checked : Qt::Unchecked);
}

// track counts child lines with the video line at 0, so the first audio track is at 1.
void SeasonWindow::setTrackChecked(int row, int track, bool checked) {
    if (QTreeWidgetItem* top = tree_->topLevelItem(row))
        if (QTreeWidgetItem* item = top->child(track))
            item->setCheckState(TrackColumn, checked ? Qt::Checked : Qt::Unchecked);
}

// Each child line becomes its four cells joined by " | "; a row that does not exist gives an empty
// list.
QStringList SeasonWindow::trackTexts(int row) const {
    QStringList texts;
    if (const QTreeWidgetItem* top = tree_->topLevelItem(row))
        for (int i = 0; i < top->childCount(); ++i) {
            const QTreeWidgetItem* item = top->child(i);
            QStringList cells;
            for (int column = 0; column < ColumnCount; ++column)
                cells << item->text(column);
            texts << cells.join(QStringLiteral(" | "));
        }
    return texts;
}

std::vector<SeasonJob> SeasonWindow::checkedJobs() const {
    std::vector<SeasonJob> out;
    for (int row = 0; row < rowCount(); ++row)
        if (tree_->topLevelItem(row)->checkState(TrackColumn) == Qt::Checked)
            out.push_back(chosenJob(row));
    return out;
}

void SeasonWindow::updateAcceptButton() {
    bool any = false;
    // Stops at the first ticked job. The button is off when no job is ticked, even if tracks are
    // ticked.
    for (int row = 0; row < rowCount() && !any; ++row)
        any = tree_->topLevelItem(row)->checkState(TrackColumn) == Qt::Checked;
    accept_->setEnabled(any);
}

} // namespace corvane
