// The key ring windows of the main menu on the real PGP 2.6.3 rings: rows and icons, header
// sorting, context menus and the commands they run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/win32/main_dialog.h"
#include "key_windows_support.h"
#include "keys/win32/key_list_ctrl.h"
#include "procedures/procedure_code.h"
#include "resource.h"

using namespace keys_test;

namespace {

// File order of the fixture's public ring, first user IDs only.
const std::vector<std::string> kUserIds = {
    "Heidi Large <heidi@example.org>", "Grace Revoked <grace@example.org>", "Frank Unknown <frank@example.org>",
    "<eve@example.org>",               "Dave Usually <dave@example.org>",  "Carol Always <carol@example.org>",
    "Alice Admin <alice@example.org>", "Bob Second <bob@example.org>"};
// These lists run parallel to kUserIds: index i is the same key in each. Index 2, for instance, is
// Frank: 0x341669D1, "Undefined", 768 bits, icon 1. Change the sample ring and all of them have to
// follow.
const std::vector<std::string> kKeyIds = {"0x25E49B99", "0xA1960445", "0x341669D1", "0x3F6A9CDD",
                                          "0x61538389", "0xF78CC57D", "0x40B7B329", "0x3C875345"};
const std::vector<std::string> kTrust = {"Unknown", "Never",   "Undefined", "Never",
                                         "Usually", "Always",  "Ultimate",  "Ultimate"};
const std::vector<std::string> kSizes = {"2048", "512", "768", "512", "1024", "768", "1024", "512"};
// Icon 0 is a plain public key, 1 a disabled one (Frank), 2 a revoked one (Grace). The tests below
// also meet 3 for a secret key and 4 for a group.
const std::vector<int> kImages = {0, 2, 1, 0, 0, 0, 0, 0};

// Takes the list by value, so the shared constants stay as they are. Used to add the group row's
// empty cell to the eight keys.
std::vector<std::string> Plus(std::vector<std::string> v, const std::string& s) {
    v.push_back(s);
    return v;
}

// The fields hold the latest command, while calls counts them all. A code of 0 means that nothing
// has run since SetUp.
struct ProcedureCall {
    int code = 0;
    std::string userIds;
    bool parentVisible = true;
    int calls = 0;
};
// Global because RecordProcedure is a free function without a fixture to write to. The window's
// thread fills it while the driver waits in SendMessage, so the driver reads it after the command
// is done.
ProcedureCall g_call;

// Stands in for the engine: notes the command and runs nothing, so the ring files stay unchanged.
// Visibility has to be noted during the call, since the window may be shown again before the
// driver can look.
bool RecordProcedure(int code, const std::string& userIds, HWND parent) {
    g_call.code = code;
    g_call.userIds = userIds;
    g_call.parentVisible = ::IsWindowVisible(parent) != FALSE;
    ++g_call.calls;
    return false;  // as the engine does for a code it does not run
}

// Shows the real key ring window over the sample rings, with the hook taking the place of the
// engine. In each test the Driver comes first, because ShowKeyRingWindow blocks the test thread
// until the dialog closes; the driver thread waits for the dialog, checks it and closes it as its
// last act.
class KeyRingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        InitControls();
        pubring = SampleRing("pubring.pgp");
        secring = SampleRing("secring.pgp");
        // The groups live in the user's registry and outlast a test, so they are deleted before
        // and after. A test that wants a group stores it before the window opens.
        DeleteGroupsValue();
        main.Pubring = pubring;
        main.Secring = secring;
        main.ReadOnlyNames = 0;
        // One row for each key, whatever further user IDs it has; the row numbers in these tests
        // rest on that.
        main.PrimaryUserIdsOnly = 1;
        g_call = ProcedureCall();
        CKeyListCtrl::procedureHook = &RecordProcedure;
    }
    void TearDown() override {
        // The hook is static and would otherwise stay in force for later tests in the same
        // process.
        CKeyListCtrl::procedureHook = nullptr;
        DeleteGroupsValue();
    }

    std::string pubring, secring;
    CMainDialog main;  // never created: only its settings and operations are used
};

