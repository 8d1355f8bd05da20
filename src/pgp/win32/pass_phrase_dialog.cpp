/*
 * Asks for a pass phrase, takes one from the environment, and keeps the system menu item that
 * resets it. A caller reads the dialog's outcome from two values together: the EndDialog code and
 * Cancelled, which tells going on without a pass phrase from giving up.
 */
#include "pgp/win32/pass_phrase_dialog.h"

#include "pgp/child_environment.h"
#include "pgp/secret_text.h"
#include "resource.h"

namespace {
const char kResetItemText[] = "Reset &pass phrase";
}

CPassPhraseDialog::CPassPhraseDialog(HWND parent) : CDialog(IDD_PASSPHRASE, parent) {}

CPassPhraseDialog::~CPassPhraseDialog() { ZeroText(PassPhrase); }

BOOL CPassPhraseDialog::OnInitDialog() {
    if (!Prompt.empty()) ::SetWindowTextA(Item(IDC_PASSPHRASE_PROMPT), Prompt.c_str());
    ::SetFocus(Item(IDC_PASSPHRASE_EDIT));
    return FALSE;  // the focus has been set
}

bool CPassPhraseDialog::OnCommand(WORD id, WORD code, HWND control) {
    // Ends with IDCANCEL as Cancel does, but Cancelled stays 0, so GetPassPhraseOption returns
    // true and the run goes on with an empty pass phrase.
    if (id == IDC_PASSPHRASE_NOSAVE) {
        Cancelled = 0;
        EndDialog(IDCANCEL);
        return true;
    }
    return CDialog::OnCommand(id, code, control);
}

void CPassPhraseDialog::OnOK() {
    HWND edit = Item(IDC_PASSPHRASE_EDIT);
    int length = ::GetWindowTextLengthA(edit);
    SecretBuffer typed(static_cast<size_t>(length) + 1);
    int got = ::GetWindowTextA(edit, typed.data(), length + 1);
    // Zeroed before reserve, which may free the old storage with its characters still in it.
    ZeroText(PassPhrase);
    PassPhrase.reserve(static_cast<size_t>(got));  // no reallocation leaves a copy behind
    PassPhrase.assign(typed.data(), static_cast<size_t>(got));
    // The edit control's own buffer is overwritten before the window goes.
    std::string blanks(static_cast<size_t>(length), ' ');
    ::SetWindowTextA(edit, blanks.c_str());
    ::SetWindowTextA(edit, "");
    Cancelled = 0;
    EndDialog(IDOK);
}

void CPassPhraseDialog::OnCancel() {
    Cancelled = 1;
    EndDialog(IDCANCEL);
}

bool HasResetPassPhraseItem(HMENU systemMenu) {
    // GetMenuState gives -1 for an item that is not there.
    return systemMenu && ::GetMenuState(systemMenu, IDM_RESET_PASSPHRASE, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

void AddResetPassPhraseItem(HMENU systemMenu) {
    if (systemMenu && !HasResetPassPhraseItem(systemMenu))
        ::AppendMenuA(systemMenu, MF_STRING, IDM_RESET_PASSPHRASE, kResetItemText);
}

void RemoveResetPassPhraseItem(HMENU systemMenu) {
    if (HasResetPassPhraseItem(systemMenu)) ::DeleteMenu(systemMenu, IDM_RESET_PASSPHRASE, MF_BYCOMMAND);
}

bool PassPhraseFromEnvironment(std::string& value) {
    DWORD size = ::GetEnvironmentVariableA(kPassPhraseVariable, nullptr, 0);
    if (size == 0) return false;
    SecretBuffer buffer(size);
    DWORD n = ::GetEnvironmentVariableA(kPassPhraseVariable, buffer.data(), size);
    // size counts the ending NUL and n does not: "abc" gives 4, then 3. An empty variable gives n
    // = 0 and counts as not set; n >= size means the value grew between the two calls.
    if (n == 0 || n >= size) return false;
    ZeroText(value);
    value.reserve(n);
    value.assign(buffer.data(), n);
    return true;
}
