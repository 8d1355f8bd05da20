// While PGP's console waits for the user, the main window keeps painting and answering, its
// buttons are grey, and nothing a user or another program sends starts a second run.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/gui_driver.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

constexpr int kToolbarId = 1;
constexpr WORD kToolbarCommands[] = {32785, 32786, 32787, 32788, 32794, 32795, 32791};

class BusyWindow : public ShellTest {
protected:
    bool ButtonsEnabled(bool enabled) {
        HWND toolbar = gui::Child(app.Main(), kToolbarId);
        if (!toolbar) return false;
        for (WORD id : kToolbarCommands)
            if ((gui::SendTimed(toolbar, TB_ISBUTTONENABLED, id, 0, 2000) != 0) != enabled) return false;
        return true;
    }
};

TEST_F(BusyWindow, AnswersWhileTheConsoleWaitsAndRefusesEverySecondRun) {
    // Without a held pass phrase PGP asks in its console: the run waits for a key, without limit.
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen m.tmp -o m.txt\nwaitkey\nwrite m.txt " +
                                                StubEscape(kDecrypted) + "\nplaintext m.txt\nwhen\n");
    std::string dropped = gui::FreshDir("e2e-busy-drop") + "\\letter.pgp";
    ASSERT_TRUE(gui::WriteFileText(dropped, kArmored));
    Start(0, true, corvane::Bit(kBitSavePassPhrase));
    ASSERT_TRUE(ButtonsEnabled(true));
    ASSERT_TRUE(gui::SetClipboardText(kArmored));

    gui::PostCommand(app.Main(), kDecrypt);
    ASSERT_TRUE(WaitRuns(1));
    EXPECT_EQ(Runs()[0].console, "visible");
    // A second run would write its own batch file before it starts.
    const std::string batch = work + "\\proceed.bat";
    std::string written;
    ASSERT_TRUE(gui::ReadFileText(batch, written));
    // The console the user types into says what it is for.
    EXPECT_TRUE(gui::WaitUntil([] {
        for (HWND w : gui::FindWindows({}))
            if (::IsWindowVisible(w) && gui::TextOf(w).rfind("Corvane - PGP", 0) == 0) return true;
        return false;
    })) << "no console titled \"Corvane - PGP\"";

    // The window answers at once and repaints; its buttons show that they cannot be used.
    EXPECT_EQ(gui::SendTimed(app.Main(), WM_NULL, 0, 0, 2000), 0);
    EXPECT_EQ(gui::TextOf(app.Main()), corvane::kMainTitle);
    EXPECT_TRUE(gui::WaitUntil([&] { return ButtonsEnabled(false); })) << "buttons still enabled during the run";
    ::RedrawWindow(app.Main(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    EXPECT_EQ(gui::SendTimed(app.Main(), WM_NULL, 0, 0, 2000), 0);
    gui::SaveWindowShot(app.Main(), "main-window-during-run");

    // Buttons, menus, a drop, the reset of the pass phrase and a close are refused.
    gui::PostCommand(app.Main(), kEncrypt);
    gui::PostCommand(app.Main(), 32841);  // "Public key ring..."
    ::PostMessageA(app.Main(), WM_SYSCOMMAND, 120, 0);
    ASSERT_TRUE(gui::DropFiles(app.Main(), {dropped}));
    ::PostMessageA(app.Main(), WM_CLOSE, 0, 0);
    HWND toolbar = gui::Child(app.Main(), kToolbarId);
    ASSERT_TRUE(gui::WaitPostedHandled(toolbar, TB_SETINSERTMARKCOLOR, TB_GETINSERTMARKCOLOR))
        << "the window did not get through what was sent to it";
    EXPECT_EQ(Runs().size(), 1u);
    std::string now;
    EXPECT_TRUE(gui::ReadFileText(batch, now) && now == written) << "a refused request rewrote proceed.bat";
    gui::WindowQuery any;
    any.pid = app.Pid();
    any.visibleOnly = true;
    for (HWND window : gui::FindWindows(any)) {
        std::string title = gui::TextOf(window);
        EXPECT_TRUE(title != "Recipient" && title != "Public key ring") << "a second command opened " << title;
    }
    EXPECT_TRUE(::IsWindow(app.Main()));

    ASSERT_TRUE(corvane::AnswerConsolePause(app.Pid()));
    EXPECT_TRUE(gui::WaitUntil([&] { return Clipboard() == kDecrypted; })) << Clipboard();
    EXPECT_TRUE(gui::WaitUntil([&] { return ButtonsEnabled(true); })) << "buttons stayed grey";
    // Work held during the run is taken up at its end: by the time a message posted now is handled,
    // a second run would have started its batch (or ended and been recorded).
    ASSERT_TRUE(gui::WaitPostedHandled(toolbar, TB_SETINSERTMARKCOLOR, TB_GETINSERTMARKCOLOR));
    EXPECT_TRUE(gui::ChildProcesses(app.Pid(), "cmd.exe").empty()) << "a refused request runs after all";
    EXPECT_EQ(Runs().size(), 1u) << "a refused request ran after all";
    EXPECT_TRUE(gui::FileExists(dropped));
}

}  // namespace
