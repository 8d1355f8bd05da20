// The main window's commands in the real Corvane.exe, reached as a user reaches them: each item of
// the right-click menu chosen in the open menu with the keyboard, each toolbar button clicked with
// the mouse, and what each command does then. Also where the menu opens, the minimize button, the
// results window, the clipboard editor, too many chosen files and the keys-on-clipboard question.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "driver/gui_driver.h"
#include "pgpstub_log.h"

namespace {

using corvane::Bit;
using Strings = std::vector<std::string>;

constexpr int kBitFixedFontResults = 6;
constexpr int kBitSavePassPhrase = 20;
constexpr int kEditorEdit = 1097;
constexpr int kEditorRefresh = 3;
constexpr int kResultsEdit = 1064;
constexpr int kResultsCopy = 1065;

const char kDefaultUser[] = "0x40B7B329";
const char kKeyBlock[] =
    "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: 2.6.3i\r\n\r\nmQBNAzHvKZQAAAECAL\r\n"
    "-----END PGP PUBLIC KEY BLOCK-----\r\n";

// A screenshot for looking at the windows, when CORVANE_E2E_SHOTS is set.
void Shot(const std::string& name) {
    if (gui::Env("CORVANE_E2E_SHOTS").empty()) return;
    gui::Sleep(300);  // painting done
    gui::SaveScreenshot("main-window-" + name);
}

// Everything a command may show or leave is checked through these, by the rows below.
struct Commands : public testing::Test {
    void SetUp() override {
        if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in is not built";
        std::string rings = corvane::SampleRings();
        ASSERT_TRUE(corvane::NoEarlierInstance()) << "an earlier Corvane still runs";
        corvane::WipeSettings();
        pgp = corvane::PgpFolderWithRings(rings);
        ::DeleteFileA((pgp + "pgpstub.log").c_str());
        gui::WriteFileText(pgp + "pgpstub.txt", "quiet\n");
        work = gui::FreshDir("e2e-main-window");
        for (const char* name : {"letter.txt", "letter.pgp"}) gui::WriteFileText(work + "\\" + name, "keep me\r\n");
        corvane::SeedPgpPath(pgp);
        corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(kBitSavePassPhrase));
        gui::reg::WriteString(corvane::kSettingsKey, "DefaultFolder", work);
        gui::reg::WriteString(corvane::kSettingsKey, "DefaultUserID", kDefaultUser);
        gui::reg::WriteDword(corvane::kSettingsKey, "PGPTimeOut", 20000);
        gui::reg::WriteDword(corvane::kSettingsKey, "KeyServerBoolean", 1);  // key server items shown
    }
    void TearDown() override {
        ReleaseClipboard();
        if (app.Pid()) gui::CloseMenus(app.Pid());
        app.Close();
        corvane::WipeSettings();
        ::DeleteFileA((pgp + "pgpstub.txt").c_str());
    }

    void Start() {
        gui::StartOptions options;
        options.setEnv["PGPPASS"] = "alice secret";  // no pass phrase dialog
        ASSERT_TRUE(app.StartReady(options));
    }
    void PutOnClipboard(const std::string& text) {
        ASSERT_TRUE(gui::SetClipboardText(text));
        gui::Sleep(300);  // Corvane's viewer reads the change
    }
    std::vector<StubRun> Runs() {
        std::string log;
        return gui::ReadFileText(pgp + "pgpstub.log", log) ? ParseStubLog(log) : std::vector<StubRun>();
    }
    std::string Clipboard() {
        std::string text;
        return gui::GetClipboardText(text) ? text : "<no text>";
    }
    HWND WaitWindow(const std::string& title, DWORD timeoutMs = gui::kTimeoutMs) {
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = title;
        query.visibleOnly = true;
        return gui::WaitForWindow(query, timeoutMs);
    }
    bool Gone(HWND window) { return gui::WaitUntil([window] { return !::IsWindow(window); }); }
    // Corvane's windows besides the main window.
    std::vector<HWND> OtherWindows() {
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.visibleOnly = true;
        std::vector<HWND> others;
        for (HWND w : gui::FindWindows(query))
            if (w != app.Main() && gui::ClassOf(w) != "tooltips_class32") others.push_back(w);
        return others;
    }
    // Nothing more happens: no window of Corvane's but the main window, no further PGP run.
    void ExpectQuietFor(DWORD ms, size_t runs = 0) {
        gui::Sleep(ms);
        for (HWND w : OtherWindows()) ADD_FAILURE() << "unexpected window \"" << gui::TextOf(w) << "\" (" << gui::ClassOf(w) << ")";
        EXPECT_EQ(Runs().size(), runs) << "PGP runs";
    }
    // A message box of Corvane's; answered with OK.
    std::string AnswerBox(const std::string& caption = "") {
        gui::MessageBoxInfo box;
        if (!gui::WaitForMessageBox(app.Pid(), box)) return "<no message box>";
        if (!caption.empty()) {
            EXPECT_EQ(box.caption, caption) << box.text;
        }
        gui::AnswerMessageBox(box.window, IDOK);
        Gone(box.window);
        return box.text;
    }

