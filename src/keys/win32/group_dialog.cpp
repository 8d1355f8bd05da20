/*
 * Shows the key ring and a group's members in two lists set up alike, and stores the members' key
 * IDs on "OK". OnInitDialog needs name, keyRingPath and the flags set beforehand; it fills the
 * left list from the ring and moves the stored members' rows to the right one. OnOK collects the
 * key IDs from the rows then on the right. It reads the group records afresh, so the change is
 * made to what is stored at that moment and not to a copy from the start.
 */
#include "keys/win32/group_dialog.h"

#include <new>
#include <vector>

#include "keys/group_edit.h"
#include "keys/group_record.h"
#include "keys/win32/group_store.h"
#include "keys/win32/key_errors.h"
#include "pgp/error_codes.h"
#include "resource.h"

CGroupDialog::CGroupDialog(HWND parent) : CDialog(IDD_GROUP, parent) {}

CGroupDialog::~CGroupDialog() {
    // Both lists use this one image list, so it is destroyed here, once.
    if (m_images) ::ImageList_Destroy(m_images);
}

BOOL CGroupDialog::OnInitDialog() {
    label = "Group members: " + name;
    SetItemText(IDC_GROUP_LABEL, label);
    userIds.SubclassDlgItem(m_hWnd, IDC_GROUP_USER_IDS);
    memberList.SubclassDlgItem(m_hWnd, IDC_GROUP_MEMBERS);
    m_images = CreateKeyImageList();
    for (CKeyListCtrl* list : {&userIds, &memberList}) {
        list->SetImageList(m_images);
        list->keyRingPath = keyRingPath;
        list->namesOnly = namesOnly;
        list->primaryOnly = primaryOnly;
        list->dragEnabled = true;
        list->contextMenus = false;
        list->groupsShown = false;
        list->InstallColumns();
    }
    memberList.maxItems = static_cast<int>(kGroupMaxMembers);
    memberList.maxKeyIdText = static_cast<int>(kGroupMembersMax);  // fingerprints take more room
    // Only the left list is loaded from the ring; the right one gets its rows by moves.
    userIds.Reload();

    try {
        members.clear();
        CRegistryKey key;
        if (OpenGroupsKey(key)) {
            std::vector<GroupRecord> records = ReadGroups(key);
            int index = FindGroup(records, name);
            if (index >= 0) members = records[static_cast<size_t>(index)].Members();
        }
        // Members whose key has left the ring have no row: they are dropped here and are
        // not saved again. One pass over the ring finds the first row of every member.
        std::vector<std::string> keyIds = SplitMemberKeyIds(members);
        // -1 marks a member without a row yet, and open counts those, so the pass ends once all
        // are found. For members A, B, A and ring rows B, A, C, rows becomes {1, 0, -1}: each ring
        // row serves one member at most.
        std::vector<int> rows(keyIds.size(), -1);
        size_t open = keyIds.size();
        for (int row = 0; row < userIds.Count() && open > 0; ++row) {
            std::string_view keyId = userIds.Text(row, 1);
            for (size_t m = 0; m < keyIds.size(); ++m) {
                if (rows[m] < 0 && keyIds[m] == keyId) {
                    rows[m] = row;
                    --open;
                    break;
                }
            }
        }
        // A key ID named twice takes the key's next row, as one lookup after another would.
        std::vector<int> found;
        // found follows the order of the stored members, not that of the ring: {1, 0} in the
        // example above.
        for (int row : rows)
            if (row >= 0) found.push_back(row);
        userIds.MoveRowsTo(memberList, found);
    } catch (const std::bad_alloc&) {
        ReportKeyError(ERR_MEMORY);
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

bool CGroupDialog::OnNotify(NMHDR* header, LRESULT& result) {
    return CSubclassWindow::ReflectNotify(header, result);
}

void CGroupDialog::OnOK() {
    try {
        CRegistryKey key;
        if (OpenGroupsKey(key)) {
            std::vector<GroupRecord> records = ReadGroups(key);
            std::vector<std::string> keyIds;
            for (int row = 0; row < memberList.Count(); ++row) {
                std::string keyId = memberList.ItemText(row, 1);
                if (!keyId.empty()) keyIds.push_back(keyId);  // a message row has no key ID
            }
            // Nothing is written when there are no records or SaveGroupMembers returns false; the
            // dialog closes with IDOK either way.
            if (!records.empty() && SaveGroupMembers(records, name, JoinMemberKeyIds(keyIds)))
                WriteGroups(key, records);
        }
    } catch (const std::bad_alloc&) {
        ReportKeyError(ERR_MEMORY);
    }
    EndDialog(IDOK);
}
