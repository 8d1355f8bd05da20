// A file procedure tells how it ended in a balloon beside the taskbar icon: what was written, or
// that nothing was and what PGP said about it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/gui_driver.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

constexpr WORD kFileDecrypt = 32795;

class FileOutcome : public ShellTest {
protected:
    void DecryptThroughTheMenu(const std::string& name) {
        gui::PostCommand(app.Main(), kFileDecrypt);
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = "Decrypt";
        HWND dialog = gui::WaitForWindow(query);
        ASSERT_TRUE(dialog) << "no file dialog";
        ASSERT_TRUE(gui::FillOpenFileDialog(dialog, name));
    }
    std::string letter() const { return work + "\\letter.pgp"; }
};

TEST_F(FileOutcome, AWrittenFileIsToldInABalloon) {
    ASSERT_TRUE(gui::WriteFileText(letter(), kArmored));
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen letter.pgp\nwrite letter the plan\\r\\n\nplaintext letter\nwhen\n");
    Start();
    ASSERT_NO_FATAL_FAILURE(DecryptThroughTheMenu("letter.pgp"));
    ASSERT_TRUE(WaitRuns(1));
    std::string balloon;
    EXPECT_TRUE(gui::WaitUntil([&] { return (balloon = corvane::TrayBalloon()) == "Decrypted letter.pgp: wrote letter."; }))
        << balloon;
    gui::SaveScreenshot("file-done-balloon");
    gui::MessageBoxInfo box;
    EXPECT_FALSE(gui::WaitForMessageBox(app.Pid(), box, 500)) << box.text;
}

// A decryption PGP refused because its output exists asks what to do instead of showing PGP's
// refusal, and a cancel keeps the file that was there; one PGP reports as done but that wrote
// nothing is told in a warning balloon.
TEST_F(FileOutcome, NothingWrittenIsSaidWithPgpsReason) {
    ASSERT_TRUE(gui::WriteFileText(letter(), kArmored));
    ASSERT_TRUE(gui::WriteFileText(work + "\\letter", "an older letter\r\n"));
    gui::WriteFileText(pgp + "pgpstub.txt",
                       "quiet\nwhen letter.pgp\nout \\aOutput file 'letter' already exists.\nout\n"
                       "out For a usage summary, type:  pgp -h\nexit 3\nwhen\n");
    Start();
    ASSERT_NO_FATAL_FAILURE(DecryptThroughTheMenu("letter.pgp"));
    gui::WindowQuery query;
    query.pid = app.Pid();
    query.title = "File exists";
    HWND question = gui::WaitForWindow(query);
    ASSERT_TRUE(question) << "no question about the existing output";
    gui::ClickChild(question, IDCANCEL);
    ASSERT_TRUE(gui::WaitForNoWindow(query));
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));
    EXPECT_EQ(Runs().size(), 1u);
    query.title = "Decrypt file";
    EXPECT_FALSE(gui::FindWindowOf(query)) << "PGP's refusal is shown";
    std::string older;
    EXPECT_TRUE(gui::ReadFileText(work + "\\letter", older) && older == "an older letter\r\n");

    ASSERT_TRUE(gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen letter.pgp\nplaintext letter\nexit 1\nwhen\n"));
    ASSERT_TRUE(::DeleteFileA((work + "\\letter").c_str()));
    ASSERT_NO_FATAL_FAILURE(DecryptThroughTheMenu("letter.pgp"));
    // The tray's tooltip hands out only the first 80 characters of a balloon's text.
    const std::string expected = "Decrypting letter.pgp wrote no file.";
    std::string balloon;
    EXPECT_TRUE(gui::WaitUntil([&] {
        balloon = corvane::TrayBalloon();
        return balloon.compare(0, expected.size(), expected) == 0;
    })) << balloon;
    gui::SaveScreenshot("file-nothing-written");
}

// Where no balloon can be shown (here: balloons turned off), that nothing was written is said in
// the report window instead.
TEST_F(FileOutcome, NothingWrittenWithoutBalloonsShowsTheReportWindow) {
    const char kAdvanced[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
    ASSERT_TRUE(gui::reg::WriteDword(kAdvanced, "EnableBalloonTips", 0));
    struct BalloonsBack {
        const char* key;
        ~BalloonsBack() { gui::reg::DeleteValue(key, "EnableBalloonTips"); }
    } back{kAdvanced};
    ASSERT_TRUE(gui::WriteFileText(letter(), kArmored));
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen letter.pgp\nplaintext letter\nexit 1\nwhen\n");
    Start();
    ASSERT_NO_FATAL_FAILURE(DecryptThroughTheMenu("letter.pgp"));
    HWND results = gui::WaitForShownWindow(app.Pid(), "Nothing written");
    ASSERT_TRUE(results) << "no report window";
    EXPECT_EQ(gui::TextOf(gui::Child(results, 1064)).rfind("Decrypting letter.pgp wrote no file.", 0), 0u)
        << gui::TextOf(gui::Child(results, 1064));
    EXPECT_EQ(corvane::TrayBalloon(), "<no balloon>");
    gui::ClickChild(results, IDOK);
    EXPECT_TRUE(gui::WaitUntil([results] { return !::IsWindow(results); }));
}

// A file that was not decrypted opens its window with the verdict beside a stop sign, PGP's
// report below it without PGP's usage hints.
TEST_F(FileOutcome, NotDecryptedLeadsWithTheVerdict) {
    // To Heidi (0x25E49B99), whose secret key the sample ring does not hold.
    ASSERT_TRUE(gui::WriteFileText(letter(), "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\n"
                                             "hA0DAAAAACXkm5kBAAirpARaWlpa\r\n-----END PGP MESSAGE-----\r\n"));
    gui::WriteFileText(pgp + "pgpstub.txt",
                       "quiet\nwhen letter.pgp\nout File is encrypted.  Secret key is required to read it. \n"
                       "out \\aYou do not have the secret key needed to decrypt this file.\nout\n"
                       "out For a usage summary, type:  pgp -h\nout For more detailed help, consult the PGP User's Guide.\n"
                       "exit 31\nwhen\n");
    Start();
    ASSERT_NO_FATAL_FAILURE(DecryptThroughTheMenu("letter.pgp"));
    gui::WindowQuery query;
    query.pid = app.Pid();
    query.title = "Decrypt file";
    HWND results = gui::WaitForWindow(query);
    ASSERT_TRUE(results) << "no result window";
    EXPECT_EQ(gui::TextOf(gui::Child(results, 1122)),
              "Not decrypted: This message is for Heidi Large; your key ring holds no secret key for it.");
    EXPECT_EQ(gui::TextOf(gui::Child(results, 1064)),
              "File is encrypted.  Secret key is required to read it.\r\nYou do not have the secret key needed to decrypt "
              "this file.");
    gui::SaveWindowShot(results, "file-not-decrypted-verdict");
    gui::ClickChild(results, IDOK);
    ASSERT_TRUE(gui::WaitForNoWindow(query));
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_FALSE(Runs()[0].pgppassSet) << "a pass phrase was handed over for a key the ring does not hold";
}

}  // namespace
