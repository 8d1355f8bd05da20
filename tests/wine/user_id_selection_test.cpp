// AskUserIds with both dialogs on the real public ring: what comes back for keys, typed texts
// and groups, the conventional-encryption check box, and error 100.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win32/main_dialog.h"
#include "key_windows_support.h"
#include "keys/win32/user_id_combo.h"
#include "modern_rings.h"
#include "resource.h"

using namespace keys_test;

namespace {

// Opens the modal user ID dialogs through CMainDialog::AskUserIds and works them from a Driver
// lambda while that call is still blocked. The lambda finds the window by its caption, selects
// rows or entries, checks the controls and closes the dialog; the test body then checks the return
// value and the result text. The Driver has to exist before AskUserIds is called, because the
// dialog is up only during the call. Fixture tests share the sample rings and a stored group
// "Team", while the last two tests write rings of their own.
constexpr int kCarol = 5, kAlice = 6, kBob = 7, kTeam = 8;  // rows in file order; the group last

// Gives each test a fresh CMainDialog on the sample rings, so options changed in one test do not
// reach the next. The stored groups live outside this object and therefore need clearing both
// before and after a test.
class AskUserIdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitControls();
        pubring = SampleRing("pubring.pgp");
        // Clears leftovers first, so that "Team" is the one stored group and lands on row 8, right
        // after the eight keys in rows 0 to 7. The row constants depend on this.
        DeleteGroupsValue();
        StoreGroups({Group("Team", "0x40B7B329 0x3C875345")});
        main.Pubring = pubring;
        main.Secring = SampleRing("secring.pgp");
        main.ReadOnlyNames = 0;
        main.PrimaryUserIdsOnly = 1;
        main.UseKeyIds = 1;
        // Starts with the list dialog; tests of the simple dialog set this to 1 before they call
        // AskUserIds.
        main.SimpleUserIdDialog = 0;
    }
    void TearDown() override { DeleteGroupsValue(); }

    std::string pubring;
    CMainDialog main;
};

TEST_F(AskUserIdsTest, SelectedKeysAndGroupsInListOrder) {
    // Runs the same selection with both settings, since UseKeyIds changes how a key is written but
    // not how a group is: the group gives its stored members either way.
    for (int useKeyIds : {1, 0}) {
        main.UseKeyIds = useKeyIds;
        // The old text must be replaced, not appended to; neither expected string contains it.
        std::string result = "stale";
        int conventional = 1;  // offers the check box
        Driver driver([&] {
            HWND dialog = WaitForDialog("Recipient");
            ASSERT_NE(dialog, nullptr);
            HWND list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);
            EXPECT_EQ(::GetWindowLongA(list, GWL_STYLE) & LVS_SINGLESEL, 0);
            EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, IDC_CONVENTIONAL)));
            EXPECT_EQ(CellText(list, kTeam, 0), "Team");
            // Names the group first although it is the last row, to show that the result follows
            // the rows (Carol 5, Alice 6, Team 8) and not the order given here.
            SelectRows(list, {kTeam, kCarol, kAlice});
            ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        ASSERT_TRUE(main.AskUserIds(result, true, true, "Recipient", &conventional, true));
        if (useKeyIds) {
            // Keys are quoted one by one, while the group's text goes in as stored, without
            // quotes. Alice's 0x40B7B329 appears twice, once for her row and once as a member of
            // "Team": duplicates are kept.
            EXPECT_EQ(result, "\"0xF78CC57D\" \"0x40B7B329\" 0x40B7B329 0x3C875345");
        } else {
            EXPECT_EQ(result,
                      "\"Carol Always <carol@example.org>\" \"Alice Admin <alice@example.org>\" 0x40B7B329 0x3C875345");
        }
        // The variable works both ways: 1 going in offers the check box, and coming back it tells
        // whether the box was ticked. Nobody ticked it here, so it returns 0.
        EXPECT_EQ(conventional, 0);
    }
}