    // Proof that a command reaches the procedure engine: with the clipboard held by this process
    // after a change Corvane could not read, the engine's first step reads it again and says so.
    void HoldClipboard() {
        PutOnClipboard("plain words\r\n");
        ASSERT_TRUE(gui::WaitUntil([] { return ::OpenClipboard(nullptr) != FALSE; }, 3000, 10));
        held = true;
        ::PostMessageA(app.Main(), WM_DRAWCLIPBOARD, 0, 0);
        // The viewer's failed read is reported once; the taskbar's action does not read again.
        ExpectClipboardUnreadable();
        gui::MessageBoxInfo box;
        EXPECT_FALSE(gui::WaitForMessageBox(app.Pid(), box, 700)) << "second message: " << box.text;
        while (gui::WaitForMessageBox(app.Pid(), box, 200)) {
            gui::AnswerMessageBox(box.window, IDOK);
            Gone(box.window);
        }
    }
    void ReleaseClipboard() {
        if (held) ::CloseClipboard();
        held = false;
    }
    void ExpectClipboardUnreadable() {
        std::string text = AnswerBox("Corvane Error 008");
        EXPECT_EQ(text.rfind("Couldn't open clipboard.\nE3, ", 0), 0u) << text;
    }

    // The open-file dialog of a file command: its title, then the file chosen by name.
    void ChooseFile(const std::string& title, const std::string& name) {
        HWND dialog = WaitWindow(title);
        ASSERT_TRUE(dialog) << "no \"" << title << "\" file dialog";
        EXPECT_EQ(gui::ClassOf(dialog), "#32770");
        ASSERT_TRUE(gui::FillOpenFileDialog(dialog, name));
        ASSERT_TRUE(Gone(dialog));
    }
    void CancelFileDialog(const std::string& title) {
        HWND dialog = WaitWindow(title);
        ASSERT_TRUE(dialog) << "no \"" << title << "\" file dialog";
        ASSERT_TRUE(gui::CancelDialog(dialog));
        ASSERT_TRUE(Gone(dialog));
    }
    // The recipient dialog: the first key chosen.
    void ChooseRecipient() {
        HWND dialog = WaitWindow("Recipient");
        ASSERT_TRUE(dialog) << "no recipient dialog";
        HWND list = gui::Child(dialog, 1090);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) > 0; }));
        ASSERT_TRUE(gui::SelectListViewRow(list, 0));
        ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
        ASSERT_TRUE(Gone(dialog));
    }
    void CloseWindow(const std::string& title, int button) {
        HWND window = WaitWindow(title);
        ASSERT_TRUE(window) << "no \"" << title << "\" window";
        ASSERT_TRUE(gui::ClickChild(window, button));
        EXPECT_TRUE(Gone(window));
    }
    // The stand-in's one run and its first argument.
    void ExpectRun(const std::string& first, const std::string& console) {
        ASSERT_TRUE(gui::WaitUntil([&] { return !Runs().empty(); })) << "PGP did not run";
        std::vector<StubRun> runs = Runs();
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_FALSE(runs[0].args.empty());
        EXPECT_EQ(runs[0].args[0], first);
        EXPECT_EQ(runs[0].console, console);
    }

    // The right-click menu, opened with a real right click on the window.
    HWND RightClickMenu(POINT* where = nullptr) {
        HWND toolbar = gui::Child(app.Main(), 1);
        RECT client = {}, bar = {};
        ::GetClientRect(app.Main(), &client);
        ::MapWindowPoints(app.Main(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        ::GetWindowRect(toolbar, &bar);
        // Below the toolbar when there is room; the toolbar fills the window, so on a button.
        POINT at = {(client.left + client.right) / 2, (bar.bottom + client.bottom) / 2};
        if (client.bottom - bar.bottom < 6) {
            RECT button = {};
            gui::ToolbarButtonRect(toolbar, 3, button);
            at = gui::CenterOf(button);
        }
        if (where) *where = at;
        gui::BringToFront(app.Main());
        if (!gui::ClickAt(at, true)) return nullptr;
        return gui::WaitForPopupMenu(app.Pid());
    }
    bool ClickToolbarButton(int index) {
        RECT rect = {};
        if (!gui::ToolbarButtonRect(gui::Child(app.Main(), 1), index, rect)) return false;
        gui::BringToFront(app.Main());
        return gui::ClickAt(gui::CenterOf(rect));
    }

    corvane::App app;
    std::string pgp, work;
    bool held = false;
};

// ---- every command through the menu or the toolbar ----

struct Row {
    const char* name;
    WORD command;
    int button;               // toolbar position (0-based), or -1 for the right-click menu
    bool engineProbe;         // hold the clipboard first (see HoldClipboard)
    void (*outcome)(Commands&);
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

void FileThroughEngine(Commands& t, const char* title, const char* file, bool recipients) {
    t.ChooseFile(title, file);
    if (recipients) t.ChooseRecipient();
    t.ExpectClipboardUnreadable();  // one procedure call for the one file
    t.ReleaseClipboard();
    t.ExpectQuietFor(300);
    std::string text;
    EXPECT_TRUE(gui::ReadFileText(t.work + "\\" + file, text) && text == "keep me\r\n");
}

void EngineOnly(Commands& t) {
    t.ExpectClipboardUnreadable();
    t.ReleaseClipboard();
    t.ExpectQuietFor(300);
}

const Row kRows[] = {
    // Right-click menu, "File".
    {"FileEncrypt", 32794, -1, true, [](Commands& t) { FileThroughEngine(t, "Encrypt", "letter.txt", true); }},
    {"FileEncryptAndSign", 32829, -1, true, [](Commands& t) { FileThroughEngine(t, "Encrypt and sign", "letter.txt", true); }},
    {"FileSign", 32830, -1, true, [](Commands& t) { FileThroughEngine(t, "Sign", "letter.txt", false); }},
    {"FileDecrypt", 32795, -1, true, [](Commands& t) { FileThroughEngine(t, "Decrypt", "letter.pgp", false); }},
    {"FileCheckSignature", 32831, -1, true, EngineOnly},
    {"FileWipeAndDelete", 32803, -1, false,
     [](Commands& t) {
         t.ChooseFile("Wipe and delete", "letter.txt");
         gui::MessageBoxInfo box;
         ASSERT_TRUE(gui::WaitForMessageBox(t.app.Pid(), box));
         EXPECT_EQ(box.text, "Wipe and delete " + t.work + "\\letter.txt?\nIt cannot be recovered.");
         gui::AnswerMessageBox(box.window, IDYES);
         ASSERT_TRUE(t.Gone(box.window));
         EXPECT_EQ(t.AnswerBox(), "1 file(s) wiped and deleted\nsuccessfully.");
         EXPECT_FALSE(gui::FileExists(t.work + "\\letter.txt"));
         EXPECT_TRUE(gui::FileExists(t.work + "\\letter.pgp"));
     }},
    // Right-click menu, the clipboard.
    {"ViewClipboard", 32784, -1, false,
     [](Commands& t) {
         HWND editor = t.WaitWindow("Clipboard editor");
         ASSERT_TRUE(editor);
         EXPECT_EQ(gui::TextOf(gui::Child(editor, kEditorEdit)), "look at me\r\n");
         Shot("clipboard-editor");
         ASSERT_TRUE(gui::ClickChild(editor, IDCANCEL));
         EXPECT_TRUE(t.Gone(editor));
     }},
    {"EmptyClipboard", 32780, -1, false,
     [](Commands& t) { EXPECT_TRUE(gui::WaitUntil([&] { return t.Clipboard() == "<no text>"; })) << t.Clipboard(); }},
    // Right-click menu, "Key management".
    {"GenerateKey", 32778, -1, false,
     [](Commands& t) {
         t.ExpectRun("-kg", "visible");
         EXPECT_TRUE(corvane::AnswerConsolePause(t.app.Pid()));
         EXPECT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(t.app.Pid(), "cmd.exe").empty(); }));
     }},
    {"AddPublicKey", 32804, -1, true, EngineOnly},
    {"RetrieveKey", 32832, -1, false,
     [](Commands& t) {
         HWND prompt = t.WaitWindow("Retrieve key from server");
         ASSERT_TRUE(prompt);
         ASSERT_TRUE(gui::SetTextOf(gui::ChildOfClass(prompt, "Edit"), "0x1234ABCD"));
         ASSERT_TRUE(gui::ClickChild(prompt, IDOK));
         EXPECT_TRUE(t.Gone(prompt));
         // No key server is configured: the worker says so and ends.
         EXPECT_EQ(t.AnswerBox("Corvane Error"), "Network error.\nUnable to connect to host :0, E11001");
         t.ExpectQuietFor(300);
     }},
    // Not a procedure: the key to send is asked for first.
    {"SendKey", 32833, -1, false, [](Commands& t) { t.CloseWindow("Send key to server", IDCANCEL); }},
    {"PublicKeyRing", 32841, -1, false, [](Commands& t) { t.CloseWindow("Public key ring", IDCANCEL); }},
    {"PrivateKeyRing", 32842, -1, false, [](Commands& t) { t.CloseWindow("Private key ring", IDCANCEL); }},
    {"About", 32796, -1, false,
     [](Commands& t) {
         HWND about = t.WaitWindow("About Corvane");
         ASSERT_TRUE(about);
         RECT picture = {};  // the picture fills the window
         ::GetClientRect(about, &picture);
         ::MapWindowPoints(about, nullptr, reinterpret_cast<POINT*>(&picture), 2);
         ASSERT_TRUE(gui::ClickAt(gui::CenterOf(picture)));  // a click on the picture closes it
         EXPECT_TRUE(t.Gone(about));
     }},
    // Toolbar, with plain text on the clipboard.
    {"ToolbarEncrypt", 32785, 0, false,
     [](Commands& t) {
         t.ChooseRecipient();
         t.ExpectRun("-eat", "hidden");
         EXPECT_EQ(t.AnswerBox("Corvane Error 004"), "File couldn't be opened.\nE3");  // the stand-in wrote nothing
     }},
    {"ToolbarEncryptAndSign", 32786, 1, false,
     [](Commands& t) {
         t.ChooseRecipient();
         t.ExpectRun("-east", "hidden");
         EXPECT_EQ(t.AnswerBox("Corvane Error 004"), "File couldn't be opened.\nE3");
     }},
    {"ToolbarDecrypt", 32787, 2, false,
     [](Commands& t) {
         EXPECT_EQ(t.AnswerBox(), "No encrypted text was found\non clipboard.");
         t.ExpectQuietFor(200);
     }},
    {"ToolbarClearSign", 32788, 3, false,
     [](Commands& t) {
         t.ExpectRun("-sta", "hidden");
         EXPECT_EQ(t.AnswerBox("Corvane Error 004"), "File couldn't be opened.\nE8");
     }},
    {"ToolbarEncryptFile", 32794, 4, false,
     [](Commands& t) {
         t.CancelFileDialog("Encrypt");
         t.ExpectQuietFor(200);
     }},
    {"ToolbarDecryptFile", 32795, 5, false,
     [](Commands& t) {
         t.CancelFileDialog("Decrypt");
         t.ExpectQuietFor(200);
     }},
    // The options sheet; after "Cancel" the command ends by reading the clipboard again.
    {"ToolbarOptions", 32791, 6, true,
     [](Commands& t) {
         HWND sheet = t.WaitWindow("Corvane Options");
         EXPECT_NE(sheet, nullptr) << "no options sheet";
         if (sheet) {
             ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
             t.Gone(sheet);
         }
         t.ExpectClipboardUnreadable();
         t.ReleaseClipboard();
         t.ExpectQuietFor(200);
     }},
};

