// Corvane's icon in the notification area, worked with the real mouse: the tip while the pointer
// moves over it, the left click (hide, show, or the clipboard's procedure), the right-click menu
// with its clipboard items, clicks during a PGP run, and the icon after the taskbar restarts.
#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "shell_fixture.h"

namespace {

using namespace shell_test;

class Tray : public ShellTest {
protected:
    // The menu of a right click on the icon; empty when none opened.
    std::vector<gui::MenuItem> RightClickMenu(HWND* window = nullptr) {
        std::vector<gui::MenuItem> items;
        if (!corvane::ClickTrayIcon(true)) return items;
        HWND menu = gui::WaitForPopupMenu(app.Pid(), 3000);
        if (window) *window = menu;
        if (menu) gui::ReadPopupMenu(menu, items);
        return items;
    }
};

TEST_F(Tray, PointerAndLeftClickFollowTheWindowAndTheClipboard) {
    ASSERT_TRUE(gui::SetClipboardText("keep me\r\n"));
    Start();
    ASSERT_TRUE(corvane::MoveOverTrayIcon());
    EXPECT_TRUE(gui::WaitUntil([] { return corvane::TrayTip() == "Hide Corvane"; })) << corvane::TrayTip();

    // Visible: a right click opens no menu, a left click hides the window.
    EXPECT_TRUE(RightClickMenu().empty());
    ASSERT_TRUE(corvane::ClickTrayIcon());
    ASSERT_TRUE(gui::WaitUntil([&] { return !Visible(); }));
    EXPECT_EQ(Clipboard(), "keep me\r\n");

    // Hidden with no text on the clipboard: the tip says so and a left click shows the window.
    ASSERT_TRUE(SetClipboard("", "No text on clipboard")) << corvane::TrayTip();
    ASSERT_TRUE(corvane::ClickTrayIcon());
    ASSERT_TRUE(app.WaitVisible());
    ASSERT_TRUE(corvane::ClickTrayIcon());
    ASSERT_TRUE(gui::WaitUntil([&] { return !Visible(); }));

    // Another program's clipboard change reaches the tip; the left click runs what it names.
    ASSERT_TRUE(SetClipboard("plain words\r\n", "Encrypt")) << corvane::TrayTip();
    ASSERT_TRUE(SetClipboard(kArmored, "Decrypt")) << corvane::TrayTip();
    ASSERT_TRUE(corvane::ClickTrayIcon());
    ASSERT_TRUE(WaitRuns(1));
    EXPECT_EQ(Runs()[0].args, kDecryptArgs);
    EXPECT_TRUE(gui::WaitUntil([&] { return Clipboard() == kDecrypted; })) << Clipboard();
    EXPECT_FALSE(Visible());
    // The decrypted result on the clipboard is plain text again.
    EXPECT_TRUE(SetClipboard(kDecrypted, "Encrypt")) << corvane::TrayTip();
}

struct MenuCase {
    const char* name;
    const char* clipboard;       // nullptr: no text
    DWORD defaultOnPlain;
    bool keyServers;
    Strings tail;                // the items after "File"
    UINT bold;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class TrayMenu : public Tray, public testing::WithParamInterface<MenuCase> {};

TEST_P(TrayMenu, HoldsTheCommandsAndTheClipboardItemsWithTheBoldDefault) {
    const MenuCase& c = GetParam();
    if (c.clipboard) {
        ASSERT_TRUE(gui::SetClipboardText(c.clipboard));
    } else {
        ASSERT_TRUE(gui::EmptyClipboardNow());
    }
    gui::reg::WriteDword(corvane::kSettingsKey, "DefaultOnPlain", c.defaultOnPlain);
    if (c.keyServers) gui::reg::WriteDword(corvane::kSettingsKey, "KeyServerBoolean", 1);
    Start(corvane::Bit(corvane::kBitHideOnStartup), false);

    HWND menu = nullptr;
    std::vector<gui::MenuItem> items = RightClickMenu(&menu);
    ASSERT_FALSE(items.empty()) << "no menu";
    Strings expected = {"E&xit Corvane", "&Show window", "&Options...", "-", "&Key management",
                        "&Key management/&Generate a new key...", "&Key management/&Add public key...",
                        "&Key management/&Retrieve key from server...", "&Key management/&Send key to server...",
                        "&Key management/-", "&Key management/&Public key ring...", "&Key management/Pr&ivate key ring...",
                        "E&mpty clipboard", "&View clipboard", "-", "&File", "&File/&Encrypt...",
                        "&File/Encrypt &and sign...", "&File/&Sign...", "&File/-", "&File/&Decrypt...",
                        "&File/&Check signature...", "&File/-", "&File/&Wipe and delete..."};
    if (!c.keyServers) {
        expected.erase(std::remove_if(expected.begin(), expected.end(),
                                      [](const std::string& t) { return t.find("server...") != std::string::npos; }),
                       expected.end());
    }
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(gui::MenuTexts(items), expected);
    std::vector<UINT> bold;
    for (const gui::MenuItem& item : items)
        if (item.isDefault) bold.push_back(item.id);
    EXPECT_EQ(bold, std::vector<UINT>{c.bold});
    if (std::string(c.name) == "PlainClearSign") {
        gui::SaveScreenshot("tray-menu-plain-text");
        // The bold item does what the hot key would: clear-sign.
        ASSERT_TRUE(gui::ChooseMenuItem(menu, kSignOrCheck));
        ASSERT_TRUE(WaitRuns(1));
        EXPECT_EQ(Runs()[0].args, kClearSignArgs);
        EXPECT_TRUE(gui::WaitUntil([&] { return Clipboard() == kSigned; }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clipboard, TrayMenu,
    testing::Values(MenuCase{"NoText", nullptr, 0, false, {}, 117},
                    MenuCase{"PlainEncrypt", "plain words\r\n", 0, true,
                             {"-", "&Encrypt...", "Encrypt &and sign...", "C&lear sign..."}, 32785},
                    MenuCase{"PlainEncryptSign", "plain words\r\n", 1, false,
                             {"-", "&Encrypt...", "Encrypt &and sign...", "C&lear sign..."}, 32786},
                    MenuCase{"PlainClearSign", "plain words\r\n", 2, false,
                             {"-", "&Encrypt...", "Encrypt &and sign...", "C&lear sign..."}, 32788},
                    MenuCase{"Encrypted", kArmored, 0, false, {"-", "&Decrypt..."}, 32787},
                    MenuCase{"Signed", kSigned, 0, false, {"-", "&Check signature..."}, 32788}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(Tray, ClicksDuringAPgpRunOrACommandAreIgnoredAndTheIconShowsTheRun) {
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nsleep 2500\nwrite m.txt " + StubEscape(kDecrypted) +
                                                "\nplaintext m.txt\n");
    ASSERT_TRUE(gui::SetClipboardText(kArmored));
    Start(corvane::Bit(corvane::kBitHideOnStartup), false);
    DWORD idle = corvane::TrayIconPixels();

    ASSERT_TRUE(corvane::ClickTrayIcon());
    ASSERT_TRUE(WaitRuns(1));
    EXPECT_TRUE(gui::WaitUntil([&] { return corvane::TrayIconPixels() != idle; })) << "the icon did not change";
    // A left click would decrypt again, a right click would open the menu.
    ASSERT_TRUE(corvane::ClickTrayIcon());
    ASSERT_TRUE(corvane::ClickTrayIcon(true));
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == kDecrypted; })) << Clipboard();
    EXPECT_TRUE(gui::WaitUntil([&] { return corvane::TrayIconPixels() == idle; })) << "the icon stayed busy";

    gui::Sleep(1000);
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_EQ(gui::WaitForPopupMenu(app.Pid(), 200), nullptr);
    EXPECT_FALSE(Visible());
    // Afterwards the icon answers again: the decrypted text is plain, so a left click encrypts.
    ASSERT_TRUE(corvane::ClickTrayIcon());
    gui::WindowQuery recipients;
    recipients.pid = app.Pid();
    recipients.title = "Recipient";
    HWND dialog = gui::WaitForWindow(recipients);
    ASSERT_NE(dialog, nullptr) << "no recipient dialog";
    // While that command waits for the user, clicks are ignored too.
    ASSERT_TRUE(corvane::ClickTrayIcon(true));
    ASSERT_TRUE(corvane::ClickTrayIcon());
    gui::Sleep(500);
    EXPECT_EQ(gui::WaitForPopupMenu(app.Pid(), 200), nullptr);
    EXPECT_EQ(gui::FindWindows(recipients).size(), 1u);
    EXPECT_FALSE(Visible());
    gui::ClickChild(dialog, IDCANCEL);
    EXPECT_TRUE(gui::WaitForNoWindow(recipients));
}

TEST_F(Tray, IconIsAddedAgainWhenTheTaskbarIsCreatedAgain) {
    Start();
    int before = corvane::TrayIconCount();
    // The taskbar forgets it, as a restarted shell would.
    NOTIFYICONDATAA data = {};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    data.hWnd = app.Main();
    data.uID = 1;
    ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &data));
    ASSERT_TRUE(gui::WaitUntil([&] { return corvane::TrayIconCount() == before - 1; }));