TEST_F(KeyRingWindow, PublicRingShowsTheRowsIconsAndGroups) {
    StoreGroups({Group("Team", "0x40B7B329 0x3C875345")});
    Driver driver([&] {
        HWND dialog = WaitForDialog("Public key ring");
        ASSERT_NE(dialog, nullptr);
        HWND list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);
        // Eight keys and then the group, which comes after the keys in the unsorted list.
        EXPECT_EQ(RowCount(list), 9);
        // A group has no key ID, so its cell is empty.
        EXPECT_EQ(ColumnTexts(list, 1), Plus(kKeyIds, ""));
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(CellText(list, i, 0), kUserIds[size_t(i)]);
            EXPECT_EQ(CellText(list, i, 2), kTrust[size_t(i)]);
            EXPECT_EQ(CellText(list, i, 3), kSizes[size_t(i)]);
            EXPECT_EQ(RowImage(list, i), kImages[size_t(i)]) << "row " << i;
        }
        EXPECT_EQ(CellText(list, 8, 0), "Team");
        EXPECT_EQ(RowImage(list, 8), 4);

        // Columns, single selection, and the "Done" form.
        HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
        // User ID, key ID, trust and size, in that order.
        EXPECT_EQ(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 4);
        EXPECT_EQ(::SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 80);
        EXPECT_EQ(::SendMessageA(list, LVM_GETCOLUMNWIDTH, 2, 0), 65);
        EXPECT_EQ(::SendMessageA(list, LVM_GETCOLUMNWIDTH, 3, 0), 55);
        RECT lr;
        ::GetWindowRect(list, &lr);
        // The first column takes what is left: the window's width less both edges, less the
        // SM_CXHTHUMB metric, less 200 for the others (80 + 65 + 55). A list 500 wide with edges
        // of 2 and a metric of 17 would give 500 - 4 - 17 - 200 = 279.
        EXPECT_EQ(::SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0),
                  (lr.right - lr.left) - 2 * ::GetSystemMetrics(SM_CXEDGE) - ::GetSystemMetrics(SM_CXHTHUMB) - 200);
        EXPECT_NE(::GetWindowLongA(list, GWL_STYLE) & LVS_SINGLESEL, 0);
        char done[32] = {};
        ::GetDlgItemTextA(dialog, IDCANCEL, done, sizeof done);
        // The dialog is shared with the choice of a user ID. As a mere viewer it keeps one visible
        // button, Cancel under another name, and hides OK and the conventional box.
        EXPECT_STREQ(done, "Done");
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, IDOK)));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, IDC_CONVENTIONAL)));
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // Returns once the driver has posted IDCANCEL. It is posted and not sent, so the driver does
    // not wait on a dialog that is being taken down.
    main.ShowKeyRingWindow(true);
}

