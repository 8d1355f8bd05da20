// Shows a text read-only: PGP's reports, or a key listing with the question whether to go on.
#pragma once

#include <string>

#include "ui/dialog.h"
#include "ui/font.h"

class CResultsDialog : public CDialog {
public:
    explicit CResultsDialog(HWND parent = nullptr);

    bool fixedFont = false;
    bool copyAllowed = true;
    // Question mode ("Yes" / "No"); after the run still set when the answer was Yes.
    bool askMode = false;
    std::string text;
    std::string caption;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void CopyToClipboard();
    CFont m_font;
};
