// Recipient groups through the key lists: creating, editing (drag and drop, the 30-member
// limit, the room fingerprints take) and deleting, checked in the registry value "Groups".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/win32/main_dialog.h"
#include "common/modern_ring_names.h"
#include "key_windows_support.h"
#include "keys/win32/group_dialog.h"
#include "modern_rings.h"
#include "resource.h"

using namespace keys_test;

namespace {

// The groups as the registry holds them, in stored order. A missing value also gives an empty
// list, so a test that must tell the two apart asks GroupsValue itself.
std::vector<GroupRecord> StoredGroups() {
    std::vector<unsigned char> data;
    if (!GroupsValue(data)) return {};
    return DecodeGroups(data.data(), data.size());
}

// The raw size of the value, 0 when it is missing. Each record takes 586 bytes whatever its member
// list holds, so two groups make 1172.
size_t GroupsSize() {
    std::vector<unsigned char> data;
    return GroupsValue(data) ? data.size() : 0;
}

// Drags a row of one list of the group editor onto the other, as the mouse would.
void DragRow(HWND dialog, int fromId, int toId, int row) {
    // The drag notification is built by hand and sent to the dialog, as the list control would do,
    // so no real mouse movement is needed. The messages are sent rather than posted, which lets
    // the tests read the row counts straight afterwards.
    HWND from = ::GetDlgItem(dialog, fromId), to = ::GetDlgItem(dialog, toId);
    NMLISTVIEW begin = {};
    begin.hdr.hwndFrom = from;
    begin.hdr.idFrom = static_cast<UINT_PTR>(fromId);
    begin.hdr.code = LVN_BEGINDRAG;
    begin.iItem = row;
    begin.ptAction = RowPoint(from, row);
    ::SendMessageA(dialog, WM_NOTIFY, static_cast<WPARAM>(fromId), reinterpret_cast<LPARAM>(&begin));
    RECT target;
    ::GetClientRect(to, &target);
    // Centred across the target and three quarters of the way down: (100, 75) in a client area of
    // 200 by 100. The point is then converted to the source list's coordinates, because the mouse
    // messages go to that list.
    POINT drop = {(target.left + target.right) / 2, (target.top + target.bottom) * 3 / 4};
    ::MapWindowPoints(to, from, &drop, 1);
    ::SendMessageA(from, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(drop.x, drop.y));
    ::SendMessageA(from, WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
}

// The same with the mouse: button down on the row, moves to the other list, button up there;
// the list control itself notices the drag. Waits for the row to arrive.
void MouseDragRow(HWND dialog, int fromId, int toId, int row) {
    // Posted messages are used here because the list control looks for a drag while it is still
    // handling the button press; a sent press would not return in time for the moves that follow.
    HWND from = ::GetDlgItem(dialog, fromId), to = ::GetDlgItem(dialog, toId);
    POINT start = RowPoint(from, row);
    RECT target;
    ::GetClientRect(to, &target);
    POINT drop = {(target.left + target.right) / 2, (target.top + target.bottom) / 2};
    ::MapWindowPoints(to, from, &drop, 1);
    // The real cursor is moved along with the messages: it takes screen coordinates, while the
    // messages carry coordinates of the source list.
    POINT screen = start;
    ::ClientToScreen(from, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageA(from, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    // Ten equal steps, 20 ms apart. Over a distance of 200 pixels the third step is at 60, and the
    // tenth lands exactly on the drop point whatever the division rounds off before it.
    for (int step = 1; step <= 10; ++step) {
        POINT at = {start.x + (drop.x - start.x) * step / 10, start.y + (drop.y - start.y) * step / 10};
        screen = at;
        ::ClientToScreen(from, &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::PostMessageA(from, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        ::Sleep(20);
    }
    // Counted before the button goes up, so the arriving row cannot be missed.
    int before = RowCount(to);
    ::PostMessageA(from, WM_LBUTTONUP, 0, MAKELPARAM(drop.x, drop.y));
    // The outcome of the wait is not passed on; after 3 seconds without a new row the caller's own
    // row count check fails.
    WaitUntil([&] { return RowCount(to) > before; }, 3000);
}

// Gives "" when the control has no text, as the buffer starts zeroed; longer text is cut at 511
// characters.
std::string DialogText(HWND dialog, int id) {
    char text[512] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// Opens the group editor on the ring and works it (the two lists given); OK saves afterwards.
void EditGroup(const std::string& name, const std::string& ring,
               const std::function<void(HWND dialog, HWND users, HWND members)>& work) {
    CGroupDialog editor(nullptr);
    editor.name = name;
    editor.keyRingPath = ring;
    // Started before DoModal, which does not return until the dialog is closed; the driver is what
    // works the dialog and closes it in the meantime.
    Driver driver([&] {
        HWND dialog = WaitForDialog("Edit group");
        ASSERT_NE(dialog, nullptr);
        // A fatal assertion inside work leaves only work itself, so OK is still posted and the
        // dialog does not stay open.
        work(dialog, ::GetDlgItem(dialog, IDC_GROUP_USER_IDS), ::GetDlgItem(dialog, IDC_GROUP_MEMBERS));
        ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    editor.DoModal();
}

// The groups live in a registry value that outlasts a test, so it is deleted both before and after
// each one. The tests count on the sample ring giving eight key rows, 0 to 7, which puts the first
// group at row 8 of the key list.
class GroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitControls();
        pubring = SampleRing("pubring.pgp");
        DeleteGroupsValue();
        main.Pubring = pubring;
        main.ReadOnlyNames = 0;
        // Only primary user IDs are listed, so the row counts below do not grow with a key's
        // further user IDs.
        main.PrimaryUserIdsOnly = 1;
    }
    void TearDown() override { DeleteGroupsValue(); }

    std::string pubring;
    CMainDialog main;
};

// ShowKeyRingWindow at the end runs the window while the driver works it: name the group, check
// the record, move members about, save with OK, then look at the registry and the key list again.
TEST_F(GroupsTest, FirstNewGroupWritesOneRecordAndOpensTheEditor) {
    Driver driver([&] {
        HWND window = WaitForDialog("Public key ring");
        ASSERT_NE(window, nullptr);
        HWND list = ::GetDlgItem(window, IDC_USER_ID_LIST);
        RECT client;
        ::GetClientRect(list, &client);
        // Aimed just above the bottom edge, at the area below the rows, so the menu is opened
        // without a row under the mouse.
        HMENU menu = RightClickForMenu(list, POINT{client.right / 2, client.bottom - 4});
        ASSERT_NE(menu, nullptr);
        CloseMenu();
        ::PostMessageA(list, WM_COMMAND, ID_GROUP_NEW, 0);

        HWND input = WaitForDialog("New group");
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(DialogText(input, IDC_TEXT_INPUT_LABEL), "Type in the name of the group.");
        // OK is disabled as long as no name has been typed.
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(input, IDOK)));
        ::SetDlgItemTextA(input, IDC_TEXT_INPUT_EDIT, "Friends");
        ::PostMessageA(input, WM_COMMAND, IDOK, 0);

        HWND editor = WaitForDialog("Edit group");
        ASSERT_NE(editor, nullptr);
        // The group is stored as soon as it is named, before the editor is used: one record with
        // an empty member list.
        EXPECT_EQ(GroupsSize(), 586u);
        std::vector<GroupRecord> stored = StoredGroups();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].Name(), "Friends");
        EXPECT_EQ(stored[0].Members(), "");
        EXPECT_EQ(DialogText(editor, IDC_GROUP_LABEL), "Group members: Friends");
        HWND users = ::GetDlgItem(editor, IDC_GROUP_USER_IDS), members = ::GetDlgItem(editor, IDC_GROUP_MEMBERS);
        EXPECT_EQ(RowCount(users), 8);
        EXPECT_EQ(RowCount(members), 0);

        MouseDragRow(editor, IDC_GROUP_USER_IDS, IDC_GROUP_MEMBERS, 5);  // Carol
        // Carol's row came from below, so taking it out has not shifted row 0.
        DragRow(editor, IDC_GROUP_USER_IDS, IDC_GROUP_MEMBERS, 0);  // Heidi
        // Eight keys less the two moved: a row leaves one list when it enters the other.
        EXPECT_EQ(RowCount(users), 6);
        ASSERT_EQ(RowCount(members), 2);
        EXPECT_EQ(CellText(members, 0, 1), "0xF78CC57D");
        // Row 1 is Heidi, the latest arrival; a dropped row ends up selected.
        EXPECT_EQ(RowImage(members, 1), 0);
        EXPECT_TRUE(RowSelected(members, 1));
        // A row dragged back leaves the group again.
        DragRow(editor, IDC_GROUP_MEMBERS, IDC_GROUP_USER_IDS, 1);
        EXPECT_EQ(RowCount(members), 1);
        // A returned row goes to the end of the list, not back to its old place.
        EXPECT_EQ(CellText(users, RowCount(users) - 1, 1), "0x25E49B99");
        // Dropping a row on its own list does nothing.
        DragRow(editor, IDC_GROUP_USER_IDS, IDC_GROUP_USER_IDS, 0);
        EXPECT_EQ(RowCount(users), 7);
        ::PostMessageA(editor, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitGone(editor));

        // Read again now that the editor has saved; the earlier copy dates from before any member
        // was added. Only Carol is left, as Heidi was dragged back.
        stored = StoredGroups();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].Members(), "0xF78CC57D");
        // The new group's row follows the key rows.
        EXPECT_EQ(RowCount(list), 9);
        EXPECT_EQ(CellText(list, 8, 0), "Friends");
        EXPECT_EQ(RowImage(list, 8), 4);
        ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    main.ShowKeyRingWindow(true);
}

// The No pass comes first and must leave the group untouched, since the Yes pass works on the same
// stored record and adds Bob to the one member it had.
TEST_F(GroupsTest, NameDifferingInCaseOffersToEditTheStoredGroup) {
    StoreGroups({Group("Friends", "0x40B7B329")});
    for (bool yes : {false, true}) {
        Driver driver([&] {
            HWND window = WaitForDialog("Public key ring");
            ASSERT_NE(window, nullptr);
            HWND list = ::GetDlgItem(window, IDC_USER_ID_LIST);
            ::PostMessageA(list, WM_COMMAND, ID_GROUP_NEW, 0);
            HWND input = WaitForDialog("New group");
            ASSERT_NE(input, nullptr);
            ::SetDlgItemTextA(input, IDC_TEXT_INPUT_EDIT, "FRIENDS");
            ::PostMessageA(input, WM_COMMAND, IDOK, 0);

            HWND box = WaitForDialog("Corvane");
            ASSERT_NE(box, nullptr);
            // 0xFFFF is the control ID of the text in a standard message box.
            EXPECT_EQ(DialogText(box, 0xFFFF), "Group \"FRIENDS\" already exist.\nWould you like to edit it?");
            ::PostMessageA(box, WM_COMMAND, yes ? IDYES : IDNO, 0);
            if (yes) {
                HWND editor = WaitForDialog("Edit group");
                ASSERT_NE(editor, nullptr);
                HWND members = ::GetDlgItem(editor, IDC_GROUP_MEMBERS);
                ASSERT_EQ(RowCount(members), 1);  // the stored group's member
                EXPECT_EQ(CellText(members, 0, 1), "0x40B7B329");
                // Bob and the other non-members: eight keys less the one already in the group. Row
                // 6 is therefore the last.
                EXPECT_EQ(RowCount(::GetDlgItem(editor, IDC_GROUP_USER_IDS)), 7);
                DragRow(editor, IDC_GROUP_USER_IDS, IDC_GROUP_MEMBERS, 6);  // Bob
                ::PostMessageA(editor, WM_COMMAND, IDOK, 0);
                EXPECT_TRUE(WaitGone(editor));
            } else {
                // There is no event to wait for when something should not happen, so the editor is
                // given 200 ms to appear before it is looked for.
                EXPECT_TRUE(WaitGone(box));
                ::Sleep(200);
                EXPECT_EQ(FindOwnWindow("#32770", "Edit group"), nullptr);
            }
            // No second group and no new row.
            EXPECT_EQ(RowCount(list), 9);
            ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        });
        // Each pass opens the key ring window anew with a driver of its own, and returns once that
        // driver has cancelled it.
        main.ShowKeyRingWindow(true);
        std::vector<GroupRecord> stored = StoredGroups();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].Name(), "Friends");
        // A new member's ID is added after the stored ones, separated by a space.
        EXPECT_EQ(stored[0].Members(), yes ? "0x40B7B329 0x3C875345" : "0x40B7B329");
    }
}

TEST_F(GroupsTest, ThirtyMembersRefuseAThirtyFirst) {
    std::string ring = TempFolder() + "\\thirty_one.pgp";
    // Thirty-one keys numbered upwards from 0x10000000, so "Member 30" has the ID 0x1000001E.
    ASSERT_TRUE(WriteFileBytes(ring, RingOfKeys(31, "Member ", 0x10000000)));
    std::string thirty;
    // Takes the first 30 keys, up to 0x1000001D, and leaves the last one out of the group.
    for (unsigned i = 0; i < 30; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%08X", 0x10000000u + i);
        thirty += (i ? " " : "") + std::string(id);
    }
    // Thirty IDs of 10 characters and 29 spaces between them.
    ASSERT_EQ(thirty.size(), 329u);
    // "Other" stands in front of "Big" and shares a member with it, so saving to the wrong record
    // would show.
    StoreGroups({Group("Other", "0x10000000"), Group("Big", thirty)});

    EditGroup("big", ring, [&](HWND dialog, HWND users, HWND members) {  // found whatever the case
        ASSERT_EQ(RowCount(members), 30);
        ASSERT_EQ(RowCount(users), 1);
        EXPECT_EQ(CellText(users, 0, 0), "Member 30");
        DragRow(dialog, IDC_GROUP_USER_IDS, IDC_GROUP_MEMBERS, 0);
        EXPECT_EQ(RowCount(members), 30);  // refused: the row stays where it was
        EXPECT_EQ(RowCount(users), 1);
        // Make room, then the same row goes in.
        DragRow(dialog, IDC_GROUP_MEMBERS, IDC_GROUP_USER_IDS, 0);
        // The row just returned went to the end of the user list, so row 0 is still "Member 30",
        // the one refused before.
        DragRow(dialog, IDC_GROUP_USER_IDS, IDC_GROUP_MEMBERS, 0);
        EXPECT_EQ(RowCount(members), 30);
        EXPECT_EQ(CellText(members, 29, 1), "0x1000001E");
    });
    std::vector<GroupRecord> stored = StoredGroups();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].Members(), "0x10000000");
    EXPECT_EQ(stored[1].Name(), "Big");
    EXPECT_EQ(stored[1].Members().size(), 329u);
    // The first member was the one taken out, so the list now begins with the second: two IDs and
    // a space make 21 characters. The ID added last starts at 29 × 11 = 319.
    EXPECT_EQ(stored[1].Members().substr(0, 21), "0x10000001 0x10000002");
    EXPECT_EQ(stored[1].Members().substr(319), "0x1000001E");
}