TEST_F(KeyRingWindow, HeaderClicksSortAndRowsKeepTheirIcons) {
    // A group without members is enough here: what matters is a row with no key ID, trust or size.
    StoreGroups({Group("Team", "")});
    Driver driver([&] {
        HWND dialog = WaitForDialog("Public key ring");
        ASSERT_NE(dialog, nullptr);
        HWND list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);

        ClickHeader(list, 0);  // first click: Z to A
        // Eve's user ID has no name and starts with "<", which sorts before the letters, so it
        // comes last from Z to A and first from A to Z.
        EXPECT_EQ(ColumnTexts(list, 0),
                  (std::vector<std::string>{"Team", "Heidi Large <heidi@example.org>",
                                            "Grace Revoked <grace@example.org>", "Frank Unknown <frank@example.org>",
                                            "Dave Usually <dave@example.org>", "Carol Always <carol@example.org>",
                                            "Bob Second <bob@example.org>", "Alice Admin <alice@example.org>",
                                            "<eve@example.org>"}));
        ClickHeader(list, 0);  // second: A to Z
        EXPECT_EQ(CellText(list, 0, 0), "<eve@example.org>");
        EXPECT_EQ(CellText(list, 8, 0), "Team");
        // Every row moved whole: the revoked key keeps its icon and key ID.
        for (int i = 0; i < RowCount(list); ++i) {
            // Looked up by text, since the row number changes with the sort. Grace's icon differs
            // from that of most keys, so an icon left behind on its old row would show.
            if (CellText(list, i, 0) == kUserIds[1]) {
                EXPECT_EQ(RowImage(list, i), 2);
                EXPECT_EQ(CellText(list, i, 1), "0xA1960445");
            }
            if (CellText(list, i, 0) == "Team") {
                EXPECT_EQ(RowImage(list, i), 4);
            }
        }

        ClickHeader(list, 2);  // first click on "Trust": highest first, then the rest
        std::vector<std::string> trust = ColumnTexts(list, 2);
        // The first seven places are fixed by rank. The last two, the group's empty cell and
        // "Undefined", may come in either order, so they are sorted before they are compared.
        EXPECT_EQ(std::vector<std::string>(trust.begin(), trust.begin() + 7),
                  (std::vector<std::string>{"Ultimate", "Ultimate", "Always", "Usually", "Unknown", "Never", "Never"}));
        std::vector<std::string> rest(trust.begin() + 7, trust.end());
        std::sort(rest.begin(), rest.end());
        EXPECT_EQ(rest, (std::vector<std::string>{"", "Undefined"}));

        ClickHeader(list, 3);  // first click on "Size": largest first
        // Sorted as numbers: as text, "768" would stand before "2048". The group's empty size goes
        // last.
        EXPECT_EQ(ColumnTexts(list, 3),
                  (std::vector<std::string>{"2048", "1024", "1024", "768", "768", "512", "512", "512", ""}));

        // A selected row keeps its selection through a sort.
        int alice = -1;
        for (int i = 0; i < RowCount(list); ++i)
            if (CellText(list, i, 1) == "0x40B7B329") alice = i;
        // The selection has to travel with Alice's key and not stay on the row number. The loop
        // after the sort checks both sides: her row is selected and no other is.
        SelectRows(list, {alice});
        ClickHeader(list, 0);
        for (int i = 0; i < RowCount(list); ++i) EXPECT_EQ(RowSelected(list, i), CellText(list, i, 1) == "0x40B7B329");
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    main.ShowKeyRingWindow(true);
}

TEST_F(KeyRingWindow, ContextMenusGreyByRowAndCommandsRunThenReload) {
    StoreGroups({Group("Team", "")});
    Driver driver([&] {
        HWND dialog = WaitForDialog("Public key ring");
        ASSERT_NE(dialog, nullptr);
        HWND list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);

        // The revoked key: the four items that make no sense are greyed.
        HMENU menu = RightClickForMenu(list, RowPoint(list, 1));
        ASSERT_NE(menu, nullptr);
        // MenuIds leaves out separators, so this is the order of the commands alone. The last two,
        // for a new key and a new group, are found on the menus of keys, groups and the empty area
        // alike.
        EXPECT_EQ(MenuIds(menu), (std::vector<UINT>{ID_KEY_ENABLE, ID_KEY_DISABLE, ID_KEY_EXTRACT, ID_KEY_REMOVE,
                                                    ID_KEY_SIGN, ID_KEY_EDIT_TRUST, ID_KEY_FINGERPRINT,
                                                    ID_KEY_SIGNATURES, ID_KEY_NEW, ID_GROUP_NEW}));
        for (UINT id : {ID_KEY_ENABLE, ID_KEY_DISABLE, ID_KEY_SIGN, ID_KEY_EDIT_TRUST}) EXPECT_TRUE(Greyed(menu, id)) << id;
        for (UINT id : {ID_KEY_EXTRACT, ID_KEY_REMOVE, ID_KEY_FINGERPRINT, ID_KEY_SIGNATURES, ID_KEY_NEW, ID_GROUP_NEW})
            EXPECT_FALSE(Greyed(menu, id)) << id;
        // The menu has to be gone before the next right click, because RightClickForMenu takes the
        // first menu window it finds, and that could be the old one.
        CloseMenu();

        // A plain public key greys only "Enable"; the disabled one only "Disable".
        menu = RightClickForMenu(list, RowPoint(list, 0));
        // Row 0 in file order is Heidi, a plain key; row 2 below is Frank, the disabled one.
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(Greyed(menu, ID_KEY_ENABLE));
        EXPECT_FALSE(Greyed(menu, ID_KEY_DISABLE));
        CloseMenu();
        menu = RightClickForMenu(list, RowPoint(list, 2));
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(Greyed(menu, ID_KEY_ENABLE));
        EXPECT_TRUE(Greyed(menu, ID_KEY_DISABLE));
        CloseMenu();

        // The group row, and the empty area below the rows.
        menu = RightClickForMenu(list, RowPoint(list, 8));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuIds(menu), (std::vector<UINT>{ID_GROUP_EDIT, ID_GROUP_DELETE, ID_KEY_NEW, ID_GROUP_NEW}));
        CloseMenu();
        RECT client;
        ::GetClientRect(list, &client);
        // Four pixels above the lower edge, where the nine rows do not reach.
        menu = RightClickForMenu(list, POINT{client.right / 2, client.bottom - 4});
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuIds(menu), (std::vector<UINT>{ID_KEY_NEW, ID_GROUP_NEW}));
        EXPECT_FALSE(Greyed(menu, ID_GROUP_NEW));
        CloseMenu();

        // Sorted, then "Remove" on Grace's row: the quoted key ID of the menu's row goes to
        // the engine with the window hidden; afterwards the ring is read again in file order.
        ClickHeader(list, 0);
        // Grace is row 1 in the file, but the sort has moved her, so she is searched for by key
        // ID.
        int grace = -1;
        for (int i = 0; i < RowCount(list); ++i)
            if (CellText(list, i, 1) == "0xA1960445") grace = i;
        ASSERT_GE(grace, 0);
        menu = RightClickForMenu(list, RowPoint(list, grace));
        ASSERT_NE(menu, nullptr);
        CloseMenu();
        ::SendMessageA(list, WM_COMMAND, ID_KEY_REMOVE, 0);
        // SendMessage returned after the command was handled, so the record is complete. The
        // command went to the row of the last right click, although its menu was already closed.
        EXPECT_EQ(g_call.calls, 1);
        EXPECT_EQ(g_call.code, PROC_KEY_REMOVE);
        EXPECT_EQ(g_call.userIds, "\"0xA1960445\"");
        EXPECT_FALSE(g_call.parentVisible);
        EXPECT_TRUE(::IsWindowVisible(dialog));
        // The recorder removed nothing, so all eight keys are back, now in file order: reading the
        // ring again dropped the sort.
        EXPECT_EQ(ColumnTexts(list, 1), Plus(kKeyIds, ""));
        EXPECT_EQ(CellText(list, 8, 0), "Team");

        // "Extract" leaves the window shown and the rows as they are.
        ClickHeader(list, 0);
        menu = RightClickForMenu(list, RowPoint(list, 0));
        CloseMenu();
        // Read from the list, because the sort decides which row is on top.
        std::string first = CellText(list, 0, 1);
        ::SendMessageA(list, WM_COMMAND, ID_KEY_EXTRACT, 0);
        EXPECT_EQ(g_call.code, PROC_KEY_EXTRACT);
        EXPECT_EQ(g_call.userIds, "\"" + first + "\"");
        EXPECT_TRUE(g_call.parentVisible);
        // Had the ring been read again, Heidi's 0x25E49B99 would be on top as in the file.
        EXPECT_EQ(CellText(list, 0, 1), first);

        // "New key..." from the empty area: a pair of quotes, window hidden during the run.
        menu = RightClickForMenu(list, POINT{client.right / 2, client.bottom - 4});
        CloseMenu();
        ::SendMessageA(list, WM_COMMAND, ID_KEY_NEW, 0);
        EXPECT_EQ(g_call.code, PROC_KEY_GENERATE);
        // The engine gets its user ID in quotes even when there is none to give.
        EXPECT_EQ(g_call.userIds, "\"\"");
        EXPECT_FALSE(g_call.parentVisible);
        // Key commands need a row: from the empty area they do nothing.
        int calls = g_call.calls;
        ::SendMessageA(list, WM_COMMAND, ID_KEY_SIGN, 0);
        // The count is compared and not the code, which would still show the command before.
        EXPECT_EQ(g_call.calls, calls);
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    main.ShowKeyRingWindow(true);
}

