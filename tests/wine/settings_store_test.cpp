// Loading, saving and erasing the settings in Wine's registry (the test prefix is private, so the
// real settings path is used; it is cleaned before and after every test).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <thread>

#include "app/win32/main_dialog.h"
#include "common/win32/registry_key.h"
#include "settings/settings_paths.h"
#include "settings_test_support.h"

namespace {

// Gives the test a plain window to stand in for the main window.
class TestDialog : public CMainDialog {
public:
    // The handle is only borrowed: the test that creates the window also destroys it.
    void Attach(HWND window) { m_hWnd = window; }
    // This body runs before the base destructor, which therefore finds no handle left over from
    // the test.
    ~TestDialog() override { m_hWnd = nullptr; }
};

// Opens for reading only, so the check cannot create the key it looks for. A failure to open,
// whatever the reason, counts as absent.
bool KeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// Takes out the one value and leaves the Run key itself in place. A failed open is passed over,
// because cleaning must also work when there is nothing to remove.
void RemoveRunValue() {
    CRegistryKey run;
    if (run.Open(HKEY_CURRENT_USER, kRunKeyPath, true)) run.DeleteValue(kRunValueName);
}

std::string RunValue() {
    CRegistryKey run;
    std::string value;
    if (!run.Open(HKEY_CURRENT_USER, kRunKeyPath, false) || !run.ReadString(kRunValueName, value, "")) return "<none>";
    return value;
}

// A null module means the running executable, here the test program, so this is the path the Run
// value must hold after a save with RunAtStartup on.
std::string ProgramPath() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

class SettingsStore : public ::testing::Test {
protected:
    // Cleaning beforehand matters when an earlier run was broken off before its TearDown.
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // Deleting from the maker's key down also takes keys that a test made beside the product's.
    // The Run value lies outside that tree and needs its own removal.
    static void Clean() {
        CRegistryKey::DeleteKeyTree(HKEY_CURRENT_USER, kMakerKeyPath);
        RemoveRunValue();
    }
    // A failed ASSERT returns from this helper only. The failure is recorded, but the calling test
    // carries on with its next line.
    static void Store(const char* name, DWORD number) {
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, true));
        ASSERT_TRUE(key.WriteDword(name, number));
    }
    static void Store(const char* name, const std::string& text) {
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, true));
        ASSERT_TRUE(key.WriteString(name, text));
    }
    static DWORD StoredDword(const char* name) {
        CRegistryKey key;
        // The same marker is start value and default, so a missing key and a missing value both
        // come back as 0xDEADBEEF. Tests compare with it to show that nothing was written.
        DWORD number = 0xDEADBEEF;
        if (key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, false)) key.ReadDword(name, number, 0xDEADBEEF);
        return number;
    }
    static std::string StoredString(const char* name) {
        CRegistryKey key;
        std::string text = "<none>";
        if (key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, false)) key.ReadString(name, text, "<none>");
        return text;
    }
    // gtest builds a new fixture object for each test, so no dialog carries values over from
    // another test.
    std::unique_ptr<TestDialog> dialog{new TestDialog};
};

TEST_F(SettingsStore, FirstStartTakesEveryDefaultAndCreatesTheKey) {
    // The path and the flags are spoilt first, so the checks below hold only if loading itself
    // puts the defaults back.
    dialog->PGPPath = "leftover";
    dialog->UnpackBoolean(0);
    dialog->LoadSettings();
    const SettingsRecord defaults;
    EXPECT_EQ(dialog->PackBoolean(), defaults.PackBoolean());
    // Both key-server flags are on by default, which packs to 1 + 2 = 3.
    EXPECT_EQ(dialog->PackKeyServerBoolean(), 3u);
    EXPECT_EQ(dialog->SaveSettingsOnExit, 1);
    EXPECT_EQ(dialog->ShortFileNames, 1);
    EXPECT_EQ(dialog->PGPTimeOut, 25000u);
    EXPECT_EQ(dialog->WrapChars, 65u);
    EXPECT_EQ(dialog->QuoteMark, ">");
    EXPECT_EQ(dialog->PGPPath, "");
    EXPECT_EQ(dialog->DefaultUserAvailable, 0);
    EXPECT_TRUE(KeyExists(kSettingsKeyPath));
}

