// The GUI driver's own reach, worked on the real Corvane.exe: keys and the right-click menu,
// the open-file dialog with its list view, a message box, edit texts and the clipboard.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "driver/gui_driver.h"

namespace {

// Gives each test wiped settings and its own app, which the test starts itself once its settings
// are written. When an ASSERT in SetUp fails, googletest skips the test body but still runs
// TearDown.
class Driver : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gui::FileExists(gui::BinDir() + "\\Corvane.exe")) << "no Corvane.exe in " << gui::BinDir();
        // Comes before the wipe, so that settings are not removed under a Corvane that still runs.
        ASSERT_TRUE(corvane::NoEarlierInstance()) << "an earlier Corvane still runs";
        corvane::WipeSettings();
        ASSERT_TRUE(corvane::SeedPgpPath());
    }
    void TearDown() override {
        // An open menu keeps its thread in a loop of its own, so menus are closed before the app.
        // The process ID is 0 when the test never started it.
        if (app.Pid()) gui::CloseMenus(app.Pid());
        app.Close();
        corvane::WipeSettings();
    }

    corvane::App app;
};

TEST_F(Driver, KeysReachTheSystemHotKeys) {
    // SendInput of a registered combination turns into WM_HOTKEY (here on the test's own thread).
    ASSERT_TRUE(::RegisterHotKey(nullptr, 0x4711, MOD_CONTROL | MOD_ALT, VK_F11));
    ASSERT_TRUE(gui::PressKey(MOD_CONTROL | MOD_ALT, VK_F11));
    MSG msg = {};
    // A hot key registered without a window is posted to the queue of the registering thread, so
    // this thread has to fetch it. The hot key is released before got is checked, because a failed
    // ASSERT leaves the test at once.
    bool got = gui::WaitUntil([&] { return ::PeekMessageA(&msg, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE) != FALSE; }, 3000);
    ::UnregisterHotKey(nullptr, 0x4711);
    ASSERT_TRUE(got);
    EXPECT_EQ(msg.wParam, 0x4711u);
    // WM_HOTKEY carries the virtual key in the high word of lParam and the modifiers in the low
    // word.
    EXPECT_EQ(HIWORD(msg.lParam), VK_F11);
}

// A Corvane left running by a test process that was killed (CTest's time-out) is ended by its
// recorded process ID before the next start, which then goes ahead at once.
TEST_F(Driver, ACorvaneLeftByAKilledTestIsEndedBeforeTheNextStart) {
    // Stands in for the killed test process: a command that has already exited supplies the
    // process ID of a tester that is gone.
    gui::Process gone;
    gui::StartOptions exit;
    exit.exe = "C:\\windows\\system32\\cmd.exe";
    exit.arguments = "/c exit";
    ASSERT_TRUE(gone.Start(exit));
    ASSERT_TRUE(gone.WaitExit());
    DWORD killedTester = gone.Pid();
    gone.Release();

    gui::Process left;
    gui::StartOptions options;
    options.exe = gui::BinDir() + "\\Corvane.exe";
    options.currentDir = gui::BinDir();
    ASSERT_TRUE(left.Start(options));
    // Without this wait the next start could come before the left Corvane is noticeable, and the
    // test would prove nothing.
    ASSERT_TRUE(gui::WaitUntil([] { return corvane::InstanceRunning(); }));
    corvane::RecordRun(killedTester, left.Pid());

    DWORD start = ::GetTickCount();
    ASSERT_TRUE(app.StartReady());
    // The unsigned difference stays right when the tick count wraps. Staying below one time-out
    // shows that the start did not sit waiting for the old instance.
    EXPECT_LT(::GetTickCount() - start, gui::kTimeoutMs);
    // A wait of 0 means the old process must have ended by the time StartReady returned.
    EXPECT_TRUE(left.WaitExit(0)) << "the left Corvane still runs";
    EXPECT_NE(app.Pid(), left.Pid());
}

// Shift+F10 opens the right-click menu at the client area's corner plus 5 pixels; without key
// servers their two items are gone.
class ContextMenu : public Driver, public testing::WithParamInterface<bool> {};

TEST_P(ContextMenu, ShiftF10OpensItAtTheCornerWithTheTableItems) {
    bool keyServers = GetParam();
    if (keyServers) {
        ASSERT_TRUE(gui::reg::WriteDword(corvane::kSettingsKey, "KeyServerBoolean", 1));
    }
    ASSERT_TRUE(app.StartReady());
    // A pointer that an earlier test left where the menu opens would open its "File" sub-menu.
    ASSERT_TRUE(::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1));
    ASSERT_TRUE(gui::PressShiftF10(app.Main()));
    HWND menu = gui::WaitForPopupMenu(app.Pid());
    ASSERT_NE(menu, nullptr) << "no pop-up menu";

    POINT corner = {0, 0};
    ::ClientToScreen(app.Main(), &corner);
    RECT rect = {};
    ::GetWindowRect(menu, &rect);
    EXPECT_EQ(rect.left, corner.x + 5);
    EXPECT_EQ(rect.top, corner.y + 5);

    std::vector<gui::MenuItem> items;
    ASSERT_TRUE(gui::ReadPopupMenu(menu, items));
    std::vector<std::string> expected = {
        "&File", "&File/&Encrypt...", "&File/Encrypt &and sign...", "&File/&Sign...", "&File/-", "&File/&Decrypt...",
        "&File/&Check signature...", "&File/-", "&File/&Wipe and delete...", "-", "&View Clipboard", "&Empty Clipboard",
        "&Key management", "&Key management/&Generate a new key...", "&Key management/&Add public key...",
        "&Key management/&Retrieve key from server...", "&Key management/&Send key to server...", "&Key management/-",
        "&Key management/&Public key ring...", "&Key management/Pr&ivate key ring...", "-", "&About..."};
    if (!keyServers) {
        expected.erase(std::remove_if(expected.begin(), expected.end(),
                                      [](const std::string& t) { return t.find("server...") != std::string::npos; }),
                       expected.end());
    }
    EXPECT_EQ(gui::MenuTexts(items), expected);
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[2].id, 32784u);   // "View Clipboard"
    EXPECT_EQ(items[3].id, 32780u);   // "Empty Clipboard"
    EXPECT_EQ(items.back().id, 32796u);

    EXPECT_TRUE(gui::CloseMenus(app.Pid()));
}

