// Asks for one line of text; "OK" is enabled only while there is some.
#pragma once

#include <string>

#include "ui/dialog.h"

class CTextInputDialog : public CDialog {
public:
    explicit CTextInputDialog(HWND parent = nullptr);

    std::string caption;  // window title (the template has none)
    std::string text;     // on IDOK: what was typed
    std::string label;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnOK() override;
};
