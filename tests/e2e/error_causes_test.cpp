// Pass phrases held per key, a dialog that names the key it asks for and comes back once when PGP
// refuses the pass phrase, and errors that lead with their cause and leave out what contradicts it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/gui_driver.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

// Control IDs inside the pass phrase dialog: Answer types into the first and reads the question
// from the second. kResetPassPhrase is an item of the main window's system menu, looked up by
// ResetItemShown.
constexpr int kPassPhraseEdit = 1044;
constexpr int kPassPhrasePrompt = 1150;
constexpr UINT kResetPassPhrase = 120;

// Armored messages whose first packets name the key: to Alice (0x40B7B329, a key of the sample
// secret ring), to Heidi (0x25E49B99, public only), and one encrypted with a pass phrase alone.
std::string Message(const char* radix64) {
    return std::string("-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\n") + radix64 +
           "\r\n-----END PGP MESSAGE-----\r\n";
}
const std::string kToAlice = Message("hA0DAAAAAEC3sykBAAirpARaWlpa");
// Bob's key is 0x3C875345, as the prompt in EachKeyIsHandedOnlyItsOwnPassPhrase spells it out. He
// needs a secret key other than Alice's, so that two pass phrases can be held at once.
const std::string kToBob = Message("hA0DAAAAADyHU0UBAAirpARaWlpa");
const std::string kToHeidi = Message("hA0DAAAAACXkm5kBAAirpARaWlpa");
const std::string kConventional = Message("pARaWlpa");

// Both forms of the prompt contain this text, the first question and the one after a refusal, so a
// changed key label has to be changed only here.
const char kAliceKey[] = "Alice Admin <alice@example.org>, key ID 0x40B7B329";

// One refused pass phrase, from the command to the final message box. The name becomes part of the
// test's name and of its screenshots' names, so it must be unique and hold only letters, digits
// and underscores, as GoogleTest demands.
struct RefusalCase {
    const char* name;
    WORD command;
    const std::string* clipboard;  // null: plain text
    const char* when;              // the stand-in's run
    // Each line must end with a newline, the last one too: the test appends "exit 20" directly
    // behind this text.
    const char* pgpSays;           // its stdout lines, scenario escapes
    const char* message;           // Corvane's message box
};

// The expected messages differ from the output on purpose. In the first row "You do not have the
// secret key" is left out, since it contradicts a wrong pass phrase, and so is the usage hint. The
// second row keeps "Signature error", which agrees with the cause. Blanks at line ends and the \a
// marks are gone in both.
const RefusalCase kRefusals[] = {
    {"DecryptWithAWrongPassPhrase", kDecrypt, &kToAlice, "m.tmp -o m.txt",
     "out File is encrypted.  Secret key is required to read it. \nout \\aError:  Bad pass phrase.\n"
     "out \\aYou do not have the secret key needed to decrypt this file.\n"
     "out For a usage summary, type:  pgp -h\n",
     "Wrong pass phrase for Alice Admin.\n\nFile couldn't be opened.\nE5\n\nPGP said:\n"
     "File is encrypted.  Secret key is required to read it.\nError:  Bad pass phrase."},
    {"ClearSignWithAWrongPassPhrase", kSignOrCheck, nullptr, "-sta",
     "out A secret key is required to make a signature. \nout \\aError:  Bad pass phrase.\nout \\aSignature error\n",
     "Wrong pass phrase for Alice Admin.\n\nFile couldn't be opened.\nE8\n\nPGP said:\n"
     "A secret key is required to make a signature.\nError:  Bad pass phrase.\nSignature error"},
};