class EveryCommand : public Commands, public testing::WithParamInterface<Row> {};

TEST_P(EveryCommand, ReachesWhatItsCommandDoes) {
    const Row& row = GetParam();
    Start();
    PutOnClipboard(row.command == 32784 ? "look at me\r\n" : "plain words\r\n");
    if (row.engineProbe) HoldClipboard();
    if (row.button >= 0) {
        HWND toolbar = gui::Child(app.Main(), 1);
        ASSERT_EQ(::SendMessageA(toolbar, TB_COMMANDTOINDEX, row.command, 0), row.button);
        ASSERT_TRUE(ClickToolbarButton(row.button));
    } else {
        HWND menu = RightClickMenu();
        ASSERT_TRUE(menu) << "no right-click menu";
        ASSERT_TRUE(gui::ChooseMenuItem(menu, row.command)) << "could not choose " << row.command;
    }
    row.outcome(*this);
    EXPECT_TRUE(OtherWindows().empty()) << "a window was left open";
}

INSTANTIATE_TEST_SUITE_P(MenuAndToolbar, EveryCommand, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---- where the right-click menu opens ----

enum class MenuWay { RightClick, QueuedMessage };

void PrintTo(MenuWay way, std::ostream* out) { *out << (way == MenuWay::RightClick ? "right click" : "queued message"); }

class MenuPlace : public Commands, public testing::WithParamInterface<MenuWay> {};

TEST_P(MenuPlace, RightClickAtItsPointQueuedMessageAtTheCorner) {
    Start();
    HWND menu = nullptr;
    POINT expected = {5, 5};
    if (GetParam() == MenuWay::RightClick) {
        menu = RightClickMenu(&expected);
    } else {
        // A context-menu message from the queue opens at the corner, whatever point it names.
        ::ClientToScreen(app.Main(), &expected);
        ::PostMessageA(app.Main(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(app.Main()), MAKELPARAM(700, 600));
        menu = gui::WaitForPopupMenu(app.Pid());
    }
    ASSERT_TRUE(menu) << "no menu";
    Shot("context-menu");
    RECT rect = {};
    ::GetWindowRect(menu, &rect);
    EXPECT_EQ(rect.left, expected.x);
    EXPECT_EQ(rect.top, expected.y);
    EXPECT_TRUE(gui::CloseMenus(app.Pid()));
}

INSTANTIATE_TEST_SUITE_P(Ways, MenuPlace, testing::Values(MenuWay::RightClick, MenuWay::QueuedMessage),
                         [](const testing::TestParamInfo<MenuWay>& info) {
                             return info.param == MenuWay::RightClick ? "RightClick" : "QueuedMessage";
                         });

// ---- the minimize button ----

TEST_F(Commands, MinimizeButtonHidesTheWindowAndStoresItsPosition) {
    Start();
    Shot("main");
    ::SetWindowPos(app.Main(), nullptr, 210, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(gui::WaitUntil([&] {
        RECT r = {};
        ::GetWindowRect(app.Main(), &r);
        return r.left == 210 && r.top == 140;
    }));
    gui::reg::DeleteValue(corvane::kSettingsKey, "TopX");
    gui::reg::DeleteValue(corvane::kSettingsKey, "TopY");
    POINT button = {};
    ASSERT_TRUE(gui::FindHitTest(app.Main(), HTMINBUTTON, button)) << "no minimize button";
    gui::BringToFront(app.Main());
    ASSERT_TRUE(gui::ClickAt(button));
    EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindowVisible(app.Main()); })) << "the window still shows";
    EXPECT_FALSE(::IsIconic(app.Main()));
    // The place is stored once the window has gone, which a busy machine shows apart.
    DWORD x = 0, y = 0;
    EXPECT_TRUE(gui::WaitUntil([&] {
        return gui::reg::ReadDword(corvane::kSettingsKey, "TopX", x) && gui::reg::ReadDword(corvane::kSettingsKey, "TopY", y);
    })) << "the place was not stored";
    EXPECT_EQ(x, 210u);
    EXPECT_EQ(y, 140u);
}

