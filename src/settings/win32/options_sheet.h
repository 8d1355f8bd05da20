// The options property sheet: shows a copy of the settings and edits it.
#pragma once

#include <windows.h>

#include "settings/settings_record.h"

// Runs the sheet modally, owned by the owner window, on the given copy of the settings.
// True when the user pressed OK (the copy then holds the edited settings).
bool RunOptionsSheet(HWND owner, SettingsRecord& settings);
