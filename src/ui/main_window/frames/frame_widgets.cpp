/*
 * Building blocks for the main window's input frames: notebooks of fixed height, stretching grids,
 * entry fields with a width given in characters, title fields that refuse option-like text,
 * centred read-only comboboxes, and the "Default"/"Forced" boxes of a track tab. The pieces are
 * combined through place(), which wraps each widget in a margin box inside a grid cell, and
 * through FileInputRow::placeInGrid, which placeDefaultBox calls with a wider right clearance so
 * the boxes fit between the path field and "X". A dynamic property set by placeDefaultBox is read
 * back by focusesBefore to put the box before "X" in the Tab chain.
 */
#include "ui/main_window/frames/frame_widgets.h"

#include "language/language_table.h"
#include "mux/mux_setup.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/file_input_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>
#include <QVariant>

namespace corvane::frame_widgets {

namespace {
// The dynamic property naming the control a control should precede in the Tab chain.
const char* const kFocusBeforeProperty = "corvane_focus_before";
} // namespace

// The height is the page height, plus the tab bar's own hint, plus 4 pixels: with a tab bar hint
// of 24, a page of 110 gives a notebook 138 pixels high.
QTabWidget* notebook(QWidget* parent, int pageHeight) {
    auto* tabs = new QTabWidget(parent);
    // The page area keeps its height whatever the pages hold.
    tabs->setFixedHeight(pageHeight + tabs->tabBar()->sizeHint().height() + 4);
    return tabs;
}

QTabWidget* frameNotebook(QGroupBox* frame) {
    auto* tabs = notebook(frame, 110);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(10, 5, 10, 5);
    box->addWidget(tabs);
    return tabs;
}

QWidget* addPage(QTabWidget* tabs, const QString& objectName, const QString& tabTitle) {
    auto* page = new QWidget(tabs);
    page->setObjectName(objectName);
    tabs->addTab(page, tabTitle);
    return page;
}

QLabel* label(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    return label;
}

// The tool tip repeats the accessible description, so kind "audio" reads "The audio track players
// pick first"; QCheckBox::clicked fires on user activation only, which is why setChecked in
// showDefaultBox never reaches onClicked.
QCheckBox* defaultBox(const QString& kind, QWidget* parent, std::function<void(bool checked)> onClicked) {
    auto* box = new QCheckBox(parent);
    box->setAccessibleName(QStringLiteral("Default"));
    box->setAccessibleDescription(QStringLiteral("The %1 track players pick first").arg(kind));
    box->setToolTip(box->accessibleDescription());
    QObject::connect(box, &QCheckBox::clicked, box, std::move(onClicked));
    return box;
}

void showDefaultBox(QCheckBox* box, bool isDefault) {
    box->setChecked(isDefault);
}

// The box, its label and the optional "Forced" pair are moved into one cell widget made on the
// box's former parent, so they sit together in column 3 beside "X".
void placeDefaultBox(QGridLayout* grid, FileInputRow* row, QCheckBox* box, int below, QCheckBox* forced) {
    auto* cell = new QWidget(box->parentWidget());
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    box->setParent(cell);
    line->addWidget(box);
    line->addWidget(label(QStringLiteral("Default"), box, cell));
    if (forced) {
        forced->setParent(cell);
        line->addSpacing(8);
        line->addWidget(forced);
        line->addWidget(label(QStringLiteral("Forced"), forced, cell));
    }
    // Right of the box: 40 pixels keep clear of "X", the field ends 5 pixels before it.
    const int clearOfX = 40;
    place(grid, cell, 0, 3, 1, 1, {0, 10, clearOfX, below}, Qt::AlignRight);
    // The field's right clearance covers the cell and its 40-pixel margin plus 5: a cell 120
    // pixels wide gives clearRight 165.
    row->placeInGrid(grid, below, clearOfX + cell->sizeHint().width() + 5);
    // A QPointer is stored, so a deleted "X" reads back as nullptr rather than a dangling pointer.
    box->setProperty(kFocusBeforeProperty, QVariant::fromValue(QPointer<QWidget>(row->deleteButton())));
}

QWidget* focusesBefore(const QWidget* control) {
    // A control that never got the property yields an empty QVariant, whose value is a null
    // QPointer, so the result is nullptr.
    return control->property(kFocusBeforeProperty).value<QPointer<QWidget>>();
}

void describeTrackTab(QWidget* page, const std::optional<QString>& path, const QString& language,
                      const QString& title) {
    QTabWidget* tabs = nullptr;
    // The page's direct parent is not the QTabWidget itself, so the loop climbs ancestors until
    // the first QTabWidget; if none is found, or the page is not one of its tabs, nothing is
    // described.
    for (QWidget* up = page->parentWidget(); up && !tabs; up = up->parentWidget())
        tabs = qobject_cast<QTabWidget*>(up);
    const int index = tabs ? tabs->indexOf(page) : -1;
    if (index < 0)
        return;
    QStringList lines;
    // For the path "/x/film.mkv", language "eng" and no title, the text is "File: film.mkv" and
    // "Language: eng" on two lines.
    lines << (path ? QStringLiteral("File: ") + QFileInfo(*path).fileName() : QStringLiteral("No file"));
    lines << QStringLiteral("Language: ") + (language.isEmpty() ? QStringLiteral("undetermined") : language);
    if (!title.isEmpty())
        lines << QStringLiteral("Title: ") + title;
    const QString text = lines.join(QLatin1Char('\n'));
    tabs->setTabToolTip(index, text);
    page->setAccessibleDescription(text);
}

QGridLayout* stretchingGrid(QWidget* owner, int columns, int rows) {
    auto* grid = new QGridLayout(owner);
    // With no spacing, the only gaps between cells are the margins each widget gets from place().
    grid->setSpacing(0);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    for (int r = 0; r < rows; ++r)
        grid->setRowStretch(r, 1);
    return grid;
}

namespace {
// An entry whose width in characters is the width it asks for, not a minimum: the
// window may still be made narrower than all fields at their asked widths.
class CharacterEntry : public QLineEdit {
  public:
    CharacterEntry(int characters, QWidget* parent) : QLineEdit(parent), characters_(characters) {}
    // Only a positive character count replaces Qt's width; 12 pixels are added to the text width
    // for the frame and inner margins.
    QSize sizeHint() const override {
        QSize hint = QLineEdit::sizeHint();
        if (characters_ > 0)
            hint.setWidth(characterWidth(this, characters_) + 12);
        return hint;
    }