// The helpers that use ASSERT return only from themselves when they fail. Tests must wrap those
// calls in ASSERT_NO_FATAL_FAILURE, or they would go on with no dialog or no running program.
class PassPhrasePerKey : public ShellTest {
protected:
    // No pass phrase in the environment: Corvane's dialog asks for it.
    void StartAsking() {
        // The settings are seeded before the program starts. Saving is switched on because these
        // tests check what is held between runs and when it is dropped.
        corvane::SeedBoolean(corvane::kDefaultBoolean | corvane::Bit(kBitSavePassPhrase));
        gui::StartOptions options;
        options.unsetEnv.push_back("PGPPASS");
        ASSERT_TRUE(app.StartReady(options));
    }
    HWND PassPhraseDialog() {
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = "Pass phrase";
        query.visibleOnly = true;
        return gui::WaitForWindow(query);
    }
    // Waits for the dialog, checks what it asks for, types the pass phrase and presses OK.
    void Answer(const std::string& prompt, const char* typed, const std::string& shot = std::string()) {
        HWND dialog = PassPhraseDialog();
        ASSERT_TRUE(dialog) << "no pass phrase dialog";
        EXPECT_EQ(gui::TextOf(gui::Child(dialog, kPassPhrasePrompt)), prompt);
        if (!shot.empty()) gui::SaveWindowShot(dialog, shot);
        ASSERT_TRUE(gui::SetTextOf(gui::Child(dialog, kPassPhraseEdit), typed));
        ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
        // Waiting until this very window is gone matters when a second Answer follows: its search
        // goes by title and could otherwise find the old dialog while it is closing.
        ASSERT_TRUE(gui::WaitUntil([dialog] { return !::IsWindow(dialog); }));
    }
    bool ResetItemShown() {
        std::vector<gui::MenuItem> items;
        // A menu that cannot be read counts as showing the item, so the check that it has
        // disappeared cannot pass unless the menu was really read.
        if (!gui::ReadSystemMenu(app.Main(), items)) return true;
        for (const gui::MenuItem& item : items)
            if (item.id == kResetPassPhrase) return true;
        return false;
    }
    void PutOnClipboard(const std::string& text) {
        ASSERT_TRUE(gui::SetClipboardText(text));
        gui::Sleep(300);
    }
    void WaitIdle() {
        // PGP runs under a cmd.exe child of Corvane, so a run is over once no such child is left.
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));
    }
};

class ErrorCauses : public PassPhrasePerKey, public testing::WithParamInterface<RefusalCase> {};

