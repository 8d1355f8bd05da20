#include "app/win32/results_dialog.h"

#include "app/display_text.h"
#include "pgp/error_codes.h"
#include "pgp/win32/error_reporter.h"
#include "resource.h"
#include "ui/control_layout.h"
#include "ui/clipboard.h"

CResultsDialog::CResultsDialog(HWND parent) : CDialog(IDD_RESULTS, parent) {}

BOOL CResultsDialog::OnInitDialog() {
    SetText(caption);
    HWND edit = Item(IDC_RESULTS_EDIT);
    ::SetWindowTextA(edit, WithCrLf(text).c_str());
    // A control does not own the font it is given, so both fonts are members and live as long as
    // the dialog object.
    if (fixedFont) SetFixedPitchFont(edit, m_font);
    if (!headline.empty()) {
        HWND line = Item(IDC_RESULTS_VERDICT);
        ::SetWindowTextA(line, headline.c_str());
        if (m_boldFont.CreateBoldFrom(line)) ::SendMessageA(line, WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont.Handle()), TRUE);
        HICON icon = ::LoadIconA(nullptr, headlineIcon ? headlineIcon : IDI_INFORMATION);
        ::SendMessageA(Item(IDC_RESULTS_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        ::ShowWindow(Item(IDC_RESULTS_ICON), SW_SHOW);
        ::ShowWindow(line, SW_SHOW);
    }
    if (askMode) {
        ::ShowWindow(Item(IDC_RESULTS_COPY), SW_HIDE);
        ::ShowWindow(Item(IDCANCEL), SW_SHOW);
        // The No button is IDOK and receives the initial focus, so pressing Enter straight away
        // declines.
        SetItemText(IDOK, "&No");
    } else if (!copyAllowed) {
        ::ShowWindow(Item(IDC_RESULTS_COPY), SW_HIDE);
    }
    m_sizing.Begin(m_hWnd, rememberedSize);
    Layout();
    ::SetFocus(Item(IDOK));
    return FALSE;  // focus set here, not on the text (which would select it all)
}

void CResultsDialog::Layout() {
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    RECT units = {7, 15, 54, 4};  // margin, button height, button width, gap
    ::MapDialogRect(m_hWnd, &units);
    int margin = units.left, buttonH = units.top, buttonW = units.right, gap = units.bottom;
    int width = client.right, height = client.bottom;
    int top = margin;
    if (!headline.empty()) {
        int iconSize = ::GetSystemMetrics(SM_CYICON);
        MoveControl(Item(IDC_RESULTS_ICON), margin, margin, iconSize, iconSize);
        RECT lineRect = {0, 0, 0, 10};
        ::MapDialogRect(m_hWnd, &lineRect);
        int left = margin + iconSize + margin;
        MoveControl(Item(IDC_RESULTS_VERDICT), left, margin + (iconSize - lineRect.bottom) / 2, width - left - margin,
                lineRect.bottom);
        top = margin + iconSize + gap;
    }
    int buttonsY = height - margin - buttonH;
    MoveControl(Item(IDC_RESULTS_EDIT), margin, top, width - 2 * margin, buttonsY - gap - top);
    MoveControl(Item(IDOK), width - margin - buttonW, buttonsY, buttonW, buttonH);
    MoveControl(Item(IDCANCEL), width - margin - 2 * buttonW - gap, buttonsY, buttonW, buttonH);
    RECT copy = {};
    ::GetWindowRect(Item(IDC_RESULTS_COPY), &copy);
    MoveControl(Item(IDC_RESULTS_COPY), margin, buttonsY, copy.right - copy.left, buttonH);
}

bool CResultsDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    (void)wp;
    if (!m_sizing.OnMessage(m_hWnd, msg, lp, [this] { Layout(); })) return false;
    result = 0;
    return true;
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
    // Clearing the flag records the No; OnCancel leaves it set, which is how the caller recognises
    // a Yes.
    askMode = false;
    EndDialog(IDOK);
}

// "Yes", Escape and the close box leave the answer as it stands.
void CResultsDialog::OnCancel() { EndDialog(IDCANCEL); }

void CResultsDialog::CopyToClipboard() {
    // The text as given, not what the user may have selected in it.
    if (!PutClipboardPlainText(m_hWnd, text)) CErrorReporter().ReportError(ERR_CLIPBOARD);
}
