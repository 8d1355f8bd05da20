// The simple user ID dialog: a drop-down of the key ring's user IDs to pick from or type into,
// and "Another" to collect more than one.
#pragma once

#include <string>

#include "keys/win32/user_id_combo.h"
#include "ui/dialog.h"

class CSimpleUserIdDialog : public CDialog {
public:
    explicit CSimpleUserIdDialog(HWND parent = nullptr);

    std::string result;
    std::string caption;
    std::string keyRingPath;
    bool namesOnly = false;
    bool multiple = false;
    bool useKeyIds = true;
    bool primaryOnly = true;
    bool recipients = false;  // the texts chosen are recipients: an expired key is refused

    CUserIdCombo combo;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnOK() override;

private:
    void OnAnother();
    // Whether the text may be taken: one PGP gets as one argument, and no expired recipient.
    bool Takes(const std::string& text);
};
