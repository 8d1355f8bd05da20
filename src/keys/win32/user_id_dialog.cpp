/*
 * Lets the user choose keys and groups from a key ring list and turns the selected rows into one
 * result string, or serves as a plain key ring window when doneMode is set. The caller sets the
 * options before DoModal; OnInitDialog copies them to the list, fills it, and puts an explanation
 * in its place when there is no ring file to read. Layout runs at the start and again through the
 * sizing helper. OnOK checks the choice and closes the dialog only when it has something to
 * return.
 */
#include "keys/win32/user_id_dialog.h"

#include <new>
#include <vector>

#include "keys/user_id_selection.h"
#include "keys/win32/group_store.h"
#include "keys/win32/key_errors.h"
#include "pgp/error_codes.h"
#include "pgp/win32/batch_refusal.h"
#include "pgp/win32/error_reporter.h"
#include "resource.h"
#include "ui/control_layout.h"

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
    // At its remembered size before the columns are made: the user IDs get the room.
    m_sizing.Begin(m_hWnd, rememberedSize);
    Layout();
    // The list gets its options before Reload, which reads the ring by them.
    list.groupsShown = groups;
    list.keyRingPath = keyRingPath;
    list.namesOnly = namesOnly;
    list.primaryOnly = primaryOnly;
    list.InstallColumns();
    RECT listRect = {};
    ::GetClientRect(list.Handle(), &listRect);
    // The room taken by all columns but the first: a client width of 400 with a first column of
    // 220 gives 180. It is measured before Reload can bring in the "Kind" column, whose width
    // Layout subtracts separately.
    m_fixedColumnsWidth = static_cast<int>(listRect.right) - ListView_GetColumnWidth(list.Handle(), 0);
    list.Reload();
    if (groups) list.AddGroups();
    SayWhenTheRingCannotBeListed();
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
        // Conventional encryption needs no key, so the list is disabled while the box is checked.
        conventional = ::IsDlgButtonChecked(m_hWnd, IDC_CONVENTIONAL) == BST_CHECKED;
        ::EnableWindow(list.Handle(), conventional ? FALSE : TRUE);
        return true;
    }
    return CDialog::OnCommand(id, code, control);
}

// In words, in place of a list whose only row would be the reader's message.
void CUserIdDialog::SayWhenTheRingCannotBeListed() {
    const char* which = publicRing ? "public" : "private";
    if (keyRingPath.empty()) {
        // No PGP folder (its browser was cancelled at the first start): the reader's "Couldn't open
        // keyring." would stand in the list as if it were a key.
        ShowInPlaceOfTheList(std::string("There is no ") + which +
                             " key ring to list: Corvane does not know where PGP is.\n\n"
                             "Choose the folder that holds pgp.exe in Options... (the taskbar icon's menu), page "
                             "\"PGP\", \"Path to PGP\", Browse...");
        return;
    }
    DWORD attributes = ::GetFileAttributesA(keyRingPath.c_str());
    // A path that has attributes yet gets past the next test can only be a folder, so it is given
    // ERROR_DIRECTORY. For a failed call the system's own error must be read at once, before
    // another call changes it.
    DWORD error = attributes == INVALID_FILE_ATTRIBUTES ? ::GetLastError() : ERROR_DIRECTORY;
    // An ordinary file ends the check here, even an unreadable or damaged one; the list then keeps
    // whatever Reload put into it.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    std::string message;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        message = std::string("There is no ") + which + " key ring yet:\n" + keyRingPath + " does not exist.\n\n" +
                  (publicRing ? "Add someone's public key (Key management, Add public key...) or make your own "
                                "key (Generate a new key...) first."
                              : "Make your own key first (Key management, Generate a new key...).");
    } else {
        // Something is there, but no file Corvane can read; a system text for a folder or a pipe
        // would say nothing to the user.
        std::string reason = error == ERROR_DIRECTORY || error == ERROR_INVALID_PARAMETER
                                 ? "It is there, but it is not a file (a folder, a pipe or a device)."
                                 : SystemErrorText(error);
        message = std::string("The ") + which + " key ring cannot be read:\n" + keyRingPath + "\n" + reason +
                  "\n\nPut a key ring file in its place, or name another key ring in the options.";
    }
    ShowInPlaceOfTheList(message);
}

void CUserIdDialog::ShowInPlaceOfTheList(const std::string& words) {
    SetItemText(IDC_USER_ID_NO_RING, words);
    ::ShowWindow(list.Handle(), SW_HIDE);
    ::EnableWindow(list.Handle(), FALSE);
    ::ShowWindow(Item(IDC_USER_ID_NO_RING), SW_SHOW);
}

