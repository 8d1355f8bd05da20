// The pgp line of proceed.bat read back as cmd and PGP's C runtime read it: every piece Corvane
// quotes comes out as exactly one argument with exactly its text, or is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch_line_model.h"
#include "keys/key_ring_entry.h"
#include "keys/user_id_selection.h"
#include "pgp/batch_file.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/default_user_suffix.h"
#include "settings/settings_record.h"

namespace {

using Args = std::vector<std::string>;

// After the two fixed lines BuildBatchText writes first, these two settings make the pgp line the
// fifth, where PgpLineOf looks for it. Adding or dropping a line here would make it pick the wrong
// one.
const char kEnv[] = "SET PGPPATH=c:\\pgp\\\r\nSET TZ=SSS0DDD,0,0,0,0,0,0,0,0,0\r\n";
const std::string kProgram = PgpProgramText("c:\\pgp\\");

// The line as RunPgp writes it for a hidden run.
batch_model::PgpLine HiddenRun(const std::string& commandLine, bool capture = false) {
    // A default plan is a hidden one, so BuildPgpLine adds +batchmode; that is why the argument
    // lists expected below end with it.
    RunPlan plan;
    plan.captured = capture;
    // The line goes through the whole batch text instead of straight to the model, so a line break
    // let through in a piece cuts it short and the arguments no longer match.
    std::string text = BuildBatchText(kEnv, BuildPgpLine(kProgram, commandLine, plan), false);
    return batch_model::ParsePgpLine(batch_model::PgpLineOf(text));
}

// The tests below rely on the model's verdict, so the model itself is first shown lines with known
// faults.
TEST(BatchLineModel, SeesTheFaultsOfUncheckedPieces) {
    // What a user ID or comment put between quotes as it stands does on the line.
    struct { const char* line; const char* why; } bad[] = {
        {"\"c:\\pgp\\pgp.exe\" -eat m.tmp \"Mallory\" +batchmode & copy m.tmp stolen.txt & \"<m@example.org>\" +batchmode",
         "an operator outside quotes"},
        {"\"c:\\pgp\\pgp.exe\" -eat m.tmp \"x\" | cmd /c echo %%PGPPASS%%>pp.txt\" +batchmode", "an operator outside quotes"},
        {"\"c:\\pgp\\pgp.exe\" -eat m.tmp \"%PGPPASS%\" +batchmode", "a percent sign is expanded"},
        {"\"c:\\pgp\\pgp.exe\" -sta m.tmp +comment=\"a\" \"b\" -u x > pres.txt > other.txt",
         "more than one plain redirection"},
        {"\"c:\\pgp\\pgp.exe\" -eat m.tmp \"Bob^\" ^& calc", "a caret outside quotes"},
        {"\"c:\\pgp\\pgp.exe\" -eat m.tmp \"open", "a quote left open"},
        {"\"c:\\pgp\\pgp.exe\" -eat m.tmp \"a\"\"b\"", "two quotes in a row inside quotes"},
        // Found through the current folder or PATH: a pgp.bat, pgp.com or pgp.exe planted there runs.
        {"pgp -eat m.tmp", "the program is not pgp.exe named by its full path"},
        {"\"pgp.exe\" -eat m.tmp", "the program is not pgp.exe named by its full path"},
        {"pgp\\pgp.exe -eat m.tmp", "the program is not pgp.exe named by its full path"},
        {"c:\\pgp\\pgp -eat m.tmp", "the program is not pgp.exe named by its full path"},
        {"\"c:\\pgp\\pgp.exe\"x -eat m.tmp", "the program token runs on"},
    };
    for (const auto& b : bad) {
        batch_model::PgpLine line = batch_model::ParsePgpLine(b.line);
        EXPECT_FALSE(line.single) << b.line;
        // The reason is compared too, as a line may hold several faults. In "Bob^" ^& calc the
        // caret inside the quotes is text, and the one outside is met before the ampersand.
        EXPECT_EQ(line.why, b.why) << b.line;
    }
    // A comment ending in a backslash swallows the rest of the line into one argument.
    batch_model::PgpLine swallowed =
        batch_model::ParsePgpLine("\"c:\\pgp\\pgp.exe\" -sta m.tmp +comment=\"see C:\\docs\\\" -u \"0x4629920D\" +batchmode");
    // cmd toggles at each quote and finds them balanced, so single holds. The C runtime takes the
    // \" after docs as a literal quote and stays inside the argument; the quote before 0x4629920D
    // then closes and the one after it opens again, so the blanks on both sides belong to the
    // argument. This is why later tests compare the arguments as well as single.
    ASSERT_TRUE(swallowed.single);
    EXPECT_EQ(swallowed.args, (Args{"-sta", "m.tmp", "+comment=see C:\\docs\" -u 0x4629920D +batchmode"}));

    batch_model::PgpLine good =
        batch_model::ParsePgpLine("\"c:\\my pgp & co\\pgp.exe\" m.tmp -o m.txt +batchmode > pres.txt");
    ASSERT_TRUE(good.single) << good.why;
    EXPECT_EQ(good.program, "c:\\my pgp & co\\pgp.exe");
    EXPECT_EQ(good.args, (Args{"m.tmp", "-o", "m.txt", "+batchmode"}));
    EXPECT_EQ(good.redirect, "pres.txt");
}

// Texts a hostile ring, a careless user or a bad registry value can hand over.
const char* const kHostile[] = {
    "Mallory\" +batchmode & copy m.tmp stolen.txt & \"<m@example.org>",
    "cmd /c echo %PGPPASS%>pp.txt",
    "Eve %PGPPASS% %PATH% %1 %~dp0 %",
    "see C:\\docs\\",
    "C:\\a\\\\",
    "\\\\server\\share\\",
    "Alice\" \"Bob",
    "a & b | c < d > e ^ f ( g ) h ! i ; j = k , l '",
    "caf\xe9 M\xfcller \xa4 \xff",
    "  leading and trailing  ",
    "",
    "\"",
    "\\\"",
    "tab\there",
    "two\r\nlines",
    // PGP takes these for options once the quotes are gone.
    "+pubring=C:\\evil\\pubring.pgp",
    "-kr",
    "-",
    "+",
};

TEST(BatchLine, EveryQuotedPieceIsOneArgumentOrRefused) {
    for (const char* text : kHostile) {
        std::string argument;
        if (QuoteArgumentForBatch(text, argument)) {
            batch_model::PgpLine file = HiddenRun("-kxa " + argument + " m.asc");
            ASSERT_TRUE(file.single) << text << ": " << file.why;
            EXPECT_EQ(file.args, (Args{"-kxa", text, "m.asc", "+batchmode"})) << text;
        } else {
            // The ring test below uses this check to predict which rows fall back to the key ID,
            // so it must agree with the quoting.
            EXPECT_FALSE(FitsBatchArgument(text)) << text;
        }
        // After "+comment=" a leading "-" or "+" is only part of the value.
        std::string quoted;
        if (!QuoteForBatch(text, quoted)) {
            EXPECT_FALSE(FitsBatchQuotes(text)) << text;
            continue;
        }
        batch_model::PgpLine sign = HiddenRun(ClearSignCommandLine(quoted, "\"0x4629920D\""));
        ASSERT_TRUE(sign.single) << text << ": " << sign.why;
        // The quote opens in the middle of the argument, after the equals sign; the C runtime
        // joins both parts, so option and value stay together.
        EXPECT_EQ(sign.args, (Args{"-sta", "m.tmp", std::string("+comment=") + text, "-u", "0x4629920D",
                                   "+batchmode"}))
            << text;
    }
    // What must be refused is refused, and nothing else.
    for (const char* text : {"Mallory\" +batchmode & copy m.tmp stolen.txt & \"<m@example.org>", "Alice\" \"Bob",
                             "\"", "tab\there", "two\r\nlines"}) {
        std::string quoted = "untouched";
        EXPECT_FALSE(QuoteForBatch(text, quoted)) << text;
        // A refusal must leave the output alone, so no half-quoted piece can end up on a line.
        EXPECT_EQ(quoted, "untouched");
    }
    for (const char* text : {"-kr", "+pubring=C:\\evil\\pubring.pgp", "-", "+batchmode"}) {
        std::string quoted = "untouched";
        EXPECT_FALSE(QuoteArgumentForBatch(text, quoted)) << text;
        EXPECT_EQ(quoted, "untouched");
        EXPECT_NE(BatchRefusalMessage(text).find("option"), std::string::npos) << text;
    }
    std::string quoted;
    EXPECT_TRUE(QuoteArgumentForBatch("Bob -kr +x", quoted));  // only the first character counts
}

TEST(BatchLine, RingUserIdsThatCannotBeQuotedGoByTheirKeyId) {
    std::vector<SelectedKeyRow> rows;
    Args expected = {"-eat", "m.tmp"};
    unsigned n = 0;
    for (const char* userId : kHostile) {
        char keyId[16];
        // Numbers the keys by row from 0x00001000, so a key ID taken from the wrong row shows up
        // in the comparison.
        std::snprintf(keyId, sizeof keyId, "0x%08X", 0x1000u + n++);
        rows.push_back({int(KeyKind::Public), userId, keyId});
        // The key ID stands in where the user ID cannot be quoted or would be read as an option:
        // the first row becomes 0x00001000.
        expected.push_back(FitsBatchArgument(userId) ? userId : keyId);
    }
    std::vector<GroupRecord> groups;
    GroupRecord team("Team");
    team.SetMembers("0x40B7B329 0x3C875345");
    groups.push_back(team);
    rows.push_back({int(KeyKind::Group), "Team", ""});
    // The group's name is not expected on the line: its members take its place, in their stored
    // order and after the keys chosen before it.
    expected.insert(expected.end(), {"0x40B7B329", "0x3C875345", "+batchmode"});

    std::string ids = BuildUserIdResult(rows, false, groups), piece;
    ASSERT_TRUE(UserIdsForBatch(ids, piece)) << ids;
    batch_model::PgpLine line = HiddenRun(EncryptCommandLine(false, false, piece, ""));
    ASSERT_TRUE(line.single) << line.why;
    EXPECT_EQ(line.args, expected);

    // The drop-down's pairs make the same choice for a user ID taken from the ring.
    UserIdPairs pairs;
    pairs.Add(kHostile[0], "0x00001000");
    pairs.Add("-kr", "0x00002000");
    // False asks for names, yet the key ID comes back, as the paired user ID cannot go on the
    // line.
    EXPECT_EQ(pairs.TextFor(kHostile[0], false), "0x00001000");
    EXPECT_EQ(pairs.TextFor("-kr", false), "0x00002000");
    // Typed: the dialog refuses them.
    EXPECT_EQ(pairs.TextFor("Alice\" \"Bob", false), "Alice\" \"Bob");
    // This text was not added as a pair, so there is no key ID to fall back on and it comes back
    // unchanged.
    EXPECT_EQ(pairs.TextFor("+pubring=x", false), "+pubring=x");
}

// Today's keys are named by their whole fingerprint whether key IDs are asked for or not: their
// short key IDs can be forged, and a user ID may match a planted key. Group members stored as
// fingerprints pass bare.
TEST(BatchLine, TodaysKeysGoByTheirWholeFingerprint) {
    const std::string fp = "0x46C181E18D8A4B3E94E859F2DA44C6BFB7DFD2A8";
    const std::string fp2 = "0x9C4B8D387C78DEA8AB490B19B966BDE1F331CDE9";
    std::vector<GroupRecord> groups;
    GroupRecord team("Team");
    team.SetMembers(fp2 + " 0x40B7B329");
    groups.push_back(team);
    for (bool useKeyIds : {false, true}) {
        std::vector<SelectedKeyRow> rows = {{int(KeyKind::ModernPublic), "Eddie <ed@example.org>", fp},
                                            {int(KeyKind::Public), "Old <old@example.org>", "0x11223344"},
                                            {int(KeyKind::ModernPublic), kHostile[0], fp2},
                                            {int(KeyKind::Group), "Team", ""}};
        std::string ids = BuildUserIdResult(rows, useKeyIds, groups), piece;
        ASSERT_TRUE(UserIdsForBatch(ids, piece)) << ids;
        batch_model::PgpLine line = HiddenRun(EncryptCommandLine(false, false, piece, ""));
        ASSERT_TRUE(line.single) << line.why;
        // Just the older key changes with useKeyIds. fp2 stands twice, once for the chosen key and
        // once as a member of Team: duplicates are kept, in the order of the rows.
        EXPECT_EQ(line.args, (Args{"-eat", "m.tmp", fp, useKeyIds ? "0x11223344" : "Old <old@example.org>", fp2, fp2,
                                   "0x40B7B329", "+batchmode"}));
    }
}

TEST(UserIdResult, TheDropDownNamesTodaysKeysByFingerprintToo) {
    const std::string fp = "0x46C181E18D8A4B3E94E859F2DA44C6BFB7DFD2A8";
    UserIdPairs pairs;
    pairs.Add("Old <old@example.org>", "0x11223344");
    pairs.Add("Eddie <ed@example.org>", fp);
    for (bool useKeyIds : {false, true}) {
        EXPECT_EQ(pairs.TextFor("Eddie <ed@example.org>", useKeyIds), fp);
        EXPECT_EQ(pairs.TextFor("Old <old@example.org>", useKeyIds), useKeyIds ? "0x11223344" : "Old <old@example.org>");
        // A typed text has no stored key, so useKeyIds cannot turn it into a key ID.
        EXPECT_EQ(pairs.TextFor("typed <t@x>", useKeyIds), "typed <t@x>");
    }
}

TEST(UserIdResult, ExpiredKeysAreRefusedAsRecipientsByName) {
    const std::string fp = "0x46C181E18D8A4B3E94E859F2DA44C6BFB7DFD2A8";
    EXPECT_EQ(ExpiredRecipientsMessage({{int(KeyKind::ModernPublic), "A", fp}, {int(KeyKind::Public), "B", "0x1"}}), "");
    // Both rows carry the same fingerprint, but the kind decides: the row marked Expired is named
    // and the other is not. The message shows the last eight digits, so a fingerprint ending in
    // B7DFD2A8 appears as 0xB7DFD2A8.
    EXPECT_EQ(ExpiredRecipientsMessage({{int(KeyKind::ModernPublic), "A", fp}, {int(KeyKind::Expired), "Old <o@x>", fp}}),
              "This key has expired and cannot be used to encrypt:\nOld <o@x> (0xB7DFD2A8)\n"
              "Choose another key, or ask its owner for a renewed one.");
    // A chosen group names its expired members.
    std::vector<GroupRecord> groups;
    GroupRecord team("Team");
    team.SetMembers("0x11223344 " + fp);
    groups.push_back(team);
    // The group's members are bare key numbers, so the expired keys are passed in separately.
    // Member fp is found there and named by that row's user ID, while 0x11223344 is not and goes
    // unmentioned.
    const std::vector<SelectedKeyRow> expired = {{int(KeyKind::Expired), "Old <o@x>", fp}};
    EXPECT_EQ(ExpiredRecipientsMessage({{int(KeyKind::Group), "Team", ""}}, groups, expired),
              "This key has expired and cannot be used to encrypt:\nOld <o@x> (0xB7DFD2A8)\n"
              "Choose another key, or ask its owner for a renewed one.");
    EXPECT_EQ(ExpiredRecipientsMessage({{int(KeyKind::Group), "team", ""}}, groups, expired), "");  // no such group
    // Chosen and in a chosen group: named once; two keys: both, in the plural.
    EXPECT_EQ(ExpiredRecipientsMessage({expired[0], {int(KeyKind::Group), "Team", ""}}, groups, expired),
              "This key has expired and cannot be used to encrypt:\nOld <o@x> (0xB7DFD2A8)\n"
              "Choose another key, or ask its owner for a renewed one.");
    EXPECT_EQ(ExpiredRecipientsMessage({expired[0], {int(KeyKind::Expired), "Older <p@x>", "0x11223344"}}),
              "These keys have expired and cannot be used to encrypt:\nOld <o@x> (0xB7DFD2A8)\n"
              "Older <p@x> (0x11223344)\nChoose another key, or ask its owner for a renewed one.");
    // Without a list of expired keys, nothing tells that a group's member has expired, so the
    // answer is empty.
    EXPECT_EQ(ExpiredRecipientsMessage({{int(KeyKind::Group), "Team", ""}}, groups, {}), "");
}

// The drop-down refuses an expired key however it was named; other texts pass.
TEST(UserIdResult, TheDropDownRefusesAnExpiredKeyByAnyOfItsNames) {
    const std::string fp = "0x46C181E18D8A4B3E94E859F2DA44C6BFB7DFD2A8";
    const std::string refusal = "This key has expired and cannot be used to encrypt:\nOld <o@x> (0xB7DFD2A8)\n"
                                "Choose another key, or ask its owner for a renewed one.";
    UserIdPairs pairs;
    pairs.Add("Eddie <ed@example.org>", "0x" + std::string(40, 'E'));
    pairs.Add("Old <o@x>", fp, true);
    // The lower-case key ID matches too, and the refusal still prints it in capitals.
    for (const char* text : {"0x46C181E18D8A4B3E94E859F2DA44C6BFB7DFD2A8", "Old <o@x>", "0xb7dfd2a8"})
        EXPECT_EQ(pairs.ExpiredRefusal(text), refusal) << text;
    // A name must match whole: Old is just the start of a user ID, and 0xB7DFD2A is one digit
    // short of the key ID.
    for (const char* text : {"Eddie <ed@example.org>", "Old", "0xB7DFD2A", ""}) EXPECT_EQ(pairs.ExpiredRefusal(text), "") << text;
    // Clearing must forget the expired mark as well, or a refilled list would refuse keys by old
    // entries.
    pairs.Clear();
    EXPECT_EQ(pairs.ExpiredRefusal(fp), "");
}

TEST(BatchLine, RegistryTextsThatWouldLeaveTheirQuotesAreRefused) {
    // Group members and DefaultUserID come from the registry.
    struct { std::string members; bool ok; } groups[] = {
        {"0x40B7B329 0x3C875345", true},
        {"0x40B7B329 & calc", false},
        {"\"0x1\" +batchmode", false},
        {"0x1%PATH%", false},
        {"0x40B7B329 \"-kr\"", false},
        {"\"+pubring=C:\\evil\\pubring.pgp\" 0x40B7B329", false},
        {"0x40B7B329 -kr", false},
    };
    for (const auto& g : groups) {
        GroupRecord record("G");
        record.SetMembers(g.members);
        std::string out;
        // One bad member refuses the whole list instead of being dropped, so the run does not
        // quietly go ahead with fewer recipients than the group names.
        EXPECT_EQ(UserIdsForBatch(BuildUserIdResult({{int(KeyKind::Group), "G", ""}}, false, {record}), out), g.ok)
            << g.members;
    }
    const std::string recipients = "\"0x1\"";
    struct { const char* stored; bool ok; Args extra; } users[] = {
        {"Alice <a@x.org>", true, {"Alice <a@x.org>"}},
        {"\"0x40B7B329\"", true, {"0x40B7B329"}},
        {"Bob\\", true, {"Bob\\"}},
        {"Alice\" \"Bob", false, {}},
        {"x\" & calc & \"", false, {}},
        {"\"half", false, {}},
        {"-kr", false, {}},
        {"\"+pubring=C:\\evil\\pubring.pgp\"", false, {}},
        {"\"Alice\" \"-kr\"", false, {}},
    };
    for (const auto& u : users) {
        std::string quoted = QuoteDefaultUserId(u.stored);
        // The suffix is joined to the recipients before the check, so a bad default user ID
        // refuses the recipients along with it.
        std::string ids = recipients + DefaultUserSuffix(recipients, true, true, quoted), piece;
        ASSERT_EQ(UserIdsForBatch(ids, piece), u.ok) << u.stored;
        if (!u.ok) continue;
        batch_model::PgpLine line = HiddenRun(EncryptCommandLine(false, false, piece, ""));
        ASSERT_TRUE(line.single) << u.stored << ": " << line.why;
        Args expected = {"-eat", "m.tmp", "0x1"};
        expected.insert(expected.end(), u.extra.begin(), u.extra.end());
        expected.push_back("+batchmode");
        EXPECT_EQ(line.args, expected) << u.stored;
    }
}

TEST(BatchLine, CapturedRunRedirectsOnlyToTheCapture) {
    std::string comment;
    ASSERT_TRUE(QuoteForBatch("x > y & z", comment));
    // The comment's > lies inside quotes and stays text, so the one redirection cmd sees is the
    // one the capture adds.
    batch_model::PgpLine line = HiddenRun("m.tmp -o m.asc +comment=" + comment, true);
    ASSERT_TRUE(line.single) << line.why;
    EXPECT_EQ(line.redirect, kCaptureFileName);
    EXPECT_EQ(line.args, (Args{"m.tmp", "-o", "m.asc", "+comment=x > y & z", "+batchmode"}));
}

}  // namespace
