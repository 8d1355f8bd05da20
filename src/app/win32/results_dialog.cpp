#include "app/win32/results_dialog.h"

#include "app/display_text.h"
#include "pgp/error_codes.h"
#include "pgp/win32/error_reporter.h"
#include "resource.h"
#include "ui/clipboard.h"

CResultsDialog::CResultsDialog(HWND parent) : CDialog(IDD_RESULTS, parent) {}

BOOL CResultsDialog::OnInitDialog() {
    SetText(caption);
    HWND edit = Item(IDC_RESULTS_EDIT);
    ::SetWindowTextA(edit, WithCrLf(text).c_str());
    if (fixedFont) SetFixedPitchFont(edit, m_font);
    if (askMode) {
        ::ShowWindow(Item(IDC_RESULTS_COPY), SW_HIDE);
        ::ShowWindow(Item(IDCANCEL), SW_SHOW);
        SetItemText(IDOK, "No");
    } else if (!copyAllowed) {
        ::ShowWindow(Item(IDC_RESULTS_COPY), SW_HIDE);
    }
    ::SetFocus(Item(IDOK));
    return FALSE;  // focus set here, not on the text (which would select it all)
}

bool CResultsDialog::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_RESULTS_COPY && code == BN_CLICKED) {
        CopyToClipboard();
        return true;
    }
    return CDialog::OnCommand(id, code, control);
}

// "OK", or "No" when a question is asked.
void CResultsDialog::OnOK() {
    askMode = false;
    EndDialog(IDOK);
}

// "Yes", Escape and the close box leave the answer as it stands.
void CResultsDialog::OnCancel() { EndDialog(IDCANCEL); }

void CResultsDialog::CopyToClipboard() {
    // The text as given, not what the user may have selected in it.
    if (!PutClipboardPlainText(m_hWnd, text)) CErrorReporter().ReportError(ERR_CLIPBOARD);
}
