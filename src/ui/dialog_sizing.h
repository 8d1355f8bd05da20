// A dialog the user can resize: never smaller than its template, and opened again at the size it
// had when it was last closed (kept by the caller, for example with the settings).
#pragma once

#include <windows.h>

#include <functional>

class CDialogSizing {
public:
    // In the dialog's initialisation: the template's size becomes the least size; a remembered
    // size (cx and cy not 0) is applied, within the screen's work area, keeping the centre.
    void Begin(HWND dialog, SIZE* remembered);
    // WM_GETMINMAXINFO (the least size) and WM_SIZE (layout called); true when handled. On
    // WM_DESTROY the size goes back to the caller (End) and false is returned.
    bool OnMessage(HWND dialog, UINT msg, LPARAM lp, const std::function<void()>& layout);
    // When the dialog closes: its size goes back to the caller.
    void End(HWND dialog);

private:
    SIZE m_least = {0, 0};
    SIZE* m_remembered = nullptr;
};
