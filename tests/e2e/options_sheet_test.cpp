// The options sheet of the real Corvane.exe: every page visited and changed, what reaches the
// registry and the running program on OK, Cancel, pages never shown, and the typed texts a page
// refuses with a message while it stays open.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/gui_driver.h"
#include "pgpstub_log.h"

namespace {

using corvane::Bit;
using gui::SendTimed;

// Open posts this command to the main window, and Decrypt posts the next one.
constexpr WORD kOptions = 32791;
constexpr WORD kDecrypt = 32787;
constexpr int kBitSavePassPhrase = 20;
// The order is the tab order. Show uses a value as the page index for PSM_SETCURSEL, compares it
// with the tab control's selection and indexes kCaptions with it, so a page moved in the sheet has
// to move here and in kCaptions too.
enum Page { kEncryption, kDecryption, kSigning, kDisplay, kPgp, kKeys, kKeyServer, kOther };
const char* const kCaptions[] = {"Encryption", "Decryption", "Signing",    "Display",
                                 "PGP",        "Keys and key rings", "Key server", "Other"};

// Both names must match the user IDs in the sample rings letter for letter, since the default user
// box is compared with them.
const char kAlice[] = "Alice Admin <alice@example.org>";
const char kBob[] = "Bob Second <bob@example.org>";

// The result starts out as a marker, so as long as ReadDword leaves it alone on failure, an absent
// value shows up as 0xDEADBEEF and cannot pass for a stored 0.
DWORD StoredDword(const char* name, DWORD missing = 0xDEADBEEF) {
    DWORD value = missing;
    gui::reg::ReadDword(corvane::kSettingsKey, name, value);
    return value;
}

// "<missing>" keeps an absent value apart from one stored as an empty string. Tests that expect ""
// therefore also expect the value to exist.
std::string StoredString(const char* name) {
    std::string value = "<missing>";
    gui::reg::ReadString(corvane::kSettingsKey, name, value);
    return value;
}

class OptionsSheet : public testing::Test {
protected:
    void SetUp() override {
        // This comes before the wipe, because a Corvane that still runs shares the same settings
        // key and could write to it during the test.
        ASSERT_TRUE(corvane::NoEarlierInstance()) << "an earlier Corvane still runs";
        corvane::WipeSettings();
        rings = corvane::SampleRings();
        pgp = corvane::PgpFolderWithRings(rings);
        // The path is seeded after the wipe, which would otherwise remove it again.
        ASSERT_TRUE(corvane::SeedPgpPath(pgp));
    }
    void TearDown() override {
        // The sheet can still be open when an assertion ended the test early. The handle stays set
        // after a normal close, so IsWindow decides whether there is anything to cancel.
        if (sheet && ::IsWindow(sheet)) {
            ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            // The result is ignored on purpose of the order that follows: the program is closed
            // and the settings are wiped even if the sheet does not go away in time.
            gui::WaitUntil([this] { return !::IsWindow(sheet); });
        }
        // The program has to be gone before the second wipe, as it can save its settings on exit
        // and would put them back.
        app.Close();
        corvane::WipeSettings();
        ::DeleteFileA((pgp + "pgpstub.txt").c_str());
    }

