// "Decryption": the quote mark list is usable only while quoting is on, the clearing time only
// while clearing is on.
#include "settings/win32/setup_sheet.h"

#include "resource.h"

// Exchanges the decryption options with the settings copy and enables the quote mark field to
// match the quoting box, at first from the record and then from the box at each click.
CSetupPage2::CSetupPage2(SettingsRecord& values) : CSetupPage(IDD_OPTIONS_DECRYPTION, values) {}

void CSetupPage2::DoDataExchange(CDataExchange& dx) {
    dx.Check(IDC_DEC_RESTORE_NAME, values.RestoreFileName);
    dx.Check(IDC_DEC_QUOTE, values.QuoteDecrypted);
    dx.ComboString(IDC_DEC_QUOTE_MARK, values.QuoteMark);
    dx.Check(IDC_DEC_PAUSE, values.PauseAfterDecrypt);
    dx.Check(IDC_DEC_CLEAR_CLIPBOARD, values.ClearDecryptedClipboard);
    // A stored time out of range is shown as the time in use; one nobody can edit is kept.
    if (!dx.save) values.ClearClipboardSeconds = EffectiveClearSeconds(values.ClearClipboardSeconds);
    if (!dx.save || values.ClearDecryptedClipboard)
        dx.Number(IDC_DEC_CLEAR_SECONDS, values.ClearClipboardSeconds, kShortestClearSeconds, kLongestClearSeconds);
}

BOOL CSetupPage2::OnInitDialog() {
    AddComboItems(IDC_DEC_QUOTE_MARK, {">", ":", "|"});
    CSetupPage::OnInitDialog();
    EnableItem(IDC_DEC_QUOTE_MARK, values.QuoteDecrypted != 0);
    EnableItem(IDC_DEC_CLEAR_SECONDS, values.ClearDecryptedClipboard != 0);
    return TRUE;
}

bool CSetupPage2::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_DEC_QUOTE && code == BN_CLICKED) {
        EnableItem(IDC_DEC_QUOTE_MARK, IsChecked(IDC_DEC_QUOTE));
        return true;
    }
    if (id == IDC_DEC_CLEAR_CLIPBOARD && code == BN_CLICKED) {
        EnableItem(IDC_DEC_CLEAR_SECONDS, IsChecked(IDC_DEC_CLEAR_CLIPBOARD));
        return true;
    }
    return CSetupPage::OnCommand(id, code, control);
}
