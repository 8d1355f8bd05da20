// Restarting Windows once files in use have been scheduled for the next start.
#pragma once

// Enables the shutdown privilege of the process and asks for a forced restart; failures are not
// examined (the user is told beforehand that a restart is needed).
void RestartWindows();

// Whether the system is of the Windows NT family (move-on-reboot instead of WININIT.INI).
bool IsWindowsNt();
