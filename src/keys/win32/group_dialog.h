// The group editor: the key ring's user IDs on the left, the group's members on the right;
// rows are dragged between the two. "OK" stores the members' key IDs in the group's record.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "keys/win32/key_list_ctrl.h"
#include "ui/dialog.h"

class CGroupDialog : public CDialog {
public:
    explicit CGroupDialog(HWND parent = nullptr);
    ~CGroupDialog() override;

    std::string name;
    std::string members;      // as loaded from the stored record
    std::string keyRingPath;
    bool namesOnly = false;
    bool primaryOnly = true;
    std::string label;

    CKeyListCtrl userIds;     // list 1134
    CKeyListCtrl memberList;  // list 1132

protected:
    BOOL OnInitDialog() override;
    bool OnNotify(NMHDR* header, LRESULT& result) override;
    void OnOK() override;

private:
    HIMAGELIST m_images = nullptr;
};
