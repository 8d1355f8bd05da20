// A run that PGP refused: the numbered error keeps its text and tag and shows what PGP said below
// it, and a held pass phrase that PGP refused is forgotten at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/gui_driver.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

constexpr int kPassPhraseEdit = 1044;
constexpr UINT kResetPassPhrase = 120;

struct RefusalCase {
    const char* name;
    WORD command;
    const char* clipboard;
    const char* when;        // the stand-in's run
    const char* pgpSays;     // its stdout lines, scenario escapes
    const char* message;     // Corvane's message box
};

// The expected messages are not plain copies of the output: the space at a line's end, the \a bell
// and the "For a usage summary" line are gone, while the double space inside "Error:  Bad pass
// phrase." stays. A refused decryption is tagged E5, a refused signature E8.
const RefusalCase kRefusals[] = {
    {"DecryptWithAWrongPassPhrase", kDecrypt, kArmored, "m.tmp -o m.txt",
     "out File is encrypted.  Secret key is required to read it. \nout \\aError:  Bad pass phrase.\n"
     "out \\aYou do not have the secret key needed to decrypt this file.\n"
     "out For a usage summary, type:  pgp -h\n",
     "File couldn't be opened.\nE5\n\nPGP said:\nFile is encrypted.  Secret key is required to read it.\n"
     "Error:  Bad pass phrase.\nYou do not have the secret key needed to decrypt this file."},
    {"ClearSignWithAWrongPassPhrase", kSignOrCheck, "meet at noon\r\n", "-sta",
     "out A secret key is required to make a signature. \nout \\aError:  Bad pass phrase.\nout \\aSignature error\n",
     "File couldn't be opened.\nE8\n\nPGP said:\nA secret key is required to make a signature.\n"
     "Error:  Bad pass phrase.\nSignature error"},
};

class ErrorCauses : public ShellTest, public testing::WithParamInterface<RefusalCase> {
protected:
    // No pass phrase in the environment: Corvane's dialog asks for it.
    void StartAsking() {
        // With this bit set Corvane asks in its own dialog and PGP's console stays hidden. The
        // last test names the same bit to Start and gets a visible console instead.
        corvane::SeedBoolean(corvane::kDefaultBoolean | corvane::Bit(kBitSavePassPhrase));
        ASSERT_TRUE(app.StartReady());
    }
    HWND PassPhraseDialog() {
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = "Pass phrase";
        query.visibleOnly = true;
        return gui::WaitForWindow(query);
    }
    // A menu that can't be read counts as showing the item, so the caller's EXPECT_FALSE fails
    // instead of passing without evidence.
    bool ResetItemShown() {
        std::vector<gui::MenuItem> items;
        if (!gui::ReadSystemMenu(app.Main(), items)) return true;
        for (const gui::MenuItem& item : items)
            if (item.id == kResetPassPhrase) return true;
        return false;
    }
};

TEST_P(ErrorCauses, TheMessageSaysWhatPgpSaidAndTheRefusedPassPhraseIsForgotten) {
    const RefusalCase& c = GetParam();
    // For signing this gives "quiet", "when -sta", the out lines, "exit 20" and a bare "when". It
    // must be on disk before the command makes Corvane run PGP.
    gui::WriteFileText(pgp + "pgpstub.txt", std::string("quiet\nwhen ") + c.when + "\n" + c.pgpSays + "exit 20\nwhen\n");
    ASSERT_NO_FATAL_FAILURE(StartAsking());
    ASSERT_TRUE(gui::SetClipboardText(c.clipboard));
    gui::Sleep(300);

    gui::PostCommand(app.Main(), c.command);
    HWND dialog = PassPhraseDialog();
    ASSERT_TRUE(dialog) << "no pass phrase dialog";
    ASSERT_TRUE(gui::SetTextOf(gui::Child(dialog, kPassPhraseEdit), "not my pass phrase"));
    ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
    ASSERT_TRUE(WaitRuns(1));
    EXPECT_EQ(Runs()[0].console, "hidden");

    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "Corvane Error 004");
    EXPECT_EQ(box.text, c.message);
    gui::SaveWindowShot(box.window, std::string("error-with-pgp-words-") + c.name);
    gui::AnswerMessageBox(box.window, IDOK);
    // Commands are refused while a run lasts, so the second try below would open no dialog if
    // cmd.exe were still there.
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));

    // Nothing is held any more: no reset item, and the next try asks again.
    EXPECT_FALSE(ResetItemShown());
    gui::PostCommand(app.Main(), c.command);
    dialog = PassPhraseDialog();
    ASSERT_TRUE(dialog) << "the refused pass phrase is still held";
    ASSERT_TRUE(gui::ClickChild(dialog, IDCANCEL));
    EXPECT_TRUE(gui::WaitUntil([dialog] { return !::IsWindow(dialog); }));
    // Still the one refused run: cancelling the dialog starts no PGP.
    EXPECT_EQ(Runs().size(), 1u);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Refusals, ErrorCauses, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Runs on ShellTest itself, as it needs no RefusalCase.
TEST_F(ShellTest, AConsoleRunWithoutOutputSaysSoInWords) {
    // PGP asks in its console and ends without writing m.txt (the user closed it, or typed wrong).
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen m.tmp -o m.txt\nout Enter pass phrase:\nexit 20\nwhen\n");
    Start(0, true, corvane::Bit(kBitSavePassPhrase));
    ASSERT_TRUE(gui::SetClipboardText(kArmored));
    gui::Sleep(300);
    gui::PostCommand(app.Main(), kDecrypt);
    ASSERT_TRUE(WaitRuns(1));
    EXPECT_EQ(Runs()[0].console, "visible");
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "Corvane Error 004");
    // 38 is the length of the compared text: 25 for the first line with its newline, 4 for "E5"
    // and two newlines, 9 for "PGP said:". The rest is only searched for a phrase, as its full
    // wording is not pinned here.
    EXPECT_EQ(box.text.substr(0, 38), "File couldn't be opened.\nE5\n\nPGP said:") << box.text;
    EXPECT_NE(box.text.find("console window, which has closed"), std::string::npos) << box.text;
    gui::AnswerMessageBox(box.window, IDOK);
}

}  // namespace
