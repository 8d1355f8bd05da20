/*
 * Moves text between the public fields and the controls: OnInitDialog copies them in, OnCommand
 * keeps the OK button in step with the edit field, and OnOK copies the typed text back.
 */
#include "app/win32/text_input_dialog.h"

#include "resource.h"

CTextInputDialog::CTextInputDialog(HWND parent) : CDialog(IDD_TEXT_INPUT, parent) {}

BOOL CTextInputDialog::OnInitDialog() {
    if (!caption.empty()) SetText(caption);
    SetItemText(IDC_TEXT_INPUT_LABEL, label);
    SetItemText(IDC_TEXT_INPUT_EDIT, text);
    ::EnableWindow(Item(IDOK), !text.empty());
    return TRUE;
}

bool CTextInputDialog::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_TEXT_INPUT_EDIT && code == EN_CHANGE) {
        ::EnableWindow(Item(IDOK), ::GetWindowTextLengthA(Item(IDC_TEXT_INPUT_EDIT)) > 0);
        return true;
    }
    return CDialog::OnCommand(id, code, control);
}

void CTextInputDialog::OnOK() {
    std::string typed = GetItemText(IDC_TEXT_INPUT_EDIT);
    if (typed.empty()) return;  // Enter on an empty field: "OK" is disabled, so nothing happens
    // The class writes text only here, so leaving another way keeps the caller's value.
    text = typed;
    EndDialog(IDOK);
}
