// Start-up and shutdown of the real Corvane.exe: its window, the single instance, the PGP prompt
// of a first start, the stored settings after closing and their erasure, hiding and minimizing.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "driver/gui_driver.h"

namespace {

using corvane::Bit;
using gui::SendTimed;

// Starts and closes the real Corvane.exe and checks from outside what it shows and what it leaves
// in the registry. The Startup fixture gives each test wiped settings; a test then seeds the
// values it needs, starts the program, acts on its windows and often closes it before reading the
// stored values, since closing is what writes most of them. The helpers here normalize folders for
// comparison, read stored values with a failure message of their own, and move windows. Tests that
// leave the PGP path unseeded meet the folder prompt of a first start.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The folder as Corvane keeps it: short form, lower case, with a trailing backslash.
std::string ShortFolder(const std::string& folder) {
    // folder must not be empty, since its last character is looked at below.
    char buffer[MAX_PATH] = {};
    DWORD n = ::GetShortPathNameA(folder.c_str(), buffer, sizeof buffer);
    // GetShortPathNameA returns 0 on failure and the needed size when the buffer is too small; in
    // both cases the folder is used as given.
    std::string path = (n > 0 && n < sizeof buffer) ? buffer : folder;
    if (path.back() != '\\') path += '\\';
    return Lower(path);
}

// Strips every trailing backslash, so "C:\PGP\\" gives "C:\PGP" and a bare root "C:\" gives "C:".
std::string WithoutBackslash(std::string folder) {
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

DWORD StoredDword(const char* name) {
    // Stands out in a failure message if the read leaves the value untouched. The check is an
    // EXPECT, so the test goes on and reports its other values too.
    DWORD value = 0xDEADBEEF;
    EXPECT_TRUE(gui::reg::ReadDword(corvane::kSettingsKey, name, value)) << name << " is not a stored DWORD";
    return value;
}

std::string StoredString(const char* name) {
    // Differs from an empty string, which several settings legitimately hold, so a value that
    // could not be read is not taken for an empty one.
    std::string value = "<missing>";
    EXPECT_TRUE(gui::reg::ReadString(corvane::kSettingsKey, name, value)) << name << " is not a stored string";
    return value;
}

// Gives screen coordinates; the rectangle stays all zero if the window is already gone.
RECT WindowRect(HWND window) {
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    return rect;
}

void MoveWindowTo(HWND window, int x, int y) {
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The window belongs to another process, so the move is polled for. The outcome is not
    // returned: a move that did not happen shows up in the caller's own comparison of positions.
    gui::WaitUntil([&] { return WindowRect(window).left == x && WindowRect(window).top == y; }, 2000);
}

// Base of all tests here. It needs CORVANE_BIN_DIR and no other running Corvane; a fatal failure
// in SetUp keeps the test body from running.
class Startup : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(gui::BinDir().empty()) << "CORVANE_BIN_DIR is not set";
        ASSERT_TRUE(gui::FileExists(gui::BinDir() + "\\Corvane.exe")) << "no Corvane.exe in " << gui::BinDir();
        // Stands before the wipe and the start, because a Corvane still running would make the new
        // one end as a second instance.
        ASSERT_TRUE(corvane::NoEarlierInstance()) << "an earlier Corvane still runs";
        corvane::WipeSettings();
    }
    void TearDown() override {
        // Closing must come before wiping: Corvane writes its settings as it closes, and the other
        // order would leave them for the next test.
        app.Close();
        corvane::WipeSettings();
    }

    corvane::App app;
};

