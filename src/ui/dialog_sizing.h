// A dialog the user can resize: never smaller than its template, and opened again at the size it
// had when it was last closed (kept by the caller, for example with the settings).
#pragma once

#include <windows.h>

class CDialogSizing {
public:
    // In the dialog's initialisation: the template's size becomes the least size; a remembered
    // size (cx and cy not 0) is applied, within the screen's work area, keeping the centre.
    void Begin(HWND dialog, SIZE* remembered);
    // WM_GETMINMAXINFO; true when handled.
    bool OnMessage(HWND dialog, UINT msg, LPARAM lp);
    // When the dialog closes: its size goes back to the caller.
    void End(HWND dialog);

private:
    SIZE m_least = {0, 0};
    SIZE* m_remembered = nullptr;
};
