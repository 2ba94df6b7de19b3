/*
 * Edits the library tags of a MuxDocument's setup in a form window and sums them up in one line of
 * text. Each edit rebuilds a whole LibraryTags from the form with fieldTags and hands it to
 * document_.setTags. The document's tagsChanged signal runs redraw, which writes the document's
 * tags back into the fields, so the document, not the form, holds the values. Number fields show
 * "(none)" at their minimum, 0, and that value means the tag is absent. A refusal from setTags is
 * shown when editing ends, and redraw then puts the document's tags back into the fields.
 */
#include "ui/tags/tags_window.h"

#include "ui/common/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvane {

namespace {
// A number field at its lowest shows this and leaves the tag out.
const QString kNoNumber = QStringLiteral("(none)");

// The minimum stands for an absent tag: 0 gives nullopt and 3 gives 3, so a tag value of 0 cannot
// be entered.
std::optional<int> tagNumberOf(const QSpinBox* box) {
    return box->value() == box->minimum() ? std::nullopt : std::optional<int>(box->value());
}

// An absent tag shows the minimum, which the box displays as "(none)".
void showTagNumber(QSpinBox* box, const std::optional<int>& value) {
    const int shown = value ? *value : box->minimum();
    if (box->value() != shown)
        box->setValue(shown);
}

// setText is skipped when the text is already the same; otherwise a redraw that runs while the
// user types would move the cursor to the end.
void showTagText(QLineEdit* field, const QString& text) {
    if (field->text() != text)
        field->setText(text);
}
} // namespace

// Example: a TV show with no show name, title "Pilot", season 1 and episode 2 gives "TV show:
// Pilot S01E02"; numbers are padded to two digits, so 123 stays "123".
QString tagsSummary(const LibraryTags& tags) {
    if (tags.empty())
        return QStringLiteral("none");
    QString text;
    if (tags.tvShow()) {
        text = QStringLiteral("TV show");
        // The show name falls back to the title when it is empty.
        const QString name = tags.show.isEmpty() ? tags.title : tags.show;
        if (!name.isEmpty())
            text += QStringLiteral(": ") + name;
        QString number;
        if (tags.season)
            number += QStringLiteral("S%1").arg(*tags.season, 2, 10, QLatin1Char('0'));
        if (tags.episode)
            number += QStringLiteral("E%1").arg(*tags.episode, 2, 10, QLatin1Char('0'));
        if (!number.isEmpty())
            text += QLatin1Char(' ') + number;
    } else {
        text = QStringLiteral("Film");
        if (!tags.title.isEmpty())
            text += QStringLiteral(": ") + tags.title;
        if (tags.year)
            text += QStringLiteral(" (%1)").arg(*tags.year);
    }
    // The cover note is added after either kind of summary.
    if (tags.cover)
        text += QStringLiteral(", with cover");
    return text;
}

