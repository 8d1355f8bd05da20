// The clipboard procedures run for real: the text on the clipboard, PGP's stand-in in a test
// PGP folder, the dialogs answered from a watcher thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "pgp/batch_file.h"
#include "pgp/error_codes.h"
#include "procedure_test_support.h"
#include "runner_test_support.h"
#include "procedures/procedure_code.h"
#include "runner_test_support.h"
#include "sample_rings.h"
#include "text/clipboard_kind.h"

namespace {

using namespace runner_test;
using procedure_test::ClipboardText;
using procedure_test::IsHidden;
using procedure_test::SetClipboardText;
using procedure_test::TestDialog;
using settings_test::CapturedMessages;
using settings_test::MessageCapture;

const char kArmored[] = "-----BEGIN PGP MESSAGE-----\\r\\nVersion: 2.6.3i\\r\\n\\r\\nhIwDQLezKQ==\\r\\n-----END PGP MESSAGE-----\\r\\n";
const char kArmoredText[] = "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\nhIwDQLezKQ==\r\n-----END PGP MESSAGE-----\r\n";

// Adds whole lines until 5 MiB is reached, so the result exceeds that by less than one line.
std::string BigText() {
    std::string text;
    while (text.size() < 5 * 1024 * 1024) text += "Five mebibytes of clipboard text, line after line.\r\n";
    return text;
}

// Gives each test its own PGP folder, a dialog with a default user and a held pass phrase, and a
// watcher that answers windows while RunProcedure blocks the test's thread. Answer runs on the
// watcher's thread, so the list of shown windows is guarded by the mutex. A test sets keyAnswer,
// wrapAnswer or recipientAnswer before it calls Run.
class ClipboardProcedure : public testing::Test {
protected:
    void SetUp() override {
        // The test's name goes into the folder name, so tests do not share a log or a scenario. A
        // skip here leaves folder and watcher empty, which TearDown copes with.
        if (!stub.Make(std::string("clip-") + testing::UnitTest::GetInstance()->current_test_info()->name()))
            GTEST_SKIP() << "CORVANE_PGPSTUB is not set or the stand-in is not built";
        UseStub(d, stub);
        d.DefaultUserAvailable = 1;
        // The ID carries its quotes, as recipients do. In the argument lists that PGP receives it
        // appears without them.
        d.DefaultUserID = "\"0x40B7B329\"";
        d.EncryptToDefaultUser = 1;
        d.SavePassPhrase = 1;
        // With a pass phrase held, signing and decrypting open no pass phrase dialog. Answer has
        // no reply for that dialog, so a test that clears the phrase must bring its own watcher.
        d.PassPhrases.Hold("", "alice secret");
        d.WrapSigned = 0;
        folder.reset(new CurrentFolder(stub.workFolder));
        // Results windows and message boxes are read and closed; everything else is left alone.
        watcher.reset(new DialogWatcher([this](HWND w, const SeenWindow& seen) -> WORD { return Answer(w, seen); }));
    }
    void TearDown() override {
        // The watcher's callback uses this fixture, so it is ended before anything else is taken
        // down.
        watcher.reset();
        folder.reset();
        // The handle is cleared after the menu is destroyed, so that nothing can use or destroy it
        // a second time.
        if (d.SystemMenu) ::DestroyMenu(d.SystemMenu);
        d.SystemMenu = nullptr;
    }
    // Chooses the button by the window's caption and returns its ID; 0 leaves the window alone. A
    // new dialog that a procedure opens needs a case here, or the run waits for an answer nobody
    // gives.
    virtual WORD Answer(HWND w, const SeenWindow& seen) {
        if (seen.caption == "Check signature") {
            // The text is read from the window before the lock is taken, so the mutex is held just
            // for the push.
            std::string text = ResultsText(w);
            std::lock_guard<std::mutex> lock(mutex);
            shown.push_back({seen.caption, text});
            return IDOK;
        }
        if (seen.caption == "PGP key found") return keyAnswer;
        if (seen.caption == "Corvane Warning") return wrapAnswer;
        // The editor is recorded by its caption with an empty text and closed with Cancel, so the
        // clipboard stays as it was.
        if (seen.caption == "Clipboard editor") {
            std::lock_guard<std::mutex> lock(mutex);
            shown.push_back({seen.caption, ""});
            return IDCANCEL;
        }
        // Both dialogs go to one function. A test that has to tell them apart looks at
        // seen.caption.
        if (seen.caption == "Recipient" || seen.caption == "Sender") return recipientAnswer(w, seen);
        return 0;
    }
    // Returns a copy made under the lock, so the test can index it while the watcher may still add
    // windows.
    std::vector<Shown> Results() {
        std::lock_guard<std::mutex> lock(mutex);
        return shown;
    }
    // Puts the text on the clipboard and runs one procedure on it. RunProcedure changes
    // conventional through a reference, and the outcome is kept in lastConventional for the test
    // to read.
    bool Run(int code, const std::string& clip, const std::string& recipients = "", int conventional = 0) {
        EXPECT_TRUE(SetClipboardText(clip));
        // The class found for the previous text must not be applied to the new one.
        d.ClipboardClass = ClipUnknown;
        bool result = d.RunProcedure(code, "", recipients, conventional);
        lastConventional = conventional;
        return result;
    }
    // Reads a file beside pgp.exe, where the scenario's save action puts its copies. That is how a
    // test sees m.tmp, which has been wiped by the time Run returns.
    std::string Saved(const std::string& name) { return ReadBytes(stub.pgpFolder + name); }
    bool Left(const std::string& name) { return Exists(stub.Work(name)); }
    // Covers the input, both outputs, the captured console text and the batch file. Most tests end
    // with this, whether the run succeeded, failed or was cancelled.
    void ExpectNoTempFiles() {
        for (const char* name : {"m.tmp", "m.txt", "m.asc", kCaptureFileName, "proceed.bat"})
            EXPECT_FALSE(Left(name)) << name;
    }
    // Runs are counted from 0 over the whole test. A run that did not happen yields a marker, so
    // the comparison fails with a readable message instead of reading past the end.
    std::vector<std::string> Args(size_t run = 0) {
        std::vector<StubRun> runs = stub.Runs();
        return run < runs.size() ? runs[run].args : std::vector<std::string>{"<no run>"};
    }

