// Clipboard work says it worked in a balloon beside the taskbar icon, unless the user turned the
// notices off in the options.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/gui_driver.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

struct NoticeCase {
    const char* name;
    WORD command;
    const char* clipboard;
    const char* balloon;
};

const NoticeCase kNotices[] = {
    {"Decrypt", kDecrypt, kArmored, "Decrypted the clipboard."},
    {"ClearSign", kSignOrCheck, "meet at noon\r\n", "Signed the clipboard as Alice Admin."},
};

class ClipboardNotice : public ShellTest, public testing::WithParamInterface<NoticeCase> {
protected:
    void Work(const NoticeCase& c) {
        ASSERT_TRUE(gui::SetClipboardText(c.clipboard));
        gui::Sleep(300);
        gui::PostCommand(app.Main(), c.command);
        ASSERT_TRUE(WaitRuns(1));
        ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() != c.clipboard; })) << "the clipboard kept its text";
    }
};

TEST_P(ClipboardNotice, ABalloonSaysWhatWasDone) {
    const NoticeCase& c = GetParam();
    Start();
    ASSERT_NO_FATAL_FAILURE(Work(c));
    std::string balloon;
    EXPECT_TRUE(gui::WaitUntil([&] { return (balloon = corvane::TrayBalloon()) == c.balloon; })) << balloon;
    gui::SaveScreenshot(std::string("clipboard-notice-") + c.name);
}

TEST_P(ClipboardNotice, NoBalloonWhenNoticesAreOff) {
    const NoticeCase& c = GetParam();
    gui::reg::WriteDword(corvane::kSettingsKey, "ShowNotices", 0);
    Start();
    ASSERT_NO_FATAL_FAILURE(Work(c));
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));
    // The balloon would have been shown before the procedure ended; a moment more for the tray.
    gui::Sleep(300);
    EXPECT_EQ(corvane::TrayBalloon(), "<no balloon>");
}

INSTANTIATE_TEST_SUITE_P(Notices, ClipboardNotice, testing::ValuesIn(kNotices),
                         [](const testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

}  // namespace
