/*
 * Shows the shell's folder browser over its owner window and hands back the path of the chosen
 * folder.
 */
#include "common/win32/directory_dialog.h"

#include <windows.h>
#include <shlobj.h>

#include "ui/centre_window.h"

namespace {

// The browser opens in the middle of its owner, or of the screen when it has none.
int CALLBACK CentreOnInit(HWND browser, UINT msg, LPARAM lp, LPARAM data) {
    (void)lp;
    // The owner arrives here through lParam, which the shell passes back as data.
    if (msg == BFFM_INITIALIZED) CentreOnOwner(browser, reinterpret_cast<HWND>(data));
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
        // An item without a file system path counts as no choice, and result stays untouched.
        if (::SHGetPathFromIDListA(item, path)) {
            result = path;
            chosen = true;
        }
        // The item list belongs to the caller and must go back to the shell's allocator, whether
        // or not it gave a path.
        allocator->Free(item);
    }
    allocator->Release();
    return chosen;
}
