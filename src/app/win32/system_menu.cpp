// The main window's system menu: no sizing, a help item, and the minimize command hiding the window.
#include <windows.h>
#include <shellapi.h>

#include "app/win32/main_dialog.h"
#include "resource.h"

void CMainDialog::AdjustSystemMenu() {
    SystemMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (!SystemMenu) return;
    ::DeleteMenu(SystemMenu, SC_SIZE, MF_BYCOMMAND);
    ::DeleteMenu(SystemMenu, SC_MAXIMIZE, MF_BYCOMMAND);
    ::DeleteMenu(SystemMenu, SC_RESTORE, MF_BYCOMMAND);
    ::AppendMenuA(SystemMenu, MF_STRING, IDM_HELP, "&Help...");
}

void CMainDialog::OnSysCommand(WPARAM command, LPARAM lp, bool& handled) {
    (void)lp;
    handled = false;
    switch (command & 0xFFF0) {
    case SC_MINIMIZE:
        // Minimizing hides the window; only the taskbar icon stays.
        Show(SW_HIDE);
        SaveWindowPosition();
        handled = true;
        return;
    default:
        break;
    }
    if (command == IDM_RESET_PASSPHRASE) {
        ForgetPassPhrase();   // then the default handling
    } else if (command == IDM_HELP) {
        OpenHelp();
    }
}