TEST_F(AskUserIdsTest, ConventionalDisablesTheListAndReturnsNoUserIds) {
    std::string result;
    int conventional = 1;
    Driver driver([&] {
        HWND dialog = WaitForDialog("Recipient");
        ASSERT_NE(dialog, nullptr);
        HWND list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);
        // Selects a row before the box is ticked, so the empty result shows that the tick
        // overrides a selection already made.
        SelectRows(list, {kBob});
        ::SendMessageA(::GetDlgItem(dialog, IDC_CONVENTIONAL), BM_CLICK, 0, 0);
        EXPECT_FALSE(::IsWindowEnabled(list));
        ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(main.AskUserIds(result, true, true, "Recipient", &conventional, true));
    // Empty user IDs count as success here, because conventional encryption needs no recipient;
    // without the tick, OK would report error 100.
    EXPECT_EQ(result, "");
    EXPECT_EQ(conventional, 1);
}

TEST_F(AskUserIdsTest, NoSelectionReportsError100AndStaysOpen) {
    ErrorCapture errors;
    std::string result = "stale";
    Driver driver([&] {
        HWND dialog = WaitForDialog("Sender");
        ASSERT_NE(dialog, nullptr);
        HWND list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);
        // The signing key comes from the secret ring: one row at a time, no groups, no box.
        EXPECT_EQ(RowCount(list), 2);
        // The third argument decides this: false asks for a single user ID and gives the list the
        // single-selection style, true allows several.
        EXPECT_NE(::GetWindowLongA(list, GWL_STYLE) & LVS_SINGLESEL, 0);
        // The null pointer passed for the conventional flag is what keeps the box hidden.
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, IDC_CONVENTIONAL)));
        ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        // OK was sent, not posted, so its handler has already run when the checks start. The
        // dialog must be on screen again before Cancel can end it.
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(dialog) != FALSE; }));
        EXPECT_EQ(errors.Texts(), (std::vector<std::string>{"At least one user ID is required\nfor this procedure."}));
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(main.AskUserIds(result, false, false, "Sender", nullptr, false));
    // Cancel also leaves the result empty, so a caller does not find the earlier "stale" text
    // after a false return.
    EXPECT_EQ(result, "");
}

TEST_F(AskUserIdsTest, AnEmptyGroupAloneIsNoRecipientAndStaysOpen) {
    StoreGroups({Group("Team", "0x40B7B329 0x3C875345"), Group("Nobody", "")});
    ErrorCapture errors;
    std::string result = "stale";
    int conventional = 1;
    Driver driver([&] {
        HWND dialog = WaitForDialog("Recipient");
        ASSERT_NE(dialog, nullptr);
        HWND list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);
        ASSERT_EQ(CellText(list, kTeam + 1, 0), "Nobody");
        // One row is selected, yet its group has no members, so OK has nothing to return. The
        // refusal thus depends on the text the selection yields, not on the number of selected
        // rows.
        SelectRows(list, {kTeam + 1});
        ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(dialog) != FALSE; }));
        EXPECT_EQ(errors.Texts(), (std::vector<std::string>{"At least one user ID is required\nfor this procedure."}));
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(main.AskUserIds(result, true, true, "Recipient", &conventional, true));
    EXPECT_EQ(result, "");
}