TEST_P(ErrorCauses, TheDialogComesBackOnceThenTheErrorLeadsWithTheCause) {
    const RefusalCase& c = GetParam();
    // For the decryption row the script reads "when m.tmp -o m.txt", then the four out lines, then
    // "exit 20", and a bare "when" ends it. Both runs of the test match the same section, so the
    // second pass phrase is refused just like the first.
    gui::WriteFileText(pgp + "pgpstub.txt", std::string("quiet\nwhen ") + c.when + "\n" + c.pgpSays + "exit 20\nwhen\n");
    ASSERT_NO_FATAL_FAILURE(StartAsking());
    // Plain text gives the sign-or-check command nothing to check, so it signs, which is the -sta
    // run the second row waits for.
    ASSERT_NO_FATAL_FAILURE(PutOnClipboard(c.clipboard ? *c.clipboard : std::string("meet at noon\r\n")));

    gui::PostCommand(app.Main(), c.command);
    const std::string asked = std::string("Pass phrase for ") + kAliceKey + "\n(saved only for this session)";
    ASSERT_NO_FATAL_FAILURE(Answer(asked, "not my pass phrase", std::string("pass-phrase-names-the-key-") + c.name));
    // The second question has other words than the first, which shows that the refusal was noticed
    // and the dialog did not merely open twice. After this answer a message box must come, not a
    // third question.
    ASSERT_NO_FATAL_FAILURE(Answer(std::string("Wrong pass phrase for ") + kAliceKey + ". Please enter it again.",
                                   "nor this one", std::string("pass-phrase-wrong-") + c.name));

    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "Corvane Error 004");
    EXPECT_EQ(box.text, c.message);
    gui::SaveWindowShot(box.window, std::string("error-leads-with-cause-") + c.name);
    gui::AnswerMessageBox(box.window, IDOK);
    ASSERT_NO_FATAL_FAILURE(WaitIdle());
    std::vector<StubRun> runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].console, "hidden");
    EXPECT_EQ(runs[0].pgppassHash, StubHashText("not my pass phrase"));
    EXPECT_EQ(runs[1].pgppassHash, StubHashText("nor this one"));

    // Nothing is held any more: no reset item, and the next try asks afresh.
    EXPECT_FALSE(ResetItemShown());
    gui::PostCommand(app.Main(), c.command);
    HWND dialog = PassPhraseDialog();
    ASSERT_TRUE(dialog) << "the refused pass phrase is still held";
    // The wording is that of a first question again, not "Wrong pass phrase": the earlier refusals
    // leave no trace on a new command.
    EXPECT_EQ(gui::TextOf(gui::Child(dialog, kPassPhrasePrompt)), asked);
    ASSERT_TRUE(gui::ClickChild(dialog, IDCANCEL));
    EXPECT_TRUE(gui::WaitUntil([dialog] { return !::IsWindow(dialog); }));
    // Cancelling the dialog starts no run, so the count stays at the two refused ones.
    EXPECT_EQ(Runs().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ErrorCauses, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(PassPhrasePerKey, EachKeyIsHandedOnlyItsOwnPassPhrase) {
    // The fixture's stand-in decrypts to "the plan" and clear-signs.
    ASSERT_NO_FATAL_FAILURE(StartAsking());
    ASSERT_NO_FATAL_FAILURE(PutOnClipboard("meet at noon\r\n"));
    gui::PostCommand(app.Main(), kSignOrCheck);
    ASSERT_NO_FATAL_FAILURE(Answer(std::string("Pass phrase for ") + kAliceKey + "\n(saved only for this session)",
                                   "alice secret"));
    // The clipboard must begin with the signature header. Waiting for it also makes sure the first
    // run has delivered its result before the clipboard is replaced.
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard().rfind("-----BEGIN PGP SIGNED MESSAGE-----", 0) == 0; }));

    // Bob's message asks for Bob's pass phrase: Alice's is not tried on it.
    ASSERT_NO_FATAL_FAILURE(PutOnClipboard(kToBob));
    gui::PostCommand(app.Main(), kDecrypt);
    ASSERT_NO_FATAL_FAILURE(Answer("Pass phrase for Bob Second <bob@example.org>, key ID 0x3C875345\n"
                                   "(saved only for this session)", "bob secret"));
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == kDecrypted; }));

    // Both are held now: neither is asked for again.
    ASSERT_NO_FATAL_FAILURE(PutOnClipboard("meet at one\r\n"));
    gui::PostCommand(app.Main(), kSignOrCheck);
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard().rfind("-----BEGIN PGP SIGNED MESSAGE-----", 0) == 0; }));
    ASSERT_NO_FATAL_FAILURE(WaitIdle());
    // Three runs for two answered dialogs: sign, decrypt, sign. The third has Alice's pass phrase
    // again, so Bob's was stored beside hers and did not replace it.
    std::vector<StubRun> runs = Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].pgppassHash, StubHashText("alice secret"));
    EXPECT_EQ(runs[1].pgppassHash, StubHashText("bob secret"));
    EXPECT_EQ(runs[2].pgppassHash, StubHashText("alice secret"));
    EXPECT_TRUE(ResetItemShown());
}

TEST_F(PassPhrasePerKey, AMessageForSomeoneElseSaysWhoItIsFor) {
    gui::WriteFileText(pgp + "pgpstub.txt",
                       "quiet\nwhen m.tmp -o m.txt\nout File is encrypted.  Secret key is required to read it. \n"
                       "out This message can only be read by:\nout   Heidi Large <heidi@example.org>\n"
                       "out \\aYou do not have the secret key needed to decrypt this file.\nexit 31\nwhen\n");
    ASSERT_NO_FATAL_FAILURE(StartAsking());
    ASSERT_NO_FATAL_FAILURE(PutOnClipboard(kToHeidi));
    gui::PostCommand(app.Main(), kDecrypt);
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "Corvane Error 004");
    // Only the first line is compared here: the cause comes first, with the name taken without its
    // address. The general error text must follow after a blank line, which the next check covers.
    EXPECT_EQ(box.text.substr(0, box.text.find('\n')),
              "This message is for Heidi Large; your key ring holds no secret key for it.") << box.text;
    EXPECT_NE(box.text.find("\n\nFile couldn't be opened.\nE5\n"), std::string::npos) << box.text;
    gui::SaveWindowShot(box.window, "error-no-secret-key");
    gui::AnswerMessageBox(box.window, IDOK);
    ASSERT_NO_FATAL_FAILURE(WaitIdle());
    std::vector<StubRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);  // no pass phrase was asked for
    EXPECT_EQ(runs[0].console, "hidden");
    EXPECT_FALSE(runs[0].pgppassSet);
}