    void Open() {
        if (!app.Pid()) {
            ASSERT_TRUE(app.StartReady());
        }
        gui::PostCommand(app.Main(), kOptions);
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = "Corvane Options";
        query.visibleOnly = true;
        sheet = gui::WaitForWindow(query);
        ASSERT_NE(sheet, nullptr) << "no options sheet";
    }
    HWND Tabs() { return gui::ChildOfClass(sheet, "SysTabControl32"); }
    HWND Current() { return reinterpret_cast<HWND>(SendTimed(sheet, PSM_GETCURRENTPAGEHWND)); }
    // Brings a page to the front (as a click on its tab does) and waits until it shows.
    void Show(Page page) {
        ::PostMessageA(sheet, PSM_SETCURSEL, page, 0);
        ASSERT_TRUE(gui::WaitUntil([&] {
            HWND current = Current();
            return current && gui::IsShown(current) && SendTimed(Tabs(), TCM_GETCURSEL) == page;
        })) << "page " << kCaptions[page] << " not shown";
        if (!gui::Env("CORVANE_E2E_SHOTS").empty()) {
            gui::Sleep(300);
            gui::SaveWindowShot(sheet, std::string("options-") + std::to_string(page + 1));
        }
    }
    HWND Control(int id) {
        HWND control = gui::Child(Current(), id);
        EXPECT_NE(control, nullptr) << "no control " << id;
        return control;
    }
    std::string Text(int id) { return gui::TextOf(Control(id)); }
    void Type(int id, const std::string& text) { ASSERT_TRUE(gui::SetTextOf(Control(id), text)); }
    void Click(int id) { SendTimed(Control(id), BM_CLICK); }
    bool Checked(int id) { return SendTimed(Control(id), BM_GETCHECK) == BST_CHECKED; }
    bool Enabled(int id) { return ::IsWindowEnabled(Control(id)) != FALSE; }
    void Select(int id, int index) { SendTimed(Control(id), CB_SETCURSEL, static_cast<WPARAM>(index)); }
    void PressOk() { ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); }
    void Ok() {
        // The settings are written right after the sheet closes; the window's place comes last.
        gui::reg::DeleteValue(corvane::kSettingsKey, "TopY");
        PressOk();
        ASSERT_TRUE(gui::WaitUntil([this] { return !::IsWindow(sheet); })) << "the sheet stayed open";
        ASSERT_TRUE(gui::WaitUntil([] { return gui::reg::ValueExists(corvane::kSettingsKey, "TopY"); }))
            << "the settings were not written";
    }
    void Cancel() {
        ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        ASSERT_TRUE(gui::WaitUntil([this] { return !::IsWindow(sheet); }));
    }
    // A message box of Corvane's, answered with that button.
    std::string Answer(int button = IDOK) { return gui::AnswerNextMessageBox(app.Pid(), button); }
    // OK refused with that message: the sheet stays, on the same page.
    void ExpectRefused(const std::string& message) {
        HWND page = Current();
        PressOk();
        EXPECT_EQ(Answer(), message);
        EXPECT_TRUE(::IsWindow(sheet)) << "the sheet closed";
        EXPECT_EQ(Current(), page) << "another page came to the front";
    }
    // With the window shown, the hot key hides it. The key is registered again only after the
    // sheet has gone, so it is pressed until it takes effect.
    bool HotKeyHidesTheWindow(UINT modifiers, WORD key) {
        if (!gui::IsShown(app.Main())) return false;
        return gui::WaitUntil(
            [&] {
                gui::PressKey(modifiers, key);
                return gui::WaitUntil([this] { return !gui::IsShown(app.Main()); }, 500);
            },
            gui::kTimeoutMs, 0);
    }
    // The stand-in decrypts any armored text; Corvane holds the pass phrase it is given.
    void UseStandIn() {
        ::DeleteFileA((pgp + "pgpstub.log").c_str());
        gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen m.tmp -o m.txt\nwrite m.txt the plan\\r\\n\nplaintext m.txt\n");
        corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(kBitSavePassPhrase));
    }
    std::vector<StubRun> Runs() {
        std::string log;
        return gui::ReadFileText(pgp + "pgpstub.log", log) ? ParseStubLog(log) : std::vector<StubRun>();
    }
    // "Decrypt" on an armored text put on the clipboard.
    void Decrypt() {
        ASSERT_TRUE(gui::SetClipboardText(
            "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\nhIwDQLezKQ==\r\n-----END PGP MESSAGE-----\r\n"));
        gui::Sleep(400);   // the viewer chain has told Corvane
        gui::PostCommand(app.Main(), kDecrypt);
    }
    std::string SecretRingWithBobOnly() {
        std::string ring;
        EXPECT_TRUE(gui::ReadFileText(rings + "\\secring.pgp", ring));
        std::string path = gui::FreshDir("e2e-options-ring") + "\\bob.pgp";
        gui::WriteFileText(path, ring.size() > 0x204 ? ring.substr(0x204) : ring);
        return path;
    }

    corvane::App app;
    // Not reset when the sheet closes; ask IsWindow before relying on it.
    HWND sheet = nullptr;
    // Held without a trailing backslash, so users add one. The PGP folder below ends in one, and
    // file names are appended to it directly.
    std::string rings;
    std::string pgp;
};