TEST_F(Startup, MainWindowIsTheSmallToolbarWindow) {
    ASSERT_TRUE(corvane::SeedPgpPath());
    // Counted before the start, so that the checks below are relative and do not depend on which
    // icons were there already.
    int traysBefore = corvane::TrayIconCount();
    ASSERT_TRUE(app.StartReady());
    HWND main = app.Main();

    EXPECT_EQ(gui::ClassOf(main), "#32770");
    EXPECT_EQ(gui::TextOf(main), "Corvane 1.42");
    LONG style = ::GetWindowLongA(main, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(::GetWindow(main, GW_OWNER), nullptr);

    // Centred on the screen.
    RECT work = {}, rect = WindowRect(main);
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Compares midpoints: in a work area from 0 to 1024 a window from 362 to 662 has its midpoint
    // at 512, as the area has. The 2 pixels allow for halves lost in the integer divisions.
    EXPECT_NEAR((rect.left + rect.right) / 2, (work.left + work.right) / 2, 2);
    EXPECT_NEAR((rect.top + rect.bottom) / 2, (work.top + work.bottom) / 2, 2);

    // The toolbar with its seven buttons in the table's order.
    HWND toolbar = gui::Child(main, 1);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(gui::ClassOf(toolbar), "ToolbarWindow32");
    EXPECT_TRUE(gui::IsShown(toolbar));
    EXPECT_EQ(SendTimed(toolbar, TB_BUTTONCOUNT), 7);
    const int commands[] = {32785, 32786, 32787, 32788, 32794, 32795, 32791};
    for (int i = 0; i < 7; ++i) {
        // The message answers with the button's zero-based position, or -1 for an unknown command,
        // so this checks presence and order together.
        EXPECT_EQ(SendTimed(toolbar, TB_COMMANDTOINDEX, commands[i]), i) << "command " << commands[i];
        EXPECT_NE(SendTimed(toolbar, TB_ISBUTTONENABLED, commands[i]), 0) << "command " << commands[i];
    }

    // Window icons, big and small (WM_GETICON is answered only inside Corvane's process).
    DWORD big = 0, small = 0;
    ASSERT_TRUE(gui::CallInProcess(app.Pid(), "SendMessageA", reinterpret_cast<DWORD>(main), WM_GETICON, ICON_BIG, 0, big));
    ASSERT_TRUE(gui::CallInProcess(app.Pid(), "SendMessageA", reinterpret_cast<DWORD>(main), WM_GETICON, ICON_SMALL, 0, small));
    EXPECT_NE(big, 0u);
    EXPECT_NE(small, 0u);

    // System menu: no sizing commands, "Help..." appended.
    std::vector<gui::MenuItem> items;
    ASSERT_TRUE(gui::ReadSystemMenu(main, items));
    bool help = false, minimize = false;
    for (const gui::MenuItem& item : items) {
        EXPECT_NE(item.id, static_cast<UINT>(SC_SIZE));
        EXPECT_NE(item.id, static_cast<UINT>(SC_MAXIMIZE));
        EXPECT_NE(item.id, static_cast<UINT>(SC_RESTORE));
        // The id alone is not enough: the flag becomes true only if item 121 also carries the
        // expected text.
        if (item.id == 121) help = item.text == "&Help...";
        if (item.id == SC_MINIMIZE) minimize = true;
    }
    EXPECT_TRUE(help);
    EXPECT_TRUE(minimize);
    EXPECT_EQ(items.back().id, 121u) << "Help... is the last item";

    // The taskbar icon comes with the window and goes with it.
    EXPECT_TRUE(gui::WaitUntil([&] { return corvane::TrayIconCount() == traysBefore + 1; }));
    EXPECT_TRUE(app.Close());
    EXPECT_TRUE(gui::WaitUntil([&] { return corvane::TrayIconCount() == traysBefore; }));
}

// The parameter says whether the first instance starts hidden, so both states are shown to survive
// the second start.
class SecondInstance : public Startup, public testing::WithParamInterface<bool> {};

TEST_P(SecondInstance, EndsAtOnceAndLeavesTheFirstAsItWas) {
    bool hidden = GetParam();
    ASSERT_TRUE(corvane::SeedPgpPath());
    if (hidden) {
        ASSERT_TRUE(corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(corvane::kBitHideOnStartup)));
    }
    // The first instance's icon is already counted in, and the same number must still hold after
    // the second one has come and gone.
    int trays = corvane::TrayIconCount() + 1;
    ASSERT_TRUE(app.Start());
    ASSERT_NE(app.WaitMainWindow(), nullptr);
    // A window hidden on start-up would never satisfy this wait, so the hidden case relies on the
    // main window's existence and the icon.
    if (!hidden) {
        ASSERT_TRUE(app.WaitVisible());
    }
    ASSERT_TRUE(gui::WaitUntil([&] { return corvane::TrayIconCount() == trays; }));

    corvane::App second;
    ASSERT_TRUE(second.Start(gui::StartOptions(), true));
    ASSERT_TRUE(second.Proc().WaitExit(5000)) << "the second Corvane did not end";

    EXPECT_TRUE(app.Proc().Running());
    EXPECT_TRUE(::IsWindow(app.Main()));
    // The second start must neither bring up a hidden window nor hide a visible one.
    EXPECT_EQ(gui::IsShown(app.Main()), !hidden);
    // An absence cannot be waited for, so a late icon or message box gets this long to appear
    // before the checks.
    gui::Sleep(300);
    EXPECT_EQ(corvane::TrayIconCount(), trays) << "the second one must not leave an icon";
    gui::WindowQuery others;
    others.pid = app.Pid();
    others.className = "#32770";
    // The main window is itself a "#32770" dialog, the class message boxes have too. One match is
    // therefore the main window, and the query counts it even when hidden.
    EXPECT_EQ(gui::FindWindows(others).size(), 1u) << "no message box or other window appears";
    EXPECT_TRUE(app.Close());
}

