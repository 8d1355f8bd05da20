// The main window's toolbar: seven buttons, tooltips supplied on request.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "app/win32/main_dialog.h"
#include "resource.h"

namespace {

// The image is an index into the toolbar bitmap. The command identifies the button both when it is
// pressed and when its tooltip is asked for.
struct ToolbarButton {
    int image;
    WORD command;
    const char* tip;
};

// The order here is the order on the bar. CreateToolbar repeats the count 7 for its array, loop
// and messages, so a new row needs those changed too.
const ToolbarButton kButtons[] = {
    {0, ID_ENCRYPT, "Encrypt"},
    {1, ID_ENCRYPT_SIGN, "Encrypt and sign"},
    {2, ID_DECRYPT, "Decrypt"},
    {3, ID_SIGN_OR_CHECK, "Clear sign or check signature"},
    {4, ID_FILE_ENCRYPT, "Encrypt a file"},
    {5, ID_FILE_DECRYPT, "Decrypt a file"},
    {6, ID_OPTIONS, "Corvane Options"},
};

}  // namespace

void CMainDialog::CreateToolbar() {
    Toolbar = ::CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_TOP,
                                0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(IDC_TOOLBAR), ResourceModule(), nullptr);
    // The order of the messages matters: the structure size must be known before buttons are
    // added, and the image size before the bitmap is.
    if (!Toolbar) return;
    ::SendMessageA(Toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageA(Toolbar, TB_SETBITMAPSIZE, 0, MAKELONG(16, 15));
    TBADDBITMAP bitmap = {ResourceModule(), IDB_TOOLBAR};
    ::SendMessageA(Toolbar, TB_ADDBITMAP, 7, reinterpret_cast<LPARAM>(&bitmap));
    TBBUTTON buttons[7] = {};
    for (int i = 0; i < 7; ++i) {
        buttons[i].iBitmap = kButtons[i].image;
        buttons[i].idCommand = kButtons[i].command;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = TBSTYLE_BUTTON;
    }
    ::SendMessageA(Toolbar, TB_ADDBUTTONSA, 7, reinterpret_cast<LPARAM>(buttons));
    ::SendMessageA(Toolbar, TB_AUTOSIZE, 0, 0);
}

bool CMainDialog::OnNotify(NMHDR* header, LRESULT& result) {
    if (header->code == TTN_GETDISPINFOA) {
        NMTTDISPINFOA* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        for (const ToolbarButton& b : kButtons) {
            // For a toolbar's tooltip, idFrom is the command of the button under the mouse.
            if (b.command == header->idFrom) {
                std::strncpy(info->szText, b.tip, sizeof info->szText - 1);
                // strncpy writes no zero when the tip fills the space it is given.
                info->szText[sizeof info->szText - 1] = 0;
                info->lpszText = info->szText;
                result = 0;
                return true;
            }
        }
    }
    // Other notifications, and tips for unknown commands, are left to the caller.
    return false;
}