    ::SendMessageA(app.Main(), ::RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    ASSERT_TRUE(gui::WaitUntil([&] { return corvane::TrayIconCount() == before; })) << "no icon again";
    // With its callback and tip: the pointer over it gets the tip of a visible window.
    ASSERT_TRUE(gui::WaitUntil([] { return corvane::MoveOverTrayIcon() && corvane::TrayTip() == "Hide Corvane"; }))
        << corvane::TrayTip();
    ASSERT_TRUE(corvane::ClickTrayIcon());
    EXPECT_TRUE(gui::WaitUntil([&] { return !Visible(); }));
}

TEST_F(Tray, TipAndLeftClickFollowASettingThatChangesTheClipboardsClass) {
    ASSERT_TRUE(gui::SetClipboardText(kSigned));
    Start(corvane::Bit(corvane::kBitHideOnStartup), false);
    ASSERT_TRUE(SetClipboard(kSigned, "Check signature")) << corvane::TrayTip();

    // "Ignore signatures" makes the signed message plain text to the hot key and the tip alike.
    gui::PostCommand(app.Main(), 32791);
    HWND sheet = gui::WaitForShownWindow(app.Pid(), "Corvane Options");
    ASSERT_NE(sheet, nullptr) << "no options sheet";
    ::PostMessageA(sheet, PSM_SETCURSEL, 2, 0);
    HWND ignore = nullptr;
    ASSERT_TRUE(gui::WaitUntil([&] {
        HWND page = reinterpret_cast<HWND>(gui::SendTimed(sheet, PSM_GETCURRENTPAGEHWND));
        ignore = page ? gui::Child(page, 1039) : nullptr;
        return ignore && gui::IsShown(ignore);
    }));
    gui::SendTimed(ignore, BM_CLICK);
    ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    ASSERT_TRUE(gui::WaitUntil([&] { return !::IsWindow(sheet); }));

    EXPECT_TRUE(gui::WaitUntil([] { return corvane::MoveOverTrayIcon() && corvane::TrayTip() == "Encrypt"; }))
        << corvane::TrayTip();
    ASSERT_TRUE(corvane::ClickTrayIcon());
    HWND list = nullptr;
    HWND recipients = corvane::WaitForRecipientList(app.Pid(), list);
    ASSERT_NE(recipients, nullptr) << "the left click did not encrypt";
    gui::CancelDialog(recipients);
    EXPECT_TRUE(Runs().empty());
}

}  // namespace