INSTANTIATE_TEST_SUITE_P(FirstVisibleOrHidden, SecondInstance, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Hidden" : "Visible"; });

// No PGP path is seeded, which is what brings up the prompt; the variable in the environment must
// not suppress it.
TEST_F(Startup, FirstStartAsksForPgpBeforeTheWindowEvenWithPgppathSet) {
    std::string pgp = WithoutBackslash(corvane::PgpFolder());
    gui::StartOptions options;
    options.setEnv["PGPPATH"] = pgp;
    ASSERT_TRUE(app.Start(options));
    HWND browser = gui::WaitForFolderBrowser(app.Pid(), corvane::kPgpPrompt);
    ASSERT_NE(browser, nullptr) << "no \"" << corvane::kPgpPrompt << "\" dialog";

    gui::WindowQuery visibleMain;
    visibleMain.pid = app.Pid();
    visibleMain.title = corvane::kMainTitle;
    visibleMain.visibleOnly = true;
    // Gives a main window that comes too early the time to show itself.
    gui::Sleep(200);
    EXPECT_EQ(gui::FindWindowOf(visibleMain), nullptr) << "the main window shows before PGP is known";

    ASSERT_TRUE(gui::CancelDialog(browser));
    ASSERT_TRUE(app.WaitVisible()) << "start-up did not go on after the cancel";
    // PGPPath is read from the registry below, and closing is what writes it there.
    ASSERT_TRUE(app.Close());
    // The cancel empties PGPPath, so the environment's folder is taken.
    EXPECT_EQ(Lower(StoredString("PGPPath")), ShortFolder(pgp));
}

TEST_F(Startup, FolderPickedInTheFirstStartPromptBecomesPgpPath) {
    std::string pgp = WithoutBackslash(corvane::PgpFolder());
    ASSERT_TRUE(app.Start());
    HWND browser = gui::WaitForFolderBrowser(app.Pid(), corvane::kPgpPrompt);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(gui::FillFolderBrowser(browser, pgp));
    ASSERT_TRUE(app.WaitVisible());
    ASSERT_TRUE(app.Close());
    // The folder is entered without a trailing backslash but expected in the stored form, short
    // and with the backslash; case is ignored on both sides.
    EXPECT_EQ(Lower(StoredString("PGPPath")), ShortFolder(pgp));
}

// Only the PGP path is seeded, so apart from that and the position the values found are the
// program's own defaults.
TEST_F(Startup, ClosingStoresTheSettingsAsTheTableSays) {
    std::string pgp = corvane::PgpFolder();
    ASSERT_TRUE(corvane::SeedPgpPath(pgp));
    ASSERT_TRUE(app.StartReady());
    // Replaces the centred start position, which depends on the screen, with one whose stored TopX
    // and TopY are known.
    MoveWindowTo(app.Main(), 40, 30);
    ASSERT_TRUE(app.Close());

    EXPECT_EQ(StoredDword("Boolean"), corvane::kDefaultBoolean);
    EXPECT_EQ(StoredDword("PGPTimeOut"), 25000u);
    EXPECT_EQ(StoredDword("WrapChars"), 65u);
    EXPECT_EQ(StoredDword("DefaultOnPlain"), 0u);
    EXPECT_EQ(StoredDword("SigAction"), 0u);
    EXPECT_EQ(StoredDword("DefHotModifiers"), 0u);
    EXPECT_EQ(StoredDword("DefHotVirtual"), 0u);
    EXPECT_EQ(StoredDword("KeyServerPort"), 0u);
    EXPECT_EQ(StoredDword("KeyServerBoolean"), 3u);
    EXPECT_EQ(StoredDword("TopX"), 40u);
    EXPECT_EQ(StoredDword("TopY"), 30u);

    EXPECT_EQ(StoredString("QuoteMark"), ">");
    EXPECT_EQ(StoredString("DefaultUserID"), "");
    EXPECT_EQ(StoredString("DefaultFolder"), "");
    EXPECT_EQ(StoredString("Comment"), "");
    EXPECT_EQ(Lower(StoredString("PGPPath")), ShortFolder(pgp));
    std::string pubring = Lower(StoredString("Pubring")), secring = Lower(StoredString("Secring"));
    // "pubring.pgp" has 11 characters, so a longer value must have something in front of the bare
    // file name.
    EXPECT_GT(pubring.size(), 11u);
    EXPECT_EQ(pubring.substr(pubring.size() - 11), "pubring.pgp");
    // A value shorter than 11 characters is compared whole and simply fails to match.
    EXPECT_EQ(secring.substr(secring.size() < 11 ? 0 : secring.size() - 11), "secring.pgp");
    // These values are not compared; StoredString itself fails the test if one is missing or not a
    // string.
    for (const char* name : {"KeyServer", "KeyServerAdd", "KeyServerExtract", "KeyServerInfo", "KeyServerAddTextField"})
        StoredString(name);

    EXPECT_FALSE(gui::reg::ValueExists(corvane::kRunKey, corvane::kRunValue)) << "RunAtStartup is off";
}

TEST_F(Startup, RunAtStartupStoresTheProgramPathInTheRunValue) {
    ASSERT_TRUE(corvane::SeedPgpPath());
    ASSERT_TRUE(corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(corvane::kBitRunAtStartup)));
    ASSERT_TRUE(app.StartReady());
    ASSERT_TRUE(app.Close());
    std::string run;
    ASSERT_TRUE(gui::reg::ReadString(corvane::kRunKey, corvane::kRunValue, run));
    // Windows paths ignore case, so both are lowered before the comparison.
    EXPECT_EQ(Lower(run), Lower(gui::BinDir() + "\\Corvane.exe"));
    EXPECT_EQ(StoredDword("Boolean"), corvane::kDefaultBoolean | Bit(corvane::kBitRunAtStartup));
}

