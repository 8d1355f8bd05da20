#include "keys/win32/simple_user_id_dialog.h"

#include "keys/key_ring_reader.h"
#include "keys/user_id_selection.h"
#include "keys/win32/key_errors.h"
#include "pgp/batch_file.h"
#include "pgp/error_codes.h"
#include "pgp/win32/batch_refusal.h"
#include "resource.h"

namespace {

// A typed user ID that cannot be handed to PGP as one argument is refused here, before any file of
// the procedure is written; the dialog stays open for another try.
bool PassableText(HWND owner, const std::string& text) {
    if (FitsBatchArgument(text)) return true;
    ShowBatchRefusal(owner, text);
    return false;
}

}  // namespace

CSimpleUserIdDialog::CSimpleUserIdDialog(HWND parent) : CDialog(IDD_SIMPLE_USER_ID, parent) {}

BOOL CSimpleUserIdDialog::OnInitDialog() {
    combo.SubclassDlgItem(m_hWnd, IDC_USER_ID_COMBO);
    ReadKeyRingIntoCombo(combo, keyRingPath, namesOnly, !primaryOnly);
    combo.FollowText();
    result.clear();
    ::EnableWindow(Item(IDC_ANOTHER), multiple ? TRUE : FALSE);
    if (!caption.empty()) SetText(caption);
    combo.useKeyIds = useKeyIds;
    return TRUE;
}

bool CSimpleUserIdDialog::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_ANOTHER && code == BN_CLICKED) {
        OnAnother();
        return true;
    }
    if (id == IDC_USER_ID_COMBO) {
        LRESULT ignored = 0;
        CSubclassWindow::ReflectCommand(id, code, control, ignored);  // a long ring's list follows the typing
    }
    return CDialog::OnCommand(id, code, control);
}

bool CSimpleUserIdDialog::Takes(const std::string& text) {
    if (!PassableText(m_hWnd, text)) return false;
    const std::string refusal = recipients ? combo.ExpiredRefusal(text) : std::string();
    if (refusal.empty()) return true;
    ShowStopMessage(m_hWnd, refusal);
    return false;
}

void CSimpleUserIdDialog::OnAnother() {
    std::string text = combo.GetText();
    if (text.empty() || !Takes(text)) return;
    AppendQuoted(result, text);
    combo.TakeSelected();
    // The collected text leaves the edit field, so that "OK" cannot add it a second time.
    combo.SetText(std::string());
}

void CSimpleUserIdDialog::OnOK() {
    Show(SW_HIDE);
    std::string text = combo.GetText();
    if (!text.empty()) {
        if (!Takes(text)) {
            Show(SW_SHOW);
            return;
        }
        AppendQuoted(result, text);
        EndDialog(IDOK);
    } else if (!result.empty()) {
        EndDialog(IDOK);
    } else {
        ReportKeyError(ERR_NO_USER_ID);
        Show(SW_SHOW);
    }
}
