// The global hot key: the clipboard's default procedure without opening a window.
#include <windows.h>

#include "app/clipboard_actions.h"
#include "app/win32/main_dialog.h"

LRESULT CMainDialog::OnHotKey(WPARAM id, LPARAM keys) {
    (void)id;
    // As with the taskbar icon's clicks: a dialog of the command in progress would otherwise
    // start a second procedure inside the first.
    if (InCommand || PgpRunning) return 1;
    if (LOWORD(keys) == DefHotModifiers && HIWORD(keys) == DefHotVirtual) HotKeyAction();
    return 1;
}

void CMainDialog::HotKeyAction() {
    EnsureClipboardText();
    if (::IsWindowVisible(m_hWnd)) {
        Show(SW_HIDE);
        return;
    }
    // Posted, so the procedure runs after this message has been answered.
    unsigned command = HotKeyCommand(ClipboardClass, DefaultOnPlain);
    if (command != 0)
        Post(WM_COMMAND, MAKEWPARAM(command, 0), 0);
    else
        Show(SW_SHOWNORMAL);
}
