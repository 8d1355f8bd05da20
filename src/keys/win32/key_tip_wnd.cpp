/*
 * Shows one key list row in a borderless window of its own and takes it away once the mouse rests.
 * After Create, ShowAt places the window, remembers the row and starts a timer; painting is handed
 * back to the owning list, which draws the remembered row. HideTip keeps the window for the next
 * ShowAt, while Destroy, or the end of the owner window, gives it up.
 */
#include "keys/win32/key_tip_wnd.h"

#include "keys/win32/key_list_ctrl.h"

namespace {
const char kTipClass[] = "CorvaneKeyTip";

bool RegisterTipClass() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSA wc = {};
    wc.style = CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcA;  // replaced per window once the object is bound
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kTipClass;
    // A class that already exists counts as success; any other failure leaves the flag false, so
    // the next Create tries again.
    registered = ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}
} // namespace

CKeyTipWnd::~CKeyTipWnd() { Destroy(); }

bool CKeyTipWnd::Create() {
    if (m_hWnd) return true;
    if (!RegisterTipClass()) return false;
    HWND hwnd = ::CreateWindowExA(WS_EX_TOOLWINDOW, kTipClass, "", WS_POPUP, 0, 0, 0, 0,
                                  m_owner.Handle(), nullptr, ::GetModuleHandleA(nullptr), nullptr);
    if (!hwnd) return false;
    // Bind comes before the procedure is replaced, because WndProc finds its object through the
    // handle.
    Bind(hwnd);
    ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CKeyTipWnd::WndProc));
    return true;
}

void CKeyTipWnd::ShowAt(const RECT& r, int row) {
    if (!m_hWnd) return;
    if (row != m_row) {
        m_row = row;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    RECT now;
    ::GetWindowRect(m_hWnd, &now);
    UINT flags = SWP_NOACTIVATE | SWP_SHOWWINDOW;
    // An unchanged rectangle is neither moved nor sized, but the window is still raised and the
    // timer below starts again.
    if (now.left == r.left && now.top == r.top && now.right == r.right && now.bottom == r.bottom)
        flags |= SWP_NOMOVE | SWP_NOSIZE;
    ::SetWindowPos(m_hWnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    if (m_timer) ::KillTimer(m_hWnd, m_timer);
    m_timer = ::SetTimer(m_hWnd, kTimerId, kIntervalMs, nullptr);
    ::GetCursorPos(&m_cursor);
}

void CKeyTipWnd::HideTip() {
    if (!m_hWnd) return;
    ::ShowWindow(m_hWnd, SW_HIDE);
    if (m_timer) ::KillTimer(m_hWnd, m_timer);
    m_timer = 0;
}

void CKeyTipWnd::Destroy() {
    if (!m_hWnd) return;
    HideTip();
    ::DestroyWindow(m_hWnd);  // unbinds on WM_NCDESTROY
    // DestroyWindow can fail, and then no WM_NCDESTROY has dropped the handle.
    if (m_hWnd) Unbind();
    m_row = -1;
}

LRESULT CALLBACK CKeyTipWnd::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<CKeyTipWnd*>(FromHandle(hwnd));
    if (!self) return ::DefWindowProcA(hwnd, msg, wp, lp);
    return self->HandleMessage(msg, wp, lp);
}

LRESULT CKeyTipWnd::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint fills everything
    case WM_TIMER:
        if (wp == kTimerId) OnTimer();
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCDESTROY: {
        // Also destroyed with the dialog that owns it: forget the handle then.
        HWND hwnd = m_hWnd;
        // The timer ends with its window, so clearing the number is enough. The handle is copied
        // first because DefWindowProcA needs it after Unbind.
        m_timer = 0;
        Unbind();
        return ::DefWindowProcA(hwnd, msg, wp, lp);
    }
    default:
        return ::DefWindowProcA(m_hWnd, msg, wp, lp);
    }
}

// Compares the pointer with its place at the last ShowAt or tick. If it moves 3 seconds after
// ShowAt and then rests, with no further ShowAt, the tick at 10 seconds notes the new place and
// the one at 20 seconds hides the pop-up.
void CKeyTipWnd::OnTimer() {
    POINT now;
    ::GetCursorPos(&now);
    // The pointer has come to rest: the pop-up goes.
    if (now.x == m_cursor.x && now.y == m_cursor.y) {
        m_owner.HideTip();
        return;
    }
    m_cursor = now;
}

void CKeyTipWnd::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int w = client.right - client.left, h = client.bottom - client.top;
    if (w > 0 && h > 0) {
        // Drawn off screen first, so the pop-up never flickers while it follows the mouse.
        HDC mem = ::CreateCompatibleDC(dc);
        // Made from the paint DC: a new memory DC holds a monochrome bitmap, and one compatible
        // with that would lose the colours.
        HBITMAP bitmap = mem ? ::CreateCompatibleBitmap(dc, w, h) : nullptr;
        if (mem && bitmap) {
            HGDIOBJ oldBitmap = ::SelectObject(mem, bitmap);
            m_owner.DrawTipRow(mem, client, m_row);
            ::BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
            ::SelectObject(mem, oldBitmap);
        } else {
            m_owner.DrawTipRow(dc, client, m_row);
        }
        if (bitmap) ::DeleteObject(bitmap);
        if (mem) ::DeleteDC(mem);
    }
    ::EndPaint(m_hWnd, &ps);
}
