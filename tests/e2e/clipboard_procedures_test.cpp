// The four clipboard buttons of the real Corvane.exe with PGP's stand-in: the text on the real
// clipboard, the dialogs answered as a user would, PGP's batch line, the text it saw, the
// clipboard and the temporary files afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/gui_driver.h"
#include "pgpstub_log.h"

namespace {

using corvane::Bit;

constexpr WORD kEncrypt = 32785;
constexpr WORD kEncryptSign = 32786;
constexpr WORD kDecrypt = 32787;
constexpr WORD kSignOrCheck = 32788;

constexpr int kBitEncryptToDefaultUser = 5;
constexpr int kBitLeaveTempFiles = 9;
constexpr int kBitSavePassPhrase = 20;

// The scenario spelling of kArmored: its line ends are backslash escapes, because a real line end
// would end the scenario's write line. Tests write this one and compare the clipboard with
// kArmored, so the two must change together.
const char kArmoredScenario[] =
    "-----BEGIN PGP MESSAGE-----\\r\\nVersion: 2.6.3i\\r\\n\\r\\nhIwDQLezKQ==\\r\\n-----END PGP MESSAGE-----\\r\\n";
const char kArmored[] =
    "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\nhIwDQLezKQ==\r\n-----END PGP MESSAGE-----\r\n";

using Strings = std::vector<std::string>;

class ClipboardButtons : public testing::Test {
protected:
    void SetUp() override {
        if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in is not built";
        std::string rings = corvane::SampleRings();
        ASSERT_TRUE(corvane::NoEarlierInstance()) << "an earlier Corvane still runs";
        corvane::WipeSettings();
        pgp = corvane::PgpFolderWithRings(rings);
        ::DeleteFileA((pgp + "pgpstub.log").c_str());
        ::DeleteFileA((pgp + "seen.tmp").c_str());
        work = gui::FreshDir("e2e-clipboard-work");
        corvane::SeedPgpPath(pgp);
        gui::reg::WriteString(corvane::kSettingsKey, "DefaultFolder", work);
        gui::reg::WriteString(corvane::kSettingsKey, "DefaultUserID", "0x40B7B329");
        gui::reg::WriteDword(corvane::kSettingsKey, "PGPTimeOut", 20000);
        Seed(0);
    }
    void TearDown() override {
        app.Close();
        corvane::WipeSettings();
        ::DeleteFileA((pgp + "pgpstub.txt").c_str());
    }
    void Seed(DWORD extraBits) {
        corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(kBitEncryptToDefaultUser) | Bit(kBitSavePassPhrase) |
                             extraBits);
    }
    void Start() {
        gui::StartOptions options;
        // The held pass phrase comes from the environment, so no pass phrase dialog appears.
        options.setEnv["PGPPASS"] = "alice secret";
        ASSERT_TRUE(app.StartReady(options));
    }
    void Scenario(const std::string& text) { gui::WriteFileText(pgp + "pgpstub.txt", text); }
    std::vector<StubRun> Runs() {
        std::string log;
        if (!gui::ReadFileText(pgp + "pgpstub.log", log)) return {};
        return ParseStubLog(log);
    }
    std::string Seen() {
        std::string text;
        return gui::ReadFileText(pgp + "seen.tmp", text) ? text : "<none>";
    }
    std::string Clipboard() {
        std::string text;
        return gui::GetClipboardText(text) ? text : "<no text>";
    }
    // Presses the button and waits until the procedure has run PGP count times in all.
    bool Press(WORD command, size_t runs) {
        gui::PostCommand(app.Main(), command);
        return gui::WaitUntil([&] { return Runs().size() >= runs; });
    }
    bool Left(const char* name) { return gui::FileExists(work + "\\" + name); }
    bool TempFilesGone() {
        return gui::WaitUntil([&] {
            for (const char* name : {"m.tmp", "m.txt", "m.asc", "~corvane.out", "proceed.bat"})
                if (Left(name)) return false;
            return true;
        });
    }
    // The results window's text; the window is closed with OK.
    std::string ReadResults() {
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = "Check signature";
        HWND results = gui::WaitForWindow(query);
        if (!results) return "<no results window>";
        std::string text = gui::TextOf(gui::Child(results, 1064));
        gui::ClickChild(results, IDOK);
        gui::WaitForNoWindow(query);
        return text;
    }