TEST_F(SettingsStore, BooleanStoredAsZeroTurnsEveryOptionOff) {
    Store("Boolean", 0);
    Store("KeyServerBoolean", 0);
    dialog->LoadSettings();
    // unique_ptr has no ->* operator, so the table's member pointer is applied to the raw pointer.
    for (const SettingsBit& b : kBooleanBits) EXPECT_EQ(dialog.get()->*b.flag, 0) << b.name;
    EXPECT_EQ(dialog->KeyInfoFirst, 0);
    EXPECT_EQ(dialog->NoKeyServers, 0);
    EXPECT_EQ(dialog->PGPTimeOut, 25000u) << "other values keep their defaults";
}

TEST_F(SettingsStore, WrongTypesAndSizesKeepTheirDefaults) {
    Store("Boolean", "text");
    // Three letters and the terminator are as long as a DWORD, so a check of the length alone
    // would accept them; the type has to be compared too.
    Store("PGPTimeOut", "abc");   // four bytes of text
    {
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, true));
        const unsigned char two[2] = {1, 2};
        ASSERT_TRUE(key.WriteBinary("WrapChars", two, sizeof two));
    }
    // With the lowest byte first the number lies in memory as 7C 7C 00 00, which reads as two bars
    // and a terminator.
    Store("QuoteMark", 0x00007C7Cu);   // a number read as text: "||"
    dialog->LoadSettings();
    EXPECT_EQ(dialog->PackBoolean(), SettingsRecord().PackBoolean());
    EXPECT_EQ(dialog->PGPTimeOut, 25000u);
    EXPECT_EQ(dialog->WrapChars, 65u);
    EXPECT_EQ(dialog->QuoteMark, "||");
}

TEST_F(SettingsStore, UnquotedDefaultUserIdIsQuotedAndWrittenBackQuoted) {
    Store("DefaultUserID", "Alice Admin <alice@example.org>");
    dialog->LoadSettings();
    EXPECT_EQ(dialog->DefaultUserID, "\"Alice Admin <alice@example.org>\"");
    EXPECT_EQ(dialog->DefaultUserAvailable, 1);
    dialog->SaveSettings();
    EXPECT_EQ(StoredString("DefaultUserID"), "\"Alice Admin <alice@example.org>\"");

    // The stored text has its quotes by now, so this load must recognise them and add none.
    std::unique_ptr<TestDialog> again(new TestDialog);
    again->LoadSettings();
    EXPECT_EQ(again->DefaultUserID, "\"Alice Admin <alice@example.org>\"") << "quoted once only";
}

