// Moving a window's controls to a new layout.
#pragma once

#include <windows.h>

// Moves and sizes the control (none: nothing) and has it paint itself anew where it lands.
void MoveControl(HWND control, int x, int y, int width, int height);