    corvane::App app;
    // pgp ends in a backslash and work does not, so file names are added to pgp directly but to
    // work with a separator.
    std::string pgp, work;
};

TEST_F(ClipboardButtons, EncryptAsksForRecipientsAndPutsTheArmoredMessageOnTheClipboard) {
    Scenario(std::string("quiet\nsave m.tmp seen.tmp\nwrite m.asc ") + kArmoredScenario + "\n");
    Start();
    ASSERT_TRUE(gui::SetClipboardText("Hello Dave,\r\nthe plan stands.\r\n"));
    gui::PostCommand(app.Main(), kEncrypt);

    HWND list = nullptr;
    HWND dialog = corvane::WaitForRecipientList(app.Pid(), list);
    ASSERT_TRUE(dialog) << "no recipient dialog with keys";
    int dave = -1;
    std::vector<std::vector<std::string>> rows = gui::ReadListView(list);
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].empty() && rows[i][0].find("Dave") != std::string::npos) dave = static_cast<int>(i);
    ASSERT_GE(dave, 0) << "Dave's key is not listed";
    std::string daveId = rows[dave][1];
    ASSERT_TRUE(gui::SelectListViewRow(list, dave));
    ASSERT_TRUE(gui::ClickChild(dialog, IDOK));

    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 1 && Clipboard() == kArmored; }));
    EXPECT_EQ(Runs()[0].args, (Strings{"-eat", "m.tmp", daveId, "0x40B7B329", "+batchmode"}));
    EXPECT_EQ(Runs()[0].console, "hidden");
    EXPECT_EQ(Seen(), "Hello Dave,\r\nthe plan stands.\r\n");
    EXPECT_TRUE(TempFilesGone());
    // The balloon names the recipient as the key ring does.
    const std::string told = "Encrypted the clipboard for " + rows[dave][0].substr(0, rows[dave][0].find(" <")) + ".";
    std::string balloon;
    EXPECT_TRUE(gui::WaitUntil([&] { return (balloon = corvane::TrayBalloon()) == told; })) << balloon;
    gui::SaveScreenshot("clipboard-encrypted-balloon");
}

TEST_F(ClipboardButtons, DecryptShowsTheSignatureReport) {
    Scenario(
        "quiet\nsave m.tmp seen.tmp\nout File is encrypted.  Secret key is required to read it. \n"
        "write m.txt The plan.\\r\\n\nnokey\nout .\nout Good signature from user \"Carol Always\".\nout\nplaintext m.txt\n");
    Start();
    ASSERT_TRUE(gui::SetClipboardText(kArmored));
    gui::PostCommand(app.Main(), kDecrypt);
    // The expected report starts at the signature line: the "File is encrypted" line that the
    // scenario prints first is not part of it.
    EXPECT_EQ(ReadResults(),
              "File has signature.  Public key is required to check signature.\r\n.\r\n"
              "Good signature from user \"Carol Always\".\r\n\r\n");
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == "The plan.\r\n"; })) << Clipboard();
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Runs()[0].args, (Strings{"m.tmp", "-o", "m.txt", "+batchmode"}));
    // The log records a hash of PGPPASS, which is compared with the hash of the phrase that Start
    // put into the environment.
    EXPECT_EQ(Runs()[0].pgppassHash, StubHashText("alice secret"));
    EXPECT_EQ(Seen(), kArmored);
    EXPECT_TRUE(TempFilesGone());
}

