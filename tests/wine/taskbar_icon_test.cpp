// The taskbar icon's record: created once, its tip cut for the system and set only when it changes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/win32/taskbar_icon.h"
#include "resource.h"

namespace {

TEST(TaskbarIcon, TipIsCutForTheSystemAndTheSameTipCallsItOnce) {
    HWND window = ::CreateWindowA("STATIC", "icon owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    {
        CTaskbarIcon icon;
        EXPECT_EQ(icon.IconId(), 0u);
        const std::string longTip(70, 'x');
        icon.Create(IDI_TASKBAR_IDLE, longTip, window);
        UINT id = icon.IconId();
        EXPECT_NE(id, 0u);
        EXPECT_EQ(icon.Tip(), longTip);
        EXPECT_EQ(icon.RecordTip(), std::string(63, 'x'));
        // A second Create keeps the first record.
        icon.Create(IDI_TASKBAR_BUSY, "other", window);
        EXPECT_EQ(icon.IconId(), id);
        EXPECT_EQ(icon.Tip(), longTip);

        ASSERT_TRUE(icon.AddIcon());
        int calls = icon.ModifyCalls();
        EXPECT_TRUE(icon.SetTip("Decrypt"));
        EXPECT_TRUE(icon.SetTip("Decrypt"));
        EXPECT_EQ(icon.ModifyCalls(), calls + 1);
        EXPECT_EQ(icon.RecordTip(), "Decrypt");
        EXPECT_TRUE(icon.SetTip(""));
        EXPECT_EQ(icon.RecordTip(), "");
        EXPECT_EQ(icon.ModifyCalls(), calls + 2);

        EXPECT_FALSE(icon.SetIcon(0));
        EXPECT_EQ(icon.ModifyCalls(), calls + 2);
        EXPECT_TRUE(icon.SetIcon(IDI_TASKBAR_BUSY));
        // Added again after the modify calls, the icon still has its callback, icon and tip.
        EXPECT_TRUE(icon.RemoveIcon());
        EXPECT_TRUE(icon.AddIcon());
        EXPECT_TRUE(icon.RemoveIcon());
    }
    ::DestroyWindow(window);
}

// A balloon that cannot be shown is reported, so that its text can go elsewhere: without an
// icon, and with balloons turned off.
TEST(TaskbarIcon, ABalloonThatCannotBeShownIsSaid) {
    const char kAdvanced[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
    HWND window = ::CreateWindowA("STATIC", "icon owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    HKEY advanced = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kAdvanced, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &advanced, nullptr),
              ERROR_SUCCESS);
    ::RegDeleteValueA(advanced, "EnableBalloonTips");
    {
        CTaskbarIcon icon;
        icon.Create(IDI_TASKBAR_IDLE, "Corvane", window);
        EXPECT_FALSE(icon.ShowBalloon("Corvane: nothing written", "no icon yet", true));
        ASSERT_TRUE(icon.AddIcon());
        EXPECT_TRUE(icon.ShowBalloon("Corvane", "shown"));
        DWORD off = 0;
        ::RegSetValueExA(advanced, "EnableBalloonTips", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
        EXPECT_FALSE(icon.ShowBalloon("Corvane: nothing written", "balloons off", true));
        ::RegDeleteValueA(advanced, "EnableBalloonTips");
        EXPECT_TRUE(icon.RemoveIcon());
    }
    ::RegCloseKey(advanced);
    ::DestroyWindow(window);
}

}  // namespace
