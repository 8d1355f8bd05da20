/*
 * Tests what a selection in the key list leads to: the menu and command for a row, the user ID
 * text built from selected keys and groups, the lookup between user IDs and key IDs, and the
 * editing of groups. Everything runs on plain values, with no window involved. UserIdIndex yields
 * positions into a UserIdPairs, so the two must be changed in step: a pair taken out of one has to
 * be reported to the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/group_edit.h"
#include "keys/key_list_commands.h"
#include "keys/key_ring_entry.h"
#include "keys/user_id_selection.h"
#include "procedures/procedure_code.h"

namespace {

// Public and disabled keys share menu 222 and differ in which of 32820 and 32821 is greyed. With
// groups false, 32834 is greyed as well, after the others, on menus 222 and 241 but not on 228.
// The lists are compared as vectors, so the order of the greyed items counts.
TEST(KeyListMenus, MenuAndGreyedItemsByRow) {
    struct Case {
        int image;
        bool groups;
        int menu;
        std::vector<int> greyed;
    };
    const Case cases[] = {
        {int(KeyKind::Public), true, 222, {32820}},
        {int(KeyKind::Public), false, 222, {32820, 32834}},
        {int(KeyKind::Disabled), true, 222, {32821}},
        {int(KeyKind::Revoked), true, 222, {32820, 32821, 32823, 32824}},
        {int(KeyKind::Revoked), false, 222, {32820, 32821, 32823, 32824, 32834}},
        {int(KeyKind::Secret), false, 228, {}},
        {int(KeyKind::Group), true, 242, {}},
        {-1, true, 241, {}},
        {-1, false, 241, {32834}},
    };
    for (const Case& c : cases) {
        KeyMenuChoice m = ChooseKeyMenu(c.image, c.groups);
        EXPECT_EQ(m.menu, c.menu) << "image " << c.image;
        EXPECT_EQ(m.greyed, c.greyed) << "image " << c.image << " groups " << c.groups;
    }
}

// Both 32820 and 32821 run the same procedure. The parent is hidden exactly for those commands
// that reload or show it afterwards. A procedure of 0 marks a command that is known but runs none,
// whereas an unknown command gives a null pointer.
TEST(KeyListMenus, CommandsRunTheirProcedures) {
    struct Case {
        int command;
        int procedure;
        bool needsRow;
        bool hide;
        KeyCommandAfter after;
    };
    using A = KeyCommandAfter;
    const Case cases[] = {
        {32820, PROC_KEY_DISABLE, true, true, A::Reload},     {32821, PROC_KEY_DISABLE, true, true, A::Reload},
        {32822, PROC_KEY_REMOVE, true, true, A::Reload},      {32823, PROC_KEY_SIGN, true, true, A::Reload},
        {32824, PROC_KEY_EDIT_TRUST, true, true, A::Reload},  {32826, PROC_KEY_REVOKE, true, true, A::Reload},
        {32837, PROC_KEY_EDIT, true, true, A::Reload},        {32827, PROC_KEY_FINGERPRINT, true, true, A::ShowParent},
        {32828, PROC_KEY_SIGNATURES, true, true, A::ShowParent}, {32840, PROC_KEY_EXTRACT, true, false, A::Nothing},
        {32838, PROC_KEY_GENERATE, false, true, A::Reload},   {32834, 0, false, false, A::Nothing},
        {32835, 0, true, false, A::Nothing},                  {32836, 0, true, false, A::Nothing},
    };
    for (const Case& c : cases) {
        const KeyListCommand* k = FindKeyListCommand(c.command);
        // Must stop the test here, because the checks below dereference k.
        ASSERT_NE(k, nullptr) << c.command;
        EXPECT_EQ(k->procedure, c.procedure) << c.command;
        EXPECT_EQ(k->needsRow, c.needsRow) << c.command;
        EXPECT_EQ(k->hideParent, c.hide) << c.command;
        EXPECT_EQ(k->after, c.after) << c.command;
    }
    EXPECT_EQ(FindKeyListCommand(32841), nullptr);
    EXPECT_EQ(QuotedKeyId("0x40B7B329"), "\"0x40B7B329\"");
    EXPECT_EQ(QuotedKeyId(""), "\"\"");
}

// Members are one text with blanks between the key IDs, passed on as given.
GroupRecord Group(const std::string& name, const std::string& members) {
    GroupRecord g(name);
    g.SetMembers(members);
    return g;
}

TEST(UserIdResult, KeysAndGroupsInListOrder) {
    std::vector<GroupRecord> groups = {Group("Team", "0x40B7B329 0x3C875345"), Group("Empty", "")};
    std::vector<SelectedKeyRow> rows = {
        {int(KeyKind::Public), "Carol Always <carol@example.org>", "0xF78CC57D"},
        {int(KeyKind::Group), "Team", ""},
        {int(KeyKind::Revoked), "Grace Revoked <grace@example.org>", "0xA1960445"},
    };
    // The flag chooses between key ID and user ID for key rows, and either one is put in quotes. A
    // group is replaced by its stored members, unquoted and unaffected by the flag.
    EXPECT_EQ(BuildUserIdResult(rows, true, groups), "\"0xF78CC57D\" 0x40B7B329 0x3C875345 \"0xA1960445\"");
    EXPECT_EQ(BuildUserIdResult(rows, false, groups),
              "\"Carol Always <carol@example.org>\" 0x40B7B329 0x3C875345 \"Grace Revoked <grace@example.org>\"");
    // Group names match exactly here; a group that is gone or empty adds nothing, not even a blank.
    std::vector<SelectedKeyRow> others = {{int(KeyKind::Group), "team", ""},
                                          {int(KeyKind::Group), "Empty", ""},
                                          {int(KeyKind::Public), "Dave", "0x61538389"},
                                          {int(KeyKind::Group), "Gone", ""}};
    EXPECT_EQ(BuildUserIdResult(others, true, groups), "\"0x61538389\"");
    // The message row of an unreadable ring has no key ID: a pair of quotes.
    EXPECT_EQ(BuildUserIdResult({{int(KeyKind::Revoked), "Couldn't open keyring.", ""}}, true, groups), "\"\"");
}

// The blank goes in only when the result already holds something, so the first entry has none
// before it.
TEST(UserIdResult, AppendQuoted) {
    std::string r;
    AppendQuoted(r, "0x1");
    AppendQuoted(r, "Bob Second");
    EXPECT_EQ(r, "\"0x1\" \"Bob Second\"");
}

// TextFor swaps a known user ID for its key ID and hands back any other text unchanged. The
// message row is a known entry with an empty key ID, so it gives an empty text and not itself.
// With duplicates the first pair wins: once RemoveUserId has taken it, the second Alice Admin
// answers with 0x11111111, and three of four pairs remain.
TEST(UserIdPairsTest, LookupsAndTaking) {
    UserIdPairs p;
    EXPECT_EQ(p.TextFor("Alice", true), "Alice");
    p.Add("Alice Admin", "0x40B7B329");
    p.Add("Bob Second", "0x3C875345");
    p.Add("Alice Admin", "0x11111111");
    p.Add("Couldn't open keyring.", "");
    EXPECT_EQ(p.TextFor("Alice Admin", true), "0x40B7B329");
    EXPECT_EQ(p.TextFor("Alice Admin", false), "Alice Admin");
    EXPECT_EQ(p.TextFor("alice admin", true), "alice admin");  // case counts
    EXPECT_EQ(p.TextFor("Somebody", true), "Somebody");
    EXPECT_EQ(p.TextFor("", true), "");
    EXPECT_EQ(p.TextFor("Couldn't open keyring.", true), "");
    EXPECT_EQ(p.KeyIdToUserId("0x3C875345"), "Bob Second");
    EXPECT_EQ(p.KeyIdToUserId("0x3c875345"), "");
    EXPECT_TRUE(p.RemoveUserId("Alice Admin"));
    EXPECT_EQ(p.TextFor("Alice Admin", true), "0x11111111");
    EXPECT_FALSE(p.RemoveUserId("Nobody"));
    EXPECT_EQ(p.Count(), 3u);
    p.Clear();
    EXPECT_TRUE(p.Empty());
}

// A long ring's drop-down lists the user IDs that start with the typed text, case ignored as
// in the key lists, in that order; a taken pair leaves the index with it.
TEST(UserIdIndexTest, StartingWithTheTypedText) {
    UserIdPairs p;
    const char* ids[] = {"bob", "Alice Admin", "\xC9mile", "alice", "Al", "ALICE ADMIN", "\xE9mile Zola", "Carol", ""};
    // Alice Admin is added before ALICE ADMIN. The two are equal when case is ignored, so the
    // results below also show that equal entries stay in the order they were added.
    for (const char* id : ids) p.Add(id, std::string("0x") + id);
    UserIdIndex index;
    index.Build(p);
    // Turns positions into names through p as it is at the time of the call, so a position the
    // index failed to update would show up as a wrong name.
    auto names = [&](const std::vector<size_t>& found) {
        std::vector<std::string> out;
        for (size_t i : found) out.push_back(p.UserIdAt(i));
        return out;
    };
    EXPECT_EQ(names(index.Starting(p, "al", 10)),
              (std::vector<std::string>{"Al", "alice", "Alice Admin", "ALICE ADMIN"}));
    EXPECT_EQ(names(index.Starting(p, "ALICE A", 10)), (std::vector<std::string>{"Alice Admin", "ALICE ADMIN"}));
    // 0xC9 and 0xE9 are the capital and small form of one accented letter, so ignoring case has to
    // reach beyond ASCII.
    EXPECT_EQ(names(index.Starting(p, "\xE9", 10)), (std::vector<std::string>{"\xC9mile", "\xE9mile Zola"}));
    // Every user ID starts with the empty text, so here the limit of 3 decides where the list
    // ends.
    EXPECT_EQ(names(index.Starting(p, "", 3)), (std::vector<std::string>{"", "Al", "alice"}));
    EXPECT_TRUE(index.Starting(p, "Zed", 10).empty());
    EXPECT_TRUE(index.Starting(p, "alice admin and more", 10).empty());

    size_t taken = p.FindUserId("alice");
    ASSERT_LT(taken, p.Count());
    // The pair goes first, then the index is told the position it had. Entries stored after it,
    // such as Carol, must still resolve to the right name.
    p.RemoveAt(taken);
    index.Removed(taken);
    EXPECT_EQ(names(index.Starting(p, "al", 10)), (std::vector<std::string>{"Al", "Alice Admin", "ALICE ADMIN"}));
    EXPECT_EQ(names(index.Starting(p, "c", 10)), (std::vector<std::string>{"Carol"}));
    EXPECT_EQ(index.Count(), p.Count());
}

// AddGroupUnlessPresent returns 0 when it adds a group and 1 when the name is already there in any
// case. Saving finds the group the same way and changes its members, while the name keeps its
// stored spelling.
TEST(GroupEdit, AddSaveAndTheCaseRule) {
    std::vector<GroupRecord> records;
    EXPECT_EQ(AddGroupUnlessPresent(records, "Friends"), 0u);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Name(), "Friends");
    EXPECT_EQ(records[0].Members(), "");
    EXPECT_EQ(AddGroupUnlessPresent(records, "FRIENDS"), 1u);  // edits the stored one instead
    EXPECT_EQ(records.size(), 1u);
    EXPECT_TRUE(SaveGroupMembers(records, "friends", "0x40B7B329 0x3C875345"));
    EXPECT_EQ(records[0].Members(), "0x40B7B329 0x3C875345");
    EXPECT_EQ(records[0].Name(), "Friends");
    EXPECT_FALSE(SaveGroupMembers(records, "Others", "0x1"));
    EXPECT_EQ(GroupNameForStorage(std::string(300, 'n')).size(), 255u);
    // A typed name longer than the field is stored cut and found again under the cut name.
    std::string longName(300, 'q');
    EXPECT_EQ(AddGroupUnlessPresent(records, GroupNameForStorage(longName)), 0u);
    EXPECT_EQ(AddGroupUnlessPresent(records, GroupNameForStorage(longName)), 1u);
    // Two records remain, Friends and the cut name, since the refused additions stored nothing.
    // Each takes 586 bytes whatever the length of its members, 1172 in all.
    EXPECT_EQ(EncodeGroups(records).size(), 2 * 586u);
}

} // namespace
