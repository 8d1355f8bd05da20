// What a mouse event on the taskbar icon means.
#include <windows.h>

#include "app/clipboard_actions.h"
#include "app/win32/main_dialog.h"
#include "ui/clipboard.h"

LRESULT CMainDialog::OnTaskbarNotify(UINT mouseMessage) {
    // Clicks during a command or a PGP run are ignored, not queued.
    if (InCommand || PgpRunning) return 1;
    bool visible = ::IsWindowVisible(m_hWnd) != FALSE;
    switch (mouseMessage) {
    case WM_RBUTTONUP:
        if (!visible) TaskbarIcon.ShowMenu(ClipboardClass, DefaultOnPlain, NoKeyServers != 0);
        break;
    case WM_LBUTTONUP:
        HotKeyAction();
        break;
    default:
        TaskbarIcon.SetTip(TaskbarTipText(visible, ClipboardAction, CClipboard::HasText()));
        break;
    }
    return 1;
}

void CMainDialog::OnTaskbarCreated() { TaskbarIcon.AddIcon(); }