TagsWindow::TagsWindow(Services& services, MuxDocument& document, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services), document_(document) {
    setObjectName(QStringLiteral("tags_window"));
    setWindowTitle(QStringLiteral("Tags"));
    setAccessibleName(QStringLiteral("Tags"));

    auto* form = new QFormLayout;
    // The buddy lets each label's & mnemonic move the focus to its field.
    const auto row = [&](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row(QStringLiteral("&Title:"),
        title_ = textField(QStringLiteral("tag_title_entry"), QStringLiteral("Title")));
    row(QStringLiteral("&Show:"),
        show_ = textField(QStringLiteral("tag_show_entry"), QStringLiteral("Show")));
    row(QStringLiteral("S&eason:"),
        season_ = numberField(QStringLiteral("tag_season_spinbox"), QStringLiteral("Season")));
    row(QStringLiteral("E&pisode:"),
        episode_ = numberField(QStringLiteral("tag_episode_spinbox"), QStringLiteral("Episode")));
    row(QStringLiteral("&Year:"),
        year_ = numberField(QStringLiteral("tag_year_spinbox"), QStringLiteral("Year")));
    row(QStringLiteral("&Genre:"),
        genre_ = textField(QStringLiteral("tag_genre_entry"), QStringLiteral("Genre")));
    row(QStringLiteral("&Description:"),
        description_ = textField(QStringLiteral("tag_description_entry"), QStringLiteral("Description")));

    cover_ = new QLineEdit(this);
    cover_->setObjectName(QStringLiteral("tag_cover_entry"));
    cover_->setAccessibleName(QStringLiteral("Cover"));
    // The cover path changes only through the Choose and Remove buttons, never by typing.
    cover_->setReadOnly(true);
    chooseCover_ = new QPushButton(QStringLiteral("C&hoose..."), this);
    chooseCover_->setObjectName(QStringLiteral("tag_cover_button"));
    chooseCover_->setAccessibleName(QStringLiteral("Choose cover"));
    removeCover_ = new QPushButton(QStringLiteral("&Remove"), this);
    removeCover_->setObjectName(QStringLiteral("tag_cover_remove_button"));
    removeCover_->setAccessibleName(QStringLiteral("Remove cover"));
    auto* coverRow = new QHBoxLayout;
    coverRow->addWidget(cover_, 1);
    coverRow->addWidget(chooseCover_);
    coverRow->addWidget(removeCover_);
    auto* coverLabel = new QLabel(QStringLiteral("&Cover:"), this);
    coverLabel->setBuddy(cover_);
    form->addRow(coverLabel, coverRow);

    kind_ = new QLabel(this);
    kind_->setObjectName(QStringLiteral("tag_kind_label"));
    kind_->setAccessibleName(QStringLiteral("Listed as"));
    kind_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(kind_);

    connect(chooseCover_, &QPushButton::clicked, this, &TagsWindow::chooseCover);
    // All the other tags are kept as the document holds them; only the cover is dropped.
    connect(removeCover_, &QPushButton::clicked, this, [this] {
        LibraryTags tags = document_.setup().tags;
        tags.cover.reset();
        document_.setTags(tags);
    });
    // Every change of the document's tags redraws the form, including changes made by this window.
    connect(&document_, &MuxDocument::tagsChanged, this, &TagsWindow::redraw);
    redraw();
    // The height follows the layout's hint for all the rows; the width is fixed at 480.
    resize(480, sizeHint().height());
}

TagsWindow::~TagsWindow() {
    // A field that has the keyboard says its editing finished while the window's
    // children go, when this is no longer a whole TagsWindow to take it.
    for (QObject* child : children())
        child->disconnect(this);
}

// textEdited fires only for the user's typing, not for redraw's setText, so redrawing does not set
// the tags again.
QLineEdit* TagsWindow::textField(const QString& objectName, const QString& name) {
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setAccessibleName(name);
    // Taken as typed; a refusal is told when the user leaves the field.
    connect(field, &QLineEdit::textEdited, this, [this] { apply(false); });
    // The same tags are set a second time, this time reporting a refusal.
    connect(field, &QLineEdit::editingFinished, this, [this] { apply(true); });
    return field;
}

// The range starts at 0 so that its minimum can stand for "(none)"; every change of value is
// applied and reported at once.
QSpinBox* TagsWindow::numberField(const QString& objectName, const QString& name) {
    auto* box = new QSpinBox(this);
    box->setObjectName(objectName);
    box->setAccessibleName(name);
    box->setRange(0, kMaxTagNumber);
    box->setSpecialValueText(kNoNumber);
    connect(box, &QSpinBox::valueChanged, this, [this] { apply(true); });
    return box;
}

// The cover comes from the document, since the cover field only displays it.
LibraryTags TagsWindow::fieldTags() const {
    LibraryTags tags;
    tags.title = title_->text();
    tags.show = show_->text();
    tags.season = tagNumberOf(season_);
    tags.episode = tagNumberOf(episode_);
    tags.year = tagNumberOf(year_);
    tags.genre = genre_->text();
    tags.description = description_->text();
    tags.cover = document_.setup().tags.cover;
    return tags;
}

// While typing, a refusal is kept quiet and the field keeps the user's text; once it is reported,
// redraw replaces the fields with the document's tags.
void TagsWindow::apply(bool told) {
    const std::optional<QString> refusal = document_.setTags(fieldTags());
    if (!refusal || !told)
        return;
    services_.dialogs.error(this, QStringLiteral("Error!"), *refusal);
    redraw();
}

// The dialog opens in the folder of the current cover, else of the video input, else in the
// dialog's default place.
void TagsWindow::chooseCover() {
    const std::optional<QString>& cover = document_.setup().tags.cover;
    const QString start = cover ? QFileInfo(*cover).absolutePath()
                          : document_.setup().videoInput
                              ? QFileInfo(*document_.setup().videoInput).absolutePath()
                              : QString();
    const QString chosen = services_.dialogs.openFile(this, QStringLiteral("Choose a Cover"), start,
                                                      QStringLiteral("Pictures (*.jpg *.jpeg *.png)"));
    if (chosen.isEmpty())
        return;
    LibraryTags tags = document_.setup().tags;
    tags.cover = chosen;
    // The new cover reaches the cover field only through the document's tags.
    if (const std::optional<QString> refusal = document_.setTags(tags))
        services_.dialogs.error(this, QStringLiteral("Error!"), *refusal);
}

void TagsWindow::redraw() {
    const LibraryTags& tags = document_.setup().tags;
    // Redrawing must not set the tags again from half-redrawn fields.
    const QSignalBlocker blockSeason(season_), blockEpisode(episode_), blockYear(year_);
    // Text fields need no blocking: setText does not emit textEdited.
    showTagText(title_, tags.title);
    showTagText(show_, tags.show);
    showTagNumber(season_, tags.season);
    showTagNumber(episode_, tags.episode);
    showTagNumber(year_, tags.year);
    showTagText(genre_, tags.genre);
    showTagText(description_, tags.description);
    // Shown with the platform's separators, so on Windows "C:/pics/a.jpg" appears as
    // "C:\pics\a.jpg".
    showTagText(cover_, tags.cover ? QDir::toNativeSeparators(*tags.cover) : QString());
    removeCover_->setEnabled(tags.cover.has_value());
    kind_->setText(tags.empty()    ? QStringLiteral("No tags: the file is listed by its name.")
                   : tags.tvShow() ? QStringLiteral("Listed as a TV show episode.")
                                   : QStringLiteral("Listed as a film."));
}

} // namespace corvane
