#include "procedures/win32/output_aside.h"

#include "procedures/output_exists.h"
#include "resource.h"
#include "ui/dialog.h"

namespace procedures {

namespace {

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file another program holds open for a moment (a scanner, an indexer, a viewer) cannot be
// renamed until it lets go; wait a little for that rather than leave the user's file aside.
bool MoveWhenFree(const std::string& from, const std::string& to) {
    for (int tries = 0;; ++tries) {
        if (::MoveFileA(from.c_str(), to.c_str())) return true;
        DWORD error = ::GetLastError();
        if (tries >= 40 || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) return false;
        ::Sleep(50);
    }
}

class COutputExistsDialog : public CDialog {
public:
    COutputExistsDialog(HWND parent, const std::string& text) : CDialog(IDD_OUTPUT_EXISTS, parent), m_text(text) {}

protected:
    BOOL OnInitDialog() override {
        ::SetWindowTextA(Item(IDC_EXISTS_TEXT), m_text.c_str());
        ::SendMessageA(Item(IDC_EXISTS_ICON), STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconA(nullptr, IDI_WARNING)), 0);
        // The answer that loses nothing has the focus.
        ::SetFocus(Item(IDC_EXISTS_KEEP_BOTH));
        return FALSE;
    }
    bool OnCommand(WORD id, WORD code, HWND control) override {
        if (id == IDC_EXISTS_REPLACE || id == IDC_EXISTS_KEEP_BOTH) {
            EndDialog(id);
            return true;
        }
        return CDialog::OnCommand(id, code, control);
    }
    // Enter takes the default button, Keep both: nothing is lost.
    void OnOK() override { EndDialog(IDC_EXISTS_KEEP_BOTH); }

private:
    std::string m_text;
};

}  // namespace

ExistsChoice AskOutputExists(HWND parent, const std::string& path, const std::string& freeName) {
    COutputExistsDialog dialog(parent, OutputExistsText(path, freeName));
    switch (dialog.DoModal()) {
    case IDC_EXISTS_REPLACE: return ExistsChoice::Replace;
    case IDC_EXISTS_KEEP_BOTH: return ExistsChoice::KeepBoth;
    default: return ExistsChoice::Cancel;
    }
}

bool OutputAside::Prepare(HWND parent, const std::string& path) {
    Settle();
    if (path.empty() || !Exists(path)) return true;
    std::string free = NextFreeName(path, Exists);
    std::string aside = KeptAsideName(path);
    ExistsChoice choice = free.empty() ? ExistsChoice::Cancel : AskOutputExists(parent, path, free);
    if (choice == ExistsChoice::Cancel) return false;
    if (Exists(aside) || !::MoveFileA(path.c_str(), aside.c_str())) {
        std::string text = path + "\ncould not be moved aside while PGP writes its output, so PGP was not run.";
        ::MessageBoxA(parent, text.c_str(), "Corvane", MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
        return false;
    }
    m_parent = parent;
    m_path = path;
    m_aside = aside;
    m_free = free;
    m_choice = choice;
    return true;
}

void OutputAside::Settle() {
    if (m_path.empty()) return;
    bool written = Exists(m_path);
    bool back = true;
    if (written && m_choice == ExistsChoice::Replace) {
        ::SetFileAttributesA(m_aside.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(m_aside.c_str());
    } else if (written) {
        // Keep both: the new output under the free name, the old one back in its place. Should
        // the free name have been taken meanwhile, both stay: the old one under the aside name.
        back = MoveWhenFree(m_path, m_free) && MoveWhenFree(m_aside, m_path);
    } else {
        back = MoveWhenFree(m_aside, m_path);
    }
    if (!back) {
        std::string text = "Your earlier file could not be put back in its place, so it is kept as\n" + m_aside;
        ::MessageBoxA(m_parent, text.c_str(), "Corvane", MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
    }
    m_path.clear();
    m_aside.clear();
    m_free.clear();
}

}  // namespace procedures