// ---- the results window of a signature check ----

enum class CloseWay { Escape, CloseBox };

struct ResultsCase {
    bool fixedFont;
    CloseWay close;
};

void PrintTo(const ResultsCase& c, std::ostream* out) {
    *out << (c.fixedFont ? "fixed font" : "dialog font") << ", " << (c.close == CloseWay::Escape ? "Escape" : "close box");
}

class ResultsWindow : public Commands, public testing::WithParamInterface<ResultsCase> {};

TEST_P(ResultsWindow, ShowsTheReportInTheChosenFontWithoutCopyAndCloses) {
    const ResultsCase& c = GetParam();
    if (c.fixedFont) corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(kBitSavePassPhrase) | Bit(kBitFixedFontResults));
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nout iiiiiiiiii\nout WWWWWWWWWW\nplaintext m.asc\n");
    Start();
    PutOnClipboard(
        "-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nmeet at noon\r\n-----BEGIN PGP SIGNATURE-----\r\n"
        "Version: 2.6.3i\r\n\r\niQBV\r\n-----END PGP SIGNATURE-----\r\n");
    gui::PostCommand(app.Main(), 32788);  // "Clear sign or check signature"

    HWND results = WaitWindow("Check signature");
    ASSERT_TRUE(results) << "no results window";
    Shot(c.fixedFont ? "results-fixed" : "results");
    HWND edit = gui::Child(results, kResultsEdit);
    EXPECT_EQ(gui::TextOf(edit), "iiiiiiiiii\r\nWWWWWWWWWW\r\n");
    EXPECT_FALSE(gui::IsShown(gui::Child(results, kResultsCopy))) << "signature reports are not offered for copying";
    EXPECT_FALSE(gui::IsShown(gui::Child(results, IDCANCEL))) << "no \"Yes\" outside question mode";
    EXPECT_EQ(gui::TextOf(gui::Child(results, IDOK)), "OK");
    // Ten i and ten W end at the same place only in a fixed-pitch font.
    int endI = LOWORD(::SendMessageA(edit, EM_POSFROMCHAR, 9, 0));
    int endW = LOWORD(::SendMessageA(edit, EM_POSFROMCHAR, 21, 0));
    if (c.fixedFont) {
        EXPECT_EQ(endI, endW);
    } else {
        EXPECT_GT(endW, endI + 20);
    }

    if (c.close == CloseWay::Escape) {
        ::PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        ::PostMessageA(edit, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    } else {
        POINT box = {};
        ASSERT_TRUE(gui::FindHitTest(results, HTCLOSE, box)) << "no close box";
        ASSERT_TRUE(gui::ClickAt(box));
    }
    EXPECT_TRUE(Gone(results));
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Runs()[0].args, (Strings{"m.tmp", "-o", "m.asc", "+batchmode"}));
}

