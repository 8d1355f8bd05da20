// The "File" commands and the key list's commands of the real Corvane.exe with PGP's stand-in
// acting on real files and on the PGP 2.6.3 rings: what PGP was asked, what it left, and what the
// windows show afterwards.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/gui_driver.h"
#include "pgpstub_log.h"

namespace {

using corvane::Bit;
using Strings = std::vector<std::string>;

constexpr WORD kFileEncrypt = 32794;
constexpr WORD kEncrypt = 32785;
constexpr WORD kPublicKeyRing = 32841;
constexpr int kList = 1090;
constexpr int kBitArmorFiles = 2;
constexpr int kBitShortFileNames = 25;

class FileAndKeyCommands : public testing::Test {
protected:
    void SetUp() override {
        if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in is not built";
        std::string rings = corvane::SampleRings();
        ASSERT_TRUE(corvane::NoEarlierInstance()) << "an earlier Corvane still runs";
        corvane::WipeSettings();
        pgp = corvane::PgpFolderWithRings(rings);
        ::DeleteFileA((pgp + "pgpstub.log").c_str());
        work = gui::FreshDir("e2e-file-key-work");
        corvane::SeedPgpPath(pgp);
        gui::reg::WriteString(corvane::kSettingsKey, "DefaultFolder", work);
        gui::reg::WriteDword(corvane::kSettingsKey, "PGPTimeOut", 20000);
        corvane::SeedBoolean((corvane::kDefaultBoolean | Bit(kBitArmorFiles)) & ~Bit(kBitShortFileNames));
    }
    void TearDown() override {
        app.Close();
        corvane::WipeSettings();
        ::DeleteFileA((pgp + "pgpstub.txt").c_str());
    }
    void Scenario(const std::string& text) { gui::WriteFileText(pgp + "pgpstub.txt", text); }
    std::vector<StubRun> Runs() {
        std::string log;
        if (!gui::ReadFileText(pgp + "pgpstub.log", log)) return {};
        return ParseStubLog(log);
    }
    HWND WaitWindow(const char* title) { return gui::WaitForShownWindow(app.Pid(), title); }
    bool ChooseOnRow(HWND window, HWND list, int row, UINT id) {
        return gui::ChooseOnRow(app.Pid(), window, list, row, id);
    }
    // Starts Corvane and opens "Public key ring..." on the sample ring's eight keys.
    void StartWithPublicRing(HWND& window, HWND& list) {
        ASSERT_TRUE(app.StartReady());
        gui::PostCommand(app.Main(), kPublicKeyRing);
        window = WaitWindow("Public key ring");
        ASSERT_TRUE(window);
        list = gui::Child(window, kList);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) == 8; }));
    }
    std::string Clipboard() {
        std::string text;
        return gui::GetClipboardText(text) ? text : "<no text>";
    }
    void ChooseDaveAsRecipient() {
        HWND recipients = WaitWindow("Recipient");
        ASSERT_TRUE(recipients) << "no recipient dialog";
        HWND list = gui::Child(recipients, kList);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) == 8; }));
        ASSERT_TRUE(gui::SelectListViewRow(list, 4, true));  // Dave
        ASSERT_TRUE(gui::ClickChild(recipients, IDOK));
    }

    corvane::App app;
    std::string pgp, work;
};

TEST_F(FileAndKeyCommands, ThreeFilesEncryptedToRecipientsChosenOnce) {
    Scenario("quiet\nfileops\n");
    for (const char* name : {"one.txt", "two & two.txt", "100% three.txt"})
        ASSERT_TRUE(gui::WriteFileText(work + "\\" + name, std::string(name) + " content\r\n"));
    ASSERT_TRUE(app.StartReady());
    gui::PostCommand(app.Main(), kFileEncrypt);
    HWND files = WaitWindow("Encrypt");
    ASSERT_TRUE(files);
    ASSERT_TRUE(gui::FillOpenFileDialog(files, "\"one.txt\" \"two & two.txt\" \"100% three.txt\""));

    ChooseDaveAsRecipient();

    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 3; }, 30000)) << Runs().size();
    std::vector<StubRun> runs = Runs();
    Strings names;
    for (const StubRun& run : runs) {
        ASSERT_EQ(run.args.size(), 4u);
        EXPECT_EQ(run.args[0], "-ea");
        names.push_back(run.args[1]);
        EXPECT_EQ(run.args[2], "0x61538389") << "the same recipients for every file";
        EXPECT_EQ(run.args[3], "+batchmode");
    }
    Strings sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Strings{work + "\\100% three.txt", work + "\\one.txt", work + "\\two & two.txt"}));
    // The last file's armored result is on the clipboard.
    std::string last = names.back();
    std::string armored;
    ASSERT_TRUE(gui::ReadFileText(last.substr(0, last.size() - 4) + ".asc", armored));
    EXPECT_TRUE(gui::WaitUntil([&] { return Clipboard() == armored; })) << Clipboard();
    for (const std::string& name : names) {
        std::string text;
        EXPECT_TRUE(gui::ReadFileText(name, text) && text.find(" content\r\n") != std::string::npos) << name;
    }
}

