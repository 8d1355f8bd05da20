// While PGP runs the main window keeps answering, but nothing may start a second run or pull the
// run's state away (the pass phrase, the window itself): such requests are refused with a beep.
// A downloaded key and the hot key are held by their own handlers until the run is over. A drop is
// refused too while a command, a drop or a procedure is in hand (its report or question open), in
// whose middle it would start.
#include <windows.h>
#include <commctrl.h>

#include "app/win32/main_dialog.h"
#include "resource.h"

void CMainDialog::RefusalBeep() { ::MessageBeep(MB_ICONEXCLAMATION); }

void CMainDialog::ShowRunState(bool running) {
    if (!Toolbar) return;
    // Help stays at hand; there is no help button, so every button goes grey.
    int count = static_cast<int>(::SendMessageA(Toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button = {};
        if (!::SendMessageA(Toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button))) continue;
        ::SendMessageA(Toolbar, TB_ENABLEBUTTON, button.idCommand, MAKELONG(running ? FALSE : TRUE, 0));
    }
    ::UpdateWindow(Toolbar);
}

bool CMainDialog::RefusedDuringRun(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    (void)lp;
    if (!PgpRunning && !(msg == WM_DROPFILES && Busy())) return false;
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wp) == ID_HELP_INDEX) return false;
        break;
    case WM_SYSCOMMAND:
        // Moving and hiding the window stay possible, and so does help.
        if (wp != IDM_RESET_PASSPHRASE && (wp & 0xFFF0) != SC_CLOSE) return false;
        break;
    case WM_CONTEXTMENU:
    case WM_CLOSE:
        break;
    case WM_DROPFILES:
        ::DragFinish(reinterpret_cast<HDROP>(wp));
        break;
    default:
        return false;
    }
    RefusalBeep();
    result = 0;
    return true;
}
