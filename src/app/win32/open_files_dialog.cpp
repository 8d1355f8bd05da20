#include "app/win32/open_files_dialog.h"

#include <commdlg.h>

#include <memory>
#include <new>

namespace {

bool IsFullPath(const std::string& p) {
    return (p.size() > 2 && p[1] == ':' && p[2] == '\\') || p.compare(0, 2, "\\\\") == 0;
}

OPENFILENAMEA DialogFields(HWND owner, const std::string& filter, const std::string& title, char* buffer,
                           std::size_t size, DWORD flags) {
    OPENFILENAMEA ofn;
    ZeroMemory(&ofn, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = static_cast<DWORD>(size);
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | flags;
    return ofn;
}

// Gives the OK button the label carried in lCustData once the dialog stands.
UINT_PTR CALLBACK LabelHook(HWND child, UINT msg, WPARAM wp, LPARAM lp) {
    (void)wp;
    if (msg == WM_INITDIALOG) {
        ::SetWindowLongPtrA(child, DWLP_USER, reinterpret_cast<const OPENFILENAMEA*>(lp)->lCustData);
    } else if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == CDN_INITDONE) {
        LPARAM label = ::GetWindowLongPtrA(child, DWLP_USER);
        if (label) ::SendMessageA(::GetParent(child), CDM_SETCONTROLTEXT, IDOK, label);
    }
    return 0;
}

}  // namespace

OpenFilesResult AskOpenFiles(HWND owner, const std::string& filterBars, const std::string& title,
                             std::vector<std::string>& paths, std::size_t bufferChars, const char* okLabel) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[bufferChars]());
    if (!buffer) return OpenFilesResult::NoMemory;
    std::string filter = FilterFromBars(filterBars);

    OPENFILENAMEA ofn = DialogFields(owner, filter, title, buffer.get(), bufferChars,
                                     OFN_ALLOWMULTISELECT | (okLabel ? OFN_ENABLEHOOK : 0));
    if (okLabel) {
        ofn.lpfnHook = LabelHook;
        ofn.lCustData = reinterpret_cast<LPARAM>(okLabel);
    }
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

bool AskOpenFile(HWND owner, const std::string& filterBars, const std::string& title,
                 const std::string& initialName, std::string& path) {
    std::string filter = FilterFromBars(filterBars);
    char buffer[MAX_PATH * 4] = {};
    // A start name that does not fit is not offered rather than cut.
    if (initialName.size() < sizeof buffer) initialName.copy(buffer, initialName.size());
    OPENFILENAMEA ofn = DialogFields(owner, filter, title, buffer, sizeof buffer, 0);
    if (!::GetOpenFileNameA(&ofn)) return false;
    path = buffer;
    return !path.empty();
}