    StubInstall stub;
    TestDialog d;
    std::unique_ptr<CurrentFolder> folder;
    std::unique_ptr<DialogWatcher> watcher;
    std::mutex mutex;
    std::vector<Shown> shown;
    WORD keyAnswer = IDNO;
    WORD wrapAnswer = IDNO;
    // Cancels unless a test replaces it, so a Recipient or Sender dialog that a test did not
    // expect makes its Run fail.
    std::function<WORD(HWND, const SeenWindow&)> recipientAnswer = [](HWND, const SeenWindow&) -> WORD { return IDCANCEL; };
    // Stays -1 until the first Run, which tells "not run" from the answers 0 and 1.
    int lastConventional = -1;
    MessageCapture capture;
};

using Strings = std::vector<std::string>;

TEST_F(ClipboardProcedure, EncryptToRecipientsAndTheDefaultUser) {
    // In the first case the default user is added after the two recipients. In the second it is
    // among them already and is not named twice. In the fourth it is left out because
    // EncryptToDefaultUser is 0.
    struct Case {
        int encryptToDefault;
        std::string recipients;
        Strings ids;
    } cases[] = {
        {1, "\"0x11111111\" \"0x22222222\"", {"0x11111111", "0x22222222", "0x40B7B329"}},
        {1, "\"0x40B7B329\" \"0x22222222\"", {"0x40B7B329", "0x22222222"}},
        // A recipient whose ID only begins with the default user's is another key.
        {1, "\"0x40B7B3299\"", {"0x40B7B3299", "0x40B7B329"}},
        {0, "\"0x11111111\"", {"0x11111111"}},
        // A group's members come bare; a % in a user ID reaches PGP as it is.
        {0, "0x1 0x2 \"100% Bob\"", {"0x1", "0x2", "100% Bob"}},
    };
    // The save has to happen during the run, since m.tmp is wiped before the test can look at it.
    // The condition limits both actions to runs with -eat.
    stub.Scenario(std::string("quiet\nwhen -eat\nsave m.tmp seen.tmp\nwrite m.asc ") + kArmored + "\n");
    for (const Case& c : cases) {
        d.EncryptToDefaultUser = c.encryptToDefault;
        // A value left from before must not reach PGP. The run uses the recipients passed in and
        // leaves the member empty.
        d.Recipients = "stale";
        ASSERT_TRUE(Run(PROC_ENCRYPT, "Hello Bob,\r\nsee you.\r\n", c.recipients));
        // The log grows with each case, so the last record is the one of this case.
        std::vector<StubRun> runs = stub.Runs();
        ASSERT_FALSE(runs.empty());
        // The order is fixed: the option, the input file, the recipients, the default user, and
        // +batchmode at the end.
        Strings expected = {"-eat", "m.tmp"};
        expected.insert(expected.end(), c.ids.begin(), c.ids.end());
        expected.push_back("+batchmode");
        EXPECT_EQ(runs.back().args, expected) << c.recipients;
        EXPECT_EQ(runs.back().console, "hidden");
        EXPECT_FALSE(runs.back().pgppassSet) << "encrypting needs no pass phrase";
        EXPECT_EQ(Saved("seen.tmp"), "Hello Bob,\r\nsee you.\r\n");
        EXPECT_EQ(ClipboardText(), kArmoredText);
        EXPECT_TRUE(d.Recipients.empty());
        ExpectNoTempFiles();
    }
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_TRUE(Results().empty());
}

TEST_F(ClipboardProcedure, AUsersOwnFileOfATemporaryNameIsKeptAndNamed) {
    stub.Scenario(std::string("quiet\nwrite m.asc ") + kArmored + "\n");
    char full[MAX_PATH] = {};
    // Each name is tried on its own. One visible file in the way is enough to refuse the run
    // before PGP starts, and the file keeps its contents.
    for (const char* name : {"m.txt", "m.asc", kCaptureFileName, "m.tmp", "proceed.bat"}) {
        WriteBytes(stub.Work(name), "my own notes");  // visible: the user's, not Corvane's
        // Messages pile up over the loop, so they are cleared to let the count of 1 below speak
        // for this name alone.
        CapturedMessages().clear();
        EXPECT_FALSE(Run(PROC_ENCRYPT, "secret\r\n", "\"0x1\"")) << name;
        EXPECT_EQ(ReadBytes(stub.Work(name)), "my own notes") << name;
        EXPECT_TRUE(stub.Runs().empty()) << name;
        ::GetFullPathNameA(stub.Work(name).c_str(), sizeof full, full, nullptr);
        ASSERT_EQ(capture.messages().size(), 1u) << name;
        EXPECT_NE(capture.messages()[0].text.find(full), std::string::npos) << capture.messages()[0].text;
        EXPECT_EQ(capture.messages()[0].caption, "Corvane Error");
        ::DeleteFileA(stub.Work(name).c_str());
        // The name under test has just been deleted by the test itself. The others show that a
        // refused run leaves none of its own files behind.
        for (const char* other : {"m.tmp", "m.txt", "m.asc", kCaptureFileName}) EXPECT_FALSE(Left(other)) << other;
    }
    // Corvane's own leftover is hidden: it is wiped and the procedure goes on.
    WriteBytes(stub.Work("m.txt"), "old plain text");
    ::SetFileAttributesA(stub.Work("m.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    // The refusals above left a message, and the check for an empty list below is about the next
    // run.
    CapturedMessages().clear();
    EXPECT_TRUE(Run(PROC_ENCRYPT, "secret\r\n", "\"0x1\""));
    EXPECT_TRUE(capture.messages().empty());
    ExpectNoTempFiles();
}

TEST_F(ClipboardProcedure, EncryptAndSignWrapsAtWrapCharsAndSignsAsTheDefaultUser) {
    stub.Scenario(std::string("quiet\nwhen -east\nsave m.tmp seen.tmp\nwrite m.asc ") + kArmored + "\n");
    d.WrapSigned = 1;
    // The limit counts one more than a line may hold. The first line, up to "eight", has exactly
    // 39 characters and fits; "nine" moves to the next.
    d.WrapChars = 40;
    // With this off, the default user's ID can appear in the arguments just as the signer after -u
    // and not as a recipient.
    d.EncryptToDefaultUser = 0;
    ASSERT_TRUE(Run(PROC_ENCRYPT_SIGN,
                    "one two three four five six seven eight nine ten eleven\r\n   -----BEGIN PGP MESSAGE-----\r\n",
                    "\"0x11111111\""));
    EXPECT_EQ(Args(), (Strings{"-east", "m.tmp", "0x11111111", "-u", "0x40B7B329", "+batchmode"}));
    EXPECT_TRUE(stub.Runs()[0].pgppassSet);
    EXPECT_EQ(stub.Runs()[0].pgppassHash, StubHashText("alice secret"));
    // Wrapped to 39 characters, and the marker line back in the first column.
    EXPECT_EQ(Saved("seen.tmp"),
              "one two three four five six seven eight\r\nnine ten eleven\r\n-----BEGIN PGP MESSAGE-----\r\n");
    EXPECT_EQ(ClipboardText(), kArmoredText);
    ExpectNoTempFiles();
}

TEST_F(ClipboardProcedure, EncryptWrapsAtColumn75OnlyWhenAsked) {
    stub.Scenario(std::string("quiet\nsave m.tmp seen.tmp\nwrite m.asc ") + kArmored + "\n");
    // A line without a blank is cut hard: 100 characters become 74 and 26, and a line end is added
    // after the rest. A text that needs no wrapping gets no line end added.
    std::string longLine(100, 'x');
    struct Case {
        int wrap;
        std::string text, seen;
    } cases[] = {
        {1, "short line", "short line"},
        {1, longLine, std::string(74, 'x') + "\r\n" + std::string(26, 'x') + "\r\n"},
        {0, longLine, longLine},
    };
    for (const Case& c : cases) {
        d.WrapEncrypted = c.wrap;
        ASSERT_TRUE(Run(PROC_ENCRYPT, c.text, "\"0x1\""));
        EXPECT_EQ(Saved("seen.tmp"), c.seen);
    }
}

TEST_F(ClipboardProcedure, ConventionalChoiceInTheRecipientDialog) {
    d.Pubring = stub.pgpFolder + "pubring.pgp";
    ASSERT_TRUE(WriteBytes(d.Pubring, sample_rings::PublicRing()));
    stub.Scenario(std::string("quiet\nwrite m.asc ") + kArmored + "\n");
    // Runs on the watcher's thread while the dialog is open. Returning Cancel when the box is
    // missing or hidden makes Run return false, and the ASSERT reports it.
    recipientAnswer = [](HWND w, const SeenWindow&) -> WORD {
        HWND box = ::GetDlgItem(w, 1035);
        if (!box || !::IsWindowVisible(box)) return IDCANCEL;  // the check box must be offered
        ::SendMessageA(box, BM_CLICK, 0, 0);
        return IDOK;
    };
    for (int code : {PROC_ENCRYPT, PROC_ENCRYPT_SIGN}) {
        // No recipients are passed, which is what brings up the Recipient dialog.
        ASSERT_TRUE(Run(code, "secret plans\r\n"));
        EXPECT_EQ(lastConventional, 1);
        std::vector<StubRun> runs = stub.Runs();
        ASSERT_FALSE(runs.empty());
        // No recipients, no default user, no batch mode: PGP asks for the pass phrase in its console.
        Strings expected = code == PROC_ENCRYPT ? Strings{"-cat", "m.tmp"} : Strings{"-cast", "m.tmp", "-u", "0x40B7B329"};
        EXPECT_EQ(runs.back().args, expected);
        // Without +batchmode PGP puts its question to the user, so its console has to be visible.
        EXPECT_EQ(runs.back().console, "visible");
        EXPECT_EQ(ClipboardText(), kArmoredText);
        ExpectNoTempFiles();
    }
    // Two runs, two windows: the signing run takes the default user as the sender and opens no
    // Sender dialog.
    ASSERT_EQ(watcher->Seen().size(), 2u);
    EXPECT_EQ(watcher->Seen()[0].caption, "Recipient");

    // Cancel: nothing written, nothing run, the clipboard as it was.
    recipientAnswer = [](HWND, const SeenWindow&) -> WORD { return IDCANCEL; };
    // Compared with the count after the cancelled run, since the log still holds the two runs from
    // the loop.
    size_t runsBefore = stub.Runs().size();
    EXPECT_FALSE(Run(PROC_ENCRYPT, "secret plans\r\n"));
    EXPECT_EQ(stub.Runs().size(), runsBefore);
    EXPECT_EQ(ClipboardText(), "secret plans\r\n");
    ExpectNoTempFiles();
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(ClipboardProcedure, SenderFromTheSimpleDialogWhenThereIsNoDefaultUser) {
    d.DefaultUserAvailable = 0;
    d.DefaultUserID.clear();
    d.SimpleUserIdDialog = 1;
    d.Secring = stub.pgpFolder + "secring.pgp";  // unreadable: the typed text is taken as it is
    // Each when line replaces the condition before it, so a clear signature and an encryption with
    // signature get different outputs from one scenario.
    stub.Scenario(std::string("quiet\nwhen -sta\nwrite m.asc signed\\r\\n\nwhen -east\nwrite m.asc ") + kArmored + "\n");
    recipientAnswer = [](HWND w, const SeenWindow& seen) -> WORD {
        // Just the sender may be asked for here. A Recipient dialog would be cancelled and the run
        // would fail.
        if (seen.caption != "Sender") return IDCANCEL;
        ::SetDlgItemTextA(w, 1092, "Alice Admin");
        return IDOK;
    };
    ASSERT_TRUE(Run(PROC_SIGN_OR_CHECK, "sign me\r\n"));
    // The typed name contains a blank and still has to arrive as a single argument after -u.
    EXPECT_EQ(Args(0), (Strings{"-sta", "m.tmp", "-u", "Alice Admin", "+batchmode"}));
    EXPECT_EQ(ClipboardText(), "signed\r\n");
    ASSERT_TRUE(Run(PROC_ENCRYPT_SIGN, "both\r\n", "\"0x1\""));
    EXPECT_EQ(Args(1), (Strings{"-east", "m.tmp", "0x1", "-u", "Alice Admin", "+batchmode"}));

    // Cancelling the sender dialog of a clear signature wipes m.tmp, which was written already.
    recipientAnswer = [](HWND, const SeenWindow&) -> WORD { return IDCANCEL; };
    EXPECT_FALSE(Run(PROC_SIGN_OR_CHECK, "sign me\r\n"));
    // The two earlier runs are still in the log; the cancelled one added none.
    EXPECT_EQ(stub.Runs().size(), 2u);
    EXPECT_EQ(ClipboardText(), "sign me\r\n");
    ExpectNoTempFiles();
}

TEST_F(ClipboardProcedure, MissingOutputIsError103WithItsTagAndKeepsTheClipboard) {
    // A PGP that writes nothing, as after a missing secret key or an unknown recipient (a refused
    // pass phrase would also be forgotten, and the next case would ask for one).
    stub.Scenario("quiet\nsave m.tmp seen.tmp\nout \\aYou do not have the secret key needed to decrypt this file.\n");
    // The tag tells which step found no output. SigAction is 1 in the last case because a check
    // then puts m.asc on the clipboard, and so needs the file.
    struct Case {
        int code;
        std::string clip, recipients, tag;
        int sigAction;
    } cases[] = {
        {PROC_ENCRYPT, "plain\r\n", "\"0x1\"", "E3", 0},
        {PROC_ENCRYPT_SIGN, "plain\r\n", "\"0x1\"", "E3", 0},
        {PROC_DECRYPT, kArmoredText, "", "E5", 0},
        {PROC_SIGN_OR_CHECK, "plain\r\n", "", "E8", 0},
        {PROC_SIGN_OR_CHECK,
         "-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nx\r\n-----BEGIN PGP SIGNATURE-----\r\nab\r\n-----END PGP SIGNATURE-----\r\n",
         "", "E15", 1},
    };
    for (const Case& c : cases) {
        d.SigAction = c.sigAction;
        d.Recipients.clear();
        // The capture spans all cases, so each one checks that exactly one message was added.
        size_t before = capture.messages().size();
        EXPECT_FALSE(Run(c.code, c.clip, c.recipients)) << c.code;
        ASSERT_EQ(capture.messages().size(), before + 1) << c.code;
        // The tag, then what PGP said.
        EXPECT_EQ(capture.messages().back().text, "File couldn't be opened.\n" + c.tag +
                                                      "\n\nPGP said:\nYou do not have the secret key needed to decrypt this file.");
        EXPECT_EQ(ClipboardText(), c.clip);
        // The first five characters are enough to show that PGP had its input, so the missing
        // output is not due to a missing m.tmp.
        EXPECT_EQ(Saved("seen.tmp").substr(0, 5), c.clip.substr(0, 5)) << "PGP saw the text";
        ExpectNoTempFiles();
    }
}

TEST_F(ClipboardProcedure, LeaveTempFilesKeepsThemHiddenButNeverAfterAFailure) {
    d.LeaveTempFiles = 1;
    // The recipient selects the branch: a run for 0x1 writes m.asc, a run for 0x2 prints a line
    // and writes nothing.
    stub.Scenario(std::string("quiet\nwhen 0x1\nwrite m.asc ") + kArmored + "\nwhen 0x2\nout nothing written\n");
    ASSERT_TRUE(Run(PROC_ENCRYPT, "first\r\n", "\"0x1\""));
    EXPECT_TRUE(IsHidden(stub.Work("m.tmp")));
    EXPECT_TRUE(IsHidden(stub.Work("m.asc")));
    // The batch file is removed even when the other files are kept.
    EXPECT_FALSE(Left("proceed.bat"));

    // The kept m.asc of the first run must not pass for the result of a run that wrote none.
    EXPECT_FALSE(Run(PROC_ENCRYPT, "second\r\n", "\"0x2\""));
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "File couldn't be opened.\nE3\n\nPGP said:\nnothing written");
    EXPECT_EQ(ClipboardText(), "second\r\n");
    // The failed run removes its files although LeaveTempFiles is still on, including what the
    // first run had kept.
    ExpectNoTempFiles();

    // Decrypting keeps all four.
    stub.Scenario("quiet\nwrite m.txt plain\\r\\n\nnokey\nout Good signature.\nplaintext m.txt\n");
    ASSERT_TRUE(Run(PROC_DECRYPT, kArmoredText));
    for (const char* name : {"m.tmp", "m.txt", kCaptureFileName}) EXPECT_TRUE(IsHidden(stub.Work(name))) << name;
}

TEST_F(ClipboardProcedure, DecryptShowsTheSignatureReportAndQuotes) {
    stub.Scenario(
        "quiet\nsave m.tmp seen.tmp\nout File is encrypted.  Secret key is required to read it. \n"
        "write m.txt Hi Bob,\\r\\nthe plan.\\r\\n\nnokey\nout .\nout    Good signature from user \"Carol\".\n"
        "out Signature made 2026/12/23 10:27 GMT\nout\nplaintext m.txt\n");
    d.QuoteDecrypted = 1;
    // A mark goes in front of every line. The text ends with a line end, so the empty piece after
    // it gets one too, and the expected result closes with a lone "> ".
    d.QuoteMark = "> ";
    // Quoted and indented, as in a reply: the marker lines go back to the first column for PGP.
    std::string clip = "Alice wrote:\r\n  -----BEGIN PGP MESSAGE-----\r\n  hIwDQLezKQ==\r\n  -----END PGP MESSAGE-----\r\n";
    ASSERT_TRUE(Run(PROC_DECRYPT, clip));
    EXPECT_EQ(Args(), (Strings{"m.tmp", "-o", "m.txt", "+batchmode"}));
    EXPECT_EQ(stub.Runs()[0].pgppassHash, StubHashText("alice secret"));
    // Just the two marker lines lose their indent; the line between them keeps its two blanks.
    EXPECT_EQ(Saved("seen.tmp"),
              "Alice wrote:\r\n-----BEGIN PGP MESSAGE-----\r\n  hIwDQLezKQ==\r\n-----END PGP MESSAGE-----\r\n");
    EXPECT_EQ(ClipboardText(), "> Hi Bob,\r\n> the plan.\r\n> ");
    ASSERT_EQ(Results().size(), 1u);
    // The report starts at the line about the signature. The line about encryption before it and
    // the "Plaintext filename" line at the end are left out.
    EXPECT_EQ(Results()[0].text,
              "File has signature.  Public key is required to check signature.\r\n.\r\n"
              "Good signature from user \"Carol\".\r\nSignature made 2026/12/23 10:27 GMT\r\n\r\n");
    ExpectNoTempFiles();

    // Without a signature there is nothing to show.
    stub.Scenario("quiet\nwrite m.txt unsigned\\r\\n\nplaintext m.txt\n");
    d.QuoteDecrypted = 0;
    ASSERT_TRUE(Run(PROC_DECRYPT, kArmoredText));
    EXPECT_EQ(ClipboardText(), "unsigned\r\n");
    // Still the one window from the first decryption, so the unsigned message opened none.
    EXPECT_EQ(Results().size(), 1u);
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(ClipboardProcedure, DecryptNeedsAWholeEncryptedBlock) {
    // The first text has no end line, the second no block at all, and the third is signed but not
    // encrypted. All are refused with the same message before PGP is started.
    for (const std::string& clip : {std::string("-----BEGIN PGP MESSAGE-----\r\ncut off here"),
                                    std::string("just text"),
                                    std::string("-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nx\r\n-----BEGIN PGP "
                                                "SIGNATURE-----\r\nab\r\n-----END PGP SIGNATURE-----\r\n")}) {
        size_t before = capture.messages().size();
        EXPECT_FALSE(Run(PROC_DECRYPT, clip));
        ASSERT_EQ(capture.messages().size(), before + 1);
        EXPECT_EQ(capture.messages().back().text, "No encrypted text was found\non clipboard.");
        EXPECT_EQ(capture.messages().back().caption, "Corvane Error 003");
    }
    EXPECT_TRUE(stub.Runs().empty());
    ExpectNoTempFiles();
}

TEST_F(ClipboardProcedure, NoTextEndsNormallyWithError101) {
    for (int code : {PROC_ENCRYPT, PROC_ENCRYPT_SIGN, PROC_DECRYPT, PROC_SIGN_OR_CHECK}) {
        // RunProcedure is called directly here, because Run would put a text on the clipboard
        // first.
        ASSERT_TRUE(procedure_test::EmptyTheClipboard());
        d.ClipboardClass = ClipUnknown;
        int conventional = 0;
        size_t before = capture.messages().size();
        // The result is true although a message is shown: having nothing to work on does not count
        // as a failure.
        EXPECT_TRUE(d.RunProcedure(code, "", "", conventional)) << code;
        ASSERT_EQ(capture.messages().size(), before + 1);
        EXPECT_EQ(capture.messages().back().text, "No text available on clipboard.");
    }
    EXPECT_TRUE(stub.Runs().empty());
}

TEST_F(ClipboardProcedure, KeysOnTheClipboardAreAskedAboutFirst) {
    // The second condition matches a decryption, whose arguments are m.tmp -o m.txt. It replaces
    // the first, so no output would be written if the keys were added instead.
    stub.Scenario("quiet\nwhen -ka\nsave m.tmp key.tmp\nwhen m.txt\nwrite m.txt decrypted\\r\\n\n");
    std::string clip = std::string("-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nmQBN\r\n-----END PGP PUBLIC KEY BLOCK-----\r\n") +
                       kArmoredText;
    // No: the decryption goes on with the whole text, key block included.
    keyAnswer = IDNO;
    ASSERT_TRUE(Run(PROC_DECRYPT, clip));
    EXPECT_EQ(ClipboardText(), "decrypted\r\n");
    // The key block is asked about once, and after No the run continues without a second question.
    ASSERT_EQ(watcher->Seen().size(), 1u);
    EXPECT_EQ(watcher->Seen()[0].text, "PGP public key was found on clipboard.\nDo you want to add it to your key ring?");
    // Cancel: nothing runs.
    keyAnswer = IDCANCEL;
    size_t runs = stub.Runs().size();
    // The question comes before an encryption as well, and Cancel ends it with the clipboard
    // unchanged.
    EXPECT_FALSE(Run(PROC_ENCRYPT, clip, "\"0x1\""));
    EXPECT_EQ(stub.Runs().size(), runs);
    EXPECT_EQ(ClipboardText(), clip);
    ExpectNoTempFiles();
}

TEST_F(ClipboardProcedure, CheckShowsTheReportAndRemovesTheSignatureOnlyWhenAsked) {
    const std::string clip =
        "-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nnothing special\r\n-----BEGIN PGP SIGNATURE-----\r\n"
        "Version: 2.6.3i\r\n\r\niQBV\r\n-----END PGP SIGNATURE-----\r\n";
    stub.Scenario(
        "quiet\nsave m.tmp seen.tmp\nwrite m.asc nothing special\\r\\n\nnokey\nout .\n"
        "out Good signature from user \"Alice Admin <alice@example.org>\".\nout\nplaintext m.asc\n");
    // The value doubles as the index of the run: 0 is the first record in the log and leaves the
    // clipboard alone, 1 is the second and replaces it with the text without its signature.
    for (int sigAction : {0, 1}) {
        d.SigAction = sigAction;
        ASSERT_TRUE(Run(PROC_SIGN_OR_CHECK, clip));
        EXPECT_EQ(Args(sigAction), (Strings{"m.tmp", "-o", "m.asc", "+batchmode"}));
        EXPECT_FALSE(stub.Runs()[sigAction].pgppassSet) << "checking needs no pass phrase";
        EXPECT_EQ(Saved("seen.tmp"), clip) << "the signed text goes to PGP unchanged";
        EXPECT_EQ(ClipboardText(), sigAction ? "nothing special\r\n" : clip);
        // Each check adds one window, so there is one after the first pass and two after the
        // second.
        ASSERT_EQ(Results().size(), static_cast<size_t>(sigAction + 1));
        EXPECT_EQ(Results().back().text,
                  "File has signature.  Public key is required to check signature.\r\n.\r\n"
                  "Good signature from user \"Alice Admin <alice@example.org>\".\r\n\r\n");
        ExpectNoTempFiles();
    }
    // An output of nothing but the file name line is still shown, empty.
    stub.Scenario("quiet\nwrite m.asc x\nplaintext m.asc\n");
    ASSERT_TRUE(Run(PROC_SIGN_OR_CHECK, clip));
    ASSERT_EQ(Results().size(), 3u);
    EXPECT_EQ(Results().back().text, "");

    // With IgnoreSignatures the message is plain text and is clear-signed again.
    d.IgnoreSignatures = 1;
    stub.Scenario("quiet\nwrite m.asc again\n");
    ASSERT_TRUE(Run(PROC_SIGN_OR_CHECK, clip));
    // Index 3 is the fourth run, after the two in the loop and the one with the empty report. The
    // arguments are those of signing, not of checking.
    EXPECT_EQ(Args(3), (Strings{"-sta", "m.tmp", "-u", "0x40B7B329", "+batchmode"}));
    EXPECT_TRUE(capture.messages().empty());
}

// Runs in a visible console: PGP talks to the user there, so nothing is captured or reported, and
// the console waits for a key when a pause was asked for.
TEST_F(ClipboardProcedure, CheckWithTheConsoleShownPausesReportsNothingAndStillRemovesTheSignature) {
    const std::string clip =
        "-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nshown\r\n-----BEGIN PGP SIGNATURE-----\r\n"
        "Version: 2.6.3i\r\n\r\niQBV\r\n-----END PGP SIGNATURE-----\r\n";
    stub.Scenario("quiet\nwrite m.asc shown\\r\\n\nout Good signature from user \"Alice\".\nplaintext m.asc\n");
    // This alone makes the console visible and brings the pause. The signature is still removed,
    // as SigAction is 1 and the output file is read in either case.
    d.ShowDosWindow = 1;
    d.SigAction = 1;
    // Has to exist before Run, which does not return until the console has received its key.
    PauseAnswerer answerer(stub, 1);
    ASSERT_TRUE(Run(PROC_SIGN_OR_CHECK, clip));
    EXPECT_TRUE(answerer.pressed) << "the console did not wait for a key";
    // There is no +batchmode in a visible console, where PGP may ask the user.
    EXPECT_EQ(Args(), (Strings{"m.tmp", "-o", "m.asc"}));
    EXPECT_EQ(stub.Runs()[0].console, "visible");
    EXPECT_EQ(d.OutputCaptured, 0);
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(ClipboardText(), "shown\r\n");
    ExpectNoTempFiles();
}

TEST_F(ClipboardProcedure, PausesAfterDecryptAndEncryptShowTheConsole) {
    // The first condition matches the decryption's output argument and the second the encryption's
    // option, so both runs can share the scenario.
    stub.Scenario(std::string("quiet\nwhen -o m.txt\nwrite m.txt plain\\r\\n\nout Good signature.\n"
                              "when -eat\nwrite m.asc ") + kArmored + "\n");
    d.PauseAfterDecrypt = 1;
    {
        // The inner block ends this helper before the next one is made. The number follows the
        // runs in the log: 1 here and 2 for the encryption.
        PauseAnswerer answerer(stub, 1);
        ASSERT_TRUE(Run(PROC_DECRYPT, kArmoredText));
        EXPECT_TRUE(answerer.pressed);
    }
    EXPECT_EQ(Args(0), (Strings{"m.tmp", "-o", "m.txt"}));
    EXPECT_EQ(stub.Runs()[0].console, "visible");
    EXPECT_TRUE(stub.Runs()[0].pgppassSet) << "the held pass phrase still goes to PGP";
    EXPECT_EQ(d.OutputCaptured, 0);
    // The scenario prints a good signature, yet no window may repeat it, since the output went to
    // the console and was not captured.
    EXPECT_TRUE(Results().empty()) << "no report from a visible console";
    EXPECT_EQ(ClipboardText(), "plain\r\n");
    ExpectNoTempFiles();

    d.PauseAfterEncrypt = 1;
    {
        PauseAnswerer answerer(stub, 2);
        ASSERT_TRUE(Run(PROC_ENCRYPT, "to Bob\r\n", "\"0x1\""));
        EXPECT_TRUE(answerer.pressed);
    }
    // The default user is added as in a hidden run; the missing +batchmode is the one difference.
    EXPECT_EQ(Args(1), (Strings{"-eat", "m.tmp", "0x1", "0x40B7B329"}));
    EXPECT_EQ(stub.Runs()[1].console, "visible");
    EXPECT_EQ(ClipboardText(), kArmoredText);
    ExpectNoTempFiles();
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(ClipboardProcedure, ClearSignWithCommentAndHeaderCleanUp) {
    stub.Scenario(
        "quiet\nsave m.tmp seen.tmp\nwrite m.asc -----BEGIN PGP SIGNED MESSAGE-----\\r\\n\\r\\nhello\\r\\n"
        "-----BEGIN PGP SIGNATURE-----\\r\\nVersion: 2.6.3i\\r\\nCharset: cp850\\r\\nComment: 100% mine\\r\\n\\r\\n"
        "iQBV\\r\\n-----END PGP SIGNATURE-----\\r\\n\n");
    d.UseComment = 1;
    d.Comment = "100% mine";
    // Takes the Charset line out of the signature's header. In the expected text the Version and
    // Comment lines stay, and so does the empty line after the header.
    d.RemoveSignatureLines = 1;
    // Text that holds an encrypted block is clear-signed too.
    ASSERT_TRUE(Run(PROC_SIGN_OR_CHECK, std::string("hello\r\n") + kArmoredText));
    // The comment has a blank and a percent sign. It must pass through the batch file as one
    // argument with the sign neither doubled nor lost.
    EXPECT_EQ(Args(), (Strings{"-sta", "m.tmp", "+comment=100% mine", "-u", "0x40B7B329", "+batchmode"}));
    EXPECT_EQ(stub.Runs()[0].pgppassHash, StubHashText("alice secret"));
    EXPECT_EQ(ClipboardText(),
              "-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nhello\r\n-----BEGIN PGP SIGNATURE-----\r\n"
              "Version: 2.6.3i\r\nComment: 100% mine\r\n\r\niQBV\r\n-----END PGP SIGNATURE-----\r\n");
    ExpectNoTempFiles();

    // A comment that would break out of its quotes is refused before anything is written.
    d.Comment = "say \"hi\"";
    EXPECT_FALSE(Run(PROC_SIGN_OR_CHECK, "hello\r\n"));
    // The count stays at the one run made before, so the refused comment never started PGP.
    EXPECT_EQ(stub.Runs().size(), 1u);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].text.find("double quote"), std::string::npos);
    ExpectNoTempFiles();
}

TEST_F(ClipboardProcedure, PiecesPgpWouldTakeForOptionsAreRefusedBeforeAnythingIsWritten) {
    stub.Scenario("quiet\n");
    // A typed recipient or a quoted group member, then a default user from the registry.
    EXPECT_FALSE(Run(PROC_ENCRYPT, "hello\r\n", "\"Bob\" \"-kr\""));
    // This ID is used as the signer in the next two runs, and both refuse it although the
    // recipient "Bob" is fine. Together with the first refusal that makes three messages.
    d.DefaultUserID = "\"+pubring=C:\\evil\\pubring.pgp\"";
    EXPECT_FALSE(Run(PROC_SIGN_OR_CHECK, "hello\r\n"));
    EXPECT_FALSE(Run(PROC_ENCRYPT_SIGN, "hello\r\n", "\"Bob\""));
    EXPECT_TRUE(stub.Runs().empty());
    ASSERT_EQ(capture.messages().size(), 3u);
    EXPECT_NE(capture.messages()[0].text.find("-kr"), std::string::npos);
    for (const auto& m : capture.messages()) EXPECT_NE(m.text.find("take it for an option"), std::string::npos) << m.text;
    ExpectNoTempFiles();
}

TEST_F(ClipboardProcedure, CancelledPassPhraseWipesTheInput) {
    // Drops the phrase held by SetUp, so that the decryption has to ask for one.
    d.PassPhrases.Clear();
    stub.Scenario("quiet\nwrite m.txt x\n");
    // The pass phrase dialog is cancelled.
    recipientAnswer = [](HWND, const SeenWindow&) -> WORD { return IDCANCEL; };
    // Replaces the fixture's watcher, whose Answer would leave the pass phrase dialog open and the
    // run waiting.
    watcher.reset(new DialogWatcher([](HWND, const SeenWindow& seen) -> WORD {
        return seen.caption == "Pass phrase" ? IDCANCEL : 0;
    }));
    EXPECT_FALSE(Run(PROC_DECRYPT, kArmoredText));
    EXPECT_TRUE(stub.Runs().empty());
    EXPECT_EQ(ClipboardText(), kArmoredText);
    ExpectNoTempFiles();
    // Nothing of the abandoned command may remain for a later run to pick up.
    EXPECT_TRUE(d.CommandLine.empty());
}

TEST_F(ClipboardProcedure, FiveMebibytesAndATextWithANulRoundTrip) {
    // The output becomes a copy of the input, so what returns to the clipboard must equal what was
    // on it. Any loss on the way in or out shows up.
    stub.Scenario("quiet\ncopy m.asc m.tmp\n");
    std::string big = BigText();
    ASSERT_TRUE(Run(PROC_ENCRYPT, big, "\"0x1\""));
    std::string now = ClipboardText();
    EXPECT_EQ(now.size(), big.size());
    // Compared as a plain condition, so that a failure does not print both texts of five
    // mebibytes.
    EXPECT_TRUE(now == big);
    // The clipboard's text ends at a NUL; what comes before it arrives whole.
    ASSERT_TRUE(SetClipboardText("before"));
    {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        // A block made by hand is needed to get a NUL into the middle of the text. The 8 bytes
        // copied are "abc", the NUL, "def" and the closing NUL; the other 8 are zero.
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
        memcpy(::GlobalLock(block), "abc\0def", 8);
        ::GlobalUnlock(block);
        ::SetClipboardData(CF_TEXT, block);
        ::CloseClipboard();
    }
    // Run would replace the clipboard just prepared, so its steps are repeated here without the
    // copying.
    d.ClipboardClass = ClipUnknown;
    int conventional = 0;
    ASSERT_TRUE(d.RunProcedure(PROC_ENCRYPT, "", "\"0x1\"", conventional));
    EXPECT_EQ(ClipboardText(), "abc");
    ExpectNoTempFiles();
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(ClipboardProcedure, YesToTheKeysQuestionAddsTheBlockInAConsoleInstead) {
    stub.Scenario("quiet\nsave m.tmp key.tmp\n");
    keyAnswer = IDYES;
    // The block is indented and has text on both sides, so the saved input shows that just the
    // block was cut out and its marker lines moved back to the first column.
    std::string clip = std::string("Here is my key:\r\n   -----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: 2.6.3i\r\n\r\n"
                                   "mQBN\r\n   -----END PGP PUBLIC KEY BLOCK-----\r\nbye\r\n") + kArmoredText;
    PauseAnswerer answerer(stub, 1);
    // False here means that the decryption asked for did not take place, not that adding the keys
    // failed.
    EXPECT_FALSE(Run(PROC_DECRYPT, clip)) << "adding the keys replaces the decryption";
    ASSERT_EQ(stub.Runs().size(), 1u);
    EXPECT_EQ(Args(), (Strings{"-ka", "m.tmp"}));
    EXPECT_EQ(stub.Runs()[0].console, "visible");
    // From the key block's start to its end line and one character more, marker lines flush left.
    EXPECT_EQ(Saved("key.tmp"),
              "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: 2.6.3i\r\n\r\nmQBN\r\n-----END PGP PUBLIC KEY BLOCK-----\r");
    // The keys go into the ring, and the clipboard keeps the whole text, the message included, for
    // a later decryption.
    EXPECT_EQ(ClipboardText(), clip);
    ExpectNoTempFiles();
}

TEST_F(ClipboardProcedure, KeyGenerationRunsInAConsoleThatWaitsForAKey) {
    stub.Scenario("quiet\nout Pick your RSA key size:\n");
    PauseAnswerer answerer(stub, 1);
    // The text and the recipient are passed to show that they have no effect: the arguments hold
    // -kg alone, and no recipient is left in the dialog.
    EXPECT_TRUE(Run(PROC_KEY_GENERATE, "whatever", "\"ignored\""));
    ASSERT_EQ(stub.Runs().size(), 1u);
    EXPECT_EQ(Args(), (Strings{"-kg"}));
    EXPECT_EQ(stub.Runs()[0].console, "visible");
    EXPECT_FALSE(stub.Runs()[0].pgppassSet);
    EXPECT_TRUE(d.Recipients.empty());
    ExpectNoTempFiles();
}

TEST_F(ClipboardProcedure, ViewClipboardOpensTheEditorOrTheSystemViewer) {
    // The setting picks between the editor, whose window the watcher records, and the system's
    // viewer.
    d.UseClipboardViewer = 0;
    EXPECT_TRUE(Run(PROC_VIEW_CLIPBOARD, "look at me"));
    ASSERT_EQ(Results().size(), 1u);
    EXPECT_EQ(Results()[0].caption, "Clipboard editor");
    EXPECT_EQ(ClipboardText(), "look at me");
    // The system's viewer may be missing; that is not reported.
    d.UseClipboardViewer = 1;
    EXPECT_TRUE(Run(PROC_VIEW_CLIPBOARD, "look at me"));
    // Still the one editor window from the first run, so the second did not fall back to it.
    EXPECT_EQ(Results().size(), 1u);
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_TRUE(stub.Runs().empty());
}

TEST_F(ClipboardProcedure, LongTextIsWrappedOnlyWhenTheUserAgrees) {
    stub.Scenario(std::string("quiet\nsave m.tmp seen.tmp\nwrite m.asc ") + kArmored + "\n");
    d.WrapEncrypted = 1;
    // Grows by 100 characters until it exceeds 51200: 512 pieces give exactly 51200, which is not
    // enough, so the text ends at 51300.
    std::string text;
    while (text.size() <= 51200) text += std::string(99, 'w') + " ";
    // The question is answered once in each way. Neither answer stops the encryption, so the
    // armored text arrives both times.
    for (WORD answer : {IDNO, IDYES}) {
        wrapAnswer = answer;
        ASSERT_TRUE(Run(PROC_ENCRYPT, text, "\"0x1\""));
        std::string seen = Saved("seen.tmp");
        if (answer == IDNO) {
            EXPECT_TRUE(seen == text) << "declined: the text goes to PGP unwrapped";
        } else {
            // The first word has 99 letters and no blank within the limit, so it is cut after 74
            // and the line end makes up the 76 characters compared.
            EXPECT_EQ(seen.substr(0, 76), std::string(74, 'w') + "\r\n");
        }
        EXPECT_EQ(ClipboardText(), kArmoredText);
    }
    // One question for each run; the second run asks again and does not reuse the first answer.
    ASSERT_EQ(watcher->Seen().size(), 2u);
    EXPECT_EQ(watcher->Seen()[0].text, "Word wrapping will be a lengthy\nprocess. Are you sure you want\nto word wrap this text?");
}

}  // namespace

namespace {

// The value of a registered clipboard format: "<absent>", or its first DWORD.
std::string HistoryMark(const char* name) {
    // Registering a name that is already known returns the same format number, so this reads the
    // format under which another window stored its data.
    UINT format = ::RegisterClipboardFormatA(name);
    // A distinct text keeps a failure to open the clipboard from passing as a missing format.
    if (!::OpenClipboard(nullptr)) return "<not opened>";
    std::string value = "<absent>";
    // The handle stays the clipboard's property, so it is locked and unlocked here but not freed.
    if (HANDLE data = ::GetClipboardData(format)) {
        if (const DWORD* p = static_cast<const DWORD*>(::GlobalLock(data))) {
            // The size is checked before the value is read, as a block shorter than a DWORD would
            // be read past its end.
            value = ::GlobalSize(data) >= sizeof(DWORD) ? std::to_string(*p) : "<short>";
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return value;
}

std::vector<std::string> HistoryMarks() {
    // Windows reads these three formats: the presence of the first keeps monitors from processing
    // the contents, and a DWORD 0 in the others keeps them out of the history and the cloud.
    return {HistoryMark("ExcludeClipboardContentFromMonitorProcessing"), HistoryMark("CanIncludeInClipboardHistory"),
            HistoryMark("CanUploadToCloudClipboard")};
}

TEST_F(ClipboardProcedure, DecryptedTextStaysOutOfClipboardHistoryArmoredTextDoesNot) {
    // One branch for each run below: decrypting matches m.txt, encrypting matches -eat, and
    // checking a signature matches -o m.asc.
    stub.Scenario(std::string("quiet\nwhen m.txt\nwrite m.txt decrypted\\r\\n\nwhen -eat\nwrite m.asc ") + kArmored +
                  "\nwhen -o m.asc\nwrite m.asc signed text\\r\\n\n");
    // Marked text carries all three formats with the value 0. Armored text carries none of them.
    const Strings marked = {"0", "0", "0"}, plain = {"<absent>", "<absent>", "<absent>"};
    ASSERT_TRUE(Run(PROC_DECRYPT, kArmoredText));
    EXPECT_EQ(ClipboardText(), "decrypted\r\n");
    EXPECT_EQ(HistoryMarks(), marked);
    ASSERT_TRUE(Run(PROC_ENCRYPT, "secret plans\r\n", "\"0x1\""));
    EXPECT_EQ(ClipboardText(), kArmoredText);
    // The marks left by the decryption before must be gone, not just left unset for the new text.
    EXPECT_EQ(HistoryMarks(), plain);
    // The message of a checked signature goes back as plain text too.
    d.SigAction = 1;
    // The message was readable in its signed form already, but the text put back without the
    // signature is marked like a decrypted one.
    ASSERT_TRUE(Run(PROC_SIGN_OR_CHECK, "-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nsigned text\r\n-----BEGIN PGP "
                                        "SIGNATURE-----\r\nab\r\n-----END PGP SIGNATURE-----\r\n"));
    EXPECT_EQ(ClipboardText(), "signed text\r\n");
    EXPECT_EQ(HistoryMarks(), marked);
}

}  // namespace
