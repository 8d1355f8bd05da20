#include "app/win32/open_files_dialog.h"

#include <commdlg.h>

#include <memory>
#include <new>

namespace {

bool IsFullPath(const std::string& p) {
    return (p.size() > 2 && p[1] == ':' && p[2] == '\\') || p.compare(0, 2, "\\\\") == 0;
}

}  // namespace

OpenFilesResult AskOpenFiles(HWND owner, const std::string& filterBars, const std::string& title,
                             std::vector<std::string>& paths, std::size_t bufferChars) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[bufferChars]());
    if (!buffer) return OpenFilesResult::NoMemory;
    std::string filter = FilterFromBars(filterBars);

    OPENFILENAMEA ofn;
    ZeroMemory(&ofn, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.get();
    ofn.nMaxFile = static_cast<DWORD>(bufferChars);
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!::GetOpenFileNameA(&ofn))
        return ::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL ? OpenFilesResult::TooMany
                                                                 : OpenFilesResult::Cancelled;
    paths = SplitSelectedFiles(buffer.get(), bufferChars);
    if (paths.empty()) return OpenFilesResult::Cancelled;
    // Some dialogs cut a selection that does not fit instead of failing, leaving names without
    // their folder; the chosen files exist, so anything else means the buffer was too small.
    if (ofn.nFileOffset == 0) return OpenFilesResult::TooMany;
    for (const std::string& p : paths) {
        if (!IsFullPath(p) || ::GetFileAttributesA(p.c_str()) == INVALID_FILE_ATTRIBUTES) {
            paths.clear();
            return OpenFilesResult::TooMany;
        }
    }
    return OpenFilesResult::Chosen;
}