TEST_F(KeyRingWindow, PrivateRingIsSingleSelectionWithoutGroupsAndEnterCloses) {
    // Stored on purpose: the exact two rows below show that the private ring leaves groups out.
    StoreGroups({Group("Team", "")});
    Driver driver([&] {
        HWND dialog = WaitForDialog("Private key ring");
        ASSERT_NE(dialog, nullptr);
        HWND list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);
        EXPECT_EQ(ColumnTexts(list, 0),
                  (std::vector<std::string>{"Alice Admin <alice@example.org>", "Bob Second <bob@example.org>"}));
        // Trust is a matter of public keys, so the column has a filler here.
        EXPECT_EQ(ColumnTexts(list, 2), (std::vector<std::string>{"n/a", "n/a"}));
        EXPECT_EQ(RowImage(list, 0), 3);
        EXPECT_NE(::GetWindowLongA(list, GWL_STYLE) & LVS_SINGLESEL, 0);
        HMENU menu = RightClickForMenu(list, RowPoint(list, 1));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuIds(menu), (std::vector<UINT>{ID_KEY_REVOKE, ID_KEY_REMOVE, ID_KEY_EDIT, ID_KEY_NEW}));
        CloseMenu();
        // A point below the two rows, so the click lands on the empty area and replaces row 1 as
        // the menu's row.
        menu = RightClickForMenu(list, POINT{20, 150});
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(Greyed(menu, ID_GROUP_NEW));  // this list shows no groups
        CloseMenu();
        ::SendMessageA(list, WM_COMMAND, ID_KEY_REVOKE, 0);
        // Still the 0 from SetUp, as no command was sent earlier in this test.
        EXPECT_EQ(g_call.code, 0);  // the menu's row is the empty area now: nothing runs
        ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);  // Enter
        // The OK button is hidden in this form, but Enter still sends IDOK, and that must close
        // the window as "Done" does.
        EXPECT_TRUE(WaitGone(dialog));
    });
    main.ShowKeyRingWindow(false);
}

