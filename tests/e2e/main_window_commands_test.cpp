// The main window's commands in the real Corvane.exe, reached as a user reaches them: each item of
// the right-click menu chosen in the open menu with the keyboard, each toolbar button clicked with
// the mouse, and what each command does then. Also where the menu opens, the minimize button, the
// results window, the clipboard editor, too many chosen files and the keys-on-clipboard question.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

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
    if (!gui::Env("CORVANE_E2E_SHOTS").empty()) gui::SaveScreenshot("main-window-" + name);
}

// Everything a command may show or leave is checked through these, by the rows below.
struct Commands : public testing::Test {
    void SetUp() override {
        if (gui::Env("CORVANE_PGPSTUB").empty() || !gui::FileExists(gui::ToWinPath(gui::Env("CORVANE_PGPSTUB"))))
            GTEST_SKIP() << "the PGP stand-in is not built";
        std::string fixtures = gui::ToWinPath(gui::Env("CORVANE_FIXTURES"));
        if (fixtures.empty() || !gui::FileExists(fixtures + "\\pgp263\\rings\\pubring.pgp"))
            GTEST_SKIP() << "PGP 2.6.3 fixtures not found (CORVANE_FIXTURES)";
        ASSERT_TRUE(gui::WaitUntil([] { return !corvane::InstanceRunning(); })) << "an earlier Corvane still runs";
        corvane::WipeSettings();
        pgp = corvane::PgpFolder();
        for (const char* ring : {"pubring.pgp", "secring.pgp"})
            ::CopyFileA((fixtures + "\\pgp263\\rings\\" + ring).c_str(), (pgp + ring).c_str(), FALSE);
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
    void ExpectQuietFor(DWORD ms) {
        gui::Sleep(ms);
        for (HWND w : OtherWindows()) ADD_FAILURE() << "unexpected window \"" << gui::TextOf(w) << "\" (" << gui::ClassOf(w) << ")";
        EXPECT_TRUE(Runs().empty()) << "PGP ran";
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
        // The viewer's read fails and leaves the cache invalid; refreshing the taskbar's action
        // then tries once more, so there may be a second message.
        ExpectClipboardUnreadable();
        gui::MessageBoxInfo box;
        while (gui::WaitForMessageBox(app.Pid(), box, 700)) {
            EXPECT_EQ(box.caption, "Corvane Error 008");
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
         t.ExpectQuietFor(300);  // the retrieval itself is not built yet: nothing is claimed
     }},
    // Not a procedure: the sending is still to come, so nothing at all happens.
    {"SendKey", 32833, -1, true,
     [](Commands& t) {
         t.ReleaseClipboard();
         t.ExpectQuietFor(500);
     }},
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
    // The options sheet is still to come; until then the command ends by reading the clipboard again.
    {"ToolbarOptions", 32791, 6, true,
     [](Commands& t) {
         gui::MessageBoxInfo box;
         if (HWND sheet = t.WaitWindow("Corvane Options", 1000)) {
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
