// The first start without a PGP folder, as a new user meets it: a browser in the middle of the
// screen that says what to choose, a folder without pgp.exe refused in words, and a key ring that
// does not exist yet said so in the recipient dialog instead of being offered as a key.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "driver/gui_driver.h"

namespace {

constexpr WORD kPublicKeyRing = 32841;
constexpr int kList = 1090;
constexpr int kNoRing = 1123;

// Each test begins with wiped settings, so no PGP folder is known. The first test meets the folder
// browser that follows from this; the others seed a path before StartReady to get past it.
class FirstStart : public testing::Test {
protected:
    void SetUp() override {
        if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in is not built";
        // The wait comes before the wipe, so that no earlier instance can still change the
        // settings this test starts from.
        ASSERT_TRUE(gui::WaitUntil([] { return !corvane::InstanceRunning(); })) << "an earlier Corvane still runs";
        corvane::WipeSettings();
    }
    // Runs after a skipped or failed SetUp too, so Close must cope with an app that was never
    // started. The app is closed before the wipe, so it can't write settings afterwards.
    void TearDown() override {
        app.Close();
        corvane::WipeSettings();
    }
    corvane::App app;
};

TEST_F(FirstStart, BrowserIsCentredSaysWhatToChooseAndRefusesAFolderWithoutPgp) {
    std::string empty = gui::FreshShortDir("no-pgp-here");
    std::string pgp = corvane::PgpFolder();
    // PgpFolder ends in a backslash. It is taken off for the browser and put back for the
    // comparison with the stored path.
    pgp.pop_back();
    // Start rather than StartReady, because the browser has to be answered first; WaitVisible
    // follows once a good folder is chosen.
    ASSERT_TRUE(app.Start());
    HWND browser = gui::WaitForFolderBrowser(app.Pid(), corvane::kPgpPrompt);
    ASSERT_NE(browser, nullptr) << "no browser with the prompt \"" << corvane::kPgpPrompt << "\"";
    RECT rect = {};
    // Polled, since the browser may be found before it has reached its final place. On a 1024 x
    // 768 screen the centre must lie within 473 to 551 across and 325 to 443 down. The rectangle
    // is kept outside the lambda so that a failure shows the last position.
    ASSERT_TRUE(gui::WaitUntil([&] {
        ::GetWindowRect(browser, &rect);
        POINT centre = gui::CenterOf(rect);
        return std::abs(centre.x - ::GetSystemMetrics(SM_CXSCREEN) / 2) < 40 &&
               std::abs(centre.y - ::GetSystemMetrics(SM_CYSCREEN) / 2) < 60;
    })) << "the browser stands at " << rect.left << "," << rect.top;
    gui::SaveScreenshot("first-start-browser");

    ASSERT_TRUE(gui::FillFolderBrowser(browser, empty));
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "Corvane");
    EXPECT_EQ(box.text, "There is no pgp.exe in\n" + empty +
                            "\n\nPlease choose the folder that holds pgp.exe, or Cancel to start without PGP.");
    gui::SaveWindowShot(box.window, "first-start-no-pgp");
    gui::AnswerMessageBox(box.window, IDOK);

    // Looked up afresh instead of reusing the earlier handle, as the refusal brings the browser up
    // again.
    browser = gui::WaitForFolderBrowser(app.Pid(), corvane::kPgpPrompt);
    ASSERT_NE(browser, nullptr) << "the browser did not come back";
    ASSERT_TRUE(gui::FillFolderBrowser(browser, pgp));
    ASSERT_TRUE(app.WaitVisible());
    ASSERT_TRUE(app.Close());
    std::string stored;
    ASSERT_TRUE(gui::reg::ReadString(corvane::kSettingsKey, "PGPPath", stored));
    // The setting is expected as the short path with a backslash at its end. Case is ignored,
    // since Windows paths don't depend on it.
    char shortForm[MAX_PATH] = {};
    ::GetShortPathNameA(pgp.c_str(), shortForm, sizeof shortForm);
    EXPECT_EQ(lstrcmpiA(stored.c_str(), (std::string(shortForm) + "\\").c_str()), 0) << stored;
}