TEST_F(ClipboardButtons, SignThenCheckTheResult) {
    const std::string signedText =
        "-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nmeet at noon\r\n-----BEGIN PGP SIGNATURE-----\r\n"
        "Version: 2.6.3i\r\n\r\niQBV\r\n-----END PGP SIGNATURE-----\r\n";
    std::string scenarioText;
    // Turns each CR and LF into its two-character escape, so that the whole message fits on one
    // write line of the scenario.
    for (char c : signedText) scenarioText += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    // One scenario serves both runs: each when line names arguments that only one of them has,
    // -sta for signing and -o m.asc for checking.
    Scenario("quiet\nwhen -sta\nwrite m.asc " + scenarioText +
             "\nwhen -o m.asc\nsave m.tmp seen.tmp\nout Good signature from user \"Alice Admin\".\nplaintext m.asc\n");
    Start();
    ASSERT_TRUE(gui::SetClipboardText("meet at noon\r\n"));
    ASSERT_TRUE(Press(kSignOrCheck, 1));
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == signedText; })) << Clipboard();
    EXPECT_EQ(Runs()[0].args, (Strings{"-sta", "m.tmp", "-u", "0x40B7B329", "+batchmode"}));
    EXPECT_TRUE(TempFilesGone());

    // The same button on the signed result checks it; the signature stays (SigAction 0).
    gui::Sleep(300);  // the clipboard change reaches Corvane's viewer
    // The command is the same as before; only the clipboard, which now holds a signed message,
    // makes it a check.
    gui::PostCommand(app.Main(), kSignOrCheck);
    EXPECT_EQ(ReadResults(), "Good signature from user \"Alice Admin\".\r\n");
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[1].args, (Strings{"m.tmp", "-o", "m.asc", "+batchmode"}));
    EXPECT_EQ(Seen(), signedText);
    EXPECT_EQ(Clipboard(), signedText);
    EXPECT_TRUE(TempFilesGone());
}

TEST_F(ClipboardButtons, MissingOutputIsReportedAndTheClipboardStays) {
    Scenario("quiet\nout Error:  Bad pass phrase.\n");
    Start();
    ASSERT_TRUE(gui::SetClipboardText("keep me\r\n"));
    gui::PostCommand(app.Main(), kEncryptSign);
    // The signer is the default user, so only the recipient dialog appears.
    gui::WindowQuery query;
    query.pid = app.Pid();
    query.title = "Recipient";
    HWND dialog = gui::WaitForWindow(query);
    ASSERT_TRUE(dialog);
    HWND list = gui::Child(dialog, 1090);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) > 0; }));
    ASSERT_TRUE(gui::SelectListViewRow(list, 0));
    ASSERT_TRUE(gui::ClickChild(dialog, IDOK));

    // PGPPASS refused: the dialog asks once more for the signing key's pass phrase.
    query.title = "Pass phrase";
    query.visibleOnly = true;
    HWND again = gui::WaitForWindow(query);
    ASSERT_TRUE(again) << "the pass phrase dialog did not come back";
    EXPECT_EQ(gui::TextOf(gui::Child(again, 1150)).rfind("Wrong pass phrase for Alice Admin <alice@example.org>", 0), 0u);
    ASSERT_TRUE(gui::SetTextOf(gui::Child(again, 1044), "not it either"));
    ASSERT_TRUE(gui::ClickChild(again, IDOK));
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "Corvane Error 004");
    // The message leads with the cause, keeps its tag and adds what PGP said.
    EXPECT_EQ(box.text, "Wrong pass phrase for Alice Admin.\n\nFile couldn't be opened.\nE3\n\nPGP said:\nError:  Bad pass phrase.");
    gui::AnswerMessageBox(box.window, IDOK);
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[0].args.front(), "-east");
    EXPECT_EQ(Clipboard(), "keep me\r\n");
    EXPECT_TRUE(TempFilesGone());
}