INSTANTIATE_TEST_SUITE_P(FontAndClose, ResultsWindow,
                         testing::Values(ResultsCase{false, CloseWay::CloseBox}, ResultsCase{true, CloseWay::Escape}),
                         [](const testing::TestParamInfo<ResultsCase>& info) {
                             return std::string(info.param.fixedFont ? "FixedFontEscape" : "DialogFontCloseBox");
                         });

// ---- the clipboard editor ----

TEST_F(Commands, ClipboardEditorRefreshSaveCancelAndMinimumSize) {
    Start();
    PutOnClipboard("first text\r\n");
    auto open = [&] {
        gui::PostCommand(app.Main(), 32784);  // "View Clipboard"
        return WaitWindow("Clipboard editor");
    };
    HWND editor = open();
    ASSERT_TRUE(editor);
    HWND edit = gui::Child(editor, kEditorEdit);
    EXPECT_EQ(gui::TextOf(edit), "first text\r\n");

    // Refresh takes what another program put on the clipboard; with no text it keeps what it shows.
    ASSERT_TRUE(gui::SetClipboardText("second text\r\n"));
    ASSERT_TRUE(gui::ClickChild(editor, kEditorRefresh));
    EXPECT_TRUE(gui::WaitUntil([&] { return gui::TextOf(edit) == "second text\r\n"; })) << gui::TextOf(edit);
    ASSERT_TRUE(gui::EmptyClipboardNow());
    ASSERT_TRUE(gui::ClickChild(editor, kEditorRefresh));
    gui::Sleep(300);
    EXPECT_EQ(gui::TextOf(edit), "second text\r\n");
    EXPECT_TRUE(OtherWindows().size() == 1u) << "no message for a clipboard without text";

    // Dragging the frame smaller stops at 300 x 200; the controls stay inside.
    POINT corner = {};
    ASSERT_TRUE(gui::FindHitTest(editor, HTBOTTOMRIGHT, corner));
    ASSERT_TRUE(gui::DragMouse(corner, POINT{corner.x - 400, corner.y - 400}));
    RECT frame = {};
    EXPECT_TRUE(gui::WaitUntil([&] {
        ::GetWindowRect(editor, &frame);
        return frame.right - frame.left == 300 && frame.bottom - frame.top == 200;
    }, 3000)) << frame.right - frame.left << " x " << frame.bottom - frame.top;
    RECT client = {};
    ::GetClientRect(editor, &client);
    ::MapWindowPoints(editor, nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (int id : {kEditorEdit, IDOK, IDCANCEL, kEditorRefresh}) {
        RECT r = {};
        ::GetWindowRect(gui::Child(editor, id), &r);
        EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right && r.bottom <= client.bottom)
            << "control " << id << " leaves the client area";
    }
    Shot("clipboard-editor-small");

    // Cancel leaves the clipboard as it was, Save puts the edited text there.
    ASSERT_TRUE(gui::SetTextOf(edit, "edited\r\nlines"));
    ASSERT_TRUE(gui::ClickChild(editor, IDCANCEL));
    ASSERT_TRUE(Gone(editor));
    EXPECT_EQ(Clipboard(), "<no text>");
    editor = open();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(gui::SetTextOf(gui::Child(editor, kEditorEdit), "edited\r\nlines"));
    ASSERT_TRUE(gui::ClickChild(editor, IDOK));
    ASSERT_TRUE(Gone(editor));
    EXPECT_EQ(Clipboard(), "edited\r\nlines");

    // Saving an empty editor empties the clipboard.
    editor = open();
    ASSERT_TRUE(editor);
    EXPECT_EQ(gui::TextOf(gui::Child(editor, kEditorEdit)), "edited\r\nlines");
    ASSERT_TRUE(gui::SetTextOf(gui::Child(editor, kEditorEdit), ""));
    ASSERT_TRUE(gui::ClickChild(editor, IDOK));
    ASSERT_TRUE(Gone(editor));
    EXPECT_EQ(Clipboard(), "<no text>");
    EXPECT_TRUE(Runs().empty());
}

