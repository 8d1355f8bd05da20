#include "keys/win32/user_id_dialog.h"

#include <new>
#include <vector>

#include "keys/user_id_selection.h"
#include "keys/win32/group_store.h"
#include "keys/win32/key_errors.h"
#include "pgp/error_codes.h"
#include "resource.h"

CUserIdDialog::CUserIdDialog(HWND parent) : CDialog(IDD_USER_ID, parent) {}

CUserIdDialog::~CUserIdDialog() {
    if (m_images) ::ImageList_Destroy(m_images);
}

BOOL CUserIdDialog::OnInitDialog() {
    list.SubclassDlgItem(m_hWnd, IDC_USER_ID_LIST);
    m_images = CreateKeyImageList();
    list.SetImageList(m_images);
    if (!multiple) list.SetStyle(LVS_SINGLESEL, true);
    if (!caption.empty()) SetText(caption);
    list.groupsShown = groups;
    list.keyRingPath = keyRingPath;
    list.namesOnly = namesOnly;
    list.primaryOnly = primaryOnly;
    list.InstallColumns();
    list.Reload();
    if (groups) list.AddGroups();
    ::CheckDlgButton(m_hWnd, IDC_CONVENTIONAL, conventional ? BST_CHECKED : BST_UNCHECKED);
    if (!offerConventional) ::ShowWindow(Item(IDC_CONVENTIONAL), SW_HIDE);
    if (doneMode) {
        SetItemText(IDCANCEL, "Done");
        ::ShowWindow(Item(IDOK), SW_HIDE);
    }
    return TRUE;
}

bool CUserIdDialog::OnCommand(WORD id, WORD code, HWND control) {
    if (id == IDC_CONVENTIONAL && code == BN_CLICKED) {
        conventional = ::IsDlgButtonChecked(m_hWnd, IDC_CONVENTIONAL) == BST_CHECKED;
        ::EnableWindow(list.Handle(), conventional ? FALSE : TRUE);
        return true;
    }
    return CDialog::OnCommand(id, code, control);
}

bool CUserIdDialog::OnNotify(NMHDR* header, LRESULT& result) {
    return CSubclassWindow::ReflectNotify(header, result);
}

void CUserIdDialog::OnOK() {
    if (doneMode) {
        // The key ring window has nothing to return: Enter closes it like "Done".
        EndDialog(IDCANCEL);
        return;
    }
    Show(SW_HIDE);
    conventional = offerConventional && ::IsDlgButtonChecked(m_hWnd, IDC_CONVENTIONAL) == BST_CHECKED;
    if (conventional) {
        EndDialog(IDOK);
        return;
    }
    std::vector<int> selected = list.SelectedRows();
    if (selected.empty()) {
        ReportKeyError(ERR_NO_USER_ID);
        Show(SW_SHOW);
        return;
    }
    try {
        std::vector<SelectedKeyRow> rows;
        bool anyGroup = false;
        for (int i : selected) {
            SelectedKeyRow row;
            row.image = list.ItemImage(i);
            row.userId = list.ItemText(i, 0).substr(0, row.image == int(KeyKind::Group) ? 255 : 1023);
            row.keyId = list.ItemText(i, 1).substr(0, 1023);
            anyGroup = anyGroup || row.image == int(KeyKind::Group);
            rows.push_back(row);
        }
        std::vector<GroupRecord> stored;
        if (anyGroup) {
            CRegistryKey key;
            if (OpenGroupsKey(key)) stored = ReadGroups(key);
        }
        result = BuildUserIdResult(rows, useKeyIds, stored);
    } catch (const std::bad_alloc&) {
        ReportKeyError(ERR_MEMORY);
        Show(SW_SHOW);
        return;
    }
    // Only groups without members were chosen: nobody to encrypt to.
    if (result.empty()) {
        ReportKeyError(ERR_NO_USER_ID);
        Show(SW_SHOW);
        return;
    }
    EndDialog(IDOK);
}
