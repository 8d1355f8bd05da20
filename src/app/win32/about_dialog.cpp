/*
 * Shows a bitmap resource in a dialog shrunk or grown to fit it, and ends the dialog on a click.
 * OnInitDialog loads the bitmap, which the object keeps until its destructor because the picture
 * control is only lent the handle. Clicks on the picture come through OnCommand, those beside it
 * through OnMessage.
 */
#include "app/win32/about_dialog.h"

#include "resource.h"

CAboutDialog::CAboutDialog(HWND parent) : CDialog(IDD_ABOUT, parent) {}

CAboutDialog::~CAboutDialog() {
    if (m_picture) ::DeleteObject(m_picture);
}

BOOL CAboutDialog::OnInitDialog() {
    m_picture = static_cast<HBITMAP>(
        ::LoadImageA(ResourceModule(), MAKEINTRESOURCEA(IDB_ABOUT), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    HWND picture = Item(IDC_ABOUT_PICTURE);
    BITMAP info;
    // If the bitmap cannot be loaded, the dialog still opens with the template's size.
    if (m_picture && ::GetObjectA(m_picture, sizeof info, &info)) {
        ::SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture));
        ::MoveWindow(picture, 0, 0, info.bmWidth, info.bmHeight, FALSE);
        // Fit the window to the picture and keep it centred where the template put it.
        RECT frame = {0, 0, info.bmWidth, info.bmHeight};
        ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)));
        RECT now;
        ::GetWindowRect(m_hWnd, &now);
        int w = frame.right - frame.left, h = frame.bottom - frame.top;
        // The sum of two edges is twice the centre: a window from 100 to 500 made 300 wide starts
        // at (600 - 300) / 2 = 150.
        int x = (now.left + now.right - w) / 2, y = (now.top + now.bottom - h) / 2;
        ::MoveWindow(m_hWnd, x, y, w, h, FALSE);
    }
    return TRUE;
}

bool CAboutDialog::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_ABOUT_PICTURE && (code == STN_CLICKED || code == STN_DBLCLK)) {
        EndDialog(IDOK);
        return true;
    }
    return CDialog::OnCommand(id, code, control);
}

bool CAboutDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    (void)wp;
    (void)lp;
    if (msg == WM_LBUTTONDOWN) {  // a click beside the picture, should the window be larger
        EndDialog(IDOK);
        result = 0;
        return true;
    }
    return false;
}