// ---- more files than the name buffer holds ----

// Whether a dialog cuts a selection between two names depends on the folder's length: the
// folders are made 20, 55 (a cut that falls between two names), 100 and 137 characters long.
class TooManyFiles : public Commands, public testing::WithParamInterface<size_t> {};

TEST_P(TooManyFiles, AreRefusedAndNoneIsProcessed) {
    std::string folder = "C:\\corvane-e2e\\";
    folder += std::string(GetParam() - folder.size(), 'f');
    ASSERT_EQ(folder.size(), GetParam());
    folder = gui::FreshShortDir(folder.substr(folder.rfind('\\') + 1));
    gui::reg::WriteString(corvane::kSettingsKey, "DefaultFolder", folder);
    // 250 names of 80 characters: about 20,300 characters against the buffer's 18,200.
    std::string names;
    for (int i = 0; i < 250; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "%03d-%s.txt", i, std::string(72, 'n').c_str());
        ASSERT_TRUE(gui::WriteFileText(folder + "\\" + name, "x"));
        names += std::string("\"") + name + "\" ";
    }
    Start();
    gui::PostCommand(app.Main(), 32794);  // "Encrypt..."
    HWND dialog = WaitWindow("Encrypt");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(gui::FillOpenFileDialog(dialog, names));

    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "Corvane Error");
    EXPECT_EQ(box.text, "Too many files selected.");
    EXPECT_EQ(::GetWindow(box.window, GW_OWNER), app.Main());
    gui::AnswerMessageBox(box.window, IDOK);
    ASSERT_TRUE(Gone(box.window));
    EXPECT_FALSE(::IsWindow(dialog));
    ExpectQuietFor(300);  // no recipient dialog, no PGP run
    gui::RemoveTree(folder);
}