TEST_F(KeyRingWindow, UnreadableRingShowsTheMessageRow) {
    // Set before the window opens, as the ring is read when it is shown. No group is stored, so
    // the message is the single row.
    main.Pubring = TempFolder() + "\\no such ring.pgp";
    Driver driver([&] {
        HWND dialog = WaitForDialog("Public key ring");
        ASSERT_NE(dialog, nullptr);
        HWND list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);
        // An assertion and not an expectation, since the lines after it read row 0.
        ASSERT_EQ(RowCount(list), 1);
        EXPECT_EQ(CellText(list, 0, 0), "Couldn't open keyring.");
        // The same icon as a revoked key, which is why the menu below is greyed in the same way.
        EXPECT_EQ(RowImage(list, 0), 2);
        // Its menu is the revoked key's; a command passes an empty pair of quotes.
        HMENU menu = RightClickForMenu(list, RowPoint(list, 0));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(Greyed(menu, ID_KEY_SIGN));
        CloseMenu();
        ::SendMessageA(list, WM_COMMAND, ID_KEY_FINGERPRINT, 0);
        EXPECT_EQ(g_call.code, PROC_KEY_FINGERPRINT);
        // The message row has no key ID, so nothing stands between the quotes. The command still
        // goes out, unlike one from the empty area.
        EXPECT_EQ(g_call.userIds, "\"\"");
        EXPECT_TRUE(::IsWindowVisible(dialog));
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    main.ShowKeyRingWindow(true);
}

}  // namespace
