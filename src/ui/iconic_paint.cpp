/*
 * Paints a window as its icon: the window is asked to erase the background, then the icon is drawn
 * in the middle.
 */
#include "ui/iconic_paint.h"

void PaintIconCentred(HWND window, HICON icon) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(window, &ps);
    ::SendMessageA(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    ::GetClientRect(window, &client);
    // A client area 36 wide and an icon 32 wide put the left edge at (36 - 32 + 1) / 2 = 2.
    int cx = ::GetSystemMetrics(SM_CXICON);
    int cy = ::GetSystemMetrics(SM_CYICON);
    ::DrawIcon(dc, (client.right - cx + 1) / 2, (client.bottom - cy + 1) / 2, icon);
    ::EndPaint(window, &ps);
}