INSTANTIATE_TEST_SUITE_P(FolderLengths, TooManyFiles, testing::Values(20u, 55u, 100u, 137u));

// ---- wiping asks first, from a dialog whose button says so ----

TEST_F(Commands, WipeAsksOnceForAllFilesAndNoKeepsThemWhole) {
    ASSERT_TRUE(gui::WriteFileText(work + "\\second.txt", "keep me too\r\n"));
    Start();
    for (int answer : {IDNO, IDYES}) {
        gui::PostCommand(app.Main(), 32803);  // "Wipe and delete..."
        HWND dialog = WaitWindow("Wipe and delete");
        ASSERT_TRUE(dialog);
        // The dialog's own button (its hook's child dialog has controls of its own).
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::TextOf(::GetDlgItem(dialog, IDOK)) == "&Wipe"; }))
            << gui::TextOf(::GetDlgItem(dialog, IDOK));
        if (answer == IDNO) gui::SaveWindowShot(dialog, "wipe-file-dialog");
        ASSERT_TRUE(gui::FillOpenFileDialog(dialog, "\"letter.txt\" \"second.txt\""));
        gui::MessageBoxInfo box;
        ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
        EXPECT_EQ(box.caption, "Wipe and delete");
        EXPECT_EQ(box.text, "Wipe and delete 2 files? They cannot be recovered.");
        // Before the answer nothing has been touched.
        std::string text;
        EXPECT_TRUE(gui::ReadFileText(work + "\\letter.txt", text) && text == "keep me\r\n");
        if (answer == IDNO) gui::SaveWindowShot(box.window, "wipe-confirmation");
        gui::AnswerMessageBox(box.window, answer);
        ASSERT_TRUE(Gone(box.window));
        if (answer == IDNO) {
            ExpectQuietFor(500);
            EXPECT_TRUE(gui::ReadFileText(work + "\\second.txt", text) && text == "keep me too\r\n");
            EXPECT_TRUE(gui::FileExists(work + "\\letter.txt"));
        }
    }
    EXPECT_EQ(AnswerBox(), "2 file(s) wiped and deleted\nsuccessfully.");
    EXPECT_FALSE(gui::FileExists(work + "\\letter.txt"));
    EXPECT_FALSE(gui::FileExists(work + "\\second.txt"));
}