void CUserIdDialog::Layout() {
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    // The RECT only carries four sizes through MapDialogRect, which scales left and right by the
    // dialog font's width and top and bottom by its height. The order of the numbers therefore
    // matters.
    RECT units = {7, 15, 54, 6};  // margin, button height, button width, gap
    ::MapDialogRect(m_hWnd, &units);
    int margin = units.left, buttonH = units.top, buttonW = units.right, gap = units.bottom;
    int width = client.right, height = client.bottom;
    int buttonsY = height - margin - buttonH;
    // With a margin of 11, buttons 24 high and a gap of 10 in a client 300 high, the buttons start
    // at 265 and the list is 244 high.
    int listH = buttonsY - gap - margin;
    MoveControl(list.Handle(), margin, margin, width - 2 * margin, listH);
    MoveControl(Item(IDC_USER_ID_NO_RING), margin, margin, width - 2 * margin, listH);
    MoveControl(Item(IDCANCEL), width - margin - buttonW, buttonsY, buttonW, buttonH);
    MoveControl(Item(IDOK), width - margin - 2 * buttonW - gap, buttonsY, buttonW, buttonH);
    RECT box = {};
    ::GetWindowRect(Item(IDC_CONVENTIONAL), &box);
    int boxH = box.bottom - box.top;
    // The check box keeps its own size and is centred on the button row: 16 high beside buttons of
    // 24, it sits 4 lower.
    MoveControl(Item(IDC_CONVENTIONAL), margin, buttonsY + (buttonH - boxH) / 2, box.right - box.left, boxH);
    if (m_fixedColumnsWidth > 0) {
        // The user ID column takes what the window gained or lost.
        RECT inner = {};
        ::GetClientRect(list.Handle(), &inner);
        // With 180 for the fixed columns, a list 500 wide gives the user IDs 320, or 265 while the
        // 55 wide "Kind" column is shown. At 60 or less the column keeps its old width.
        int first = static_cast<int>(inner.right) - m_fixedColumnsWidth - list.KindColumnWidth();
        if (first > 60) ListView_SetColumnWidth(list.Handle(), 0, first);
    }
}

bool CUserIdDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    (void)wp;
    if (!m_sizing.OnMessage(m_hWnd, msg, lp, [this] { Layout(); })) return false;
    result = 0;
    return true;
}

bool CUserIdDialog::OnNotify(NMHDR* header, LRESULT& result) {
    // The list view sends its notifications to this dialog. They go back to the list object, which
    // supplies the row texts in answer to them; without this the virtual list would have nothing
    // to show.
    return CSubclassWindow::ReflectNotify(header, result);
}

// The dialog hides before the choice is checked, so each path that refuses it must show the dialog
// again before returning.
void CUserIdDialog::OnOK() {
    if (doneMode) {
        // The key ring window has nothing to return: Enter closes it like "Done".
        EndDialog(IDCANCEL);
        return;
    }
    Show(SW_HIDE);
    // A box that was not offered counts as unchecked, whatever the caller left in conventional.
    // When it is checked, the dialog closes without touching result.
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
            // A group name is cut at 255 characters and a key's user ID at 1023, so a text of 300
            // is shortened only for a group.
            row.userId = list.ItemText(i, 0).substr(0, row.image == int(KeyKind::Group) ? 255 : 1023);
            row.keyId = list.ItemText(i, 1).substr(0, 1023);
            anyGroup = anyGroup || row.image == int(KeyKind::Group);
            rows.push_back(row);
        }
        std::vector<GroupRecord> stored;
        // The registry is read only when a group was selected; plain keys need no member lists.
        if (anyGroup) {
            CRegistryKey key;
            if (OpenGroupsKey(key)) stored = ReadGroups(key);
        }
        if (recipients) {
            // A group's members are looked up among the expired keys of the list only.
            std::vector<SelectedKeyRow> expiredKeys;
            // With no group selected the loop ends at once, which spares a walk through a long
            // ring. The selected rows carry their own icon and need no lookup here.
            for (int i = 0; anyGroup && i < list.Count(); ++i) {
                if (list.ItemImage(i) != int(KeyKind::Expired)) continue;
                expiredKeys.push_back({int(KeyKind::Expired), list.ItemText(i, 0).substr(0, 255), list.ItemText(i, 1)});
            }
            std::string refusal = ExpiredRecipientsMessage(rows, stored, expiredKeys);
            if (!refusal.empty()) {
                ShowStopMessage(m_hWnd, refusal);
                Show(SW_SHOW);
                return;
            }
        }
        // Reached only after the check for expired recipients, so a refused choice leaves result
        // as it was.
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
