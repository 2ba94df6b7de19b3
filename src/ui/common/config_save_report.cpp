#include "ui/common/config_save_report.h"

#include "ui/common/dialogs.h"

#include <QDir>

namespace corvane {

QString configWriteFailedText(const ConfigStore& config) {
    QString text = QStringLiteral("Could Not Write to config.ini file, delete and try again");
    const QString cause = config.lastWriteFailure();
    if (!cause.isEmpty())
        text += QStringLiteral("\n\n%1 could not be written: %2.")
                    .arg(QDir::toNativeSeparators(config.filePath()), cause);
    return text;
}

void reportConfigSave(SaveResult result, const ConfigStore& config, Dialogs& dialogs, QWidget* parent) {
    if (result == SaveResult::WriteFailed)
        dialogs.information(parent, QStringLiteral("Error"), configWriteFailedText(config));
}

} // namespace corvane