// Today's keys join a group by their whole fingerprint: seven fill its stored field, so an eighth
// is refused while a PGP 2.6 key ID still fits.
TEST_F(GroupsTest, SevenFingerprintsFillAGroupAndAShortKeyIdStillFits) {
    // The keys come from two files: one old key in the ring itself and eight of today's in the
    // file ModernRingPath names for it. The editor lists both kinds together, nine in all.
    std::string ring = TempFolder() + "\\todays_group.pgp";
    ASSERT_TRUE(WriteFileBytes(ring, RingOfKeys(1, "Old ", 0x20000000)));
    std::string todays, seven;
    for (unsigned i = 0; i < 8; ++i) {
        std::string body = modern_rings::EdDsaKeyBody(1600000000, 0x7000 + i);
        todays += modern_rings::ModernKeyBlock({body, {"Today " + std::to_string(i)}});
        // The eighth key stays out of the group, so it is the one to be refused.
        if (i < 7) seven += (i ? " " : "") + modern_rings::FingerprintId(body);
    }
    ASSERT_TRUE(WriteFileBytes(ModernRingPath(ring), todays));
    StoreGroups({Group("Today", seven)});

    EditGroup("Today", ring, [&](HWND dialog, HWND users, HWND members) {
        ASSERT_EQ(RowCount(members), 7);
        // Nine keys less seven members: "Old 0" at row 0 and "Today 7" at row 1.
        ASSERT_EQ(RowCount(users), 2);
        EXPECT_EQ(CellText(members, 0, 1).size(), 10u);  // shown by its short key ID
        EXPECT_EQ(CellText(users, 1, 0), "Today 7");
        DragRow(dialog, IDC_GROUP_USER_IDS, IDC_GROUP_MEMBERS, 1);
        EXPECT_EQ(RowCount(members), 7);  // refused
        DragRow(dialog, IDC_GROUP_USER_IDS, IDC_GROUP_MEMBERS, 0);
        EXPECT_EQ(RowCount(members), 8);  // "Old 0" fits
    });
    std::vector<GroupRecord> stored = StoredGroups();
    ASSERT_EQ(stored.size(), 1u);
    // The fingerprints are stored whole, though the list shows short IDs, and the old key's ID
    // follows them.
    EXPECT_EQ(stored[0].Members(), seven + " 0x20000000");
    ::DeleteFileA(ModernRingPath(ring).c_str());
}

