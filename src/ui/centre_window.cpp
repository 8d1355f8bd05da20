/*
 * Computes a centred position from the owner's rectangle, then clamps it to the work area and
 * moves the window without resizing or activating it.
 */
#include "ui/centre_window.h"

void CentreOnOwner(HWND window, HWND owner) {
    RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT area = work;
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &area);
    RECT own = {};
    if (!::GetWindowRect(window, &own)) return;
    LONG width = own.right - own.left, height = own.bottom - own.top;
    LONG x = (area.left + area.right - width) / 2, y = (area.top + area.bottom - height) / 2;
    if (x + width > work.right) x = work.right - width;
    if (y + height > work.bottom) y = work.bottom - height;
    // Left and top are clamped last, so an oversized window keeps its top left corner visible.
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
