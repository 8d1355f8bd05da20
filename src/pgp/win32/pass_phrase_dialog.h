// The "Pass phrase" dialog (147) and the system menu item that lets the user forget the held one.
#pragma once

#include <windows.h>

#include <string>

#include "ui/dialog.h"

class CPassPhraseDialog : public CDialog {
public:
    explicit CPassPhraseDialog(HWND parent);
    ~CPassPhraseDialog() override;  // zeroes the typed pass phrase

    // "OK": IDOK, the typed text; "Do not save": IDCANCEL, not cancelled; "Cancel", Escape or the
    // close box: IDCANCEL, cancelled.
    std::string PassPhrase;
    int Cancelled = 0;
    // The text above the edit control (which key it asks for); the template's when empty.
    std::string Prompt;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnOK() override;
    void OnCancel() override;
};

// The system menu item "Reset pass phrase" (command 120): appended once, removed when present.
void AddResetPassPhraseItem(HMENU systemMenu);
void RemoveResetPassPhraseItem(HMENU systemMenu);
bool HasResetPassPhraseItem(HMENU systemMenu);

// The PGPPASS variable of the process's environment. false when it is not set.
bool PassPhraseFromEnvironment(std::string& value);
