/*
 * Links window handles and C++ objects through a window property: Bind stores the object's address
 * on the window, FromHandle reads it back and Unbind removes it. A derived class has to call
 * Unbind itself, as the base destructor does not.
 */
#include "ui/window.h"

#include <vector>

namespace {
const char kObjectProp[] = "CorvaneWindowObject";
}

std::string CWindow::WindowText(HWND hwnd) {
    if (!hwnd) return std::string();
    int len = ::GetWindowTextLengthA(hwnd);
    if (len <= 0) return std::string();
    // One more than the length, for the terminating null that GetWindowTextA writes.
    std::vector<char> buf(static_cast<size_t>(len) + 1);
    int got = ::GetWindowTextA(hwnd, buf.data(), len + 1);
    // The reported length may exceed the real one, so the count actually copied decides.
    return std::string(buf.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

CWindow* CWindow::FromHandle(HWND hwnd) {
    // Bind stores a CWindow pointer, so this cast from void* restores the same type whatever the
    // derived class is.
    return hwnd ? static_cast<CWindow*>(::GetPropA(hwnd, kObjectProp)) : nullptr;
}

void CWindow::Bind(HWND hwnd) {
    m_hWnd = hwnd;
    ::SetPropA(hwnd, kObjectProp, this);
}

void CWindow::Unbind() {
    if (m_hWnd) ::RemovePropA(m_hWnd, kObjectProp);
    m_hWnd = nullptr;
}
