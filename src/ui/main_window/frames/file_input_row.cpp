#include "ui/main_window/frames/file_input_row.h"

#include "ui/common/dialogs.h"
#include "ui/common/drop_router.h"
#include "ui/common/hover_button.h"
#include "ui/main_window/frames/frame_widgets.h"
#include "util/input_file.h"
#include "util/paths.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>

namespace corvane {

namespace fw = frame_widgets;

FileInputRow::FileInputRow(const Names& names, QWidget* page) : QObject(page) {
    button_ = fw::button(names.buttonText, names.buttonObject, page, names.buttonAccessible);
    button_->setMinimumWidth(fw::characterWidth(button_, 15));
    entry_ = fw::entry(names.entryObject, names.entryAccessible, page, names.entryCharacters);
    // The field itself never takes a drop: drops on it reach the router of its page.
    entry_->setAcceptDrops(false);
    deleteButton_ = fw::button(QStringLiteral("X"), names.deleteObject, page, names.deleteAccessible);
    deleteButton_->setFixedWidth(fw::characterWidth(deleteButton_, 2) + 16);
}

void FileInputRow::setNames(const Names& names) {
    button_->setObjectName(names.buttonObject);
    button_->setAccessibleName(names.buttonAccessible);
    entry_->setObjectName(names.entryObject);
    entry_->setAccessibleName(names.entryAccessible);
    deleteButton_->setObjectName(names.deleteObject);
    deleteButton_->setAccessibleName(names.deleteAccessible);
}

void FileInputRow::placeInGrid(QGridLayout* grid, int below, int clearRight) const {
    fw::place(grid, button_, 0, 0, 1, 1, {10, 10, 10, below});
    fw::place(grid, entry_, 0, 1, 1, 3, {0, 10, clearRight, below});
    fw::place(grid, deleteButton_, 0, 3, 1, 1, {10, 10, 10, below}, Qt::AlignRight);
}

void FileInputRow::routeDrops(QWidget* host, std::function<void(const QStringList&)> onDrop) {
    auto* drops = new DropRouter(host);
    drops->addTarget(button_, onDrop);
    drops->addTarget(entry_, std::move(onDrop));
}

namespace {
// The folder of the last file chosen in any "Open File" dialog of a window.
const char* const kLastFolderProperty = "corvaneLastFolder";
} // namespace

QString FileInputRow::askForFile(Dialogs& dialogs, const QString& filterName,
                                 const QStringList& extensions) const {
    // Each dialog of the window starts where the user last found a file, the first at "/".
    QWidget* window = button_->window();
    const QString last = window->property(kLastFolderProperty).toString();
    const QString chosen =
        dialogs.openFile(window, QStringLiteral("Select A File"), last.isEmpty() ? QStringLiteral("/") : last,
                         fw::dialogFilter(filterName, extensions));
    if (!chosen.isEmpty())
        window->setProperty(kLastFolderProperty, QFileInfo(chosen).absolutePath());
    return chosen;
}

bool FileInputRow::admitPath(Dialogs& dialogs, const QString& path, const QStringList& extensions) {
    entry_->setEnabled(true);
    entry_->clear();
    // What the path is comes before its extension: a folder or a pipe is no input
    // whatever its name.
    if (const QString refusal = inputFileRefusal(path); !refusal.isEmpty()) {
        dialogs.information(entry_->window(), QString::fromLatin1(kUnsupportedFileTitle), refusal);
        return false;
    }
    if (hasAcceptedExtension(path, extensions))
        return true;
    dialogs.information(entry_->window(), QString::fromLatin1(kUnsupportedFileTitle),
                        unsupportedFileMessage(path));
    return false;
}

void FileInputRow::showPath(const QString& shown) {
    entry_->setText(shown);
    entry_->setEnabled(false);
}

void FileInputRow::clearPath() {
    fw::setReadOnlyText(entry_, QString());
}

} // namespace corvane