TEST_F(FileAndKeyCommands, AfterAFileInAnotherFolderTheClipboardsTemporaryFilesStayInTheDefaultFolder) {
    Scenario("quiet\nfileops\n");
    std::string elsewhere = gui::FreshDir("e2e-file-elsewhere");
    ASSERT_TRUE(gui::WriteFileText(elsewhere + "\\letter.txt", "letter content\r\n"));
    ASSERT_TRUE(app.StartReady());
    auto encryptTo = [&](WORD command, const char* folder) {
        gui::PostCommand(app.Main(), command);
        if (folder) {
            // Into the folder first, as a user browses there, then the file.
            HWND files = WaitWindow("Encrypt");
            ASSERT_TRUE(files);
            ASSERT_TRUE(gui::FillOpenFileDialog(files, folder));
            gui::Sleep(500);
            ASSERT_TRUE(::IsWindow(files));
            ASSERT_TRUE(gui::FillOpenFileDialog(files, "letter.txt"));
        }
        ChooseDaveAsRecipient();
    };
    // The file is chosen in the dialog's own folder, which then is the one it shows last.
    encryptTo(kFileEncrypt, elsewhere.c_str());
    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 1; }, 30000));
    EXPECT_EQ(Runs()[0].args[1], elsewhere + "\\letter.txt");
    // Commands are refused while a run lasts: the next one waits for its end.
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }, 30000));

    ASSERT_TRUE(gui::SetClipboardText("the plain text\r\n"));
    encryptTo(kEncrypt, nullptr);
    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 2; }, 30000));
    std::vector<StubRun> runs = Runs();
    EXPECT_EQ(runs[1].args[0], "-eat");
    EXPECT_EQ(lstrcmpiA(runs[1].cwd.c_str(), work.c_str()), 0) << "m.tmp was written in " << runs[1].cwd;
    for (const char* name : {"m.tmp", "m.asc"}) EXPECT_FALSE(gui::FileExists(elsewhere + "\\" + name)) << name;
}

TEST_F(FileAndKeyCommands, KeyListRemoveAndDisableReachPgpAndTheListIsReadAgain) {
    Scenario("quiet\nkeyring\n");
    HWND window = nullptr, list = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithPublicRing(window, list));
    ASSERT_EQ(gui::ListViewText(list, 0, 1), "0x25E49B99");

    // "Remove" on Heidi: PGP asks in its console, the batch file pauses, then the list is read again.
    ASSERT_TRUE(ChooseOnRow(window, list, 0, 32822));
    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 1; }));
    EXPECT_EQ(Runs()[0].args, (Strings{"-kr", "0x25E49B99"}));
    EXPECT_EQ(Runs()[0].console, "visible");
    EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid(), gui::kTimeoutMs, 2));
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::IsShown(window) && gui::ListViewCount(list) == 7; }))
        << gui::ListViewCount(list);
    EXPECT_EQ(gui::ListViewText(list, 0, 1), "0xA1960445");

    // "Disable" on Dave (now row 3): his icon turns grey.
    ASSERT_EQ(gui::ListViewText(list, 3, 1), "0x61538389");
    ASSERT_EQ(gui::ListViewImage(list, 3), 0);
    ASSERT_TRUE(ChooseOnRow(window, list, 3, 32821));
    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 2; }));
    EXPECT_EQ(Runs()[1].args, (Strings{"-kd", "0x61538389"}));
    EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid(), gui::kTimeoutMs, 1));
    EXPECT_TRUE(gui::WaitUntil([&] { return gui::IsShown(window) && gui::ListViewImage(list, 3) == 1; }))
        << gui::ListViewImage(list, 3);
    EXPECT_EQ(gui::ListViewCount(list), 7);
    ASSERT_TRUE(gui::ClickChild(window, IDCANCEL));
}