TEST_F(OptionsSheet, EveryPageChangedReachesTheRegistryAndTheHotKeyWorksAtOnce) {
    ASSERT_TRUE(app.StartReady());
    // Away from the screen's middle, so that the sheet shows whose middle it takes.
    ::SetWindowPos(app.Main(), nullptr, 420, 330, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT main = {};
    ASSERT_TRUE(gui::WaitUntil([&] { return ::GetWindowRect(app.Main(), &main) && main.left == 420 && main.top == 330; }));
    Open();
    EXPECT_EQ(::GetWindow(sheet, GW_OWNER), app.Main());
    RECT frame = {};
    ::GetWindowRect(sheet, &frame);
    POINT sheetCentre = gui::CenterOf(frame), mainCentre = gui::CenterOf(main);
    EXPECT_LE(std::abs(sheetCentre.x - mainCentre.x), 1) << frame.left << "," << frame.top;
    EXPECT_LE(std::abs(sheetCentre.y - mainCentre.y), 1) << frame.left << "," << frame.top;
    EXPECT_EQ(SendTimed(Tabs(), TCM_GETITEMCOUNT), 8);
    for (int button : {0x3021, IDHELP}) {                                  // Apply, Help
        HWND shown = gui::Child(sheet, button);
        EXPECT_TRUE(!shown || !gui::IsShown(shown)) << "button " << button << " is shown";
    }

    Show(kEncryption);
    EXPECT_EQ(gui::TextOf(Current()), kCaptions[kEncryption]);
    bool armored = Checked(1034);
    EXPECT_EQ(Enabled(1036), armored) << "copying armored files to the clipboard follows armor";
    Click(1034);                                  // ASCII armor encrypted files
    EXPECT_EQ(Enabled(1036), !armored);
    Show(kDecryption);
    EXPECT_FALSE(Enabled(1068)) << "quote marks off while quoting is off";
    Click(1034);                                  // quote decrypted text
    EXPECT_TRUE(Enabled(1068));
    Select(1068, 1);                              // ":"
    Show(kSigning);
    Type(1050, "72");
    Select(1071, 1);                              // remove the signature
    Show(kDisplay);
    Click(1091);                                  // fixed width font
    Show(kPgp);
    EXPECT_EQ(Text(1131), "25") << "25000 ms in seconds";
    EXPECT_FALSE(Text(1088).empty());
    EXPECT_EQ(Text(1088).compare(0, 3, "GMT"), 0) << Text(1088);
    Type(1131, "40");
    Show(kKeys);
    Click(1046);                                  // read only names
    Show(kKeyServer);
    EXPECT_EQ(Text(1106), "keyserver.ubuntu.com") << "an empty server takes the defaults";
    EXPECT_EQ(Text(1107), "11371");
    EXPECT_FALSE(Checked(1116)) << "and key servers are used";
    EXPECT_TRUE(Enabled(1106));
    Type(1106, "keys.example.net");
    Show(kOther);
    Select(1063, 2);                              // clear sign
    SendTimed(Control(1073), HKM_SETHOTKEY, MAKEWORD(VK_F9, HOTKEYF_CONTROL | HOTKEYF_ALT));
    Ok();

    const DWORD changed = Bit(2) | Bit(15) | Bit(6) | Bit(11);
    EXPECT_EQ(StoredDword("Boolean"), corvane::kDefaultBoolean | changed);
    EXPECT_EQ(StoredString("QuoteMark"), ":");
    EXPECT_EQ(StoredDword("WrapChars"), 72u);
    EXPECT_EQ(StoredDword("SigAction"), 1u);
    EXPECT_EQ(StoredDword("PGPTimeOut"), 40000u);
    EXPECT_EQ(StoredString("KeyServer"), "keys.example.net");
    EXPECT_EQ(StoredDword("KeyServerPort"), 11371u);
    EXPECT_EQ(StoredString("KeyServerExtract"), "/pks/lookup?op=get&exact=on&search=%s");
    EXPECT_EQ(StoredString("KeyServerAdd"), "/pks/add");
    EXPECT_EQ(StoredString("KeyServerInfo"), "/pks/lookup?op=vindex&fingerprint=on&search=%s");
    EXPECT_EQ(StoredString("KeyServerAddTextField"), "keytext");
    EXPECT_EQ(StoredDword("KeyServerBoolean"), 1u) << "key information first, key servers used";
    EXPECT_EQ(StoredDword("DefaultOnPlain"), 2u);
    EXPECT_EQ(StoredDword("DefHotVirtual"), static_cast<DWORD>(VK_F9));
    EXPECT_EQ(StoredDword("DefHotModifiers"), static_cast<DWORD>(MOD_CONTROL | MOD_ALT));
    EXPECT_EQ(StoredString("Comment"), "Corvane 1.42") << "an empty comment is the program's name";

    EXPECT_TRUE(HotKeyHidesTheWindow(MOD_CONTROL | MOD_ALT, VK_F9)) << "the new hot key does nothing";
    // And no other program can take the combination.
    EXPECT_FALSE(::RegisterHotKey(nullptr, 7, MOD_CONTROL | MOD_ALT, VK_F9)) << "the new hot key is not registered";
    ::UnregisterHotKey(nullptr, 7);
}

TEST_F(OptionsSheet, CancelChangesNothingAndKeepsTheHotKey) {
    // Written before Open, so that the program starts with this hot key already set.
    gui::reg::WriteDword(corvane::kSettingsKey, "DefHotVirtual", VK_F8);
    gui::reg::WriteDword(corvane::kSettingsKey, "DefHotModifiers", MOD_CONTROL | MOD_SHIFT);
    Open();
    Show(kOther);
    // The stored modifiers in the control's own form.
    EXPECT_EQ(SendTimed(Control(1073), HKM_GETHOTKEY), MAKEWORD(VK_F8, HOTKEYF_CONTROL | HOTKEYF_SHIFT));
    // Changes are left on three pages, so that Cancel has to drop those of pages no longer in
    // front as well.
    Click(1031);                                  // save settings on exit off
    Show(kEncryption);
    Click(1036);
    Show(kSigning);
    Type(1050, "30");
    Cancel();

    // SetUp wiped the settings and this test wrote only the hot key values, so the mere presence
    // of Boolean or WrapChars would show that Cancel saved something.
    EXPECT_FALSE(gui::reg::ValueExists(corvane::kSettingsKey, "Boolean")) << "nothing written";
    EXPECT_FALSE(gui::reg::ValueExists(corvane::kSettingsKey, "WrapChars"));
    // Turning saving off and pressing OK erases the key; after Cancel that choice must have no
    // effect.
    EXPECT_TRUE(gui::reg::KeyExists(corvane::kSettingsKey));
    EXPECT_TRUE(HotKeyHidesTheWindow(MOD_CONTROL | MOD_SHIFT, VK_F8)) << "the hot key was not registered again";
}

TEST_F(OptionsSheet, NewHotKeyTakenByAnotherProgramIsReported) {
    // The test itself plays the other program and takes the combination before Corvane starts.
    // With no window given, WM_HOTKEY goes to the queue of this thread.
    ASSERT_TRUE(::RegisterHotKey(nullptr, 0x4714, MOD_CONTROL | MOD_SHIFT, VK_F6));
    Open();
    Show(kOther);
    SendTimed(Control(1073), HKM_SETHOTKEY, MAKEWORD(VK_F6, HOTKEYF_CONTROL | HOTKEYF_SHIFT));
    Ok();
    // Ok has already seen the settings written while this box was still unanswered, so saving does
    // not depend on the answer.
    EXPECT_EQ(Answer(), "The hot key is already in use by another program.\n"
                        "Please choose another one on the page \"Other\" of the options.");
    EXPECT_EQ(StoredDword("DefHotVirtual"), static_cast<DWORD>(VK_F6)) << "the choice is kept";
    // The other program still gets its key.
    gui::PressKey(MOD_CONTROL | MOD_SHIFT, VK_F6);
    MSG msg = {};
    // The message arrives in this thread's own queue, which nothing else empties, so it is polled
    // for with a filter on WM_HOTKEY.
    EXPECT_TRUE(gui::WaitUntil([&] { return ::PeekMessageA(&msg, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE) != FALSE; }));
    ::UnregisterHotKey(nullptr, 0x4714);
    // A window that is still shown means Corvane did not react to the key press.
    EXPECT_TRUE(gui::IsShown(app.Main()));
}

TEST_F(OptionsSheet, PagesNeverShownKeepTheirValues) {
    // Not a whole number of seconds on purpose: a trip through the page's field would show 25 and
    // store 25000.
    gui::reg::WriteDword(corvane::kSettingsKey, "PGPTimeOut", 25500);
    gui::reg::WriteString(corvane::kSettingsKey, "DefaultUserID", "0x40B7B329");
    gui::reg::WriteString(corvane::kSettingsKey, "Comment", "kept \"as\" is");
    gui::reg::WriteDword(corvane::kSettingsKey, "DefHotVirtual", VK_F7);
    gui::reg::WriteDword(corvane::kSettingsKey, "DefHotModifiers", MOD_ALT);
    gui::reg::WriteString(corvane::kSettingsKey, "QuoteMark", "#");
    Open();
    Show(kDisplay);
    Click(1033);                                  // always on top
    Ok();

    EXPECT_EQ(StoredDword("Boolean"), corvane::kDefaultBoolean | Bit(corvane::kBitAlwaysOnTop));
    EXPECT_EQ(StoredDword("PGPTimeOut"), 25500u) << "not cut to whole seconds";
    // The key ID was stored without quotes and comes back with them, although its page was never
    // shown.
    EXPECT_EQ(StoredString("DefaultUserID"), "\"0x40B7B329\"");
    EXPECT_EQ(StoredString("Comment"), "kept \"as\" is");
    // An empty text rather than "<missing>": the value is written, but the default server is
    // filled in only when the key server page is shown.
    EXPECT_EQ(StoredString("KeyServer"), "") << "no defaults without the page";
    // Showing the key server page would have made this 1, as in the first test.
    EXPECT_EQ(StoredDword("KeyServerBoolean"), 3u);
    EXPECT_EQ(StoredDword("DefHotVirtual"), static_cast<DWORD>(VK_F7));
    EXPECT_EQ(StoredDword("DefHotModifiers"), static_cast<DWORD>(MOD_ALT));
    EXPECT_EQ(StoredString("QuoteMark"), "#");
    EXPECT_NE(::GetWindowLongA(app.Main(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "always on top at once";
}

TEST_F(OptionsSheet, SigningCommentAndWrapColumn) {
    gui::reg::WriteDword(corvane::kSettingsKey, "Boolean", corvane::kDefaultBoolean | Bit(3));   // use comment
    gui::reg::WriteString(corvane::kSettingsKey, "Comment", "old comment");
    Open();
    Show(kSigning);
    EXPECT_EQ(Text(1060), "old comment");
    EXPECT_TRUE(Enabled(1050));
    // 9 and 91 lie just outside the range. "-65" does read as a number, so it gets the range
    // message and not the one for texts that are no integer.
    for (const char* bad : {"0", "9", "91", "-65"}) {
        Type(1050, bad);
        ExpectRefused("Please enter an integer between 10 and 90.");
    }
    // "6 5" must not be taken as 6 or as 65; the whole text has to be a number.
    for (const char* bad : {"abc", "", "6 5"}) {
        Type(1050, bad);
        ExpectRefused("Please enter an integer.");
    }
    Click(1049);                                  // wrapping off: the column is not asked for
    EXPECT_FALSE(Enabled(1050));
    Click(1049);
    Type(1050, "90");
    Type(1060, std::string(60, 'a') + "\"quoted\" 100% " + std::string(100, 'b'));
    Ok();
    EXPECT_EQ(StoredDword("WrapChars"), 90u);
    // The quotes are removed first and the rest is then cut to 100 characters: 60 a's, the 12 of
    // "quoted 100% " and 28 b's. Cutting before removing the quotes would leave only 26 b's.
    EXPECT_EQ(StoredString("Comment"), std::string(60, 'a') + "quoted 100% " + std::string(28, 'b'));

    // Clearing "Use comment" empties the comment, which then becomes the program's name; with
    // wrapping off the column nobody can edit is kept.
    Open();
    Show(kSigning);
    Click(1040);
    EXPECT_EQ(Text(1060), "");
    EXPECT_FALSE(Enabled(1060));
    Click(1049);
    // Out of range, but the field is disabled, so OK neither complains about it nor stores it; the
    // 90 saved earlier remains.
    Type(1050, "5");
    Ok();
    EXPECT_EQ(StoredString("Comment"), "Corvane 1.42");
    EXPECT_EQ(StoredDword("Boolean") & (Bit(3) | Bit(29)), 0u);
    EXPECT_EQ(StoredDword("WrapChars"), 90u);
}

TEST_F(OptionsSheet, ClearingDecryptedTextIsOffAtFirstAndTakesASecondToAnHour) {
    Open();
    Show(kDecryption);
    EXPECT_EQ(Text(1141), "&Clear decrypted text from the clipboard after");
    EXPECT_FALSE(Checked(1141));
    EXPECT_EQ(Text(1142), "60");
    EXPECT_FALSE(Enabled(1142)) << "the time is greyed while clearing is off";
    Click(1141);
    EXPECT_TRUE(Enabled(1142));
    for (const char* bad : {"0", "3601"}) {
        Type(1142, bad);
        ExpectRefused("Please enter an integer between 1 and 3600.");
    }
    Type(1142, "5");
    gui::SaveWindowShot(sheet, "options-decryption-clear-clipboard");
    Ok();
    EXPECT_EQ(StoredDword("Boolean") & Bit(30), Bit(30));
    EXPECT_EQ(StoredDword("ClearClipboardSeconds"), 5u);

    // A stored time out of range is shown as the default, and kept while clearing is off.
    app.Close();
    gui::reg::WriteDword(corvane::kSettingsKey, "ClearClipboardSeconds", 0);
    Open();
    Show(kDecryption);
    EXPECT_TRUE(Checked(1141));
    EXPECT_EQ(Text(1142), "60");
    Click(1141);
    Ok();
    EXPECT_EQ(StoredDword("Boolean") & Bit(30), 0u);
    EXPECT_EQ(StoredDword("ClearClipboardSeconds"), 60u);
}

TEST_F(OptionsSheet, DefaultUserFromTheSecretRing) {
    // A quoted key ID is shown as its user ID and stored again as the key ID.
    gui::reg::WriteString(corvane::kSettingsKey, "DefaultUserID", "\"0x40B7B329\"");
    Open();
    Show(kKeys);
    EXPECT_EQ(Text(1086), kAlice);
    // One entry for each key in the sample secret ring.
    EXPECT_EQ(SendTimed(Control(1086), CB_GETCOUNT), 2);
    Ok();
    EXPECT_EQ(StoredString("DefaultUserID"), "\"0x40B7B329\"");

    // Without key IDs the user ID itself is stored; a typed one gets its quotes.
    Open();
    Show(kKeys);
    // Switches from key IDs to user IDs for the stored default user.
    Click(1100);
    Type(1086, kBob);
    Ok();
    EXPECT_EQ(StoredString("DefaultUserID"), std::string("\"") + kBob + "\"");

    // A ring with a single key selects it, whatever was stored.
    std::string bobOnly = SecretRingWithBobOnly();
    Open();
    Show(kKeys);
    Type(1077, bobOnly);
    Ok();
    // The list comes from the ring known when the page is opened, so the new path has to be saved
    // and the sheet opened again before Bob appears alone.
    Open();
    Show(kKeys);
    EXPECT_EQ(Text(1086), kBob);
    EXPECT_EQ(SendTimed(Control(1086), CB_GETCURSEL), 0);
    Cancel();
}

TEST_F(OptionsSheet, UnreadableSecretRingKeepsTheDefaultUser) {
    gui::reg::WriteString(corvane::kSettingsKey, "DefaultUserID", "\"0x12345678\"");
    // The folder is fresh and empty, so the path is well formed but names no file.
    std::string missing = gui::FreshDir("e2e-options-noring") + "\\secring.pgp";
    gui::reg::WriteString(corvane::kSettingsKey, "Secring", missing);
    Open();
    Show(kKeys);
    EXPECT_EQ(Text(1086), "\"0x12345678\"") << "not touched";
    EXPECT_EQ(SendTimed(Control(1086), CB_GETCOUNT), 1) << "the reader's message entry";
    // PressOk instead of Ok, because a question comes up first and Ok would wait for a sheet that
    // cannot close until it is answered.
    PressOk();
    // The ring named on the page does not exist: asked about, and kept on Yes.
    std::string question = Answer(IDYES);
    EXPECT_NE(question.find("does not exist"), std::string::npos) << question;
    ASSERT_TRUE(gui::WaitUntil([this] { return !::IsWindow(sheet); }));
    // TopY can be waited for without deleting it first, since SetUp wiped the settings and this is
    // the first save of the test.
    ASSERT_TRUE(gui::WaitUntil([] { return gui::reg::ValueExists(corvane::kSettingsKey, "TopY"); }));
    EXPECT_EQ(StoredString("DefaultUserID"), "\"0x12345678\"");
}

TEST_F(OptionsSheet, RefusedKeyRingsAndKeyServerTexts) {
    std::string folder = gui::FreshDir("e2e-options-folder");
    Open();
    Show(kKeys);
    std::string pubring = Text(1076);
    Type(1076, folder);
    ExpectRefused(folder + "\nis a folder. Please choose the public key ring file.");
    Type(1076, folder + "\\pub\"ring.pgp");
    ExpectRefused("The public key ring's file name cannot hold a double quote or a line break.");
    Type(1076, folder + "\\none.pgp");
    PressOk();
    EXPECT_NE(Answer(IDNO).find("does not exist. Use it anyway?"), std::string::npos);
    EXPECT_TRUE(::IsWindow(sheet)) << "No keeps the page open";
    Type(1076, pubring);
    Type(1086, "Bob \"the\" Second");
    ExpectRefused("A user ID cannot hold a double quote.");
    Type(1086, "");

    Show(kKeyServer);
    for (const char* host : {"key server.example.net", "host\r\nX-Injected: 1", "", "keys.example.net:443"}) {
        Type(1106, host);
        ExpectRefused("Please enter the key server's host name (letters, digits, dots and hyphens, no blanks), "
                      "hkp://host[:port] or hkps://host[:port].");
    }
    const std::pair<const char*, const char*> addresses[] = {
        {"hkps://keys.example.net/pks/lookup",
         "The key server address may not hold a path, a query or anything else after the host and port."},
        {"hkps://me:secret@keys.example.net", "The key server address may not hold a user name or password (before \"@\")."},
        {"hkps://keys.example.net:443?x",
         "The key server address may not hold a path, a query or anything else after the host and port."},
        {"https://keys.example.net", "A key server address starts with hkp:// or hkps://, as in hkps://host[:port]."},
    };
    for (const auto& address : addresses) {
        Type(1106, address.first);
        ExpectRefused(address.second);
    }
    // An address is taken: the port is checked next.
    Type(1106, "hkps://keys.example.net:8443");
    for (const char* port : {"0", "70000"}) {
        Type(1107, port);
        ExpectRefused("Please enter an integer between 1 and 65535.");
    }
    Type(1107, "11371");
    // Without key servers host and port are not asked for.
    Type(1106, "not a host");
    Click(1116);
    EXPECT_FALSE(Enabled(1106));
    EXPECT_FALSE(Enabled(1112));

    Show(kPgp);
    Type(1082, pgp + "&calc");
    ExpectRefused(std::string("The path to PGP cannot hold a line break nor any of these characters:\n") +
                  "\" % & | < > ^");
    Type(1082, pgp);
    for (const char* seconds : {"0", "3601"}) {   // a run's time-out is one second to one hour
        Type(1131, seconds);
        ExpectRefused("Please enter an integer between 1 and 3600.");
    }
    Type(1131, "30");

    Show(kOther);
    Click(1076);                                  // default folder on
    Type(1074, folder + "\\missing");
    ExpectRefused("The default folder\n" + folder + "\\missing\ndoes not exist.");
    Type(1074, folder);
    Ok();
    EXPECT_EQ(StoredString("KeyServer"), "hkps://keys.example.net:8443")
        << "the last host that passed; then no key server is used";
    EXPECT_EQ(StoredDword("KeyServerBoolean"), 3u);
    EXPECT_EQ(StoredDword("PGPTimeOut"), 30000u);
    EXPECT_EQ(StoredString("DefaultFolder"), folder);
    EXPECT_EQ(StoredString("DefaultUserID"), "");
}

TEST_F(OptionsSheet, KeyServerCommandsAndDefaults) {
    // A TLS address is kept as typed; "Defaults" still writes the plain HKP server and port.
    gui::reg::WriteString(corvane::kSettingsKey, "KeyServer", "hkps://old.example.net:8443");
    gui::reg::WriteDword(corvane::kSettingsKey, "KeyServerPort", 8080);
    gui::reg::WriteString(corvane::kSettingsKey, "KeyServerExtract", "/get?q=%s");
    gui::reg::WriteDword(corvane::kSettingsKey, "KeyServerBoolean", 0);
    Open();
    Show(kKeyServer);
    EXPECT_EQ(Text(1106), "hkps://old.example.net:8443");
    EXPECT_EQ(Text(1107), "8080");
    EXPECT_FALSE(Checked(1113));
    gui::Click(Control(1112));
    gui::WindowQuery query;
    query.pid = app.Pid();
    query.title = "Key server commands";
    query.visibleOnly = true;
    HWND commands = gui::WaitForWindow(query);
    ASSERT_NE(commands, nullptr);
    if (!gui::Env("CORVANE_E2E_SHOTS").empty()) {
        gui::Sleep(300);
        gui::SaveWindowShot(commands, "options-commands");
    }
    EXPECT_EQ(gui::TextOf(gui::Child(commands, 1114)), "/get?q=%s");
    gui::SetTextOf(gui::Child(commands, 1116), "/info?q=%s&x=%d");
    gui::PostCommand(commands, IDOK);
    EXPECT_NE(Answer().find("\"Get information\" cannot hold"), std::string::npos);
    gui::SetTextOf(gui::Child(commands, 1116), "/info?q=%s");
    gui::SetTextOf(gui::Child(commands, 1117), "key");
    gui::PostCommand(commands, IDOK);
    ASSERT_TRUE(gui::WaitUntil([commands] { return !::IsWindow(commands); }));
    Ok();
    EXPECT_EQ(StoredString("KeyServerInfo"), "/info?q=%s");
    EXPECT_EQ(StoredString("KeyServerAddTextField"), "key");
    EXPECT_EQ(StoredString("KeyServer"), "hkps://old.example.net:8443");
    EXPECT_EQ(StoredDword("KeyServerPort"), 8080u);

    Open();
    Show(kKeyServer);
    gui::Click(Control(1108));                    // Defaults
    ASSERT_TRUE(gui::WaitUntil([this] { return Text(1107) == "11371"; }));
    EXPECT_TRUE(Checked(1113));
    Ok();
    EXPECT_EQ(StoredString("KeyServer"), "keyserver.ubuntu.com");
    EXPECT_EQ(StoredDword("KeyServerPort"), 11371u);
    EXPECT_EQ(StoredString("KeyServerInfo"), "/pks/lookup?op=vindex&fingerprint=on&search=%s");
    EXPECT_EQ(StoredString("KeyServerAddTextField"), "keytext");
    EXPECT_EQ(StoredDword("KeyServerBoolean"), 1u);
}

TEST_F(OptionsSheet, ClearingTheDefaultFolder) {
    if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in is not built";
    // The script and the flags must be in place before StartReady below.
    UseStandIn();
    std::string folder = gui::FreshDir("e2e-options-default");
    gui::reg::WriteString(corvane::kSettingsKey, "DefaultFolder", folder);
    gui::StartOptions options;
    options.setEnv["PGPPASS"] = "alice secret";   // no pass phrase dialog
    // Started here and not by Open, which passes no options; Open then finds the process running
    // and uses it.
    ASSERT_TRUE(app.StartReady(options));
    Open();
    Show(kOther);
    EXPECT_TRUE(Checked(1076));
    EXPECT_EQ(Text(1074), folder + "\\") << "as start-up keeps it";
    EXPECT_TRUE(Enabled(1075));
    // Clearing the box empties the folder field and disables it together with its browse button.
    Click(1076);
    EXPECT_EQ(Text(1074), "");
    EXPECT_FALSE(Enabled(1074));
    EXPECT_FALSE(Enabled(1075));
    Ok();
    EXPECT_EQ(StoredString("DefaultFolder"), "");
    // PGP and the temporary files are back in the program's folder.
    ASSERT_NO_FATAL_FAILURE(Decrypt());
    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 1; }));
    // Compared without regard to case and with the short form of the program's folder, because the
    // same folder can be spelled in several ways.
    EXPECT_EQ(::lstrcmpiA(Runs()[0].cwd.c_str(), gui::ShortPath(gui::BinDir()).c_str()), 0) << Runs()[0].cwd;
    // Commands are refused while the run lasts.
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));

    // The sheet is opened again to see that the empty stored folder is shown as a cleared check
    // box.
    Open();
    Show(kOther);
    EXPECT_FALSE(Checked(1076));
    EXPECT_FALSE(Enabled(1074));
    Cancel();
}