TEST_F(SettingsStore, SavedRecordLoadsBackUnchanged) {
    dialog->LoadSettings();
    dialog->AlwaysOnTop = 1;
    dialog->WrapSigned = 0;
    dialog->NoKeyServers = 0;
    dialog->PGPTimeOut = 40000;
    dialog->WrapChars = 72;
    dialog->DefaultOnPlain = 2;
    dialog->SigAction = 1;
    dialog->DefHotModifiers = MOD_CONTROL | MOD_ALT;
    dialog->DefHotVirtual = 'P';
    dialog->KeyServerPort = 11371;
    // The trailing blank belongs to the mark and must survive the round trip.
    dialog->QuoteMark = "| ";
    dialog->DefaultFolder = "C:\\Work\\";
    dialog->Comment = "a comment";
    dialog->PGPPath = "c:\\pgp\\";
    dialog->Pubring = "c:\\pgp\\pubring.pgp";
    dialog->Secring = "c:\\pgp\\secring.pgp";
    dialog->KeyServer = "keys.example.org";
    dialog->KeyServerAdd = "/pks/add";
    // The "%s" has to come back literally, so saving must not treat the value as a format string.
    dialog->KeyServerExtract = "/pks/lookup?op=get&exact=on&search=%s";
    dialog->KeyServerInfo = "/pks/lookup?op=vindex&fingerprint=on&search=%s";
    dialog->KeyServerAddTextField = "keytext";
    dialog->SaveSettings();

    EXPECT_EQ(StoredDword("Boolean"), dialog->PackBoolean());
    EXPECT_EQ(StoredDword("Boolean") & 1u, 1u);
    // With NoKeyServers off, its bit drops out of the default: 3 - 2 = 1.
    EXPECT_EQ(StoredDword("KeyServerBoolean"), 1u);
    EXPECT_EQ(StoredDword("DefHotVirtual"), static_cast<DWORD>('P'));

    // A new dialog has seen none of the assignments above, so what it shows after loading came
    // from the registry.
    std::unique_ptr<TestDialog> loaded(new TestDialog);
    loaded->LoadSettings();
    EXPECT_EQ(loaded->PackBoolean(), dialog->PackBoolean());
    EXPECT_EQ(loaded->PackKeyServerBoolean(), 1u);
    EXPECT_EQ(loaded->PGPTimeOut, 40000u);
    EXPECT_EQ(loaded->WrapChars, 72u);
    EXPECT_EQ(loaded->DefaultOnPlain, 2u);
    EXPECT_EQ(loaded->SigAction, 1u);
    EXPECT_EQ(loaded->DefHotModifiers, static_cast<uint32_t>(MOD_CONTROL | MOD_ALT));
    EXPECT_EQ(loaded->KeyServerPort, 11371u);
    EXPECT_EQ(loaded->QuoteMark, "| ");
    EXPECT_EQ(loaded->DefaultFolder, "C:\\Work\\");
    EXPECT_EQ(loaded->Comment, "a comment");
    EXPECT_EQ(loaded->PGPPath, "c:\\pgp\\");
    EXPECT_EQ(loaded->Pubring, "c:\\pgp\\pubring.pgp");
    EXPECT_EQ(loaded->Secring, "c:\\pgp\\secring.pgp");
    EXPECT_EQ(loaded->KeyServer, "keys.example.org");
    EXPECT_EQ(loaded->KeyServerAdd, "/pks/add");
    EXPECT_EQ(loaded->KeyServerExtract, dialog->KeyServerExtract);
    EXPECT_EQ(loaded->KeyServerInfo, dialog->KeyServerInfo);
    EXPECT_EQ(loaded->KeyServerAddTextField, "keytext");
}

TEST_F(SettingsStore, NegativeWindowPositionLoadsSigned) {
    // As a DWORD, -120 is stored as 0xFFFFFF88; loading must turn it back into a signed number,
    // not 4294967176.
    Store("TopX", static_cast<DWORD>(-120));
    Store("TopY", 2000);
    dialog->LoadSettings();
    EXPECT_EQ(dialog->TopX, -120);
    EXPECT_EQ(dialog->TopY, 2000);
}

TEST_F(SettingsStore, RunKeyFollowsRunAtStartup) {
    dialog->LoadSettings();
    dialog->RunAtStartup = 1;
    dialog->SaveSettings();
    EXPECT_EQ(RunValue(), ProgramPath());
    dialog->RunAtStartup = 0;
    dialog->SaveSettings();
    EXPECT_EQ(RunValue(), "<none>");
    EXPECT_TRUE(KeyExists(kRunKeyPath)) << "only the value goes";
}

TEST_F(SettingsStore, SavingOffErasesEverythingStored) {
    dialog->LoadSettings();
    dialog->RunAtStartup = 1;
    dialog->SaveSettings();
    ASSERT_EQ(RunValue(), ProgramPath());
    {
        // These are things a plain save did not put there: an extra value and keys two levels
        // deep. Erasing must therefore work through the whole tree and not just through a list of
        // known names.
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, true));
        const unsigned char group[586] = {'G'};
        ASSERT_TRUE(key.WriteBinary("Groups", group, sizeof group));
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, std::string(kSettingsKeyPath) + "\\Deeper\\Still", true));
    }

    // Erasing wins over RunAtStartup: the Run value goes although the option still asks for it.
    dialog->SaveSettingsOnExit = 0;   // with RunAtStartup still on
    dialog->SaveSettings();
    EXPECT_FALSE(KeyExists(kProductKeyPath));
    // The maker's key goes only because it has become empty; the next test covers the case where
    // it has not.
    EXPECT_FALSE(KeyExists(kMakerKeyPath)) << "nothing else was under it";
    EXPECT_EQ(RunValue(), "<none>");
    EXPECT_TRUE(KeyExists("Software"));

    dialog->SaveSettings();   // erasing again finds nothing and harms nothing
    EXPECT_FALSE(KeyExists(kMakerKeyPath));
}

