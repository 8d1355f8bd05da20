/*
 * Shows the shell's folder browser and returns the chosen path. Browse passes CentreOnInit as the
 * callback with the owner window as its data, and the callback places the browser once it is
 * initialised.
 */
#include "common/win32/directory_dialog.h"

#include <windows.h>
#include <shlobj.h>

namespace {

// The browser opens in the middle of its owner, or of the screen when it has none.
int CALLBACK CentreOnInit(HWND browser, UINT msg, LPARAM lp, LPARAM data) {
    (void)lp;
    if (msg != BFFM_INITIALIZED) return 0;
    RECT area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    HWND owner = reinterpret_cast<HWND>(data);
    if (owner && ::IsWindowVisible(owner))
        ::GetWindowRect(owner, &area);
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT own = {};
    ::GetWindowRect(browser, &own);
    int width = own.right - own.left, height = own.bottom - own.top;
    // With an area from 200 to 800 and a width of 400, x is (200 + 800 - 400) / 2 = 300, leaving
    // 100 on either side.
    int x = (area.left + area.right - width) / 2, y = (area.top + area.bottom - height) / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    ::SetWindowPos(browser, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return 0;
}

}  // namespace

bool CDirectoryDialog::Browse(std::string& result, const std::string& prompt) {
    IMalloc* allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || !allocator) return false;

    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;  // the desktop
    info.lpszTitle = prompt.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
    info.lpfn = CentreOnInit;
    info.lParam = reinterpret_cast<LPARAM>(owner);

    bool chosen = false;
    LPITEMIDLIST item = ::SHBrowseForFolderA(&info);
    if (item) {
        char path[MAX_PATH] = {};
        // An item without a file-system path fails here and counts as no choice.
        if (::SHGetPathFromIDListA(item, path)) {
            result = path;
            chosen = true;
        }
        // The item list belongs to the caller and must go back to the shell's allocator before
        // that is released.
        allocator->Free(item);
    }
    allocator->Release();
    return chosen;
}
