// "Encryption" and "Display": check boxes, one of which depends on another.
#include "settings/win32/setup_sheet.h"

#include "resource.h"

CSetupPage1::CSetupPage1(SettingsRecord& values) : CSetupPage(IDD_OPTIONS_ENCRYPTION, values) {}

// The same list serves showing and saving, as dx carries the direction; a new check box needs just
// one line here.
void CSetupPage1::DoDataExchange(CDataExchange& dx) {
    dx.Check(IDC_ENC_ARMOR_FILES, values.ArmorFiles);
    dx.Check(IDC_ENC_CONVENTIONAL, values.ConventionalEncryption);
    dx.Check(IDC_ENC_COPY_ARMORED, values.CopyArmoredFiles);
    dx.Check(IDC_ENC_SHORT_NAMES, values.ShortFileNames);
    dx.Check(IDC_ENC_WRAP, values.WrapEncrypted);
    dx.Check(IDC_ENC_TO_DEFAULT_USER, values.EncryptToDefaultUser);
    dx.Check(IDC_ENC_PAUSE, values.PauseAfterEncrypt);
}

// Copying armored files to the clipboard means nothing while files are not armored.
BOOL CSetupPage1::OnInitDialog() {
    CSetupPage::OnInitDialog();
    // The stored flag decides at the start. Later clicks are judged by the box itself, because
    // values does not follow until the page is saved.
    EnableItem(IDC_ENC_COPY_ARMORED, values.ArmorFiles != 0);
    return TRUE;
}

bool CSetupPage1::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_ENC_ARMOR_FILES && code == BN_CLICKED) {
        // Only the availability changes; the dependent box is still exchanged, so CopyArmoredFiles
        // keeps its own value.
        EnableItem(IDC_ENC_COPY_ARMORED, IsChecked(IDC_ENC_ARMOR_FILES));
        return true;
    }
    return CSetupPage::OnCommand(id, code, control);
}

CSetupPage4::CSetupPage4(SettingsRecord& values) : CSetupPage(IDD_OPTIONS_DISPLAY, values) {}

// Saving changes just the record being edited. RunAtStartup, for one, reaches the Run key only
// when CMainDialog::UpdateRunKey runs.
void CSetupPage4::DoDataExchange(CDataExchange& dx) {
    dx.Check(IDC_DISP_RUN_AT_STARTUP, values.RunAtStartup);
    dx.Check(IDC_DISP_HIDE_ON_STARTUP, values.HideOnStartup);
    dx.Check(IDC_DISP_SHOW_DOS, values.ShowDosWindow);
    dx.Check(IDC_DISP_REMEMBER_POSITION, values.RememberPosition);
    dx.Check(IDC_DISP_ON_TOP, values.AlwaysOnTop);
    dx.Check(IDC_DISP_SIMPLE_USER_ID, values.SimpleUserIdDialog);
    dx.Check(IDC_DISP_CLIPBOARD_VIEWER, values.UseClipboardViewer);
    dx.Check(IDC_DISP_FIXED_FONT, values.FixedFontResults);
}