TEST_F(AskUserIdsTest, ChosenSecretKeyAndAGroupThatIsGone) {
    std::string result;
    Driver driver([&] {
        HWND dialog = WaitForDialog("Sender");
        ASSERT_NE(dialog, nullptr);
        // Row 1 here counts in the secret ring, which has two rows, so the constants for the
        // public ring do not apply. It holds the same key as row kBob there, 0x3C875345.
        SelectRows(::GetDlgItem(dialog, IDC_USER_ID_LIST), {1});
        ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(main.AskUserIds(result, false, false, "Sender", nullptr, true));
    EXPECT_EQ(result, "\"0x3C875345\"");

    // A group row whose stored group went away meanwhile adds nothing.
    Driver second([&] {
        HWND dialog = WaitForDialog("Recipient");
        ASSERT_NE(dialog, nullptr);
        // Deletes the groups after the list was filled, so the row is still there to select. Its
        // members are looked up when OK is handled, and by then there are none.
        DeleteGroupsValue();
        SelectRows(::GetDlgItem(dialog, IDC_USER_ID_LIST), {kBob, kTeam});
        ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(main.AskUserIds(result, true, true, "Recipient", nullptr, true));
    // The variable still held this same text from the first call; appending would show up as two
    // entries.
    EXPECT_EQ(result, "\"0x3C875345\"");
}

// ---- the simple dialog ----

HWND Combo(HWND dialog) { return ::GetDlgItem(dialog, IDC_USER_ID_COMBO); }

// CB_SELECTSTRING starts at the top for -1 and takes the first entry that begins with the text,
// ignoring case. Pass enough of the user ID to be unambiguous; without a match the selection stays
// as it was, and the return value is not checked.
void Pick(HWND dialog, const char* userId) {
    ::SendMessageA(Combo(dialog), CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(userId));
}

TEST_F(AskUserIdsTest, SimpleDialogAnotherTwiceThenOk) {
    main.SimpleUserIdDialog = 1;
    std::string result;
    int conventional = 1;
    Driver driver([&] {
        HWND dialog = WaitForDialog("Recipient");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_ANOTHER)));
        // Eight entries are the keys alone: unlike the list dialog, the combo box does not show
        // the group "Team".
        EXPECT_EQ(::SendMessageA(Combo(dialog), CB_GETCOUNT, 0, 0), 8);
        Pick(dialog, "Dave Usually <dave@example.org>");
        ::SendMessageA(::GetDlgItem(dialog, IDC_ANOTHER), BM_CLICK, 0, 0);
        // The taken entry has left the list, and the edit field is empty for the next one.
        EXPECT_EQ(::SendMessageA(Combo(dialog), CB_GETCOUNT, 0, 0), 7);
        EXPECT_EQ(::GetWindowTextLengthA(Combo(dialog)), 0);
        Pick(dialog, "Alice Admin <alice@example.org>");
        ::SendMessageA(::GetDlgItem(dialog, IDC_ANOTHER), BM_CLICK, 0, 0);
        ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(main.AskUserIds(result, true, true, "Recipient", &conventional, true));
    // OK came with an empty edit field, which is accepted because "Another" had already collected
    // two user IDs.
    EXPECT_EQ(result, "\"0x61538389\" \"0x40B7B329\"");
    EXPECT_EQ(conventional, 0);  // the simple dialog offers no conventional encryption
}

// Today's keys from the ring beside PGP 2.6's join the drop-down, and one chosen goes by its whole
// fingerprint whether key IDs are asked for or not; an expired one is refused as a recipient, by
// "OK" and by "Another", and the dialog stays for another choice.
TEST_F(AskUserIdsTest, SimpleDialogListsTodaysKeysAndNamesThemByFingerprint) {
    const std::string folder = TempFolder() + "\\todays-rings\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileA(pubring.c_str(), (folder + "pubring.pgp").c_str(), FALSE));
    const std::string body = modern_rings::EdDsaKeyBody(1600000000, 0xED);
    const std::string old = modern_rings::EdDsaKeyBody(1600000000, 0x01D);
    ASSERT_TRUE(WriteFileBytes(folder + "pubring.gpg",
                               modern_rings::ModernKeyBlock({body, {"Eddie <ed@example.org>"}}) +
                                   modern_rings::ModernKeyBlock({old, {"Old <old@example.org>"}, 365 * 86400})));
    main.Pubring = folder + "pubring.pgp";
    main.SimpleUserIdDialog = 1;
    for (int useKeyIds : {1, 0}) {
        main.UseKeyIds = useKeyIds;
        std::string result;
        int conventional = 0;
        ErrorCapture errors;
        Driver driver([&] {
            HWND dialog = WaitForDialog("Recipient");
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(::SendMessageA(Combo(dialog), CB_GETCOUNT, 0, 0), 10);
            Pick(dialog, "Old <old@example.org>");
            ::SendMessageA(::GetDlgItem(dialog, IDC_ANOTHER), BM_CLICK, 0, 0);
            EXPECT_EQ(::SendMessageA(Combo(dialog), CB_GETCOUNT, 0, 0), 10);  // not taken
            ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(dialog) != FALSE; }));
            ASSERT_EQ(errors.Texts().size(), 2u);
            for (const std::string& text : errors.Texts())
                EXPECT_EQ(text, "This key has expired and cannot be used to encrypt:\nOld <old@example.org> (0x" +
                                    modern_rings::FingerprintId(old).substr(34) +
                                    ")\nChoose another key, or ask its owner for a renewed one.");
            Pick(dialog, "Eddie <ed@example.org>");
            ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        ASSERT_TRUE(main.AskUserIds(result, true, true, "Recipient", &conventional, true));
        EXPECT_EQ(result, "\"" + modern_rings::FingerprintId(body) + "\"") << useKeyIds;
    }
    ::DeleteFileA((folder + "pubring.gpg").c_str());
}

TEST_F(AskUserIdsTest, SimpleDialogTypedTextsAndUserIds) {
    main.SimpleUserIdDialog = 1;
    struct Case {
        int useKeyIds;
        const char* pick;    // an entry, or null
        const char* typed;   // typed text, or null
        const char* expected;
    };
    // The first two cases pick the same entry and differ just in UseKeyIds. The third has key IDs
    // switched on, but typed text belongs to no entry, so it is passed on as typed, in quotes.
    const Case cases[] = {
        {1, "Carol Always <carol@example.org>", nullptr, "\"0xF78CC57D\""},
        {0, "Carol Always <carol@example.org>", nullptr, "\"Carol Always <carol@example.org>\""},
        {1, nullptr, "somebody@example.org", "\"somebody@example.org\""},
    };
    for (const Case& c : cases) {
        main.UseKeyIds = c.useKeyIds;
        std::string result;
        Driver driver([&] {
            HWND dialog = WaitForDialog("Sender");
            ASSERT_NE(dialog, nullptr);
            // The third argument of AskUserIds is false here, which disables "Another" just as it
            // makes the list dialog single-selection.
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_ANOTHER)));  // one user ID only
            if (c.pick) Pick(dialog, c.pick);
            if (c.typed) ::SetWindowTextA(Combo(dialog), c.typed);
            ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        ASSERT_TRUE(main.AskUserIds(result, true, false, "Sender", nullptr, false));
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(AskUserIdsTest, SimpleDialogRefusesATypedTextThatWouldLeaveItsQuotes) {
    main.SimpleUserIdDialog = 1;
    main.UseKeyIds = 0;
    ErrorCapture errors;
    std::string result;
    Driver driver([&] {
        HWND dialog = WaitForDialog("Recipient");
        ASSERT_NE(dialog, nullptr);
        ::SetWindowTextA(Combo(dialog), "Alice\" \"Bob");
        ::SendMessageA(::GetDlgItem(dialog, IDC_ANOTHER), BM_CLICK, 0, 0);
        ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(dialog) != FALSE; }));
        // Both "Another" and OK check the typed text, hence two messages. Put in quotes, it would
        // read as two user IDs, "Alice" and "Bob", instead of one.
        ASSERT_EQ(errors.Texts().size(), 2u);
        EXPECT_NE(errors.Texts()[0].find("cannot be handed to PGP safely:\nAlice\" \"Bob"), std::string::npos);
        ::SetWindowTextA(Combo(dialog), "C:\\docs\\");
        ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(main.AskUserIds(result, true, true, "Recipient", nullptr, true));
    // The refused text has left no trace: just the text typed afterwards is returned.
    EXPECT_EQ(result, "\"C:\\docs\\\"");  // doubled only where it is put on the batch line
}

TEST_F(AskUserIdsTest, SimpleDialogOnAnUnreadableRing) {
    main.SimpleUserIdDialog = 1;
    main.Pubring = TempFolder() + "\\missing ring.pgp";
    ErrorCapture errors;
    std::string result;
    Driver driver([&] {
        HWND dialog = WaitForDialog("Recipient");
        ASSERT_NE(dialog, nullptr);
        // A ring that cannot be opened still brings up the dialog, with the error message as its
        // single entry.
        ASSERT_EQ(::SendMessageA(Combo(dialog), CB_GETCOUNT, 0, 0), 1);
        // The message entry has no key ID: with key IDs it gives nothing, so "OK" asks again.
        Pick(dialog, "Couldn't open keyring.");
        ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(dialog) != FALSE; }));
        EXPECT_EQ(errors.Texts().size(), 1u);
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(main.AskUserIds(result, true, true, "Recipient", nullptr, true));
    EXPECT_EQ(result, "");
}

// Typing into the edit field as a user does: the characters reach the combo's edit control.
void Type(HWND dialog, const char* text) {
    // The edit field is a child window of the combo box, and its own handling of WM_CHAR is what
    // makes typing update the list.
    HWND edit = ::FindWindowExA(Combo(dialog), nullptr, "Edit", nullptr);
    // Characters are added to what the field already holds, so a second call continues the text:
    // "User 123" followed by "9" gives "User 1239".
    for (const char* c = text; *c; ++c) ::SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(*c), 1);
}