// ---- the keys-on-clipboard question ----

class KeysQuestion : public Commands, public testing::WithParamInterface<int> {};

TEST_P(KeysQuestion, YesAddsTheKeysNoGoesOnCancelStops) {
    int answer = GetParam();
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nsave m.tmp seen.tmp\n");
    ::DeleteFileA((pgp + "seen.tmp").c_str());
    Start();
    PutOnClipboard(std::string("Hello,\r\nmy key:\r\n") + kKeyBlock + "bye\r\n");
    gui::PostCommand(app.Main(), 32785);  // "Encrypt"

    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "PGP key found");
    EXPECT_EQ(box.text, "PGP public key was found on clipboard.\nDo you want to add it to your key ring?");
    ASSERT_TRUE(gui::AnswerMessageBox(box.window, answer));
    ASSERT_TRUE(Gone(box.window));

    if (answer == IDYES) {
        // PGP adds the key block alone, in a console that waits for a key; the encryption is dropped.
        ExpectRun("-ka", "visible");
        EXPECT_EQ(Runs()[0].args, (Strings{"-ka", "m.tmp"}));
        EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid()));
        std::string seen;
        EXPECT_TRUE(gui::ReadFileText(pgp + "seen.tmp", seen));
        std::string block = kKeyBlock;
        EXPECT_EQ(seen, block.substr(0, block.size() - 1));
        ExpectQuietFor(300, 1);
    } else if (answer == IDNO) {
        HWND recipients = WaitWindow("Recipient");
        EXPECT_TRUE(recipients) << "the encryption does not go on";
        if (recipients) {
            gui::ClickChild(recipients, IDCANCEL);
            Gone(recipients);
        }
        ExpectQuietFor(300);
    } else {
        ExpectQuietFor(500);
    }
    EXPECT_EQ(Clipboard(), std::string("Hello,\r\nmy key:\r\n") + kKeyBlock + "bye\r\n");
}

INSTANTIATE_TEST_SUITE_P(Answers, KeysQuestion, testing::Values(IDYES, IDNO, IDCANCEL),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == IDYES ? "Yes" : info.param == IDNO ? "No" : "Cancel");
                         });

}  // namespace
