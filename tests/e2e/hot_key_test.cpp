// The global hot key pressed as a person presses it (SendInput; Wine hands it over as WM_HOTKEY
// whatever the X focus): hide and show, and the clipboard's procedure for each clipboard class.
#include <windows.h>

#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace {

using namespace shell_test;

constexpr UINT kModifiers = MOD_CONTROL | MOD_ALT;
constexpr WORD kKey = VK_F9;

class HotKey : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (IsSkipped()) return;
        gui::reg::WriteDword(corvane::kSettingsKey, "DefHotModifiers", kModifiers);
        gui::reg::WriteDword(corvane::kSettingsKey, "DefHotVirtual", kKey);
    }
    bool Press() { return gui::PressKey(kModifiers, kKey); }
};

TEST_F(HotKey, HidesShowsAndRunsTheProcedureOfEachClipboardClass) {
    gui::reg::WriteDword(corvane::kSettingsKey, "DefaultOnPlain", 2);
    ASSERT_TRUE(gui::SetClipboardText("keep me\r\n"));
    Start();

    // Visible: the window is hidden, the clipboard is left alone.
    ASSERT_TRUE(Press());
    ASSERT_TRUE(gui::WaitUntil([&] { return !Visible(); }));
    gui::Sleep(300);
    EXPECT_EQ(Clipboard(), "keep me\r\n");
    EXPECT_TRUE(Runs().empty());

    // Hidden with an empty clipboard: the window is shown.
    ASSERT_TRUE(SetClipboard("", "No text on clipboard")) << corvane::TrayTip();
    ASSERT_TRUE(Press());
    ASSERT_TRUE(app.WaitVisible());
    ASSERT_TRUE(Press());
    ASSERT_TRUE(gui::WaitUntil([&] { return !Visible(); }));

    // Hidden: each class runs its procedure, and the window stays hidden.
    ASSERT_TRUE(SetClipboard(kArmored, "Decrypt")) << corvane::TrayTip();
    ASSERT_TRUE(Press());
    ASSERT_TRUE(WaitRuns(1));
    EXPECT_EQ(Runs()[0].args, kDecryptArgs);
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == kDecrypted; })) << Clipboard();

    ASSERT_TRUE(SetClipboard(kDecrypted, "Clear sign")) << corvane::TrayTip();
    ASSERT_TRUE(Press());
    ASSERT_TRUE(WaitRuns(2));
    EXPECT_EQ(Runs()[1].args, kClearSignArgs);
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == kSigned; })) << Clipboard();

    ASSERT_TRUE(SetClipboard(kSigned, "Check signature")) << corvane::TrayTip();
    ASSERT_TRUE(Press());
    EXPECT_EQ(corvane::ReadAndCloseResults(app.Pid(), "Check signature"), "Good signature from user \"Alice Admin\".\r\n");
    ASSERT_EQ(Runs().size(), 3u);
    EXPECT_EQ(Runs()[2].args, kCheckArgs);
    EXPECT_FALSE(Visible());
}

TEST_F(HotKey, CombinationTakenByAnotherProgramDoesNothingInCorvane) {
    ASSERT_TRUE(::RegisterHotKey(nullptr, 0x4713, kModifiers, kKey));
    ASSERT_TRUE(gui::SetClipboardText(kArmored));
    Start();
    ASSERT_TRUE(Press());
    MSG msg = {};
    bool ours = gui::WaitUntil([&] { return ::PeekMessageA(&msg, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE) != FALSE; }, 3000);
    ::UnregisterHotKey(nullptr, 0x4713);
    EXPECT_TRUE(ours) << "the other program did not get its key";
    gui::Sleep(500);
    EXPECT_TRUE(Visible());
    EXPECT_TRUE(Runs().empty());
    gui::WindowQuery shown;
    shown.pid = app.Pid();
    shown.visibleOnly = true;
    EXPECT_EQ(gui::FindWindows(shown), std::vector<HWND>{app.Main()}) << "Corvane showed a window";
}

TEST_F(HotKey, IsIgnoredWhileACommandWaitsForTheUser) {
    ASSERT_TRUE(gui::SetClipboardText("plain words\r\n"));
    Start(corvane::Bit(corvane::kBitHideOnStartup), false);
    gui::WindowQuery recipients;
    recipients.pid = app.Pid();
    recipients.title = "Recipient";
    HWND list = nullptr;

    // A second press while the encryption asks for recipients starts no second encryption.
    ASSERT_TRUE(Press());
    HWND dialog = corvane::WaitForRecipientList(app.Pid(), list);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Press());
    gui::Sleep(1000);
    EXPECT_EQ(gui::FindWindows(recipients), std::vector<HWND>{dialog});
    for (HWND h : gui::FindWindows(recipients)) gui::CancelDialog(h);
    ASSERT_TRUE(gui::WaitForNoWindow(recipients));
    gui::Sleep(300);
    EXPECT_EQ(gui::FindWindows(recipients).size(), 0u) << "a press was kept for later";

    // Once the command has ended the key works again.
    ASSERT_TRUE(Press());
    dialog = corvane::WaitForRecipientList(app.Pid(), list);
    ASSERT_NE(dialog, nullptr);
    gui::CancelDialog(dialog);
    EXPECT_TRUE(gui::WaitForNoWindow(recipients));
    EXPECT_TRUE(Runs().empty());
}

TEST_F(HotKey, PressedDuringAPgpRunActsAfterTheRun) {
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nsleep 2000\nwrite m.txt " + StubEscape(kDecrypted) +
                                                "\nplaintext m.txt\n");
    ASSERT_TRUE(gui::SetClipboardText(kArmored));
    Start(corvane::Bit(corvane::kBitHideOnStartup), false);
    ASSERT_TRUE(Press());
    ASSERT_TRUE(WaitRuns(1));
    ASSERT_TRUE(Press());
    // Taken up once the decryption has ended: the decrypted text is plain, so it is encrypted.
    HWND list = nullptr;
    HWND recipients = corvane::WaitForRecipientList(app.Pid(), list);
    ASSERT_NE(recipients, nullptr) << "the press during the run was lost";
    EXPECT_EQ(Clipboard(), kDecrypted);
    gui::CancelDialog(recipients);
    EXPECT_EQ(Runs().size(), 1u);
}

// The check opens its report window after the run; the press made during the run is not lost in
// that window but taken up once the command has ended: the clipboard still holds the signed
// message, so it is checked again.
TEST_F(HotKey, PressedDuringARunThatEndsInAWindowActsAfterTheCommand) {
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nsleep 2000\nout Good signature from user \"Alice Admin\".\n"
                                            "plaintext m.asc\n");
    ASSERT_TRUE(gui::SetClipboardText(kSigned));
    Start(corvane::Bit(corvane::kBitHideOnStartup), false);
    ASSERT_TRUE(Press());
    ASSERT_TRUE(WaitRuns(1));
    ASSERT_TRUE(Press());
    EXPECT_EQ(corvane::ReadAndCloseResults(app.Pid(), "Check signature"), "Good signature from user \"Alice Admin\".\r\n");
    ASSERT_TRUE(WaitRuns(2)) << "the press during the run was lost";
    EXPECT_EQ(Runs()[1].args, kCheckArgs);
    EXPECT_EQ(corvane::ReadAndCloseResults(app.Pid(), "Check signature"), "Good signature from user \"Alice Admin\".\r\n");
    gui::Sleep(500);
    EXPECT_EQ(Runs().size(), 2u) << "one press, one check";
}

}  // namespace