// With saving off, closing leaves nothing behind: the settings tree, the Run value and an empty
// Software\Quellmark go; what belongs to others stays.
class SavingOff : public Startup, public testing::WithParamInterface<bool> {};

TEST_P(SavingOff, ClosingErasesTheStoredSettings) {
    bool sibling = GetParam();
    ASSERT_TRUE(corvane::SeedPgpPath());
    // RunAtStartup on: the erase path still removes the Run value.
    ASSERT_TRUE(corvane::SeedBoolean((corvane::kDefaultBoolean & ~Bit(corvane::kBitSaveSettingsOnExit)) |
                                     Bit(corvane::kBitRunAtStartup)));
    ASSERT_TRUE(gui::reg::WriteDword(corvane::kSettingsKey, "Groups", 1));
    // A subkey makes the erasure harder, as a plain RegDeleteKey refuses a key that still has
    // subkeys; the whole tree has to go.
    ASSERT_TRUE(gui::reg::WriteString(std::string(corvane::kSettingsKey) + "\\Extra", "x", "y"));
    // Placed beforehand, so that its absence afterwards proves a removal and not just that nothing
    // was written.
    ASSERT_TRUE(gui::reg::WriteString(corvane::kRunKey, corvane::kRunValue, "C:\\old\\Corvane.exe"));
    ASSERT_TRUE(gui::reg::WriteString(corvane::kRunKey, "SomeoneElse", "C:\\other.exe"));
    const std::string other = std::string(corvane::kCompanyKey) + "\\Other";
    if (sibling) {
        ASSERT_TRUE(gui::reg::WriteString(other, "keep", "me"));
    }

    ASSERT_TRUE(app.StartReady());
    ASSERT_TRUE(app.Close());

    EXPECT_FALSE(gui::reg::KeyExists("Software\\Quellmark\\Corvane"));
    EXPECT_FALSE(gui::reg::ValueExists(corvane::kRunKey, corvane::kRunValue));
    EXPECT_TRUE(gui::reg::ValueExists(corvane::kRunKey, "SomeoneElse"));
    // The company key may go only when nothing else is in it: with the sibling key it must
    // survive, without it it must be gone.
    EXPECT_EQ(gui::reg::KeyExists(corvane::kCompanyKey), sibling);
    if (sibling) {
        EXPECT_TRUE(gui::reg::ValueExists(other, "keep"));
    }
    // This value was put into the Run key shared by all programs, so the test takes it out again.
    gui::reg::DeleteValue(corvane::kRunKey, "SomeoneElse");
}