TEST_F(ClipboardButtons, CancelledRecipientsRunNothing) {
    Scenario("quiet\n");
    Start();
    ASSERT_TRUE(gui::SetClipboardText("keep me\r\n"));
    gui::PostCommand(app.Main(), kEncrypt);
    gui::WindowQuery query;
    query.pid = app.Pid();
    query.title = "Recipient";
    HWND dialog = gui::WaitForWindow(query);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(gui::ClickChild(dialog, IDCANCEL));
    EXPECT_TRUE(gui::WaitForNoWindow(query));
    // That nothing happens cannot be waited for, so a run started by mistake gets this time to
    // reach the log.
    gui::Sleep(300);
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(Clipboard(), "keep me\r\n");
    EXPECT_TRUE(TempFilesGone());
}

TEST_F(ClipboardButtons, LeaveTempFilesKeepsThemHidden) {
    // Replaces the value written by SetUp, and comes before Start so that Corvane finds the bit
    // when it starts.
    Seed(Bit(kBitLeaveTempFiles));
    Scenario(std::string("quiet\nwrite m.asc ") + kArmoredScenario + "\n");
    Start();
    ASSERT_TRUE(gui::SetClipboardText("plain\r\n"));
    gui::PostCommand(app.Main(), kDecrypt);  // plain text: nothing to decrypt
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.text, "No encrypted text was found\non clipboard.");
    gui::AnswerMessageBox(box.window, IDOK);

    gui::PostCommand(app.Main(), kEncrypt);
    gui::WindowQuery query;
    query.pid = app.Pid();
    query.title = "Recipient";
    HWND dialog = gui::WaitForWindow(query);
    ASSERT_TRUE(dialog);
    HWND list = gui::Child(dialog, 1090);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) > 0; }));
    ASSERT_TRUE(gui::SelectListViewRow(list, 0));
    ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == kArmored; }));
    for (const char* name : {"m.tmp", "m.asc"}) {
        DWORD attributes = ::GetFileAttributesA((work + "\\" + name).c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << name;
    }
    // The batch file goes even when the other temporary files are kept.
    EXPECT_TRUE(gui::WaitUntil([&] { return !Left("proceed.bat"); }));
}

// The message was put there by a program that has ended since: the clipboard has no owner to
// ask, which is no owner that stopped answering. Cancel at the pass phrase dialog says nothing.
TEST_F(ClipboardButtons, TextOfAProgramThatEndedIsDecryptedWithoutClipboardErrors) {
    Scenario("quiet\n");
    std::string file = work + "\\from-elsewhere.txt";
    ASSERT_TRUE(gui::WriteFileText(file, kArmored));
    gui::Process other;
    gui::StartOptions put;
    put.exe = corvane::PgpFolder() + "pgp.exe";
    put.arguments = "--own-clipboard \"" + file + "\"";
    ASSERT_TRUE(other.Start(put));
    // The other program must have ended before Corvane is asked to decrypt, or the clipboard would
    // still have a living owner.
    ASSERT_TRUE(other.WaitExit());
    ASSERT_EQ(other.ExitCode(), 0u);
    ASSERT_TRUE(app.StartReady());  // no PGPPASS: the pass phrase is asked for
    ::PostMessageA(app.Main(), WM_SYSCOMMAND, 120, 0);  // "Reset pass phrase"
    // The second round shows that a cancel leaves Corvane able to ask for the pass phrase again.
    for (int round = 0; round < 2; ++round) {
        gui::PostCommand(app.Main(), kDecrypt);
        HWND dialog = gui::WaitForShownWindow(app.Pid(), "Pass phrase");
        ASSERT_TRUE(dialog) << "no pass phrase dialog";
        ASSERT_TRUE(gui::ClickChild(dialog, IDCANCEL));
        gui::MessageBoxInfo box;
        // No box is expected, so a quiet wait of 1500 ms ends the loop. Any box that does come is
        // reported and answered, so that the next round is not blocked by it.
        while (gui::WaitForMessageBox(app.Pid(), box, 1500)) {
            ADD_FAILURE() << box.caption << ": " << box.text;
            gui::AnswerMessageBox(box.window, IDOK);
            gui::Sleep(200);
        }
    }
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(Clipboard(), kArmored);
}

}  // namespace