TEST_F(FirstStart, AMissingKeyRingIsSaidInWordsAndNotOfferedAsAKey) {
    // A PGP folder with pgp.exe but no rings yet.
    std::string pgp = gui::FreshShortDir("pgp-without-rings") + "\\";
    // Only pgp.exe is copied, not the rings beside it: the program makes the folder acceptable,
    // and the missing pubring.pgp is what the test is about.
    ASSERT_TRUE(::CopyFileA((corvane::PgpFolder() + "pgp.exe").c_str(), (pgp + "pgp.exe").c_str(), FALSE));
    ASSERT_TRUE(gui::WriteFileText(pgp + "config.txt", "Armor = on\r\n"));
    ASSERT_TRUE(corvane::SeedPgpPath(pgp));
    ASSERT_TRUE(app.StartReady());

    gui::PostCommand(app.Main(), kPublicKeyRing);
    HWND window = gui::WaitForShownWindow(app.Pid(), "Public key ring");
    ASSERT_TRUE(window);
    EXPECT_FALSE(gui::IsShown(gui::Child(window, kList)));
    std::string words = gui::TextOf(gui::Child(window, kNoRing));
    EXPECT_TRUE(gui::IsShown(gui::Child(window, kNoRing)));
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // words begin with the sentence. The path that follows it is left open.
    EXPECT_EQ(words.rfind("There is no public key ring yet:\n", 0), 0u) << words;
    EXPECT_NE(words.find("pubring.pgp does not exist."), std::string::npos) << words;
    gui::SaveWindowShot(window, "key-ring-missing");
    gui::MessageBoxInfo box;
    // No box may come, so a passing test waits out the full time; 300 ms keeps that short.
    EXPECT_FALSE(gui::WaitForMessageBox(app.Pid(), box, 300)) << "a message besides the words: " << box.text;
    gui::ClickChild(window, IDCANCEL);
    EXPECT_TRUE(gui::WaitUntil([window] { return !::IsWindow(window); }));
}

// The help file stands beside the built Corvane.exe, where F1 looks for it.
TEST_F(FirstStart, F1OpensTheHelpFileBesideCorvane) {
    // Checked first, so that a missing help file is not mistaken for F1 doing nothing.
    ASSERT_TRUE(gui::FileExists(gui::BinDir() + "\\corvane.hlp"));
    ASSERT_TRUE(gui::FileExists(gui::BinDir() + "\\corvane.cnt"));
    ASSERT_TRUE(corvane::SeedPgpPath());
    ASSERT_TRUE(app.StartReady());
    // The key press names no window, so Corvane must be in front to receive it.
    ASSERT_TRUE(gui::BringToFront(app.Main()));
    ASSERT_TRUE(gui::PressKey(0, VK_F1));
    HWND viewer = nullptr;
    EXPECT_TRUE(gui::WaitUntil(
        [&] {
            // The viewer is a process of its own, so all top-level windows are searched and
            // Corvane's own are passed over. Visibility and title pick it out.
            for (HWND w : gui::FindWindows({}))
                if (gui::PidOf(w) != app.Pid() && ::IsWindowVisible(w) && gui::TextOf(w).find("Corvane Help") != std::string::npos)
                    viewer = w;
            return viewer != nullptr;
        },
        30000))
        << "no help viewer after F1";
    // The failure is already recorded above; without a window there is nothing to close.
    if (!viewer) return;
    gui::SaveScreenshot("help-viewer");
    DWORD pid = gui::PidOf(viewer);
    // Opened before WM_CLOSE is posted: the open handle keeps the process id from being reused, so
    // the wait and a forced end can only concern this viewer. Corvane's own Close in TearDown is
    // not relied on to end it.
    HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    ::PostMessageA(viewer, WM_CLOSE, 0, 0);
    if (process && ::WaitForSingleObject(process, gui::kTimeoutMs) != WAIT_OBJECT_0) ::TerminateProcess(process, 1);
    if (process) ::CloseHandle(process);
}

}  // namespace
