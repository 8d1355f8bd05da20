// The main window's right-click menu.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "resource.h"

// The menu is loaded anew for each call, so items deleted here are back the next time.
void CMainDialog::ShowContextMenu(POINT at) {
    HMENU loaded = ::LoadMenuA(ResourceModule(), MAKEINTRESOURCEA(IDM_POPUP));
    if (!loaded) return;
    // The submenu belongs to the loaded menu and is destroyed along with it.
    HMENU popup = ::GetSubMenu(loaded, 0);
    if (NoKeyServers) {
        ::DeleteMenu(popup, ID_KEY_RETRIEVE, MF_BYCOMMAND);
        ::DeleteMenu(popup, ID_KEY_SEND, MF_BYCOMMAND);
    }
    HWND owner = m_hWnd;
    while (::GetWindowLongA(owner, GWL_STYLE) & WS_CHILD) owner = ::GetParent(owner);
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
    ::DestroyMenu(loaded);
}