TEST_F(OptionsSheet, TurningOffSavingErasesAtOnce) {
    gui::reg::WriteString(corvane::kSettingsKey, "Groups", "x");
    Open();
    Show(kOther);
    Click(1031);                                  // save settings on exit
    // Ok cannot be used here: it waits for TopY to be written, and with saving turned off the
    // whole key goes away instead.
    PressOk();
    ASSERT_TRUE(gui::WaitUntil([this] { return !::IsWindow(sheet); }));
    // The parent key must go too, and while the program still runs, since it is closed only in
    // TearDown.
    EXPECT_TRUE(gui::WaitUntil([] { return !gui::reg::KeyExists(corvane::kCompanyKey); }, 3000));
}

TEST_F(OptionsSheet, BrowseButtonsFillOnlyTheirOwnField) {
    std::string chosen = gui::FreshDir("e2e-options-browse");
    std::string ring = chosen + "\\other.pgp";
    gui::WriteFileText(ring, "not read until the page opens again");
    // The browser takes PGP's folder only where pgp.exe is.
    ASSERT_TRUE(::CopyFileA((pgp + "pgp.exe").c_str(), (chosen + "\\pgp.exe").c_str(), FALSE));
    Open();
    Show(kPgp);
    Type(1131, "33");
    gui::Click(Control(1083));
    HWND browser = gui::WaitForFolderBrowser(app.Pid(), "Please select the location of PGP.");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(gui::FillFolderBrowser(browser, chosen));
    ASSERT_TRUE(gui::WaitUntil([&] { return Text(1082) == chosen; })) << Text(1082);
    EXPECT_EQ(Text(1131), "33") << "the other field keeps what was typed";
    Type(1082, pgp);   // a folder without PGP's files would be reported after OK

    Show(kKeys);
    std::string secring = Text(1077);
    gui::Click(Control(1078));
    gui::WindowQuery query;
    query.pid = app.Pid();
    query.title = "Public key ring";
    query.visibleOnly = true;
    HWND files = gui::WaitForWindow(query);
    ASSERT_NE(files, nullptr) << "no \"Public key ring\" dialog";
    ASSERT_TRUE(gui::FillOpenFileDialog(files, ring));
    ASSERT_TRUE(gui::WaitUntil([&] { return Text(1076) == ring; })) << Text(1076);
    EXPECT_EQ(Text(1077), secring);
    // A cancelled browse changes nothing.
    gui::Click(Control(1079));
    query.title = "Private key ring";
    files = gui::WaitForWindow(query);
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(gui::CancelDialog(files));
    ASSERT_TRUE(gui::WaitUntil([files] { return !::IsWindow(files); }));
    EXPECT_EQ(Text(1077), secring);

    Show(kOther);
    Click(1076);
    gui::Click(Control(1075));
    browser = gui::WaitForFolderBrowser(app.Pid(), "Please select the default directory.");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(gui::FillFolderBrowser(browser, chosen));
    ASSERT_TRUE(gui::WaitUntil([&] { return Text(1074) == chosen; })) << Text(1074);
    Ok();
    EXPECT_EQ(StoredString("DefaultFolder"), chosen);
    EXPECT_EQ(StoredDword("PGPTimeOut"), 33000u);
}

