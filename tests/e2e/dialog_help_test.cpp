// F1 in Corvane's dialogs: the help viewer the shell has for help files is started at the page
// of that dialog (its command line names the topic and Corvane's help file).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "driver/gui_driver.h"

namespace {

constexpr WORD kEncrypt = 32785;
constexpr WORD kOptions = 32791;
constexpr WORD kPublicKeyRing = 32841;

class DialogHelp : public testing::Test {
protected:
    void SetUp() override {
        std::string skip = corvane::PrepareStandInRun("e2e-dialog-help", pgp, work);
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_TRUE(app.StartReady());
    }
    void TearDown() override {
        for (DWORD pid : gui::ChildProcesses(app.Pid(), "winhlp32.exe")) EndViewer(pid);
        app.Close();
        corvane::WipeSettings();
    }
    static void EndViewer(DWORD pid) {
        HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        if (!process) return;
        for (HWND w : gui::FindWindows({}))
            if (gui::PidOf(w) == pid) ::PostMessageA(w, WM_CLOSE, 0, 0);
        if (::WaitForSingleObject(process, gui::kTimeoutMs) != WAIT_OBJECT_0) ::TerminateProcess(process, 1);
        ::CloseHandle(process);
    }
    // F1 in the window, as the user presses it; the command line of the viewer it started.
    std::string PressF1In(HWND window, const std::string& shot = std::string()) {
        std::vector<DWORD> before = gui::ChildProcesses(app.Pid(), "winhlp32.exe");
        EXPECT_TRUE(gui::BringToFront(window));
        EXPECT_TRUE(gui::PressKey(0, VK_F1));
        DWORD viewer = 0;
        gui::WaitUntil(
            [&] {
                for (DWORD pid : gui::ChildProcesses(app.Pid(), "winhlp32.exe"))
                    if (std::find(before.begin(), before.end(), pid) == before.end()) viewer = pid;
                return viewer != 0;
            },
            30000);
        if (!viewer) return "<no help viewer>";
        std::string line = gui::CommandLineOf(viewer);
        if (!shot.empty()) {
            gui::WaitUntil([&] {
                for (HWND w : gui::FindWindows({}))
                    if (gui::PidOf(w) == viewer && ::IsWindowVisible(w)) return true;
                return false;
            });
            gui::Sleep(500);   // for the picture only: the page is drawn a moment after the window
            gui::SaveScreenshot(shot);
        }
        EndViewer(viewer);
        return line;
    }
    static std::string Expected(const std::string& topic) {
        return "-i " + topic + " \"" + gui::ShortPath(gui::BinDir()) + "\\corvane.hlp\"";
    }
    // Corvane names its folder in the short lower-case form.
    static bool EndsWith(const std::string& text, const std::string& end) {
        return text.size() >= end.size() && lstrcmpiA(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
    }
    HWND WaitShown(const std::string& title) { return gui::WaitForShownWindow(app.Pid(), title); }

    corvane::App app;
    std::string pgp, work;
};

TEST_F(DialogHelp, EachOptionsPageOpensItsOwnPage) {
    gui::PostCommand(app.Main(), kOptions);
    HWND sheet = WaitShown("Corvane Options");
    ASSERT_TRUE(sheet);
    struct {
        int page;
        const char* topic;
    } pages[] = {{1, "options_decryption"}, {7, "options_other"}};
    for (const auto& p : pages) {
        ::PostMessageA(sheet, PSM_SETCURSEL, p.page, 0);
        ASSERT_TRUE(gui::WaitUntil([&] {
            HWND tabs = gui::ChildOfClass(sheet, "SysTabControl32");
            return gui::SendTimed(tabs, TCM_GETCURSEL) == p.page;
        }));
        std::string line = PressF1In(sheet, p.page == 1 ? "help-options-decryption" : "");
        EXPECT_TRUE(EndsWith(line, Expected(p.topic))) << line;
    }
    ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(sheet); }));
}

TEST_F(DialogHelp, RecipientDialogAndKeyRingWindowOpenTheirPages) {
    ASSERT_TRUE(gui::SetClipboardText("plain words\r\n"));
    gui::PostCommand(app.Main(), kEncrypt);
    HWND list = nullptr;
    HWND recipients = corvane::WaitForRecipientList(app.Pid(), list);
    ASSERT_TRUE(recipients);
    std::string line = PressF1In(recipients);
    EXPECT_TRUE(EndsWith(line, Expected("keys_choose"))) << line;
    gui::ClickChild(recipients, IDCANCEL);
    ASSERT_TRUE(gui::WaitUntil([&] { return !::IsWindow(recipients); }));

    gui::PostCommand(app.Main(), kPublicKeyRing);
    HWND ring = WaitShown("Public key ring");
    ASSERT_TRUE(ring);
    line = PressF1In(ring);
    EXPECT_TRUE(EndsWith(line, Expected("keys_rings"))) << line;
    gui::ClickChild(ring, IDCANCEL);
    EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(ring); }));
}

}  // namespace