INSTANTIATE_TEST_SUITE_P(CompanyKey, SavingOff, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Shared" : "OnlyCorvane"; });

TEST_F(Startup, HideOnStartupShowsOnlyTheTaskbarIcon) {
    ASSERT_TRUE(corvane::SeedPgpPath());
    ASSERT_TRUE(corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(corvane::kBitHideOnStartup)));
    int traysBefore = corvane::TrayIconCount();
    ASSERT_TRUE(app.Start());
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, nullptr);
    // The icon is the one visible sign of a hidden start, so it is what tells the test that
    // start-up has come this far.
    ASSERT_TRUE(gui::WaitUntil([&] { return corvane::TrayIconCount() == traysBefore + 1; })) << "no taskbar icon";
    gui::Sleep(300);
    EXPECT_FALSE(::IsWindowVisible(main));
    gui::WindowQuery visible;
    visible.pid = app.Pid();
    visible.visibleOnly = true;
    // The query has no class or title, so a splash or message window of the process would count as
    // well.
    EXPECT_EQ(gui::FindWindowOf(visible), nullptr) << "a window of Corvane is visible";

    // The taskbar menu's "Show window" brings it up.
    gui::PostCommand(main, 117);
    EXPECT_TRUE(app.WaitVisible());
}

TEST_F(Startup, RememberedPositionIsTakenUnclamped) {
    ASSERT_TRUE(corvane::SeedPgpPath());
    ASSERT_TRUE(corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(corvane::kBitRememberPosition)));
    // A position from a larger screen, partly off this one.
    ASSERT_TRUE(gui::reg::WriteDword(corvane::kSettingsKey, "TopX", 1500));
    // The registry holds an unsigned DWORD: -20 is stored as 4294967276 (0xFFFFFFEC) and must come
    // back as -20 when the position is read as signed.
    ASSERT_TRUE(gui::reg::WriteDword(corvane::kSettingsKey, "TopY", static_cast<DWORD>(-20)));
    ASSERT_TRUE(app.StartReady());
    RECT rect = WindowRect(app.Main());
    EXPECT_EQ(rect.left, 1500);
    // A position forced onto the screen would give 0 or more here.
    EXPECT_EQ(rect.top, -20);
}

TEST_F(Startup, HotKeyIsHeldWhileCorvaneRuns) {
    const UINT modifiers = MOD_CONTROL | MOD_ALT;
    const UINT key = VK_F12;
    ASSERT_TRUE(corvane::SeedPgpPath());
    // The hot key is taken from the stored settings at start-up, so both values must be there
    // before the program runs.
    ASSERT_TRUE(gui::reg::WriteDword(corvane::kSettingsKey, "DefHotModifiers", modifiers));
    ASSERT_TRUE(gui::reg::WriteDword(corvane::kSettingsKey, "DefHotVirtual", key));
    ASSERT_TRUE(app.StartReady());
    // The combination is taken: another registration is refused.
    EXPECT_FALSE(::RegisterHotKey(nullptr, 0x4712, modifiers, key));
    // Tells a combination that is already held from a registration refused for some other reason.
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    ASSERT_TRUE(app.Close());
    // Closing gives it back.
    EXPECT_TRUE(::RegisterHotKey(nullptr, 0x4712, modifiers, key));
    ::UnregisterHotKey(nullptr, 0x4712);
}

TEST_F(Startup, MissingPgpConfigurationIsReportedAndStartUpGoesOn) {
    // pgp.exe is there, but neither config.txt nor pgp.ini.
    std::string pgp = gui::FreshShortDir("pgp-without-config") + "\\";
    // The program itself is present, so the messages below are about the missing configuration and
    // not about a missing pgp.exe.
    ASSERT_TRUE(::CopyFileA((corvane::PgpFolder() + "pgp.exe").c_str(), (pgp + "pgp.exe").c_str(), FALSE));
    ASSERT_TRUE(corvane::SeedPgpPath(pgp));
    ASSERT_TRUE(app.Start());

    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "Corvane Error 004");
    // Compared in lower case because the path in the message may differ in case from the one
    // seeded.
    EXPECT_EQ(Lower(box.text), Lower("File couldn't be opened.\n" + pgp + "pgp.ini"));
    EXPECT_EQ(::GetWindow(box.window, GW_OWNER), nullptr) << "error messages have no owner";
    ASSERT_TRUE(gui::AnswerMessageBox(box.window, IDOK));
    // Without this wait the next search could find the first box again, still closing, and take it
    // for the second message.
    ASSERT_TRUE(gui::WaitUntil([&] { return !::IsWindow(box.window); }));

    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "Corvane Error 009");
    EXPECT_EQ(box.text, "Error reading PGP configuration file.\nE1");
    ASSERT_TRUE(gui::AnswerMessageBox(box.window, IDOK));

    // Both errors are only reported: once they are answered, the main window must still come up.
    EXPECT_TRUE(app.WaitVisible());
    EXPECT_FALSE(gui::FileExists(pgp + "pgp.ini")) << "a missing configuration is not created";
}

