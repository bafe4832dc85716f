// What the program and its screenshot tool do before their first window: the look, Qt's own Chinese
// texts in its standard dialogs whatever the machine's locale, and the data folder.
#pragma once

#include "state/AppPaths.h"

class QApplication;

namespace kelvane {
struct AppState;
}

// The Fusion style, the Chinese (China) locale for calendars and dates, and Qt's Simplified Chinese
// translations. False when the translations could not be loaded (the dialogs then speak English).
bool prepareApplication(QApplication &app);

// The data folder: KELVANE_HOME, the executable's folder for a copy of its own, or Qt's AppDataLocation
// for an installed copy.
kelvane::AppPaths resolveAppPaths();

// Where the register is: the data folder (resolveAppPaths) with its data/data.vorn, or the PostgreSQL server
// that KELVANE_DATABASE or set.ini's [数据库] names.
void resolveRegister(kelvane::AppState &state);
