#include "ui/common/config_save_report.h"

#include "ui/common/dialogs.h"

namespace corvane {

QString configWriteFailedText() {
    return QStringLiteral("Could Not Write to config.ini file, delete and try again");
}

void reportConfigSave(SaveResult result, Dialogs& dialogs, QWidget* parent) {
    if (result == SaveResult::WriteFailed)
        dialogs.information(parent, QStringLiteral("Error"), configWriteFailedText());
}

} // namespace corvane