  private:
    int characters_;
};
// A read-only combobox that shows its current name centred.
class CentredComboBox : public QComboBox {
  public:
    using QComboBox::QComboBox;

  protected:
    // The text is removed from the style option before drawing, so the frame, arrow and any icon
    // are drawn as usual, and the text is then drawn once, centred in the edit-field rectangle.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QString current = option.currentText;
        option.currentText.clear();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        const QRect label =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        painter.drawItemText(label, Qt::AlignCenter, palette(), isEnabled(), current, QPalette::ButtonText);
    }
};
} // namespace

QLineEdit* entry(const QString& objectName, const QString& accessibleName, QWidget* parent, int characters) {
    auto* field = new CharacterEntry(characters, parent);
    field->setObjectName(objectName);
    field->setAccessibleName(accessibleName);
    field->setEnabled(false);
    return field;
}

namespace {
// Refuses a title holding an option key and keeps the reason for the field to show.
class TitleValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // An edit that would leave a refused title is rejected outright, never reported as
    // Intermediate, so the field keeps its previous text.
    State validate(QString& input, int&) const override {
        const std::optional<QString> refusal = titleRefusal(input);
        if (refusal)
            lastRefusal_ = *refusal;
        return refusal ? Invalid : Acceptable;
    }
    QString lastRefusal() const { return lastRefusal_; }

  private:
    // Mutable because QValidator::validate is const, yet the reason must outlive the call for the
    // inputRejected handler.
    mutable QString lastRefusal_;
};

void tellRefusal(QLineEdit* field, const QString& why) {
    field->setToolTip(why);
    // The tip is both kept as the tool tip and shown at once, just below the field's bottom-left
    // corner.
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), why, field);
}
} // namespace