std::vector<std::string> ComboEntries(HWND dialog) {
    std::vector<std::string> out;
    // A failed count comes back as -1; the loop then does not run and the list is empty.
    int n = static_cast<int>(::SendMessageA(Combo(dialog), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // CB_GETLBTEXT is not told the size of the buffer, so entries must stay below 300
        // characters including the terminator.
        char text[300] = {};
        ::SendMessageA(Combo(dialog), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

// Writes a ring the test made and sets main up for it: primary user IDs, key IDs, the dialog
// of choice. The ring's path, empty when it could not be written.
std::string UseRing(CMainDialog& main, const char* name, const std::string& bytes, int simpleDialog) {
    // Needed here because the tests that call this are plain TESTs, for which the fixture's SetUp
    // does not run.
    InitControls();
    std::string ring = TempFolder() + "\\" + name;
    // Callers assert that the path is not empty before they open a dialog, so a failed write ends
    // the test there.
    if (!WriteFileBytes(ring, bytes)) return std::string();
    main.Pubring = ring;
    main.PrimaryUserIdsOnly = 1;
    main.ReadOnlyNames = 0;
    main.UseKeyIds = 1;
    main.SimpleUserIdDialog = simpleDialog;
    return ring;
}

// A ring too long to list whole: the drop-down holds the entries that start with the typed text,
// and what is picked from it, or taken with "Another", works as in a full list.
TEST(SimpleDialogLongRing, ListsWhatStartsWithTheTypedText) {
    CMainDialog main;
    std::string ring = UseRing(main, "long ring.pgp", RingOfKeys(6000, "User ", 0x10000000), 1);
    ASSERT_FALSE(ring.empty());
    std::string result;
    Driver driver([&] {
        HWND dialog = WaitForDialog("Recipient");
        ASSERT_NE(dialog, nullptr);
        // With 6000 keys and nothing typed, the list stops at the limit instead of holding the
        // whole ring.
        EXPECT_EQ(::SendMessageA(Combo(dialog), CB_GETCOUNT, 0, 0), static_cast<LRESULT>(CUserIdCombo::kShownMax));
        // Typed in lower case on purpose: the entries are spelled "User", so the match has to
        // ignore case.
        Type(dialog, "user 123");
        std::vector<std::string> entries = ComboEntries(dialog);
        ASSERT_EQ(entries.size(), 11u);  // "User 123" and "User 1230" to "User 1239"
        EXPECT_EQ(entries.front(), "User 123");
        Pick(dialog, "User 1234");
        ::SendMessageA(::GetDlgItem(dialog, IDC_ANOTHER), BM_CLICK, 0, 0);
        // Types the whole prefix again, since "Another" has emptied the edit field.
        Type(dialog, "User 123");
        EXPECT_EQ(ComboEntries(dialog).size(), 10u);  // the taken one stays out
        Type(dialog, "9");
        EXPECT_EQ(ComboEntries(dialog), (std::vector<std::string>{"User 1239"}));
        Pick(dialog, "User 1239");
        ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(main.AskUserIds(result, true, true, "Recipient", nullptr, true));
    // Key IDs count up from 0x10000000 with the number in the name: 1234 is 0x4D2 and 1239 is
    // 0x4D7. The first was taken with "Another", the second is the entry still selected at OK.
    EXPECT_EQ(result, "\"0x100004D2\" \"0x100004D7\"");
    ::DeleteFileA(ring.c_str());
}

// Typing in the key list moves to the first user ID that starts with the typed text, case
// ignored, whichever character set the list view asks in.
TEST(RecipientListTyping, MovesToTheUserIdTyped) {
    CMainDialog main;
    // Two runs of keys are joined into one ring, giving Name0 to Name2 and then Other0 to Other2,
    // so the wanted row is the last and not one that has the focus by default.
    std::string ring =
        UseRing(main, "typing ring.pgp", RingOfKeys(3, "Name", 0x20000000) + RingOfKeys(3, "Other", 0x20000010), 0);
    ASSERT_FALSE(ring.empty());
    std::string result;
    Driver driver([&] {
        HWND dialog = WaitForDialog("Recipient");
        ASSERT_NE(dialog, nullptr);
        HWND list = ::GetDlgItem(dialog, IDC_USER_ID_LIST);
        // The characters follow each other without a pause because the list view joins them into
        // one search text; after a longer gap it would start a new search.
        for (const char* c = "oTHER2"; *c; ++c) ::SendMessageA(list, WM_CHAR, static_cast<WPARAM>(*c), 1);
        // Searching from -1 covers the list from its first row and returns the row with the focus,
        // or -1 if there is none.
        int focused = static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        EXPECT_EQ(CellText(list, focused, 0), "Other2");
        ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(main.AskUserIds(result, true, false, "Recipient", nullptr, false));
    // Typing has also selected the row, since OK returns its key without any click: 0x20000010
    // plus 2 for "Other2".
    EXPECT_EQ(result, "\"0x20000012\"");
    ::DeleteFileA(ring.c_str());
}

}  // namespace
