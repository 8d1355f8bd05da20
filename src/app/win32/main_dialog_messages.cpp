// Window messages of the main window.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "resource.h"
#include "ui/iconic_paint.h"

// The notification code and the control are ignored, so whichever control or menu sends an id,
// only the id decides what runs.
bool CMainDialog::OnCommand(WORD id, WORD code, HWND control) {
    (void)code;
    (void)control;
    DispatchCommand(id);
    return true;
}

bool CMainDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (RefusedDuringRun(msg, wp, lp, result)) return true;
    switch (msg) {
    case WM_CONTEXTMENU: {
        POINT at = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        if (lp == -1) {
            // From the keyboard: the client area's corner, 5 pixels in.
            at.x = 5;
            at.y = 5;
            ::ClientToScreen(m_hWnd, &at);
        }
        ShowContextMenu(at);
        result = 0;
        return true;
    }
    case WM_SYSCOMMAND: {
        bool handled = false;
        OnSysCommand(wp, lp, handled);
        result = 0;
        return handled;
    }
    case WM_PAINT:
        if (::IsIconic(m_hWnd)) {
            OnPaintIconic();
            result = 0;
            return true;
        }
        return false;
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(WindowIcon);
        return true;
    case WM_CLOSE:
        ::DestroyWindow(m_hWnd);
        result = 0;
        return true;
    case WM_QUERYENDSESSION:
        SaveSettings();
        result = TRUE;  // the session end is allowed
        return true;
    case WM_DRAWCLIPBOARD:
        OnDrawClipboard(wp, lp);
        result = 0;
        return true;
    case WM_CHANGECBCHAIN:
        OnChangeClipboardChain(reinterpret_cast<HWND>(wp), reinterpret_cast<HWND>(lp));
        result = 0;
        return true;
    case WM_TIMER:
        if (wp != kClearClipboardTimer) return false;
        ClearDecryptedText(false);
        result = 0;
        return true;
    case WM_TASKBAR_NOTIFY:
        result = OnTaskbarNotify(static_cast<UINT>(lp));
        return true;
    case WM_HOTKEY:
        result = OnHotKey(wp, lp);
        return true;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wp));
        result = 0;
        return true;
    case WM_KEY_RETRIEVED:
        OnKeyRetrieved(wp != 0);
        result = 1;
        return true;
    case WM_DESTROY:
        OnDestroy();
        result = 0;
        return true;
    default:
        // The shell announces a restart of the taskbar; the icon must be added again.
        static const UINT taskbarCreated = ::RegisterWindowMessageA("TaskbarCreated");
        if (msg == taskbarCreated && taskbarCreated != 0) {
            OnTaskbarCreated();
            result = 0;
            return true;
        }
        return false;
    }
}

void CMainDialog::OnPaintIconic() { PaintIconCentred(m_hWnd, WindowIcon); }

bool CMainDialog::PreTranslateMessage(MSG* msg) {
    if (!m_hWnd) return false;
    // Key messages go to the child that has the focus, so the children count as well as the window
    // itself.
    bool ours = msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd);
    if (!ours) return false;
    // Windows reports F10 as WM_SYSKEYDOWN, since the key normally activates the menu bar.
    bool shiftF10 = (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_F10 &&
                    (::GetKeyState(VK_SHIFT) & 0x8000);
    // F1 alone is the standard help command, as in the class library's frames.
    bool helpKey = msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !(::GetKeyState(VK_SHIFT) & 0x8000) &&
                   !(::GetKeyState(VK_CONTROL) & 0x8000) && !(::GetKeyState(VK_MENU) & 0x8000);
    if (helpKey) {
        DispatchCommand(ID_HELP_INDEX);
        return true;
    }
    if (shiftF10 || msg->message == WM_CONTEXTMENU) {
        LRESULT ignored = 0;
        // This path does not pass through OnMessage, so it has to ask the guard itself. A refused
        // request is still swallowed.
        if (RefusedDuringRun(WM_CONTEXTMENU, 0, 0, ignored)) return true;
        POINT at = {5, 5};
        ::ClientToScreen(m_hWnd, &at);
        ShowContextMenu(at);
        return true;
    }
    return false;
}
