// The paint of a minimized dialog: its icon drawn in the middle of the client area.
#pragma once

#include <windows.h>

void PaintIconCentred(HWND window, HICON icon);