// Minimizing hides the window and stores its position at once, also with saving off (the
// stored settings are erased again on closing then).
class Minimize : public Startup, public testing::WithParamInterface<bool> {};

// The parameter says whether settings are saved on exit; the position must be written on
// minimizing either way.
TEST_P(Minimize, HidesTheWindowAndStoresItsPosition) {
    bool saving = GetParam();
    ASSERT_TRUE(corvane::SeedPgpPath());
    DWORD flags = corvane::kDefaultBoolean;
    if (!saving) flags &= ~Bit(corvane::kBitSaveSettingsOnExit);
    ASSERT_TRUE(corvane::SeedBoolean(flags));
    ASSERT_TRUE(app.StartReady());
    // Two different, non-default numbers, so a swapped or stale coordinate would be noticed.
    MoveWindowTo(app.Main(), 123, 77);

    SendTimed(app.Main(), WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindowVisible(app.Main()); })) << "the window still shows";
    // IsIconic is true for a window reduced to an icon by the system; Corvane must hide its window
    // instead and leave the taskbar icon to bring it back.
    EXPECT_FALSE(::IsIconic(app.Main())) << "hidden, not minimized";
    // Read while Corvane still runs, so the value cannot come from the saving done on closing.
    EXPECT_EQ(StoredDword("TopX"), 123u);
    EXPECT_EQ(StoredDword("TopY"), 77u);
    EXPECT_TRUE(gui::WaitUntil([] { return corvane::TrayIconCount() > 0; })) << "the taskbar icon stays";

    ASSERT_TRUE(app.Close());
    // With saving off, the key that minimizing has just written must be gone again after closing.
    EXPECT_EQ(gui::reg::KeyExists(corvane::kSettingsKey), saving);
    if (!saving) {
        EXPECT_FALSE(gui::reg::KeyExists(corvane::kCompanyKey));
    }
}

INSTANTIATE_TEST_SUITE_P(SaveSettingsOnExit, Minimize, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// ---- the first start as a new user meets it: a browser in the middle of the screen that says
// what to choose, a folder without pgp.exe refused in words, a key ring that does not exist yet
// said so instead of being offered as a key, and the help beside the program ----

constexpr WORD kPublicKeyRing = 32841;
constexpr WORD kEncrypt = 32785;
// The list of keys and the text control after it take turns in the key ring window: with no ring
// file the list is hidden and the text is shown.
constexpr int kKeyList = 1090;
constexpr int kNoRing = 1123;

TEST_F(Startup, BrowserIsCentredSaysWhatToChooseAndRefusesAFolderWithoutPgp) {
    if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in is not built";
    std::string empty = gui::FreshShortDir("no-pgp-here");
    std::string pgp = corvane::PgpFolder();
    // PgpFolder ends in a backslash, which is dropped for the browser and added again in the
    // comparison at the end.
    pgp.pop_back();
    ASSERT_TRUE(app.Start());
    HWND browser = gui::WaitForFolderBrowser(app.Pid(), corvane::kPgpPrompt);
    ASSERT_NE(browser, nullptr) << "no browser with the prompt \"" << corvane::kPgpPrompt << "\"";
    RECT rect = {};
    // Polls because the browser may be found before it has reached its place. On a 1024 by 768
    // screen its centre has to lie less than 40 pixels from 512 across and less than 60 from 384
    // down.
    ASSERT_TRUE(gui::WaitUntil([&] {
        ::GetWindowRect(browser, &rect);
        POINT centre = gui::CenterOf(rect);
        return std::abs(centre.x - ::GetSystemMetrics(SM_CXSCREEN) / 2) < 40 &&
               std::abs(centre.y - ::GetSystemMetrics(SM_CYSCREEN) / 2) < 60;
    })) << "the browser stands at " << rect.left << "," << rect.top;
    gui::SaveScreenshot("first-start-browser");

    // The folder is freshly made and holds no pgp.exe, so accepting it must lead to the message
    // and not to the main window.
    ASSERT_TRUE(gui::FillFolderBrowser(browser, empty));
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "Corvane");
    EXPECT_EQ(box.text, "There is no pgp.exe in\n" + empty +
                            "\n\nPlease choose the folder that holds pgp.exe, or Cancel to start without PGP.");
    gui::SaveWindowShot(box.window, "first-start-no-pgp");
    gui::AnswerMessageBox(box.window, IDOK);

    // Looked up again, since the earlier handle need not belong to the browser that follows the
    // refusal.
    browser = gui::WaitForFolderBrowser(app.Pid(), corvane::kPgpPrompt);
    ASSERT_NE(browser, nullptr) << "the browser did not come back";
    ASSERT_TRUE(gui::FillFolderBrowser(browser, pgp));
    ASSERT_TRUE(app.WaitVisible());
    ASSERT_TRUE(app.Close());
    std::string stored;
    ASSERT_TRUE(gui::reg::ReadString(corvane::kSettingsKey, "PGPPath", stored));
    char shortForm[MAX_PATH] = {};
    ::GetShortPathNameA(pgp.c_str(), shortForm, sizeof shortForm);
    // lstrcmpiA returns 0 for strings equal apart from case; the stored path must be the short
    // form with one backslash added.
    EXPECT_EQ(lstrcmpiA(stored.c_str(), (std::string(shortForm) + "\\").c_str()), 0) << stored;
}

