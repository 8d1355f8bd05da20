// While PGP runs the main window keeps answering, but nothing may start a second run or pull the
// run's state away (the pass phrase, the window itself): such requests are refused with a beep.
// A downloaded key and the hot key wait until the run is over.
#include <windows.h>
#include <commctrl.h>

#include "app/win32/main_dialog.h"
#include "keyserver/win32/key_server_job.h"
#include "resource.h"

namespace {

void Refuse() { ::MessageBeep(MB_ICONEXCLAMATION); }

}  // namespace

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
    if (!PgpRunning) return false;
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
    case WM_HOTKEY:
        // Taken up once the run is over, as a key press waits for a busy program.
        HotKeyDuringRun = 1;
        HotKeyDuringRunId = wp;
        HotKeyDuringRunKeys = lp;
        result = 0;
        return true;
    case WM_DROPFILES:
        ::DragFinish(reinterpret_cast<HDROP>(wp));
        break;
    case WM_KEY_RETRIEVED:
        // The worker waits for the answer; the key is added once this run is over.
        KeyRetrievedDuringRun = 1;
        result = 1;
        return true;
    default:
        return false;
    }
    Refuse();
    result = 0;
    return true;
}

void CMainDialog::AfterRun() {
    if (KeyRetrievedDuringRun && m_hWnd) ::PostMessageA(m_hWnd, WM_KEY_RETRIEVED, 0, 0);
    if (HotKeyDuringRun && m_hWnd) ::PostMessageA(m_hWnd, WM_HOTKEY, HotKeyDuringRunId, HotKeyDuringRunKeys);
    KeyRetrievedDuringRun = 0;
    HotKeyDuringRun = 0;
}