TEST_F(OptionsSheet, TurningOffSavingThePassPhraseForgetsIt) {
    if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in is not built";
    UseStandIn();
    gui::reg::WriteString(corvane::kSettingsKey, "DefaultFolder", gui::FreshDir("e2e-options-pass"));
    // Started without PGPPASS, unlike the default folder test, so that the program has to ask for
    // the pass phrase.
    ASSERT_TRUE(app.StartReady());
    gui::WindowQuery passPhrase;
    passPhrase.pid = app.Pid();
    passPhrase.title = "Pass phrase";
    passPhrase.visibleOnly = true;

    ASSERT_NO_FATAL_FAILURE(Decrypt());
    HWND dialog = gui::WaitForWindow(passPhrase);
    ASSERT_TRUE(dialog) << "no pass phrase dialog";
    ASSERT_TRUE(gui::SetTextOf(gui::Child(dialog, 1044), "first secret"));
    ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 1; }));
    EXPECT_TRUE(Runs()[0].pgppassSet);
    // The log holds a hash of the pass phrase, not its text, so the expected text is hashed in the
    // same way.
    EXPECT_EQ(Runs()[0].pgppassHash, StubHashText("first secret"));
    // The options command is refused while a run lasts, so the child process has to be gone before
    // the sheet is opened.
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));

    // The option ends up on again, so a dialog afterwards can only mean that the phrase was
    // dropped when it was turned off. Checking with the option off would not tell the two apart.
    for (int round = 0; round < 2; ++round) {   // off, then on again
        Open();
        Show(kOther);
        Click(1042);
        Ok();
    }
    ASSERT_NO_FATAL_FAILURE(Decrypt());
    dialog = gui::WaitForWindow(passPhrase);
    ASSERT_TRUE(dialog) << "the pass phrase is still held";
    ASSERT_TRUE(gui::ClickChild(dialog, IDCANCEL));
    EXPECT_TRUE(gui::WaitUntil([dialog] { return !::IsWindow(dialog); }));
    // The cancelled dialog must not start PGP, so the log still holds just the first run.
    EXPECT_EQ(Runs().size(), 1u);
}

}  // namespace

