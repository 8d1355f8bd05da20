/*
 * Copies the clipboard's text into an edit control and writes it back when the dialog is
 * confirmed. Refresh loads the text and notes in m_cut whether it was shortened; Save weighs that
 * flag against the control's modified mark before it writes. Layout places the controls from the
 * client area at the start and after a size change, while two other messages keep the frame from
 * getting too small.
 */
#include "app/win32/clipboard_editor.h"

#include <cstdio>

#include "app/display_text.h"
#include "pgp/error_codes.h"
#include "pgp/win32/error_reporter.h"
#include "resource.h"
#include "ui/clipboard.h"

CClipboardEditor::CClipboardEditor(HWND parent) : CDialog(IDD_CLIPBOARD_EDITOR, parent) {}

BOOL CClipboardEditor::OnInitDialog() {
    SetFixedPitchFont(Item(IDC_EDITOR_EDIT), m_font);
    Refresh();
    // Until this is set, WM_SIZE does not lead to Layout, so the controls are first placed after
    // font and text are in.
    m_initialised = true;
    Layout();
    // Caret at the start rather than the whole text selected, as the dialog would do.
    HWND edit = Item(IDC_EDITOR_EDIT);
    ::SetFocus(edit);
    ::SendMessageA(edit, EM_SETSEL, 0, 0);
    // FALSE tells the dialog manager that the focus is already set; with TRUE it would set the
    // focus itself.
    return FALSE;
}

int CClipboardEditor::MaxShownChars() const {
    return static_cast<int>(::SendMessageA(Item(IDC_EDITOR_EDIT), EM_GETLIMITTEXT, 0, 0));
}

bool CClipboardEditor::Refresh() {
    if (!CClipboard::HasText()) return false;
    std::string text;
    {
        // The clipboard object lives only in this block, so it is gone before the warning below
        // waits for the user.
        CClipboard clipboard;
        if (!clipboard.Open(m_hWnd) || !clipboard.GetText(text)) {
            CErrorReporter().ReportError(ERR_CLIPBOARD);
            return false;
        }
    }
    int limit = MaxShownChars();
    // A limit of 0 or less counts as none. With a limit of 30000, a text of 30001 characters is
    // cut and one of 30000 is not.
    m_cut = limit > 0 && text.size() > static_cast<size_t>(limit);
    if (m_cut) {
        char message[80];
        std::snprintf(message, sizeof message, "Only first %d characters are shown.", limit);
        ::MessageBoxA(m_hWnd, message, "Corvane Warning", MB_OK | MB_ICONWARNING);
        text.resize(static_cast<size_t>(limit));
    }
    HWND edit = Item(IDC_EDITOR_EDIT);
    ::SetWindowTextA(edit, WithCrLf(text).c_str());
    ::SendMessageA(edit, EM_SETMODIFY, FALSE, 0);
    return true;
}

bool CClipboardEditor::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_EDITOR_REFRESH && code == BN_CLICKED) {
        Refresh();
        return true;
    }
    return CDialog::OnCommand(id, code, control);
}

void CClipboardEditor::OnOK() {
    Save();
    EndDialog(IDOK);
}

void CClipboardEditor::Save() {
    HWND edit = Item(IDC_EDITOR_EDIT);
    // Saving an unchanged first part would throw away the rest of the clipboard text.
    if (m_cut && !::SendMessageA(edit, EM_GETMODIFY, 0, 0)) return;
    std::string text = WindowText(edit);
    bool ok;
    // An emptied editor clears the whole clipboard instead of storing an empty text.
    if (text.empty()) {
        CClipboard clipboard;
        ok = clipboard.Open(m_hWnd) && clipboard.Empty();
    } else {
        ok = PutClipboardPlainText(m_hWnd, text);
    }
    if (!ok) CErrorReporter().ReportError(ERR_CLIPBOARD);
}

void KeepMinimumDragSize(RECT& frame, WPARAM edge, int minWidth, int minHeight) {
    if (frame.right - frame.left <= minWidth) {
        // The edge opposite the dragged one stays put: with right at 500 and left dragged to 400,
        // a minimum of 300 puts left back at 200.
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
            frame.left = frame.right - minWidth;
        else
            frame.right = frame.left + minWidth;
    }
    if (frame.bottom - frame.top <= minHeight) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
            frame.top = frame.bottom - minHeight;
        else
            frame.bottom = frame.top + minHeight;
    }
}

bool CClipboardEditor::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_SIZING:
        KeepMinimumDragSize(*reinterpret_cast<RECT*>(lp), wp, kMinWidth, kMinHeight);
        // TRUE tells Windows to use the rectangle as changed through lp.
        result = TRUE;
        return true;
    case WM_GETMINMAXINFO: {
        // Also for sizes that do not come from a drag (the system's own tracking limits).
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMinTrackSize.x = kMinWidth;
        info->ptMinTrackSize.y = kMinHeight;
        result = 0;
        return true;
    }
    case WM_SIZE:
        if (m_initialised && wp != SIZE_MINIMIZED) Layout();
        // Left unhandled even after Layout, so the usual processing of WM_SIZE still follows.
        return false;
    default:
        return false;
    }
}

void CClipboardEditor::Layout() {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    HWND edit = Item(IDC_EDITOR_EDIT);
    HWND save = Item(IDOK), cancel = Item(IDCANCEL), refresh = Item(IDC_EDITOR_REFRESH);
    RECT button;
    ::GetWindowRect(cancel, &button);
    int bw = button.right - button.left, bh = button.bottom - button.top;

    int ew = client.right - 16;
    // With a client height of 200, buttons 23 high and an edge of 2, the editor gets 200 - 23 - 4
    // - 16 = 157; the buttons start at 171 and end at 194, 6 above the bottom.
    int eh = client.bottom - bh - 2 * ::GetSystemMetrics(SM_CYEDGE) - 16;
    ::MoveWindow(edit, 8, 8, ew, eh, TRUE);
    int y = 8 + eh + 6;
    int cancelX = 8 + ew - bw;
    ::MoveWindow(cancel, cancelX, y, bw, bh, FALSE);
    ::GetWindowRect(save, &button);
    int sw = button.right - button.left;
    ::MoveWindow(save, cancelX - 6 - sw, y, sw, button.bottom - button.top, FALSE);
    ::GetWindowRect(refresh, &button);
    ::MoveWindow(refresh, 8, y, button.right - button.left, button.bottom - button.top, FALSE);
    // The buttons were moved without repainting, so they are marked for drawing here once all are
    // in place.
    for (HWND b : {save, cancel, refresh}) ::InvalidateRect(b, nullptr, TRUE);
}