// The suffixes give the two runs readable names, ending in /NotUsed and /Used.
INSTANTIATE_TEST_SUITE_P(KeyServers, ContextMenu, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Used" : "NotUsed"; });

TEST_F(Driver, OpenFileDialogListsTheFolderAndRefusesAMissingName) {
    std::string folder = gui::FreshDir("driver-files");
    // The text file is the counter-example: it must not turn up in the dialog's list.
    for (const char* name : {"letter.pgp", "keys.asc", "notes.txt"}) ASSERT_TRUE(gui::WriteFileText(folder + "\\" + name, "x"));
    ASSERT_TRUE(gui::reg::WriteString(corvane::kSettingsKey, "DefaultFolder", folder));
    ASSERT_TRUE(app.StartReady());

    // Posted, because the command opens a modal dialog and a sent message would not return while
    // it is open.
    gui::PostCommand(app.Main(), 32795);   // "Decrypt..."
    gui::WindowQuery query;
    query.pid = app.Pid();
    query.className = "#32770";
    query.title = "Decrypt";
    query.visibleOnly = true;
    HWND dialog = gui::WaitForWindow(query);
    ASSERT_NE(dialog, nullptr) << "no \"Decrypt\" file dialog";

    // The encrypted-files filter shows the .pgp and .as* files of the default folder.
    HWND list = gui::ChildOfClass(dialog, "SysListView32");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    // The list may fill after the dialog shows, so it is read afresh until two rows are there. A
    // third row would still fail the comparison below.
    ASSERT_TRUE(gui::WaitUntil([&] {
        names.clear();
        for (const auto& row : gui::ReadListView(list)) names.push_back(row.empty() ? "" : row[0]);
        return names.size() >= 2;
    }));
    // Sorted so that the order of the list view's rows does not matter.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"keys.asc", "letter.pgp"}));
    EXPECT_GE(gui::ListViewColumns(list), 1);
    ASSERT_TRUE(gui::SelectListViewRow(list, 1));
    EXPECT_EQ(gui::ListViewSelection(list), std::vector<int>{1});

    // A name that does not exist: the dialog says so in a message box of its own.
    ASSERT_TRUE(gui::FillOpenFileDialog(dialog, "no-such-file.pgp"));
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_FALSE(box.text.empty());
    ASSERT_TRUE(gui::AnswerMessageBox(box.window, IDOK));
    // The box has to be gone before the file dialog can take the cancel, as a message box disables
    // its owner while it is open.
    EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(box.window); }));

    ASSERT_TRUE(gui::CancelDialog(dialog));
    EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(dialog); }));
    EXPECT_TRUE(gui::FileExists(folder + "\\letter.pgp"));
}

TEST_F(Driver, PromptEditTakesAndGivesItsText) {
    ASSERT_TRUE(app.StartReady());
    gui::PostCommand(app.Main(), 32832);   // "Retrieve key from server..."
    gui::WindowQuery query;
    query.pid = app.Pid();
    query.title = "Retrieve key from server";
    query.visibleOnly = true;
    HWND prompt = gui::WaitForWindow(query);
    ASSERT_NE(prompt, nullptr);
    // The first edit in the prompt, at any depth.
    HWND edit = gui::ChildOfClass(prompt, "Edit");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(gui::SetTextOf(edit, "0x1234ABCD"));
    EXPECT_EQ(gui::TextOf(edit), "0x1234ABCD");
    bool label = false;
    // Looks through all children, since the label may be any one of them.
    for (HWND c : gui::Children(prompt)) label = label || gui::TextOf(c) == "Key ID or e-mail address";
    EXPECT_TRUE(label);
    ASSERT_TRUE(gui::ClickChild(prompt, IDCANCEL));
    EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(prompt); }));
}

TEST_F(Driver, ClipboardTextRoundTripsAndCorvaneEmptiesIt) {
    ASSERT_TRUE(gui::SetClipboardText("plain words\r\nsecond line"));
    std::string text;
    ASSERT_TRUE(gui::GetClipboardText(text));
    EXPECT_EQ(text, "plain words\r\nsecond line");

    ASSERT_TRUE(app.StartReady());
    gui::PostCommand(app.Main(), 32780);   // "Empty Clipboard"
    // GetClipboardText returns false once there is no CF_TEXT left. It fills text anew at each
    // look, so the failure message shows what was read last.
    EXPECT_TRUE(gui::WaitUntil([&] { return !gui::GetClipboardText(text); })) << "still on the clipboard: " << text;
}

}  // namespace
