/*
 * Routes the system's dialog callback to a C++ object. Both ways of creating a dialog pass the
 * object's pointer as the init parameter; WM_INITDIALOG binds it to the window, later messages
 * find it through the handle, and Dispatch hands them to the overridable handlers until
 * WM_NCDESTROY ends the binding.
 */
#include "ui/dialog.h"

#include "ui/help_request.h"

HINSTANCE CDialog::ResourceModule() { return ::GetModuleHandleA(nullptr); }

INT_PTR CDialog::DoModal() {
    m_modal = true;
    return ::DialogBoxParamA(ResourceModule(), MAKEINTRESOURCEA(m_templateId), m_parent, DialogProc,
                             reinterpret_cast<LPARAM>(this));
}

bool CDialog::CreateModeless() {
    m_modal = false;
    HWND hwnd = ::CreateDialogParamA(ResourceModule(), MAKEINTRESOURCEA(m_templateId), m_parent,
                                     DialogProc, reinterpret_cast<LPARAM>(this));
    return hwnd != nullptr;
}

// A modal loop has to be ended through the system's EndDialog; a modeless dialog is destroyed
// directly and the result is dropped.
void CDialog::EndDialog(INT_PTR result) {
    if (m_modal)
        ::EndDialog(m_hWnd, result);
    else
        ::DestroyWindow(m_hWnd);
}

bool CDialog::OnCommand(WORD id, WORD code, HWND control) {
    (void)code;
    (void)control;
    if (id == IDOK) { OnOK(); return true; }
    if (id == IDCANCEL) { OnCancel(); return true; }
    return false;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CDialog* self;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lp);
        self->Bind(hwnd);
    } else {
        self = static_cast<CDialog*>(FromHandle(hwnd));
    }
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no object is bound yet; they
    // get the default handling.
    if (!self) return FALSE;
    return self->Dispatch(msg, wp, lp);
}

INT_PTR CDialog::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    HWND hwnd = m_hWnd;
    LRESULT result = 0;
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        if (OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp))) return TRUE;
        break;
    case WM_NOTIFY:
        if (OnNotify(reinterpret_cast<NMHDR*>(lp), result)) {
            ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
            return TRUE;
        }
        break;
    case WM_HELP:
        if (RequestHelp(hwnd, m_helpId ? m_helpId : m_templateId)) {
            ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        break;
    case WM_NCDESTROY: {
        // The handler runs while the binding still holds, and its answer is kept in a local
        // because no member may be touched after OnFinalRelease.
        bool handled = OnMessage(msg, wp, lp, result);
        Unbind();
        OnFinalRelease();  // may delete this
        return handled ? TRUE : FALSE;
    }
    default:
        break;
    }
    // A handled WM_CTLCOLOREDIT returns its brush directly, while a handled WM_SIZE returns TRUE
    // with its result in DWLP_MSGRESULT.
    if (OnMessage(msg, wp, lp, result)) {
        // Messages whose answer is the dialog procedure's own return value.
        switch (msg) {
        case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: case WM_COMPAREITEM:
        case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON: case WM_INITDIALOG:
            return static_cast<INT_PTR>(result);
        default:
            ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
            return TRUE;
        }
    }
    return FALSE;
}
