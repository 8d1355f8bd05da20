// "Other": the default procedure, the hot key, the default folder and the remaining options.
#include "settings/win32/setup_sheet.h"

#include <commctrl.h>

#include "common/win32/directory_dialog.h"
#include "common/win32/file_exists.h"
#include "settings/options_rules.h"
#include "resource.h"

// Edits the remaining options. The procedure and the three boxes pass through DoDataExchange; the
// hot key and the folder are put into their controls by OnInitDialog and read back by OnOK, with
// the folder checked in between when the page is saved. An empty DefaultFolder stands for no
// default folder, so the folder's box has no setting of its own and is derived from the text.
CSetupPage5::CSetupPage5(SettingsRecord& values) : CSetupPage(IDD_OPTIONS_OTHER, values) {}

void CSetupPage5::DoDataExchange(CDataExchange& dx) {
    dx.ComboIndex(IDC_OTHER_ON_PLAIN, values.DefaultOnPlain);
    if (dx.save && IsChecked(IDC_OTHER_USE_FOLDER)) {
        std::string folder = GetItemText(IDC_OTHER_FOLDER);
        if (!FitsPathSetting(folder)) {
            dx.Fail(IDC_OTHER_FOLDER, "The default folder's name cannot hold a double quote or a line break.");
        } else if (!folder.empty() && !FolderExists(folder)) {
            dx.Fail(IDC_OTHER_FOLDER, "The default folder\n" + folder + "\ndoes not exist.");
        }
    }
    dx.Check(IDC_OTHER_LEAVE_TEMP, values.LeaveTempFiles);
    dx.Check(IDC_OTHER_SAVE_PASSPHRASE, values.SavePassPhrase);
    dx.Check(IDC_OTHER_SAVE_SETTINGS, values.SaveSettingsOnExit);
    int notices = values.ShowNotices != 0 ? 1 : 0;
    dx.Check(IDC_OTHER_SHOW_NOTICES, notices);
    values.ShowNotices = static_cast<uint32_t>(notices);
}

BOOL CSetupPage5::OnInitDialog() {
    // DefaultOnPlain is the position in this list, from 0 for Encrypt to 2 for Clear sign, so the
    // order must not change.
    AddComboItems(IDC_OTHER_ON_PLAIN, {"Encrypt", "Encrypt and sign", "Clear sign"});
    CSetupPage::OnInitDialog();
    if (values.DefHotVirtual != 0) {
        // The control wants the key in the low byte and its own modifier bits in the high byte,
        // and these differ from the ones RegisterHotKey takes: Alt+P is key 0x50 with MOD_ALT, 1,
        // in the record, but 0x0450 here.
        WORD key = MAKEWORD(values.DefHotVirtual & 0xFF, HotKeyControlModifiers(values.DefHotModifiers));
        ::SendDlgItemMessageA(m_hWnd, IDC_OTHER_HOT_KEY, HKM_SETHOTKEY, key, 0);
    }
    bool useFolder = !values.DefaultFolder.empty();
    ::CheckDlgButton(m_hWnd, IDC_OTHER_USE_FOLDER, useFolder ? BST_CHECKED : BST_UNCHECKED);
    SetItemText(IDC_OTHER_FOLDER, values.DefaultFolder);
    EnableFolder(useFolder);
    return TRUE;
}

void CSetupPage5::EnableFolder(bool enable) {
    EnableItem(IDC_OTHER_FOLDER, enable);
    EnableItem(IDC_OTHER_FOLDER_BROWSE, enable);
}

bool CSetupPage5::OnCommand(WORD id, WORD code, HWND control) {
    if (code == BN_CLICKED && id == IDC_OTHER_USE_FOLDER) {
        bool on = IsChecked(IDC_OTHER_USE_FOLDER);
        if (!on) {
            values.DefaultFolder.clear();
            SetItemText(IDC_OTHER_FOLDER, std::string());
        }
        EnableFolder(on);
        return true;
    }
    if (code == BN_CLICKED && id == IDC_OTHER_FOLDER_BROWSE) {
        CDirectoryDialog folder;
        folder.owner = SheetWindow();
        std::string chosen;
        if (folder.Browse(chosen, "Please select the default directory.")) SetItemText(IDC_OTHER_FOLDER, chosen);
        return true;
    }
    return CSetupPage::OnCommand(id, code, control);
}

void CSetupPage5::OnOK() {
    LRESULT key = ::SendDlgItemMessageA(m_hWnd, IDC_OTHER_HOT_KEY, HKM_GETHOTKEY, 0, 0);
    values.DefHotVirtual = LOBYTE(LOWORD(key));
    // Modifiers without a key are dropped, so a DefHotVirtual of 0 is enough to mean no hot key.
    values.DefHotModifiers = values.DefHotVirtual ? SystemHotKeyModifiers(HIBYTE(LOWORD(key))) : 0;
    values.DefaultFolder = GetItemText(IDC_OTHER_FOLDER);
}
