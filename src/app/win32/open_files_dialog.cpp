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
    // The current folder holds the procedures' temporary files (plain text among them): the
    // folder the dialog shows last must not become it.
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | flags;
    return ofn;
}

// What the user confirmed in the dialog, taken when the dialog accepts it and before it answers,
// and the label of its OK button when it has one of its own.
struct TypedSelection {
    const char* okLabel = nullptr;
    bool seen = false;
    std::string folder;
    std::string names;
};

std::string TextOfControl(HWND control) {
    int length = control ? ::GetWindowTextLengthA(control) : 0;
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(::GetWindowTextA(control, &text[0], length + 1)));
    return text;
}

UINT_PTR CALLBACK SelectionHook(HWND hook, UINT message, WPARAM, LPARAM lp) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrA(hook, GWLP_USERDATA, reinterpret_cast<const OPENFILENAMEA*>(lp)->lCustData);
        return 0;
    }
    if (message != WM_NOTIFY) return 0;
    TypedSelection* typed = reinterpret_cast<TypedSelection*>(::GetWindowLongPtrA(hook, GWLP_USERDATA));
    if (!typed) return 0;
    HWND dialog = ::GetParent(hook);
    const UINT code = reinterpret_cast<const NMHDR*>(lp)->code;
    if (code == CDN_INITDONE && typed->okLabel) {
        ::SendMessageA(dialog, CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(typed->okLabel));
        return 0;
    }
    if (code != CDN_FILEOK) return 0;
    HWND box = ::GetDlgItem(dialog, cmb13);
    if (!box) box = ::GetDlgItem(dialog, edt1);
    typed->names = TextOfControl(box);
    char folder[MAX_PATH * 2] = {};
    LRESULT n = ::SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
    typed->folder = n > 0 && static_cast<size_t>(n) <= sizeof folder ? folder : "";
    typed->seen = true;
    return 0;
}

}  // namespace

OpenFilesResult AskOpenFiles(HWND owner, const std::string& filterBars, const std::string& title,
                             std::vector<std::string>& paths, std::size_t bufferChars, const char* okLabel) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[bufferChars]());
    if (!buffer) return OpenFilesResult::NoMemory;
    std::string filter = FilterFromBars(filterBars);

    TypedSelection typed;
    typed.okLabel = okLabel;
    OPENFILENAMEA ofn = DialogFields(owner, filter, title, buffer.get(), bufferChars,
                                     OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK | OFN_ENABLESIZING);
    ofn.lpfnHook = SelectionHook;
    ofn.lCustData = reinterpret_cast<LPARAM>(&typed);
    if (!::GetOpenFileNameA(&ofn))
        return ::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL ? OpenFilesResult::TooMany
                                                                 : OpenFilesResult::Cancelled;
    paths = SplitSelectedFiles(buffer.get(), bufferChars);
    if (paths.empty()) return OpenFilesResult::Cancelled;
    // A dialog may keep the names that fit and drop the rest without a word; what was confirmed
    // decides instead, by its length and its count.
    if (typed.seen) {
        std::vector<std::string> names = TypedFileNames(typed.names);
        if (names.size() > 1 && (SelectionChars(typed.folder, names) > bufferChars || names.size() != paths.size())) {
            paths.clear();
            return OpenFilesResult::TooMany;
        }
    }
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
