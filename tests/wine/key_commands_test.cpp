// The key ring commands run for real: the fixture rings in a test PGP folder, the stand-in acting
// on them as PGP does, consoles answered by key presses and the dialogs from a watcher thread.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pgp/batch_file.h"
#include "key_windows_support.h"
#include "keys/key_ring_reader.h"
#include "modern_rings.h"
#include "procedure_test_support.h"
#include "procedures/procedure_code.h"
#include "runner_test_support.h"
#include "text/clipboard_kind.h"

namespace {

using namespace runner_test;
using procedure_test::ClipboardText;
using procedure_test::SetClipboardText;
using procedure_test::TestDialog;
using settings_test::MessageCapture;
using Strings = std::vector<std::string>;

const char kAlice[] = "\"0x40B7B329\"";
const char kFrank[] = "\"0x341669D1\"";
const char kHeidi[] = "\"0x25E49B99\"";

// Collects what ReadKeyRingIntoList reports, so that a test can look at a ring file without a list
// window.
struct Rows : KeyRingSink {
    std::vector<KeyRingEntry> rows;
    void Clear() override { rows.clear(); }
    void Add(const KeyRingEntry& e) override { rows.push_back(e); }
    // Exact text match on the key ID, "0x" included; null when no row has it. The pointer leads
    // into rows, so it dies with this object: on a temporary from Ring() it may be used just
    // within the same statement.
    const KeyRingEntry* Find(const std::string& keyId) const {
        for (const KeyRingEntry& e : rows)
            if (e.keyId == keyId) return &e;
        return nullptr;
    }
};

class KeyCommand : public testing::Test {
protected:
    // A skip leaves SetUp before the watcher and the folder are made, yet TearDown still runs, so
    // TearDown has to cope with both being null.
    void SetUp() override {
        std::string pub = keys_test::SampleRing("pubring.pgp"), sec = keys_test::SampleRing("secring.pgp");
        if (!stub.Make(std::string("keys-") + testing::UnitTest::GetInstance()->current_test_info()->name()))
            GTEST_SKIP() << "CORVANE_PGPSTUB is not set or the stand-in is not built";
        // FALSE lets the copy replace a ring left by an earlier run of the same test, so each test
        // starts from the untouched sample.
        ASSERT_TRUE(::CopyFileA(pub.c_str(), (stub.pgpFolder + "pubring.pgp").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileA(sec.c_str(), (stub.pgpFolder + "secring.pgp").c_str(), FALSE));
        UseStub(d, stub);
        d.Pubring = stub.pgpFolder + "pubring.pgp";
        d.Secring = stub.pgpFolder + "secring.pgp";
        folder.reset(new CurrentFolder(stub.workFolder));
        // The returned word is the button that answers the window; 0 leaves a window the test does
        // not know alone. The text is read before the lock is taken, so the mutex is held just for
        // the push.
        watcher.reset(new DialogWatcher([this](HWND w, const SeenWindow& seen) -> WORD {
            if (seen.caption == "Key fingerprint" || seen.caption == "Key signatures") {
                std::string text = ResultsText(w);
                std::lock_guard<std::mutex> lock(mutex);
                shown.push_back({seen.caption, text});
                return IDOK;
            }
            if (seen.caption == "User ID") {
                // Which ring it offers: the number of its rows.
                HWND list = ::FindWindowExA(w, nullptr, "SysListView32", nullptr);
                // A dialog without a list view is recorded as "<no list>", which can equal no row
                // count, so the comparison in the test fails with a readable text. Cancel then
                // ends the command without a key.
                std::lock_guard<std::mutex> lock(mutex);
                shown.push_back({seen.caption, list ? std::to_string(keys_test::RowCount(list)) : "<no list>"});
                return IDCANCEL;
            }
            return 0;
        }));
    }
    // The watcher has to go here and not with the members: mutex and shown are declared after it
    // and so are destroyed before it, while its callback still uses both.
    void TearDown() override {
        watcher.reset();
        folder.reset();
        if (d.SystemMenu) ::DestroyMenu(d.SystemMenu);
        // Cleared so that the dialog does not go on holding a destroyed menu handle.
        d.SystemMenu = nullptr;
    }
    // Puts clip on the clipboard before the command, so a test can tell afterwards whether the
    // command replaced it, restored it or left it alone. The result is RunProcedure's own, and it
    // is not PGP's verdict: a command whose key PGP did not find can still return true.
    bool Run(int code, const std::string& userIds, const std::string& clip = "clipboard before") {
        EXPECT_TRUE(SetClipboardText(clip));
        // Reset so that a class found for the clipboard text of an earlier run is not carried over
        // to this one.
        d.ClipboardClass = ClipUnknown;
        int conventional = 0;
        return d.RunProcedure(code, "", userIds, conventional);
    }
    // Reads the file anew at each call, so rows taken before a command and after it can be
    // compared.
    Rows Ring(const char* name = "pubring.pgp") {
        Rows rows;
        ReadKeyRingIntoList(rows, stub.pgpFolder + name, false, false);
        return rows;
    }
    // Returns a copy made under the lock, so the caller may index it while the watcher thread is
    // still alive.
    std::vector<Shown> Results() {
        std::lock_guard<std::mutex> lock(mutex);
        return shown;
    }
    // A report PGP prints, as a file in the PGP folder for the stand-in's "print".
    std::string Report(const char* name, const std::string& text) {
        std::string path = stub.pgpFolder + name;
        EXPECT_TRUE(keys_test::WriteFileBytes(path, text));
        return path;
    }
    // Looks for the working files of the procedures in the work folder. It holds just for runs
    // with LeaveTempFiles off.
    void ExpectNoTempFiles() {
        for (const char* name : {"m.tmp", "m.txt", "m.asc", kCaptureFileName, "proceed.bat"})
            EXPECT_FALSE(Exists(stub.Work(name))) << name;
    }

    StubInstall stub;
    TestDialog d;
    std::unique_ptr<CurrentFolder> folder;
    std::unique_ptr<DialogWatcher> watcher;
    std::mutex mutex;
    // Filled by the watcher thread, in the order the windows were answered. Read it through
    // Results, which takes the mutex.
    std::vector<Shown> shown;
    MessageCapture capture;
};

TEST_F(KeyCommand, EachConsoleCommandReachesPgpInAVisibleConsole) {
    stub.Scenario("quiet\n");
    d.DefaultUserAvailable = 1;
    // Stored with its quotes; they group the two words on the command line and are gone in the
    // arguments PGP gets.
    d.DefaultUserID = "\"Alice Admin\"";
    // Revoke and Disable both send -kd, and both edit commands send -ke: PGP itself decides by
    // whether the secret ring holds the key. The codes differ in how the console ends and in which
    // ring is offered when no user ID is given.
    struct Case {
        int code;
        Strings args;
    } cases[] = {
        {PROC_KEY_REMOVE, {"-kr", "0x341669D1"}},       {PROC_KEY_REVOKE, {"-kd", "0x341669D1"}},
        {PROC_KEY_DISABLE, {"-kd", "0x341669D1"}},      {PROC_KEY_SIGN, {"-ks", "0x341669D1", "-u", "Alice Admin"}},
        {PROC_KEY_EDIT_TRUST, {"-ke", "0x341669D1"}},   {PROC_KEY_EDIT, {"-ke", "0x341669D1"}},
    };
    // Counts the finished runs. The answerer is given the number of the run to come, so in the
    // first pass it waits for run 1 while runs is still 0.
    size_t runs = 0;
    for (const Case& c : cases) {
        {
            // "Disable" has no pause: its console ends with PGP.
            std::unique_ptr<PauseAnswerer> answerer;
            if (c.code != PROC_KEY_DISABLE) answerer.reset(new PauseAnswerer(stub, runs + 1));
            EXPECT_TRUE(Run(c.code, kFrank)) << c.code;
        }
        std::vector<StubRun> all = stub.Runs();
        // The macro evaluates ++runs once, so this line both checks the count and moves it on for
        // the next pass.
        ASSERT_EQ(all.size(), ++runs) << c.code;
        EXPECT_EQ(all.back().args, c.args) << c.code;
        EXPECT_EQ(all.back().console, "visible") << c.code;
        // These commands must not hand a passphrase over in the PGPPASS environment variable; PGP
        // asks for it in the visible console.
        EXPECT_FALSE(all.back().pgppassSet) << c.code;
    }
    // Without a default user, signing names no signer.
    d.DefaultUserAvailable = 0;
    {
        // The loop left runs at 6, so this is run 7. The counter is not moved on here; the loop at
        // the end of the test makes up for it.
        PauseAnswerer answerer(stub, runs + 1);
        EXPECT_TRUE(Run(PROC_KEY_SIGN, kFrank));
    }
    EXPECT_EQ(stub.Runs().back().args, (Strings{"-ks", "0x341669D1"}));
    // The user ID of a key command must not end up among the recipients for encryption.
    EXPECT_TRUE(d.Recipients.empty());
    EXPECT_TRUE(capture.messages().empty());
    ExpectNoTempFiles();

    // A key of today's kind is certified by the newest secret key of its kind (today's ring
    // keeps them in the order they came), with or without a PGP 2.6 default user.
    const std::string older = modern_rings::EdDsaKeyBody(1600000000, 0x01), newer = modern_rings::EdDsaKeyBody(1600000000, 0x02);
    // Both bodies take the same first number and differ in the second, so it is the place in the
    // file that makes Mia New the newest.
    ASSERT_TRUE(keys_test::WriteFileBytes(stub.pgpFolder + "secring.gpg",
                                          modern_rings::ModernKeyBlock({older, {"Mia Old"}, 0, false, true}) +
                                              modern_rings::ModernKeyBlock({newer, {"Mia New"}, 0, false, true})));
    // This third key is in neither ring. The quiet scenario changes no ring, so the test is about
    // the command line alone.
    const std::string todays = modern_rings::FingerprintId(modern_rings::EdDsaKeyBody(1600000000, 0x03));
    for (int defaultUser : {0, 1}) {
        d.DefaultUserAvailable = defaultUser;
        // With runs at 6 after seven runs, the first pass raises it to 7 and waits for run 8, the
        // second for run 9.
        PauseAnswerer answerer(stub, ++runs + 1);
        EXPECT_TRUE(Run(PROC_KEY_SIGN, "\"" + todays + "\""));
        // With the default user on, "Alice Admin" is still set, and the signer must be the newer
        // key's fingerprint all the same.
        EXPECT_EQ(stub.Runs().back().args, (Strings{"-ks", todays, "-u", modern_rings::FingerprintId(newer)})) << defaultUser;
    }
}

TEST_F(KeyCommand, RemoveDisableAndRevokeChangeTheRingAsPgpDoes) {
    stub.Scenario("quiet\nkeyring\n");
    // Makes sure Heidi is there to begin with; otherwise her absence after the removal would prove
    // nothing.
    ASSERT_NE(Ring().Find("0x25E49B99"), nullptr);
    {
        PauseAnswerer answerer(stub, 1, 2);  // PGP's question, then the pause
        EXPECT_TRUE(Run(PROC_KEY_REMOVE, kHeidi));
    }
    Rows after = Ring();
    EXPECT_EQ(after.Find("0x25E49B99"), nullptr);
    // The sample ring has 8 keys, so one removal leaves 7.
    EXPECT_EQ(after.rows.size(), 7u);
    // The row was read before the ring changed: PGP says so in its console, the ring stays whole.
    {
        // One answer is enough here: without the key PGP has no question to ask, and just the
        // pause is left.
        PauseAnswerer answerer(stub, 2);
        EXPECT_TRUE(Run(PROC_KEY_REMOVE, kHeidi));
    }
    EXPECT_EQ(Ring().rows.size(), 7u);
    {
        // The single answer is for PGP's question, as this command has no pause after it. Frank's
        // key is disabled in the sample ring, and -kd on a disabled key enables it.
        PauseAnswerer answerer(stub, 3, 1);
        EXPECT_TRUE(Run(PROC_KEY_DISABLE, kFrank));
    }
    ASSERT_NE(Ring().Find("0x341669D1"), nullptr);
    EXPECT_EQ(Ring().Find("0x341669D1")->kind, KeyKind::Public) << "Enable of the disabled key";
    {
        // Alice's key is also in the secret ring, so the same -kd revokes it: one answer for the
        // question, one for the pause.
        PauseAnswerer answerer(stub, 4, 2);
        EXPECT_TRUE(Run(PROC_KEY_REVOKE, kAlice));
    }
    EXPECT_EQ(Ring().Find("0x40B7B329")->kind, KeyKind::Revoked);
    EXPECT_EQ(stub.Runs().size(), 4u);
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(KeyCommand, FingerprintAndSignaturesInTheResultsWindowOrAConsole) {
    std::string kvc = Report("kvc.txt", sample_rings::AliceFingerprintReport());
    std::string kc = Report("kc.txt", sample_rings::AliceSignaturesReport());
    // One scenario serves both commands: each "when" ties the "print" after it to one option, so
    // the two windows get different reports.
    stub.Scenario("quiet\nwhen -kvc\nprint " + StubEscape(kvc) + "\nwhen -kc\nprint " + StubEscape(kc) + "\n");
    EXPECT_TRUE(Run(PROC_KEY_FINGERPRINT, kAlice));
    EXPECT_TRUE(Run(PROC_KEY_SIGNATURES, kAlice));
    ASSERT_EQ(Results().size(), 2u);
    EXPECT_EQ(Results()[0].caption, "Key fingerprint");
    // Flush left, but the last line as PGP wrote it.
    EXPECT_EQ(Results()[0].text,
              "Key ring: 'C:\\PGP\\pubring.pgp', looking for user ID \"0x40B7B329\".\r\n"
              "Type Bits/KeyID    Date       User ID\r\n"
              "pub  1024/40B7B329 2026/12/23 Alice Admin <alice@example.org>\r\n"
              "Key fingerprint = 08 DC 9D E7 B4 05 6F F3  1B 29 90 BB BF EF C0 5A\r\n"
              "1 matching key found.");
    EXPECT_EQ(Results()[1].caption, "Key signatures");
    EXPECT_NE(Results()[1].text.find("Alice Admin"), std::string::npos);
    std::vector<StubRun> runs = stub.Runs();
    ASSERT_EQ(runs.size(), 2u);
    // A hidden console has nobody to answer it, so +batchmode keeps PGP from asking. The visible
    // run further down goes without it.
    EXPECT_EQ(runs[0].args, (Strings{"-kvc", "0x40B7B329", "+batchmode"}));
    EXPECT_EQ(runs[1].args, (Strings{"-kc", "0x40B7B329", "+batchmode"}));
    EXPECT_EQ(runs[0].console, "hidden");
    ExpectNoTempFiles();

    // With ShowDosWindow a console that waits for a key, and no window.
    d.ShowDosWindow = 1;
    {
        PauseAnswerer answerer(stub, 3);
        EXPECT_TRUE(Run(PROC_KEY_FINGERPRINT, kAlice));
    }
    EXPECT_EQ(stub.Runs().back().args, (Strings{"-kvc", "0x40B7B329"}));
    EXPECT_EQ(stub.Runs().back().console, "visible");
    // Still the two windows from before: the report stayed in the console.
    EXPECT_EQ(Results().size(), 2u);

    // PGP said nothing: an empty report is still shown.
    d.ShowDosWindow = 0;
    // Replaces the earlier scenario, so -kc now prints nothing.
    stub.Scenario("quiet\n");
    EXPECT_TRUE(Run(PROC_KEY_SIGNATURES, kAlice));
    ASSERT_EQ(Results().size(), 3u);
    EXPECT_EQ(Results()[2].text, "");
    EXPECT_TRUE(capture.messages().empty());
    ExpectNoTempFiles();
}

TEST_F(KeyCommand, ExtractPutsTheKeyBlockOnTheClipboardOrGivesTheOldTextBack) {
    stub.Scenario("quiet\nkeyring\n");
    EXPECT_TRUE(Run(PROC_KEY_EXTRACT, kAlice));
    ASSERT_EQ(stub.Runs().size(), 1u);
    EXPECT_EQ(stub.Runs()[0].args, (Strings{"-kxa", "0x40B7B329", "m.asc", "+batchmode"}));
    EXPECT_EQ(stub.Runs()[0].console, "hidden");
    std::string block = ClipboardText();
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // "begins with". The same form is used for the other texts below.
    EXPECT_EQ(block.rfind("-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n", 0), 0u) << block;
    EXPECT_NE(block.find("-----END PGP PUBLIC KEY BLOCK-----"), std::string::npos);
    ExpectNoTempFiles();

    // A key the ring does not hold: PGP writes no m.asc.
    EXPECT_FALSE(Run(PROC_KEY_EXTRACT, "\"0x12345678\"", "the old text"));
    EXPECT_EQ(ClipboardText(), "the old text");
    ASSERT_EQ(capture.messages().size(), 1u);
    // What PGP said follows the tag.
    const std::string& text = capture.messages()[0].text;
    EXPECT_EQ(text.rfind("File couldn't be opened.\nE9\n\nPGP said:\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nKey not found in key ring '"), std::string::npos) << text;
    ExpectNoTempFiles();

    // A clipboard without text keeps what it holds.
    ASSERT_TRUE(procedure_test::EmptyTheClipboard());
    // Calls RunProcedure directly, because Run would first put text on the clipboard that this
    // case needs empty.
    d.ClipboardClass = ClipUnknown;
    int conventional = 0;
    EXPECT_FALSE(d.RunProcedure(PROC_KEY_EXTRACT, "", "\"0x12345678\"", conventional));
    EXPECT_EQ(ClipboardText(), "<no text>");

    // A key block left by an earlier run is not taken for this one's; LeaveTempFiles keeps it.
    d.LeaveTempFiles = 1;
    ASSERT_TRUE(WriteBytes(stub.Work("m.asc"), "stale block"));
    ::SetFileAttributesA(stub.Work("m.asc").c_str(), FILE_ATTRIBUTE_HIDDEN);  // Corvane hides its own
    EXPECT_TRUE(Run(PROC_KEY_EXTRACT, kHeidi));
    EXPECT_NE(ClipboardText().find("-----BEGIN PGP PUBLIC KEY BLOCK-----"), std::string::npos);
    EXPECT_TRUE(procedure_test::IsHidden(stub.Work("m.asc")));
    // The file and the clipboard agree byte for byte, so nothing of "stale block" was left in
    // either.
    EXPECT_EQ(ReadBytes(stub.Work("m.asc")), ClipboardText());
}

TEST_F(KeyCommand, AddPublicKeyAddsTheClipboardBlockOrSaysThereIsNone) {
    stub.Scenario("quiet\nkeyring\n");
    // Finding no key is told to the user in a message, but the command still returns true.
    EXPECT_TRUE(Run(PROC_KEY_ADD, "", "no key here"));
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "No keys were found\non clipboard.");
    // PGP was not started, so the run below is number 1.
    EXPECT_TRUE(stub.Runs().empty());

    std::string oscar = sample_rings::OscarKeyFile();
    {
        PauseAnswerer answerer(stub, 1);
        // Text before and after the block, as in a mail, must not hinder the search for it.
        EXPECT_TRUE(Run(PROC_KEY_ADD, "", "Oscar's key:\r\n" + oscar + "thanks\r\n"));
    }
    ASSERT_EQ(stub.Runs().size(), 1u);
    EXPECT_EQ(stub.Runs()[0].args, (Strings{"-ka", "m.tmp"}));
    EXPECT_EQ(stub.Runs()[0].console, "visible");
    Rows ring = Ring();
    // The 8 sample keys and Oscar's. PGP puts a new key first, hence row 0 below.
    ASSERT_EQ(ring.rows.size(), 9u);
    EXPECT_NE(ring.rows[0].userId.find("Oscar"), std::string::npos) << "added at the front";
    ExpectNoTempFiles();
}

TEST_F(KeyCommand, EmptyUserIdAsksAndCancelRunsNothing) {
    stub.Scenario("quiet\n");
    // Remove and Extract choose from the public ring; Revoke and Edit work on the user's own keys
    // and choose from the secret one.
    struct Case {
        int code;
        const char* rows;  // 8 keys in the public ring, 2 in the secret one
    } cases[] = {{PROC_KEY_REMOVE, "8"}, {PROC_KEY_EXTRACT, "8"}, {PROC_KEY_REVOKE, "2"}, {PROC_KEY_EDIT, "2"}};
    for (const Case& c : cases) {
        // A pair of quotes with nothing between them counts as no user ID, just like the empty
        // text.
        for (const char* ids : {"", "\"\""}) {
            size_t before = Results().size();
            EXPECT_FALSE(Run(c.code, ids)) << c.code;
            // Exactly one dialog more than before: the command neither asks twice nor goes on
            // after Cancel.
            ASSERT_EQ(Results().size(), before + 1) << c.code << " " << ids;
            EXPECT_EQ(Results().back().text, c.rows) << c.code;
        }
    }
    EXPECT_TRUE(stub.Runs().empty());
    EXPECT_EQ(ClipboardText(), "clipboard before");
}

TEST_F(KeyCommand, UserIdsThatWouldLeaveTheirQuotesAreRefused) {
    stub.Scenario("quiet\n");
    // PGP would take the last two for options once their quotes are gone.
    for (const char* ids : {"\"a\" & del x\"", "\"a\"\r\necho x", "\"-kr\"", "\"+pubring=C:\\evil\\pubring.pgp\""}) {
        // One command with a visible console and one with a hidden one, so the check is seen on
        // both ways to PGP.
        EXPECT_FALSE(Run(PROC_KEY_REMOVE, ids)) << ids;
        EXPECT_FALSE(Run(PROC_KEY_EXTRACT, ids)) << ids;
    }
    EXPECT_TRUE(stub.Runs().empty());
    // Four user IDs, two commands each: every refusal gives its own message.
    EXPECT_EQ(capture.messages().size(), 8u);
    // A percent sign reaches PGP as it is.
    {
        PauseAnswerer answerer(stub, 1);
        // In a batch file a lone percent sign is dropped or starts a variable, so it needs care on
        // the way to PGP. The space must not split the user ID either.
        EXPECT_TRUE(Run(PROC_KEY_EDIT_TRUST, "\"100% Bob\""));
    }
    ASSERT_EQ(stub.Runs().size(), 1u);
    EXPECT_EQ(stub.Runs()[0].args, (Strings{"-ke", "100% Bob"}));
}

}  // namespace

namespace {

TEST_F(KeyCommand, LeaveTempFilesKeepsTheKeyFilesHidden) {
    std::string kvc = Report("kvc.txt", sample_rings::AliceFingerprintReport());
    stub.Scenario("quiet\nkeyring\nwhen -kvc\nprint " + StubEscape(kvc) + "\n");
    // Keeps the data files of a command after it ends; the batch file is deleted even so, as
    // checked at the end.
    d.LeaveTempFiles = 1;
    std::string oscar = sample_rings::OscarKeyFile();
    {
        PauseAnswerer answerer(stub, 1);
        EXPECT_TRUE(Run(PROC_KEY_ADD, "", oscar));
    }
    // Each stays until the next procedure clears what an earlier one left.
    EXPECT_TRUE(procedure_test::IsHidden(stub.Work("m.tmp")));
    // What was kept is the key block itself, the input PGP read.
    EXPECT_EQ(ReadBytes(stub.Work("m.tmp")).rfind("-----BEGIN PGP PUBLIC KEY BLOCK-----", 0), 0u);
    EXPECT_TRUE(Run(PROC_KEY_FINGERPRINT, kAlice));
    EXPECT_TRUE(procedure_test::IsHidden(stub.Work(kCaptureFileName)));
    EXPECT_EQ(Results().size(), 1u);
    EXPECT_TRUE(Run(PROC_KEY_EXTRACT, kAlice));
    EXPECT_TRUE(procedure_test::IsHidden(stub.Work("m.asc")));
    EXPECT_FALSE(Exists(stub.Work("proceed.bat")));
    EXPECT_TRUE(capture.messages().empty());
}

}  // namespace