TEST_F(Startup, AMissingKeyRingIsSaidInWordsAndNotOfferedAsAKey) {
    if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in is not built";
    // A PGP folder with pgp.exe but no rings yet.
    std::string pgp = gui::FreshShortDir("pgp-without-rings") + "\\";
    ASSERT_TRUE(::CopyFileA((corvane::PgpFolder() + "pgp.exe").c_str(), (pgp + "pgp.exe").c_str(), FALSE));
    // With a configuration file in place, start-up is not held up by the errors about a missing
    // one, and the key rings are all that is lacking.
    ASSERT_TRUE(gui::WriteFileText(pgp + "config.txt", "Armor = on\r\n"));
    ASSERT_TRUE(corvane::SeedPgpPath(pgp));
    ASSERT_TRUE(app.StartReady());

    gui::PostCommand(app.Main(), kPublicKeyRing);
    HWND window = gui::WaitForShownWindow(app.Pid(), "Public key ring");
    ASSERT_TRUE(window);
    EXPECT_FALSE(gui::IsShown(gui::Child(window, kKeyList)));
    std::string words = gui::TextOf(gui::Child(window, kNoRing));
    EXPECT_TRUE(gui::IsShown(gui::Child(window, kNoRing)));
    EXPECT_EQ(words.rfind("There is no public key ring yet:\n", 0), 0u) << words;
    // Searched for anywhere in the text, because the folder, which differs from run to run, stands
    // before the file name.
    EXPECT_NE(words.find("pubring.pgp does not exist."), std::string::npos) << words;
    gui::SaveWindowShot(window, "key-ring-missing");
    gui::MessageBoxInfo box;
    // The box is expected not to come, so the wait is kept short; it runs in full whenever the
    // test passes.
    EXPECT_FALSE(gui::WaitForMessageBox(app.Pid(), box, 300)) << "a message besides the words: " << box.text;
    gui::ClickChild(window, IDCANCEL);
    EXPECT_TRUE(gui::WaitUntil([window] { return !::IsWindow(window); }));
}