namespace {

// A time-out stored beyond what a run takes (here two hours, set by hand) is shown as it is and
// refused with the range, both when the tab is left and on OK.
TEST_F(OptionsSheet, AStoredTimeOutOverAnHourIsRefusedWithItsRange) {
    gui::reg::WriteDword(corvane::kSettingsKey, "PGPTimeOut", 7200000);
    Open();
    Show(kPgp);
    EXPECT_EQ(Text(1131), "7200");
    HWND page = Current();
    gui::RemoteBuffer rect(app.Pid(), sizeof(RECT));
    ASSERT_TRUE(SendTimed(Tabs(), TCM_GETITEMRECT, kOther, reinterpret_cast<LPARAM>(rect.Address())));
    RECT r = {};
    rect.Read(&r, sizeof r);
    ::MapWindowPoints(Tabs(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    gui::BringToFront(sheet);
    ASSERT_TRUE(gui::ClickAt(gui::CenterOf(r)));
    EXPECT_EQ(Answer(), "Please enter an integer between 1 and 3600.");
    EXPECT_EQ(Current(), page);
    ExpectRefused("Please enter an integer between 1 and 3600.");
}

}  // namespace

namespace {

// "Browse..." checks PGP's folder as the start-up prompt does: without pgp.exe it says so and
// the browser comes back; Cancel then keeps the path.
TEST_F(OptionsSheet, BrowsingForPgpRefusesAFolderWithoutPgp) {
    std::string empty = gui::FreshDir("e2e-options-no-pgp");
    Open();
    Show(kPgp);
    const std::string before = Text(1082);
    gui::Click(Control(1083));
    HWND browser = gui::WaitForFolderBrowser(app.Pid(), "Please select the location of PGP.");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(gui::FillFolderBrowser(browser, empty));
    EXPECT_EQ(Answer(), "There is no pgp.exe in\n" + empty +
                            "\n\nPlease choose the folder that holds pgp.exe, or Cancel to keep the path as it is.");
    EXPECT_EQ(Text(1082), before);
    browser = gui::WaitForFolderBrowser(app.Pid(), "Please select the location of PGP.");
    ASSERT_NE(browser, nullptr) << "the browser did not come back";
    ASSERT_TRUE(gui::CancelDialog(browser));
    ASSERT_TRUE(gui::WaitUntil([browser] { return !::IsWindow(browser); }));
    EXPECT_EQ(Text(1082), before);
    Ok();
    EXPECT_EQ(StoredString("PGPPath"), before);
}

}  // namespace
