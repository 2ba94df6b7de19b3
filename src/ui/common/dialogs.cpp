#include "ui/common/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace corvane {

namespace {
// Message texts are the program's own plain text: never read as markup, and their
// blanks and line breaks shown as written (the exit question indents its note).
QMessageBox::StandardButton showMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
} // namespace

void QtDialogs::information(QWidget* parent, const QString& title, const QString& text) {
    showMessage(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text) {
    showMessage(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& title, const QString& text) {
    return showMessage(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtDialogs::askYesNoFocusNo(QWidget* parent, const QString& title, const QString& text) {
    return showMessage(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& startDir,
                            const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, startDir, filter);
}

QStringList QtDialogs::openFiles(QWidget* parent, const QString& title, const QString& startDir,
                                 const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, startDir, filter);
}

QString QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& startDir,
                            const QString& proposedName, const QString& filter,
                            const QString& defaultSuffix) {
    QFileDialog dialog(parent, title, startDir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix.startsWith('.') ? defaultSuffix.mid(1) : defaultSuffix);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool askToOverwrite(Dialogs& dialogs, QWidget* parent, const QString& path) {
    return dialogs.askYesNo(parent, QStringLiteral("Overwrite?"),
                            QStringLiteral("Would you like to overwrite %1?").arg(path));
}

} // namespace corvane