// A key ring that is there but no file (a FIFO) is not called missing in the recipient dialog.
TEST_F(Startup, AKeyRingThatCannotBeReadIsSaidSoInTheRecipientDialog) {
    if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in is not built";
    std::string pgp = gui::FreshShortDir("pgp-fifo-ring") + "\\";
    ASSERT_TRUE(::CopyFileA((corvane::PgpFolder() + "pgp.exe").c_str(), (pgp + "pgp.exe").c_str(), FALSE));
    ASSERT_TRUE(gui::WriteFileText(pgp + "config.txt", "Armor = on\r\n"));
    std::string ring = gui::ToUnixPath(pgp + "pubring.pgp");
    if (ring.empty() || !gui::StartHostProgram("/usr/bin/mkfifo", "\"" + ring + "\""))
        GTEST_SKIP() << "no FIFO can be made here (mkfifo of the host system under Wine)";
    auto listed = [&] {
        WIN32_FIND_DATAA data;
        HANDLE find = ::FindFirstFileA((pgp + "pubring.pgp").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
        return find != INVALID_HANDLE_VALUE;
    };
    ASSERT_TRUE(gui::WaitUntil(listed)) << "mkfifo made no ring";
    ASSERT_TRUE(corvane::SeedPgpPath(pgp));
    // Hidden, so that the taskbar icon's tip tells when Corvane has read the clipboard.
    corvane::SeedBoolean(corvane::kDefaultBoolean | corvane::Bit(corvane::kBitHideOnStartup));
    ASSERT_TRUE(app.Start());
    ASSERT_NE(app.WaitMainWindow(), nullptr);

    ASSERT_TRUE(gui::SetClipboardText("for whom?\r\n"));
    ASSERT_TRUE(gui::WaitUntil([] { return corvane::MoveOverTrayIcon() && corvane::TrayTip() == "Encrypt"; }));
    gui::PostCommand(app.Main(), kEncrypt);
    HWND dialog = gui::WaitForShownWindow(app.Pid(), "Recipient");
    ASSERT_TRUE(dialog);
    std::string words = gui::TextOf(gui::Child(dialog, kNoRing));
    EXPECT_TRUE(gui::IsShown(gui::Child(dialog, kNoRing)));
    EXPECT_FALSE(gui::IsShown(gui::Child(dialog, kKeyList)));
    EXPECT_EQ(words.rfind("The public key ring cannot be read:\n", 0), 0u) << words;
    EXPECT_NE(words.find("pubring.pgp\nIt is there, but it is not a file"), std::string::npos) << words;
    EXPECT_EQ(words.find("does not exist"), std::string::npos) << words;
    gui::SaveWindowShot(dialog, "key-ring-unreadable");
    gui::ClickChild(dialog, IDCANCEL);
    EXPECT_TRUE(gui::WaitUntil([dialog] { return !::IsWindow(dialog); }));
}

TEST_F(Startup, WithoutAPgpFolderTheRecipientListSaysWhatIsMissingAndHowToSetIt) {
    ASSERT_TRUE(app.Start());
    HWND browser = gui::WaitForFolderBrowser(app.Pid(), corvane::kPgpPrompt);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(gui::CancelDialog(browser));
    ASSERT_TRUE(app.WaitVisible());

    ASSERT_TRUE(gui::SetClipboardText("to be encrypted\r\n"));
    gui::PostCommand(app.Main(), kEncrypt);
    HWND dialog = gui::WaitForShownWindow(app.Pid(), "Recipient");
    ASSERT_TRUE(dialog) << "no recipient dialog";
    EXPECT_FALSE(gui::IsShown(gui::Child(dialog, kKeyList))) << "the reader's message is offered as a key";
    EXPECT_TRUE(gui::IsShown(gui::Child(dialog, kNoRing)));
    EXPECT_EQ(gui::TextOf(gui::Child(dialog, kNoRing)),
              "There is no public key ring to list: Corvane does not know where PGP is.\n\n"
              "Choose the folder that holds pgp.exe in Options... (the taskbar icon's menu), page \"PGP\", "
              "\"Path to PGP\", Browse...");
    gui::SaveWindowShot(dialog, "recipient-without-pgp");
    gui::ClickChild(dialog, IDCANCEL);
    EXPECT_TRUE(gui::WaitUntil([dialog] { return !::IsWindow(dialog); }));
}

// The help file stands beside the built Corvane.exe, where F1 looks for it.
TEST_F(Startup, F1OpensTheHelpFileBesideCorvane) {
    ASSERT_TRUE(gui::FileExists(gui::BinDir() + "\\corvane.hlp"));
    ASSERT_TRUE(gui::FileExists(gui::BinDir() + "\\corvane.cnt"));
    if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in is not built";
    ASSERT_TRUE(corvane::SeedPgpPath());
    ASSERT_TRUE(app.StartReady());
    // The key press goes to whichever window has the focus, so Corvane has to be in front.
    ASSERT_TRUE(gui::BringToFront(app.Main()));
    ASSERT_TRUE(gui::PressKey(0, VK_F1));
    HWND viewer = nullptr;
    EXPECT_TRUE(gui::WaitUntil(
        [&] {
            // The viewer is a separate process whose id is not known, so all windows are searched
            // for a visible one that is not Corvane's and has the help title.
            for (HWND w : gui::FindWindows({}))
                if (gui::PidOf(w) != app.Pid() && ::IsWindowVisible(w) && gui::TextOf(w).find("Corvane Help") != std::string::npos)
                    viewer = w;
            return viewer != nullptr;
        },
        30000))
        << "no help viewer after F1";
    // The failure is already recorded by then, and without a viewer there is nothing to close.
    if (!viewer) return;
    gui::SaveScreenshot("help-viewer");
    DWORD pid = gui::PidOf(viewer);
    // Opened before the viewer is asked to close, so that the wait below is on this very process
    // even if it ends at once and its id is used again.
    HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    ::PostMessageA(viewer, WM_CLOSE, 0, 0);
    // The viewer gets the chance to close by itself and is ended by force only if the wait does
    // not succeed, so that it does not stay open for later tests.
    if (process && ::WaitForSingleObject(process, gui::kTimeoutMs) != WAIT_OBJECT_0) ::TerminateProcess(process, 1);
    if (process) ::CloseHandle(process);
}

}  // namespace
