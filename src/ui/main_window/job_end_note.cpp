#include "ui/main_window/job_end_note.h"

#include "platform/browser.h"
#include "ui/common/widget_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace corvane {

JobEndNote::JobEndNote(BrowserOpener& browser, QWidget* parent) : QWidget(parent), browser_(browser) {
    setObjectName(QStringLiteral("job_end_note"));
    word_ = new QLabel(this);
    word_->setObjectName(QStringLiteral("job_end_label"));
    widget_helpers::makeLiveLabel(word_, QStringLiteral("Last job"));
    word_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A failure's reason can be long (the muxer's own words, a path): it wraps within
    // the window's width rather than widening the window past the screen.
    word_->setWordWrap(true);
    word_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    showInFolder_ = new QPushButton(QStringLiteral("Show &in Folder"), this);
    showInFolder_->setEnabled(false); // nothing to show before a job has ended
    showInFolder_->setObjectName(QStringLiteral("show_in_folder_button"));
    showInFolder_->setAccessibleName(QStringLiteral("Show in Folder"));
    word_->setBuddy(showInFolder_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);
    row->addWidget(word_);
    row->addWidget(showInFolder_);
    connect(showInFolder_, &QPushButton::clicked, this, [this] {
        // The folder, not the file: a file manager opens it with the file among the rest.
        browser_.open(QUrl::fromLocalFile(QFileInfo(output_).absolutePath()));
    });
    hide();
}

void JobEndNote::showEnd(const QString& word, const QString& output) {
    output_ = output;
    widget_helpers::setLiveText(word_, word);
    word_->setToolTip(QDir::toNativeSeparators(output));
    showInFolder_->setToolTip(QDir::toNativeSeparators(QFileInfo(output).absolutePath()));
    // A job whose folder has gone (or never had an output) has nothing to show there.
    showInFolder_->setEnabled(!output.isEmpty() && QFileInfo(QFileInfo(output).absolutePath()).isDir());
    show();
}

QString JobEndNote::text() const {
    return word_->text();
}

} // namespace corvane
