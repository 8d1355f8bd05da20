// The pop-up with the full text of a key list row, and the reading settings reaching the list.
#include <gtest/gtest.h>

#include <string>

#include "app/win32/main_dialog.h"
#include "key_windows_support.h"
#include "keys/win32/user_id_dialog.h"
#include "resource.h"

using namespace keys_test;

namespace {

// Null while there is no pop-up, which is what the waits below poll for.
HWND VisibleTip() { return FindOwnWindow("CorvaneKeyTip", nullptr); }

TEST(KeyListTip, OnlyRowsCutOffByTheColumnShowThePopup) {
    InitControls();
    std::string ring = TempFolder() + "\\tip_ring.pgp";
    // One user ID that fits the column and one that cannot, with 60 extra characters to make sure.
    // They become rows 0 and 1.
    std::string bytes = RingOfKeys(1, "Al ", 0x20000000) +
                        RingOfKeys(1, "Someone with a name far too long for the user ID column of the list " +
                                          std::string(60, 'x') + " ", 0x20000001);
    ASSERT_TRUE(WriteFileBytes(ring, bytes));
    CUserIdDialog dialog(nullptr);
    dialog.keyRingPath = ring;
    dialog.groups = false;
    dialog.caption = "Tip test";
    // DoModal blocks this thread, so the driver has to exist before it is called. It does its
    // checks from outside and closes the dialog at the end.
    Driver driver([&] {
        HWND window = WaitForDialog("Tip test");
        ASSERT_NE(window, nullptr);
        HWND list = ::GetDlgItem(window, IDC_USER_ID_LIST);
        ASSERT_EQ(RowCount(list), 2);
        PointAt(list, RowPoint(list, 1));
        HWND tip = nullptr;
        // The pop-up does not come at once, so the test polls for up to three seconds.
        ASSERT_TRUE(WaitUntil([&] { return (tip = VisibleTip()) != nullptr; }, 3000)) << "no pop-up on the long row";
        RECT tipRect, label = {};
        ::GetWindowRect(tip, &tipRect);
        // LVM_GETITEMRECT reads from left which part of the row is wanted, then overwrites the
        // whole rectangle with the answer.
        label.left = LVIR_LABEL;
        ::SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label));
        EXPECT_GT(tipRect.right - tipRect.left, label.right - label.left);

        PointAt(list, RowPoint(list, 0));  // the whole text fits: no pop-up
        EXPECT_TRUE(WaitUntil([] { return VisibleTip() == nullptr; }, 3000));
        // Brings the pop-up back, so that its disappearance below the rows is a real change.
        PointAt(list, RowPoint(list, 1));
        EXPECT_TRUE(WaitUntil([] { return VisibleTip() != nullptr; }, 3000));
        RECT client;
        ::GetClientRect(list, &client);
        PointAt(list, POINT{client.right / 2, client.bottom - 3});  // below the rows
        EXPECT_TRUE(WaitUntil([] { return VisibleTip() == nullptr; }, 3000));
        ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Both settings are given to the main dialog and checked in the key ring window it opens. Ten rows
// come from eight keys, as one key shows its three user IDs.
TEST(KeyListSettings, AllUserIdsAndNamesOnlyReachTheList) {
    InitControls();
    std::string pubring = SampleRing("pubring.pgp");
    // Stored groups would add rows of their own to the list and upset the exact comparison.
    DeleteGroupsValue();
    CMainDialog main;
    main.Pubring = pubring;
    main.PrimaryUserIdsOnly = 0;
    // Cuts the address off a user ID that has a name, while one that is only an address stays
    // whole.
    main.ReadOnlyNames = 1;
    Driver driver([&] {
        HWND window = WaitForDialog("Public key ring");
        ASSERT_NE(window, nullptr);
        HWND list = ::GetDlgItem(window, IDC_USER_ID_LIST);
        EXPECT_EQ(ColumnTexts(list, 0),
                  (std::vector<std::string>{"Heidi Large", "Grace Revoked", "Frank Unknown", "<eve@example.org>",
                                            "Dave Usually", "Carol Always", "<carol@home.example.org>", "Carol Work",
                                            "Alice Admin", "Bob Second"}));
        // Row 7 is a further user ID and not a key's first one, and it still shows its key's ID.
        EXPECT_EQ(CellText(list, 7, 1), "0xF78CC57D");
        ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    main.ShowKeyRingWindow(true);
}

}  // namespace
