#pragma once

#include "config/config_store.h"

class QWidget;

namespace corvane {

class Dialogs;

// "Could Not Write to config.ini file, delete and try again", followed, when the store
// knows it, by the file and why it could not be written ("read-only file system").
QString configWriteFailedText(const ConfigStore& config);

// Tells the user, with the "Could Not Write" box, that a setting could not be written
// and why (the file keeps what it held). A saved or refused value shows nothing.
void reportConfigSave(SaveResult result, const ConfigStore& config, Dialogs& dialogs, QWidget* parent);

} // namespace corvane
