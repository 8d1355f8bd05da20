/*
 * Puts a C++ object in front of an existing control's window procedure. SubclassWindow binds the
 * object to the handle and installs Thunk, which finds the object again for each message and calls
 * its WindowProc; CallDefault passes a message on to the procedure saved in m_oldProc. The link
 * ends through UnsubclassWindow, called directly, by the destructor or when the control is
 * destroyed. The Reflect functions use the same lookup to hand a notification back to its sender.
 */
#include "ui/subclass_window.h"

// Without this a control that outlives its object would still run Thunk and look up a destroyed
// object.
CSubclassWindow::~CSubclassWindow() { UnsubclassWindow(); }

bool CSubclassWindow::SubclassDlgItem(HWND dialog, int id) {
    HWND control = ::GetDlgItem(dialog, id);
    return control && SubclassWindow(control);
}

bool CSubclassWindow::SubclassWindow(HWND hwnd) {
    // One object holds one control, and a window already bound to an object of this layer is
    // refused, since a second Bind would replace the first object's pointer.
    if (!hwnd || m_hWnd || FromHandle(hwnd)) return false;
    // Bound before the procedure is exchanged, because Thunk can reach the object only through the
    // binding.
    Bind(hwnd);
    m_oldProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSubclassWindow::Thunk)));
    if (!m_oldProc) {
        Unbind();
        return false;
    }
    return true;
}

void CSubclassWindow::UnsubclassWindow() {
    if (!m_hWnd) return;
    // The old procedure goes back before Unbind, which clears the m_hWnd needed here.
    if (m_oldProc) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
    m_oldProc = nullptr;
    Unbind();
}

LRESULT CSubclassWindow::CallDefault(UINT msg, WPARAM wp, LPARAM lp) {
    return m_oldProc ? ::CallWindowProcA(m_oldProc, m_hWnd, msg, wp, lp) : ::DefWindowProcA(m_hWnd, msg, wp, lp);
}

LRESULT CALLBACK CSubclassWindow::Thunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = dynamic_cast<CSubclassWindow*>(FromHandle(hwnd));
    if (!self) return ::DefWindowProcA(hwnd, msg, wp, lp);
    // The control's own procedure runs first, while it is still attached, to free what it holds.
    // WindowProc does not see this message. The result is kept in a local, so the object is not
    // touched after OnDetached.
    if (msg == WM_NCDESTROY) {
        LRESULT r = self->CallDefault(msg, wp, lp);
        self->UnsubclassWindow();
        self->OnDetached();
        return r;
    }
    return self->WindowProc(msg, wp, lp);
}

bool CSubclassWindow::ReflectNotify(NMHDR* header, LRESULT& result) {
    if (!header) return false;
    // The sender may be a window without an object or with one of another class, such as a page;
    // the cast gives null for both.
    auto* control = dynamic_cast<CSubclassWindow*>(FromHandle(header->hwndFrom));
    return control && control->OnReflectedNotify(header, result);
}

bool CSubclassWindow::ReflectCommand(WORD id, WORD code, HWND control, LRESULT& result) {
    (void)id;
    auto* object = dynamic_cast<CSubclassWindow*>(FromHandle(control));
    return object && object->OnReflectedCommand(code, result);
}