// Groups are removed from the middle, then the front, then the last one left, with the registry
// and the rows checked along the way.
TEST_F(GroupsTest, DeletingGroupsLeavesTheOthersAndTheLastRemovesTheValue) {
    StoreGroups({Group("A", "0x40B7B329"), Group("B", ""), Group("C", "0x3C875345")});
    Driver driver([&] {
        HWND window = WaitForDialog("Public key ring");
        ASSERT_NE(window, nullptr);
        HWND list = ::GetDlgItem(window, IDC_USER_ID_LIST);
        // Eight keys, then "A", "B" and "C" at rows 8, 9 and 10.
        ASSERT_EQ(RowCount(list), 11);
        // The right click puts the row under the menu before the command goes to the list. The
        // command is sent, not posted, so the deletion has been handled when the checks follow.
        auto remove = [&](int row) {
            HMENU menu = RightClickForMenu(list, RowPoint(list, row));
            ASSERT_NE(menu, nullptr);
            CloseMenu();
            ::SendMessageA(list, WM_COMMAND, ID_GROUP_DELETE, 0);
        };
        remove(9);  // "B"
        // Two records of 586 bytes are left, and "C" has moved up from row 10 to row 9.
        EXPECT_EQ(GroupsSize(), 1172u);
        EXPECT_EQ(RowCount(list), 10);
        EXPECT_EQ(CellText(list, 9, 0), "C");
        std::vector<GroupRecord> stored = StoredGroups();
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].Name(), "A");
        EXPECT_EQ(stored[1].Members(), "0x3C875345");
        // Removes "A"; "C" then moves up to row 8, so the same row number removes it next.
        remove(8);
        EXPECT_EQ(GroupsSize(), 586u);
        remove(8);
        std::vector<unsigned char> data;
        EXPECT_FALSE(GroupsValue(data));  // the value itself is gone
        EXPECT_EQ(RowCount(list), 8);
        ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    main.ShowKeyRingWindow(true);
}

