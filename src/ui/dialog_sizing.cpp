/*
 * Keeps a dialog from shrinking below its first size and carries its last size from one opening to
 * the next. Begin measures and restores, OnMessage serves the messages in between, and End writes
 * back through the pointer given to Begin, so that SIZE must outlive the dialog.
 */
#include "ui/dialog_sizing.h"

void CDialogSizing::Begin(HWND dialog, SIZE* remembered) {
    m_remembered = remembered;
    RECT rect = {};
    ::GetWindowRect(dialog, &rect);
    // Measured before any resizing, or the remembered size would become the minimum.
    m_least.cx = rect.right - rect.left;
    m_least.cy = rect.bottom - rect.top;
    if (!remembered || remembered->cx <= 0 || remembered->cy <= 0) return;
    // The full screen stands in if the work area cannot be read.
    RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    LONG cx = remembered->cx, cy = remembered->cy;
    if (cx < m_least.cx) cx = m_least.cx;
    if (cy < m_least.cy) cy = m_least.cy;
    // Applied after the minimum, so on a small screen the work area wins.
    if (cx > work.right - work.left) cx = work.right - work.left;
    if (cy > work.bottom - work.top) cy = work.bottom - work.top;
    LONG x = (rect.left + rect.right - cx) / 2, y = (rect.top + rect.bottom - cy) / 2;
    if (x + cx > work.right) x = work.right - cx;
    if (y + cy > work.bottom) y = work.bottom - cy;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    ::SetWindowPos(dialog, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CDialogSizing::OnMessage(HWND dialog, UINT msg, LPARAM lp, const std::function<void()>& layout) {
    switch (msg) {
    case WM_GETMINMAXINFO: {
        // The system sends this message before Begin has run, when there is no minimum yet.
        if (m_least.cx == 0) return false;
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMinTrackSize.x = m_least.cx;
        info->ptMinTrackSize.y = m_least.cy;
        return true;
    }
    case WM_SIZE:
        layout();
        return true;
    case WM_DESTROY:
        End(dialog);
        return false;
    default:
        return false;
    }
}

void CDialogSizing::End(HWND dialog) {
    // A minimized or maximized window's rectangle is not its normal size, so the earlier value is
    // kept.
    if (!m_remembered || ::IsIconic(dialog) || ::IsZoomed(dialog)) return;
    RECT rect = {};
    if (!::GetWindowRect(dialog, &rect)) return;
    m_remembered->cx = rect.right - rect.left;
    m_remembered->cy = rect.bottom - rect.top;
}
