#include "ui/jobs/season_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvane {

QString SeasonWindow::describe(const std::vector<Sidecar>& sidecars) {
    QStringList parts;
    for (const Sidecar& sidecar : sidecars) {
        QString text = QFileInfo(sidecar.path).fileName();
        if (sidecar.language)
            text += QStringLiteral(" (%1)").arg(sidecar.language->name);
        parts << text;
    }
    return parts.join(QStringLiteral(", "));
}

SeasonWindow::SeasonWindow(std::vector<VideoSidecars> videos, QWidget* parent)
    : QWidget(parent, Qt::Window), videos_(std::move(videos)) {
    setObjectName(QStringLiteral("season_window"));
    setWindowTitle(QStringLiteral("Add Videos"));
    setAccessibleName(QStringLiteral("Add Videos"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 360);

    auto* heading = new QLabel(
        QStringLiteral("Each ticked &video becomes one queued job with the files found beside it:"), this);
    heading->setObjectName(QStringLiteral("season_heading"));
    table_ = new QTableWidget(static_cast<int>(videos_.size()), ColumnCount, this);
    table_->setObjectName(QStringLiteral("season_table"));
    table_->setAccessibleName(QStringLiteral("Videos to queue"));
    heading->setBuddy(table_);
    table_->setHorizontalHeaderLabels({QStringLiteral("Video"), QStringLiteral("Audio"),
                                       QStringLiteral("Subtitles"), QStringLiteral("Chapters")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < table_->rowCount(); ++row) {
        const VideoSidecars& video = videos_[static_cast<size_t>(row)];
        auto* name = new QTableWidgetItem(QFileInfo(video.video).fileName());
        name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
        name->setCheckState(Qt::Checked);
        name->setToolTip(video.video);
        table_->setItem(row, VideoColumn, name);
        const QString none = QStringLiteral("none found");
        const auto cell = [&](int column, SidecarKind kind) {
            const QString text = describe(video.ofKind(kind));
            auto* item = new QTableWidgetItem(text.isEmpty() ? none : text);
            item->setToolTip(item->text());
            table_->setItem(row, column, item);
        };
        cell(AudioColumn, SidecarKind::Audio);
        cell(SubtitleColumn, SidecarKind::Subtitle);
        cell(ChapterColumn, SidecarKind::Chapter);
    }
    table_->resizeColumnsToContents();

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
    layout->addWidget(table_);
    layout->addLayout(buttons);

    connect(table_, &QTableWidget::itemChanged, this, &SeasonWindow::updateAcceptButton);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(accept_, &QPushButton::clicked, this, [this] {
        const std::vector<VideoSidecars> chosen = checkedVideos();
        close();
        emit accepted(chosen);
    });
    updateAcceptButton();
}

void SeasonWindow::setChecked(int row, bool checked) {
    if (QTableWidgetItem* item = table_->item(row, VideoColumn))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

std::vector<VideoSidecars> SeasonWindow::checkedVideos() const {
    std::vector<VideoSidecars> out;
    for (int row = 0; row < table_->rowCount(); ++row)
        if (table_->item(row, VideoColumn)->checkState() == Qt::Checked)
            out.push_back(videos_[static_cast<size_t>(row)]);
    return out;
}

void SeasonWindow::updateAcceptButton() {
    accept_->setEnabled(!checkedVideos().empty());
}

} // namespace corvane
