// The global hot key: the clipboard's default procedure without opening a window.
#include <windows.h>

#include "app/clipboard_actions.h"
#include "app/win32/main_dialog.h"

LRESULT CMainDialog::OnHotKey(WPARAM id, LPARAM keys) {
    (void)id;
    if (LOWORD(keys) != DefHotModifiers || HIWORD(keys) != DefHotVirtual) return 1;
    // Pressed while PGP ran: acted on once the command has ended.
    if (PgpRunning) {
        HoldHotKey(keys);
        return 1;
    }
    // As with the taskbar icon's clicks: a dialog of the command in progress would otherwise
    // start a second procedure inside the first.
    if (Busy()) return 1;
    HotKeyAction();
    return 1;
}

void CMainDialog::HoldHotKey(LPARAM keys) {
    HotKeyHeld = true;
    HeldHotKeys = keys;
}

void CMainDialog::HoldHotKeysPressedDuringRun() {
    MSG msg;
    while (::PeekMessageA(&msg, m_hWnd, WM_HOTKEY, WM_HOTKEY, PM_REMOVE))
        if (LOWORD(msg.lParam) == DefHotModifiers && HIWORD(msg.lParam) == DefHotVirtual) HoldHotKey(msg.lParam);
}

void CMainDialog::TakeUpHeldWork() {
    if (Busy()) return;
    if (KeyHeld) Post(WM_KEY_RETRIEVED, 1, 0);
    if (HotKeyHeld) {
        HotKeyHeld = false;
        Post(WM_HOTKEY, 1, HeldHotKeys);
    }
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