TEST_F(SettingsStore, ErasingKeepsTheMakersOtherKeys) {
    dialog->LoadSettings();
    {
        // The block closes this key again before the save that erases its neighbour.
        CRegistryKey other;
        ASSERT_TRUE(other.Open(HKEY_CURRENT_USER, std::string(kMakerKeyPath) + "\\Other Product", true));
    }
    dialog->SaveSettingsOnExit = 0;
    dialog->SaveSettings();
    EXPECT_FALSE(KeyExists(kProductKeyPath));
    EXPECT_TRUE(KeyExists(std::string(kMakerKeyPath) + "\\Other Product"));
}

TEST_F(SettingsStore, WindowPositionIsStoredWithoutSize) {
    // A popup without a frame is placed exactly where asked, even partly off the screen, so the
    // numbers can be compared directly.
    HWND window = ::CreateWindowExA(0, "STATIC", "position", WS_POPUP, -40, 1500, 200, 50, nullptr, nullptr,
                                    ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    dialog->Attach(window);
    dialog->SaveSettingsOnExit = 0;   // the position is written all the same
    dialog->SaveWindowPosition();
    EXPECT_EQ(static_cast<int>(StoredDword("TopX")), -40);
    EXPECT_EQ(static_cast<int>(StoredDword("TopY")), 1500);
    EXPECT_EQ(StoredDword("Boolean"), 0xDEADBEEFu) << "nothing but the position";

    ::ShowWindow(window, SW_MINIMIZE);
    // Checked only if the window really was minimized. Windows moves a minimized window to a place
    // far off the screen, and storing that would lose the user's position.
    if (::IsIconic(window)) {
        dialog->SaveWindowPosition();
        EXPECT_EQ(static_cast<int>(StoredDword("TopX")), -40) << "not the minimized place";
        EXPECT_EQ(static_cast<int>(StoredDword("TopY")), 1500);
    }
    // The dialog lets go of the handle before the window is destroyed, so it never holds a dead
    // one.
    dialog->Attach(nullptr);
    ::DestroyWindow(window);
}

TEST_F(SettingsStore, WithoutAWindowNoPositionIsWritten) {
    dialog->LoadSettings();
    dialog->SaveSettings();
    // No window means no position, while the rest of the settings is saved as usual, as the
    // time-out shows.
    EXPECT_EQ(StoredDword("TopX"), 0xDEADBEEFu);
    EXPECT_EQ(StoredDword("PGPTimeOut"), 25000u);
}

TEST_F(SettingsStore, CancelledOptionsChangeNothing) {
    dialog->LoadSettings();
    dialog->PGPPath = "c:\\kept\\";
    settings_test::MessageCapture capture;
    // The sheet is modal: another thread presses its "Cancel".
    std::thread canceller([] {
        // Tries for about 10 seconds (500 times 20 ms). The thread has to start before
        // ShowOptions, which does not return until the sheet is closed.
        for (int i = 0; i < 500; ++i) {
            if (HWND sheet = ::FindWindowA(nullptr, "Corvane Options")) {
                ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                return;
            }
            ::Sleep(20);
        }
    });
    dialog->ShowOptions();
    canceller.join();
    EXPECT_EQ(dialog->PGPPath, "c:\\kept\\");
    // The changed path existed only in the dialog. Had cancelling led to a save, it would now be
    // in the registry.
    EXPECT_EQ(StoredString("PGPPath"), "<none>") << "nothing written";
    EXPECT_TRUE(capture.messages().empty());
}

}  // namespace
