// Placing a new window in the middle of the window it belongs to.
#pragma once

#include <windows.h>

// Moves the window to the middle of its owner, or of the work area when the owner is missing or
// hidden (a tray program's window), and keeps it on the work area.
void CentreOnOwner(HWND window, HWND owner);