TEST_F(ShellTest, AConventionalMessageIsLeftToPgpsConsoleWithoutTheHeldPassPhrase) {
    // The environment holds a key's pass phrase; PGP asks for the message's own in its console.
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen m.tmp -o m.txt\nout Enter pass phrase:\nwrite m.txt the plan\\r\\n\nwhen\n");
    Start();
    ASSERT_TRUE(gui::SetClipboardText(kConventional));
    gui::Sleep(300);
    gui::PostCommand(app.Main(), kDecrypt);
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == "the plan\r\n"; }));
    std::vector<StubRun> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    // The console is visible because PGP has to ask there itself; the hidden runs of the other
    // tests have their pass phrase handed over or need none.
    EXPECT_EQ(runs[0].console, "visible");
    // Start leaves PGPPASS in Corvane's environment, so an unset variable here means it was
    // withheld from this run.
    EXPECT_FALSE(runs[0].pgppassSet);
    EXPECT_EQ(runs[0].args, (Strings{"m.tmp", "-o", "m.txt"}));
}

TEST_F(ShellTest, AConsoleRunWithoutOutputSaysSoInWords) {
    // PGP asks in its console and ends without writing m.txt (the user typed wrong).
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen m.tmp -o m.txt\nout Enter pass phrase:\nexit 20\nwhen\n");
    // The third argument switches settings off. Without saved pass phrases even an ordinary
    // message to a key goes to a visible console.
    Start(0, true, corvane::Bit(kBitSavePassPhrase));
    ASSERT_TRUE(gui::SetClipboardText(kArmored));
    gui::Sleep(300);
    gui::PostCommand(app.Main(), kDecrypt);
    ASSERT_TRUE(WaitRuns(1));
    EXPECT_EQ(Runs()[0].console, "visible");
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "Corvane Error 004");
    // The 38 characters are exactly the expected text: 24 for the first sentence, 1 for its
    // newline, 2 for "E5", 2 for the blank line and 9 for "PGP said:".
    EXPECT_EQ(box.text.substr(0, 38), "File couldn't be opened.\nE5\n\nPGP said:") << box.text;
    EXPECT_NE(box.text.find("console window, which has closed"), std::string::npos) << box.text;
    gui::AnswerMessageBox(box.window, IDOK);
}

TEST_F(ShellTest, AConsoleClosedByTheUserIsToldAsACancel) {
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen m.tmp -o m.txt\nout Enter pass phrase:\nwaitkey\nwhen\n");
    Start();
    ASSERT_TRUE(gui::SetClipboardText(kConventional));
    gui::Sleep(300);
    gui::PostCommand(app.Main(), kDecrypt);
    ASSERT_TRUE(WaitRuns(1));
    // No process ID is set, unlike in PassPhraseDialog: the console is looked up by its title
    // alone.
    gui::WindowQuery query;
    query.title = "Corvane - PGP";
    HWND console = gui::WaitForWindow(query);
    ASSERT_TRUE(console) << "no console";
    gui::Sleep(300);  // a user reads it first
    ::PostMessageA(console, WM_CLOSE, 0, 0);
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    // The plain caption, without "Error 004", sets a cancel apart from a failed run that also
    // leaves no m.txt.
    EXPECT_EQ(box.caption, "Corvane");
    EXPECT_EQ(box.text, "The console was closed before PGP finished.\nNothing was done.");
    gui::SaveWindowShot(box.window, "console-closed-is-a-cancel");
    gui::AnswerMessageBox(box.window, IDOK);
    // The encrypted message is still on the clipboard, so the user can simply try again.
    EXPECT_EQ(Clipboard(), kConventional);
}

}  // namespace
