#include "ui/common/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace corvane {

void QtDialogs::information(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text);
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::critical(parent, title, text);
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& startDir,
                            const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, startDir, filter);
}

QString QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& startDir,
                            const QString& proposedName, const QString& filter,
                            const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title, startDir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix.startsWith('.') ? defaultSuffix.mid(1) : defaultSuffix);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace corvane