QLineEdit* titleEntry(const QString& objectName, const QString& accessibleName, QWidget* parent,
                      int keptCharacters) {
    QLineEdit* field = entry(objectName, accessibleName, parent, 20);
    // The same 12 pixels of padding as CharacterEntry: keptCharacters 20 keeps room for about
    // twenty characters.
    field->setMinimumWidth(characterWidth(field, keptCharacters) + 12);
    auto* validator = new TitleValidator(field);
    field->setValidator(validator);
    // inputRejected follows a validate that returned Invalid, so lastRefusal then holds the reason
    // for that very edit.
    QObject::connect(field, &QLineEdit::inputRejected, field,
                     [field, validator] { tellRefusal(field, validator->lastRefusal()); });
    QObject::connect(field, &QLineEdit::textChanged, field, [field] {
        if (!field->toolTip().isEmpty() && !titleRefusal(field->text()))
            field->setToolTip(QString()); // the reason shows until the next accepted change
    });
    return field;
}

void showTitle(QLineEdit* field, const QString& title) {
    // setText does not run the validator, so a title from a file is checked here; the field is
    // cleared before the reason is set, so the textChanged handler, which drops the tool tip on
    // accepted text, cannot wipe it.
    if (const std::optional<QString> refusal = titleRefusal(title)) {
        field->clear();
        tellRefusal(field, *refusal);
        return;
    }
    field->setText(title);
}

HoverButton* button(const QString& text, const QString& objectName, QWidget* parent,
                    const QString& accessibleName) {
    auto* b = new HoverButton(text, parent);
    b->setObjectName(objectName);
    if (!accessibleName.isEmpty())
        b->setAccessibleName(accessibleName);
    return b;
}

QComboBox* readOnlyCombo(const QStringList& names, const QString& objectName, const QString& accessibleName,
                         QWidget* parent) {
    auto* combo = new CentredComboBox(parent);
    combo->setObjectName(objectName);
    combo->setAccessibleName(accessibleName);
    combo->addItems(names);
    // The index is set before languageCombo connects its handler, so this first selection never
    // reaches onCode.
    combo->setCurrentIndex(0);
    combo->setMaxVisibleItems(12);
    // Sized by a character count, not by the longest of its (many, long) names.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

QComboBox* languageCombo(const QString& objectName, const QString& accessibleName, QWidget* parent,
                         std::function<void(const QString& code)> onCode) {
    QComboBox* combo = readOnlyCombo(LanguageTable::names(), objectName, accessibleName, parent);
    // The combo's position is taken as the row's position in LanguageTable::rows, so names() and
    // rows() must list languages in the same order.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [onCode = std::move(onCode)](int index) {
        const std::vector<LanguageRow>& rows = LanguageTable::rows();
        // An index of -1 (no current item) or one past the table is ignored instead of reaching
        // onCode.
        if (index >= 0 && index < int(rows.size()))
            onCode(rows[size_t(index)].code);
    });
    return combo;
}

void place(QGridLayout* grid, QWidget* widget, int row, int column, int rowSpan, int columnSpan,
           const QMargins& space, Qt::Alignment alignment) {
    auto* box = new QHBoxLayout;
    box->setContentsMargins(space);
    box->setSpacing(0);
    // Without an alignment the widget gets stretch 1 and fills the box; with one it keeps its own
    // width at that side.
    box->addWidget(widget, alignment ? 0 : 1, alignment);
    grid->addLayout(box, row, column, rowSpan, columnSpan);
}

void emptyIfEnabled(QLineEdit* field) {
    if (field->isEnabled())
        field->clear();
}

QString dialogFilter(const QString& name, const QStringList& extensions) {
    // The dialog compares names letter for letter on some systems: "Film.MKV" is listed
    // through its upper-case pattern.
    QStringList patterns;
    // Extensions {".mkv", ".MP4"} under "Video" give "Video (*.mkv *.MP4 *.MKV)": an extension
    // already upper case adds no second pattern.
    for (const QString& ext : extensions)
        patterns << QLatin1Char('*') + ext;
    for (const QString& ext : extensions)
        if (ext.toUpper() != ext)
            patterns << QLatin1Char('*') + ext.toUpper();
    return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace corvane::frame_widgets
