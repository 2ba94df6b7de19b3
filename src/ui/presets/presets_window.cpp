/*
 * Lets the user save the main window's current setup as a named preset in the PresetBook, apply a
 * chosen preset back to the main window, delete one, and pick the preset that Add Videos uses.
 * Every change goes through the book, and each save or delete is followed by redraw, which refills
 * the list and the season combo from the book's names and restores the selection. setup_ is called
 * at click time, so saves and applies use the main window's setup as it is at that moment; show_
 * hands the merged setup back to the main window. Problems the book reports are shown through the
 * services' error dialog.
 */
#include "ui/presets/presets_window.h"

#include "preset/preset_book.h"
#include "ui/common/dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {
// First entry of the season combo, at index 0; choosing it stores an empty season preset name.
const QString kNoSeasonPreset = QStringLiteral("(none)");

// The accessible name drops the mnemonic markers, so "&Delete" is announced as "Delete".
QPushButton* presetButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    QString name = text;
    button->setAccessibleName(name.remove(QLatin1Char('&')));
    return button;
}
} // namespace

PresetsWindow::PresetsWindow(Services& services, PresetBook& book, std::function<MuxSetup()> setup,
                             std::function<void(const MuxSetup&)> show, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services), book_(book), setup_(std::move(setup)),
      show_(std::move(show)) {
    setObjectName(QStringLiteral("presets_window"));
    setWindowTitle(QStringLiteral("Presets"));
    setAccessibleName(QStringLiteral("Presets"));

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("preset_name_entry"));
    name_->setAccessibleName(QStringLiteral("Preset name"));
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    nameLabel->setBuddy(name_);
    QPushButton* save =
        presetButton(QStringLiteral("&Save Main Window's Setup"), QStringLiteral("save_preset_button"), this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);
    nameRow->addWidget(save);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("presets_list"));
    list_->setAccessibleName(QStringLiteral("Presets"));
    auto* listLabel = new QLabel(QStringLiteral("&Presets:"), this);
    listLabel->setBuddy(list_);
    apply_ =
        presetButton(QStringLiteral("&Apply to Main Window"), QStringLiteral("apply_preset_button"), this);
    delete_ = presetButton(QStringLiteral("&Delete"), QStringLiteral("delete_preset_button"), this);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(apply_);
    listButtons->addWidget(delete_);
    listButtons->addStretch();

    season_ = new QComboBox(this);
    season_->setObjectName(QStringLiteral("season_preset_combo"));
    season_->setAccessibleName(QStringLiteral("Preset for Add Videos"));
    auto* seasonLabel = new QLabel(QStringLiteral("For Add &Videos:"), this);
    seasonLabel->setBuddy(season_);
    auto* seasonRow = new QHBoxLayout;
    seasonRow->addWidget(seasonLabel);
    seasonRow->addWidget(season_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(listLabel);
    layout->addWidget(list_);
    layout->addLayout(listButtons);
    layout->addLayout(seasonRow);

    connect(save, &QPushButton::clicked, this, &PresetsWindow::saveCurrent);
    connect(apply_, &QPushButton::clicked, this, &PresetsWindow::applyChosen);
    connect(delete_, &QPushButton::clicked, this, &PresetsWindow::deleteChosen);
    // The list is cleared on each redraw, which reports an empty name and disables both buttons;
    // picking a preset copies its name into the name field, so a later save uses that name.
    connect(list_, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        apply_->setEnabled(!name.isEmpty());
        delete_->setEnabled(!name.isEmpty());
        if (!name.isEmpty())
            name_->setText(name);
    });
    // activated fires only on a user's choice, never on redraw's setCurrentIndex, so refilling the
    // combo does not write back to the book; index 0, or -1, stores an empty name.
    connect(season_, &QComboBox::activated, this,
            [this](int index) { book_.setSeasonPreset(index <= 0 ? QString() : season_->itemText(index)); });
    redraw();
    resize(460, 360);
}

// Empty when the list has no current item; callers treat that as nothing chosen.
QString PresetsWindow::chosenName() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->text() : QString();
}

// The preset is built from the main window's setup and the typed name; redraw runs whether or not
// the book refused, so the list always matches the book.
void PresetsWindow::saveCurrent() {
    if (const std::optional<QString> problem = book_.save(presetOf(setup_(), name_->text())))
        services_.dialogs.error(this, QStringLiteral("Presets"), *problem);
    redraw();
}

// A name the book cannot find does nothing; otherwise the preset is laid over the current setup
// and the result is shown in the main window.
void PresetsWindow::applyChosen() {
    if (const Preset* preset = book_.find(chosenName()))
        show_(withPreset(setup_(), *preset));
}

void PresetsWindow::deleteChosen() {
    const QString name = chosenName();
    if (name.isEmpty())
        return;
    if (const std::optional<QString> problem = book_.remove(name))
        services_.dialogs.error(this, QStringLiteral("Presets"), *problem);
    redraw();
}

void PresetsWindow::redraw() {
    // The name is taken before clear() drops the current item; with nothing selected, the trimmed
    // name field stands in, so a preset just saved becomes the selection.
    const QString chosen = chosenName().isEmpty() ? name_->text().trimmed() : chosenName();
    list_->clear();
    list_->addItems(book_.names());
    const QList<QListWidgetItem*> same = list_->findItems(chosen, Qt::MatchExactly);
    if (!same.isEmpty())
        list_->setCurrentItem(same.front());
    // Set from the final selection, since a name that is no longer in the book leaves no current
    // item.
    apply_->setEnabled(list_->currentItem() != nullptr);
    delete_->setEnabled(list_->currentItem() != nullptr);
    season_->clear();
    season_->addItem(kNoSeasonPreset);
    season_->addItems(book_.names());
    // findText gives -1 when the season preset is empty or not among the names, and max turns that
    // into index 0, "(none)".
    season_->setCurrentIndex(std::max(0, season_->findText(book_.seasonPreset())));
}

} // namespace corvane