TEST_F(GroupsTest, EditGroupFromItsRowAndCancelSavesNothing) {
    // The second ID belongs to no key in the sample ring. It must still be in the registry at the
    // end.
    StoreGroups({Group("Team", "0x61538389 0x0BADBEEF")});
    Driver driver([&] {
        HWND window = WaitForDialog("Public key ring");
        ASSERT_NE(window, nullptr);
        HWND list = ::GetDlgItem(window, IDC_USER_ID_LIST);
        // Row 8, the first after the eight key rows, is the group.
        HMENU menu = RightClickForMenu(list, RowPoint(list, 8));
        ASSERT_NE(menu, nullptr);
        CloseMenu();
        ::PostMessageA(list, WM_COMMAND, ID_GROUP_EDIT, 0);
        HWND editor = WaitForDialog("Edit group");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(DialogText(editor, IDC_GROUP_LABEL), "Group members: Team");
        // The member whose key is not in the ring has no row.
        HWND members = ::GetDlgItem(editor, IDC_GROUP_MEMBERS);
        ASSERT_EQ(RowCount(members), 1);
        EXPECT_EQ(CellText(members, 0, 1), "0x61538389");
        // The editor's lists have no context menus: a right click only selects.
        HWND users = ::GetDlgItem(editor, IDC_GROUP_USER_IDS);
        PointAt(users, RowPoint(users, 2));
        ::PostMessageA(users, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(RowPoint(users, 2).x, RowPoint(users, 2).y));
        ::PostMessageA(users, WM_RBUTTONUP, 0, MAKELPARAM(RowPoint(users, 2).x, RowPoint(users, 2).y));
        // The clicks are posted, so the selection is waited for; it shows that the right click has
        // reached the list before a menu is looked for.
        EXPECT_TRUE(WaitUntil([&] { return RowSelected(users, 2); }, 2000));
        // "#32768" is the window class of menus, as "#32770" is that of dialogs.
        EXPECT_EQ(FindOwnWindow("#32768", nullptr), nullptr);
        ::PostMessageA(editor, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(WaitGone(editor));
        ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    main.ShowKeyRingWindow(true);
    std::vector<GroupRecord> stored = StoredGroups();
    ASSERT_EQ(stored.size(), 1u);
    // Cancel leaves the record as it was, including the member the editor could not show.
    EXPECT_EQ(stored[0].Members(), "0x61538389 0x0BADBEEF");
}

}  // namespace
