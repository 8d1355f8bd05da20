// The key server's request paths and form field. They go into HTTP request lines, so a blank,
// a line break or a stray "%" would break the request.
#include "settings/win32/setup_sheet.h"

#include "settings/options_rules.h"
#include "resource.h"

namespace {

struct CommandField {
    int id;
    bool searchAllowed;   // "%s" stands for the search text
    const char* name;
};
const CommandField kFields[] = {
    {IDC_KSC_EXTRACT, true, "Extract key"},
    {IDC_KSC_ADD, false, "Add key"},
    {IDC_KSC_FIELD, false, "Form field to use for key"},
    {IDC_KSC_INFO, true, "Get information"},
};

}  // namespace

CKeyServerCommandsDialog::CKeyServerCommandsDialog(HWND parent) : CDialog(IDD_KEY_SERVER_COMMANDS, parent) {}

BOOL CKeyServerCommandsDialog::OnInitDialog() {
    SetItemText(IDC_KSC_EXTRACT, extract);
    SetItemText(IDC_KSC_ADD, add);
    SetItemText(IDC_KSC_FIELD, field);
    SetItemText(IDC_KSC_INFO, info);
    return TRUE;
}

void CKeyServerCommandsDialog::OnOK() {
    for (const CommandField& f : kFields) {
        if (FitsKeyServerCommand(GetItemText(f.id), f.searchAllowed)) continue;
        std::string message = std::string("\"") + f.name + "\" cannot hold a blank, a double quote or a line break";
        message += f.searchAllowed ? ", and \"%\" only as the one \"%s\" for the searched key." : ", nor a \"%\".";
        ::MessageBoxA(m_hWnd, message.c_str(), "Corvane", MB_OK | MB_ICONEXCLAMATION);
        ::SetFocus(Item(f.id));
        return;
    }
    extract = GetItemText(IDC_KSC_EXTRACT);
    add = GetItemText(IDC_KSC_ADD);
    field = GetItemText(IDC_KSC_FIELD);
    info = GetItemText(IDC_KSC_INFO);
    EndDialog(IDOK);
}