// Keys added while a key ring window is open (here through the clipboard's key question, which the
// hot key reaches with the window hidden; a key server's retrieval takes the same road): the open
// window shows the ring as PGP left it.
TEST_F(FileAndKeyCommands, KeysAddedElsewhereShowInTheOpenKeyRingWindow) {
    std::string oscar;
    ASSERT_TRUE(gui::ReadFileText(corvane::SampleRings() + "\\oscar.asc", oscar));
    Scenario("quiet\nkeyring\n");
    ASSERT_TRUE(gui::SetClipboardText("Oscar's key:\r\n" + oscar));
    HWND window = nullptr, list = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithPublicRing(window, list));

    gui::PostCommand(app.Main(), kEncrypt);
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box));
    EXPECT_EQ(box.caption, "PGP key found");
    ASSERT_TRUE(gui::AnswerMessageBox(box.window, IDYES));
    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 1; }));
    EXPECT_EQ(Runs()[0].args, (Strings{"-ka", "m.tmp"}));
    EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid(), gui::kTimeoutMs, 1));
    EXPECT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) == 9; })) << gui::ListViewCount(list);
    EXPECT_NE(gui::ListViewText(list, 0, 0).find("Oscar"), std::string::npos) << "added at the front";
    EXPECT_TRUE(gui::IsShown(window));
    ASSERT_TRUE(gui::ClickChild(window, IDCANCEL));
}

// A key ring window stays usable while its own "Extract" waits for PGP. Every command of its menu
// is then refused: no second run, the batch file the interpreter is reading stays as written, the
// window stays shown, and the extracted key still reaches the clipboard.
TEST_F(FileAndKeyCommands, KeyListCommandsDuringItsExtractRunAreRefused) {
    const std::string release = pgp + "release.txt";
    ::DeleteFileA(release.c_str());
    Scenario("quiet\nwhen -kxa\nwaitfor release.txt\nwhen\nkeyring\n");
    // Long enough for the whole test on a busy machine; the release file ends the run.
    gui::reg::WriteDword(corvane::kSettingsKey, "PGPTimeOut", 3600000);
    struct Released {
        std::string path;
        ~Released() { gui::WriteFileText(path, "go"); }   // a failed test leaves no waiting PGP
    } released{release};
    ASSERT_TRUE(gui::SetClipboardText("before the extraction\r\n"));
    HWND window = nullptr, list = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithPublicRing(window, list));
    ASSERT_EQ(gui::ListViewImage(list, 2), 1) << "row 2 is the disabled key";

    ASSERT_TRUE(ChooseOnRow(window, list, 0, 32840));   // "Extract" on Heidi
    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 1; }));
    ASSERT_EQ(Runs()[0].args, (Strings{"-kxa", "0x25E49B99", "m.asc", "+batchmode"}));
    const std::string batch = work + "\\proceed.bat";
    std::string written;
    ASSERT_TRUE(gui::ReadFileText(batch, written));

    struct Choice {
        int row;
        UINT id;
        const char* name;
    };
    const Choice choices[] = {{2, 32820, "Enable"},      {0, 32821, "Disable"},   {0, 32840, "Extract"},
                              {0, 32822, "Remove"},      {0, 32823, "Sign"},      {0, 32824, "Edit trust"},
                              {0, 32827, "Fingerprint"}, {0, 32828, "Signatures"}, {0, 32838, "New key"}};
    for (const Choice& choice : choices) {
        ASSERT_TRUE(ChooseOnRow(window, list, choice.row, choice.id)) << choice.name;
        // Handled after the command the menu posted: once the list shows it, the command is over.
        ASSERT_TRUE(gui::WaitPostedHandled(list, LVM_SETBKCOLOR, LVM_GETBKCOLOR)) << choice.name;
        EXPECT_EQ(Runs().size(), 1u) << choice.name << " started a second run";
        std::string now;
        EXPECT_TRUE(gui::ReadFileText(batch, now) && now == written) << choice.name << " rewrote proceed.bat";
        EXPECT_TRUE(gui::IsShown(window)) << choice.name << " hid the window";
        EXPECT_FALSE(gui::FileExists(work + "\\m.asc")) << choice.name;
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.visibleOnly = true;
        for (HWND shown : gui::FindWindows(query)) {
            std::string title = gui::TextOf(shown);
            EXPECT_TRUE(shown == window || shown == app.Main()) << choice.name << " opened \"" << title << "\"";
        }
    }

    ASSERT_TRUE(gui::WriteFileText(release, "go"));
    std::string clipboard;
    EXPECT_TRUE(gui::WaitUntil([&] {
        clipboard = Clipboard();
        return clipboard.find("-----BEGIN PGP PUBLIC KEY BLOCK-----") != std::string::npos;
    })) << clipboard;
    EXPECT_TRUE(gui::WaitUntil([&] { return !gui::FileExists(batch); })) << "proceed.bat was not wiped";
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_EQ(gui::ListViewCount(list), 8);
    ASSERT_TRUE(gui::ClickChild(window, IDCANCEL));
}

}  // namespace
