// Shows a text read-only: PGP's reports, or a key listing with the question whether to go on.
#pragma once

#include <string>

#include "ui/dialog.h"
#include "ui/dialog_sizing.h"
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
    // A first line above the text, in bold beside a system icon (IDI_...); none when empty.
    std::string headline;
    LPCSTR headlineIcon = nullptr;
    SIZE* rememberedSize = nullptr;   // the window's size between runs (may be null)

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void CopyToClipboard();
    void Layout();
    CFont m_font;
    CFont m_boldFont;
    CDialogSizing m_sizing;
};
