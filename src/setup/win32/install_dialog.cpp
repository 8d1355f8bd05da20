// The dialog's own handlers: start, "Browse...", "Exit", the pacing of the bar, the minimized icon.
#include "setup/win32/install_dialog.h"

#include <windows.h>
#include <commctrl.h>

#include "common/uninstall_record.h"
#include "common/win32/directory_dialog.h"
#include "resource_setup.h"
#include "setup/install_rules.h"
#include "ui/iconic_paint.h"

namespace {
const char kCaption[] = "Setup";
const DWORD kPercentPauseMs = 50;
}

CInstallDialog::CInstallDialog()
    : CDialog(IDD_INSTALL), m_driveRoot("C:\\"), m_destination("C:\\"), m_restartNeeded(false), m_isNt(false),
      m_errors(false), m_position(0), m_icon(nullptr) {}

BOOL CInstallDialog::OnInitDialog() {
    // LoadIcon hands out a shared icon, so the handle is kept for painting and dragging and needs
    // no destroying.
    m_icon = ::LoadIconA(ResourceModule(), MAKEINTRESOURCEA(IDI_SETUP));
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    m_destination = "C:\\";
    m_driveRoot = "C:\\";
    SetItemText(IDC_INSTALL_DESTINATION, m_destination);
    m_restartNeeded = m_isNt = m_errors = false;
    m_position = 0;
    // With a range of 0 to 100, m_position serves both as the bar's position and as the percentage
    // shown.
    HWND bar = Item(IDC_INSTALL_PROGRESS);
    ::SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    ::SendMessageA(bar, PBM_SETSTEP, 1, 0);
    ::SendMessageA(bar, PBM_SETPOS, 0, 0);
    return TRUE;
}

bool CInstallDialog::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_INSTALL_BROWSE) {
        Browse();
        return true;
    }
    return CDialog::OnCommand(id, code, control);
}

void CInstallDialog::Browse() {
    std::string picked;
    CDirectoryDialog dialog;
    // A cancelled or empty pick leaves the edit as it was.
    if (!dialog.Browse(picked, std::string("Please select the root directory for \\") + product::kName)) return;
    if (picked.empty()) return;
    // Only the edit changes here. m_destination and m_driveRoot follow when Install calls
    // ReadDestination, which also covers a folder typed by hand.
    SetItemText(IDC_INSTALL_DESTINATION, BrowsedDestination(picked));
}

void CInstallDialog::OnCancel() {
    if (Message("Are you sure you want\nto exit?", kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
        EndDialog(IDCANCEL);
}

// Moves the bar one percent at a time and sleeps after each, so Advance(5) takes at least 250 ms.
// No messages are dispatched during the loop, hence the UpdateWindow calls: without them the
// number and the bar would not be repainted until the handler returned.
void CInstallDialog::Advance(int n) {
    // The amount is cut to what is left before 100, so callers may ask for more than remains.
    n = AdvanceSteps(m_position, n);
    for (int i = 0; i < n; ++i) {
        ++m_position;
        ::SendMessageA(Item(IDC_INSTALL_PROGRESS), PBM_SETPOS, m_position, 0);
        SetItemText(IDC_INSTALL_PERCENT, std::to_string(m_position) + "%");
        ::UpdateWindow(Item(IDC_INSTALL_PERCENT));
        ::UpdateWindow(Item(IDC_INSTALL_PROGRESS));
        ::Sleep(kPercentPauseMs);
    }
}

void CInstallDialog::ResetProgress() {
    m_position = 0;
    ::SendMessageA(Item(IDC_INSTALL_PROGRESS), PBM_SETPOS, 0, 0);
    // The percentage is blanked, not set to "0%": this is the state before an install, while
    // Install shows "0%" once it starts.
    SetItemText(IDC_INSTALL_PERCENT, "");
    SetStatus("");
}

void CInstallDialog::SetStatus(const std::string& text) {
    SetItemText(IDC_INSTALL_STATUS, text);
    ::UpdateWindow(Item(IDC_INSTALL_STATUS));
}

int CInstallDialog::Message(const std::string& text, const char* caption, unsigned flags) {
    return ::MessageBoxA(m_hWnd, text.c_str(), caption, flags | MB_SETFOREGROUND);
}

bool CInstallDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    (void)wp;
    (void)lp;
    // While minimized, the dialog's window is painted as its icon; in its normal state WM_PAINT is
    // not handled here.
    if (msg == WM_PAINT && ::IsIconic(m_hWnd)) {
        PaintIconCentred(m_hWnd, m_icon);
        result = 0;
        return true;
    }
    // The answer to this message is the icon handle itself, which Windows shows while the
    // minimized window is dragged.
    if (msg == WM_QUERYDRAGICON) {
        result = reinterpret_cast<LRESULT>(m_icon);
        return true;
    }
    return false;
}
