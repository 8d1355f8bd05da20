// The group commands of the key list's context menus: "New group...", "Edit group..." and
// "Delete group".
#include <cstdio>
#include <new>
#include <vector>

#include "app/win32/text_input_dialog.h"
#include "keys/group_edit.h"
#include "keys/win32/group_dialog.h"
#include "keys/win32/group_store.h"
#include "keys/win32/key_errors.h"
#include "keys/win32/key_list_ctrl.h"
#include "pgp/error_codes.h"
#include "resource.h"

void CKeyListCtrl::NewGroup() {
    CTextInputDialog input(ParentWindow());
    input.caption = "New group";
    input.label = "Type in the name of the group.";
    input.SetHelpId(IDD_GROUP);
    if (input.DoModal() != IDOK) return;
    std::string name = GroupNameForStorage(input.text);

    bool added = false, edit = false;
    try {
        CRegistryKey key;
        if (!OpenGroupsKey(key)) return;
        std::vector<GroupRecord> records = ReadGroups(key);
        size_t matches = AddGroupUnlessPresent(records, name);
        if (matches > 0) {
            // The names differ in letter case at most: one group, so offer to edit it.
            std::vector<char> text(input.text.size() + 64);
            std::snprintf(text.data(), text.size(), "Group \"%s\" already exist.\nWould you like to edit it?",
                          input.text.c_str());
            for (size_t i = 0; i < matches; ++i)
                edit = ::MessageBoxA(ParentWindow(), text.data(), "Corvane",
                                     MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES;
        } else {
            // Only a group that really reached the registry gets a row.
            added = WriteGroups(key, records);
        }
    } catch (const std::bad_alloc&) {
        ReportKeyError(ERR_MEMORY);
        return;
    }
    if (added) {
        KeyListRow row;
        row.texts[0] = name;
        row.image = static_cast<int>(KeyKind::Group);
        AppendRow(row);
    }
    if (added || edit) OpenGroupEditor(name);
}

void CKeyListCtrl::EditGroup() {
    if (menuRow < 0 || menuRow >= Count()) return;
    OpenGroupEditor(ItemText(menuRow, 0).substr(0, kGroupNameMax));
}

void CKeyListCtrl::OpenGroupEditor(const std::string& name) {
    CGroupDialog editor(ParentWindow());
    editor.name = name;
    editor.keyRingPath = keyRingPath;
    editor.namesOnly = namesOnly;
    editor.primaryOnly = primaryOnly;
    editor.DoModal();
}

void CKeyListCtrl::DeleteGroup() {
    if (menuRow < 0 || menuRow >= Count()) return;
    std::string name = ItemText(menuRow, 0).substr(0, kGroupNameMax);
    try {
        CRegistryKey key;
        if (OpenGroupsKey(key)) {
            std::vector<GroupRecord> records = ReadGroups(key);
            // Only groups of this name go; a value that holds only other groups is kept.
            if (RemoveGroup(records, name) > 0) {
                if (records.empty())
                    key.DeleteValue(kGroupsValueName);
                else
                    WriteGroups(key, records);
            }
        }
    } catch (const std::bad_alloc&) {
        ReportKeyError(ERR_MEMORY);
        return;
    }
    DeleteRow(menuRow);
    menuRow = -1;
}
