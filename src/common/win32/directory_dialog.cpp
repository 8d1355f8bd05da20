#include "common/win32/directory_dialog.h"

#include <windows.h>
#include <shlobj.h>

bool CDirectoryDialog::Browse(std::string& result, const std::string& prompt) {
    IMalloc* allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || !allocator) return false;

    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;  // the desktop
    info.lpszTitle = prompt.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;

    bool chosen = false;
    LPITEMIDLIST item = ::SHBrowseForFolderA(&info);
    if (item) {
        char path[MAX_PATH] = {};
        if (::SHGetPathFromIDListA(item, path)) {
            result = path;
            chosen = true;
        }
        allocator->Free(item);
    }
    allocator->Release();
    return chosen;
}
