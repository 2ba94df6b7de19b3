#pragma once

#include "config/config_store.h"

class QWidget;

namespace corvane {

class Dialogs;

// "Could Not Write to config.ini file, delete and try again".
QString configWriteFailedText();

// Tells the user, with the "Could Not Write" box, that a setting could not be written
// (the file keeps what it held). A saved or refused value shows nothing.
void reportConfigSave(SaveResult result, Dialogs& dialogs, QWidget* parent);

} // namespace corvane
