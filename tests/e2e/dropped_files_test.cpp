// Files dropped on the real main window, as the explorer drops them: keys added in a console,
// the invalid-name message ending the drop, paths no procedure could work on, and the current
// folder switched to each file's folder and back.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "shell_fixture.h"

namespace {

using namespace shell_test;

constexpr int kBitPauseAfterDecrypt = 12;
constexpr int kBitShortFileNames = 25;
// Where Corvane captures PGP's console output in the current folder.
const char kCapture[] = "~corvane.out";

const char kKeyBlock[] =
    "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: 2.6.3i\r\n\r\nmQBNAzHvKZQAAAECAL\r\n"
    "-----END PGP PUBLIC KEY BLOCK-----\r\n";
const char kInvalidName[] = "Invalid file name.\nFile extension is required.";

// The names in a folder, hidden ones too, in the order the folder gives them.
Strings FilesIn(const std::string& folder) {
    Strings names;
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = data.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// A folder nothing can be written in, even by root (the tests may run as root): the host's
// immutable flag, and no write permission for a user who is not. Writable again when it goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path) : m_path(path), m_unix(gui::ToUnixPath(path)) {}
    ~ReadOnlyFolder() {
        if (m_locked) Unlock();
    }
    bool Lock() {
        if (m_unix.empty()) return false;
        m_locked = true;
        gui::StartHostProgram("/usr/bin/chmod", "555 \"" + m_unix + "\"");
        gui::StartHostProgram("/usr/bin/chattr", "+i \"" + m_unix + "\"");
        return gui::WaitUntil([&] { return !Writable(); }, 10000);
    }
    bool Unlock() {
        gui::StartHostProgram("/usr/bin/chattr", "-i \"" + m_unix + "\"");
        gui::StartHostProgram("/usr/bin/chmod", "755 \"" + m_unix + "\"");
        m_locked = !gui::WaitUntil([&] { return Writable(); }, 10000);
        return !m_locked;
    }
    bool Writable() const {
        HANDLE probe = ::CreateFileA((m_path + "\\probe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (probe == INVALID_HANDLE_VALUE) return false;
        ::CloseHandle(probe);
        return true;
    }

private:
    std::string m_path, m_unix;
    bool m_locked = false;
};

class DroppedFiles : public ShellTest {
protected:
    std::string File(const std::string& folder, const std::string& name, const std::string& text) {
        std::string path = folder + "\\" + name;
        gui::WriteFileText(path, text);
        return path;
    }
    // The next message box of Corvane, answered with OK; "<none>" when none came.
    std::string NextMessage(std::string* caption = nullptr) { return gui::AnswerNextMessageBox(app.Pid(), IDOK, caption); }
    gui::WindowQuery RecipientQuery() {
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = "Recipient";
        return query;
    }
    // A clipboard decryption shows where the temporary files go now.
    std::string FolderOfNextClipboardRun() {
        size_t before = Runs().size();
        gui::SetClipboardText(kArmored);
        gui::Sleep(300);
        gui::PostCommand(app.Main(), kDecrypt);
        if (!WaitRuns(before + 1)) return "<no run>";
        gui::WaitUntil([&] { return Clipboard() == kDecrypted; });
        return Runs()[before].cwd;
    }
};

TEST_F(DroppedFiles, ThreeFilesTheSecondWithoutExtensionEndTheDropAfterTheFirst) {
    // A dot in the folder's name: the file without one still has no extension.
    std::string folder = gui::FreshDir("e2e-drop.dir");
    std::string keys = File(folder, "keys.asc", std::string("my key:\r\n") + kKeyBlock);
    std::string readme = File(folder, "README", "read me\r\n");
    std::string letter = File(folder, "letter.pgp", kArmored);
    Start();
    ASSERT_TRUE(gui::DropFiles(app.Main(), {keys, readme, letter}));

    // The keys are added in a console in the file's folder, and PGP waits for a key.
    ASSERT_TRUE(WaitRuns(1));
    EXPECT_EQ(Runs()[0].args, (Strings{"-ka", ShortLower(keys)}));
    EXPECT_EQ(Runs()[0].console, "visible");
    EXPECT_EQ(Runs()[0].cwd, folder);
    EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid()));

    std::string caption;
    EXPECT_EQ(NextMessage(&caption), kInvalidName);
    EXPECT_EQ(caption, "Corvane Error");
    gui::Sleep(500);
    EXPECT_EQ(Runs().size(), 1u) << "a file after the invalid one was handled";
    EXPECT_EQ(FolderOfNextClipboardRun(), work);
    EXPECT_TRUE(gui::FileExists(letter));
}

TEST_F(DroppedFiles, PathsNoProcedureCanWorkOnAreReportedAndTheNextFileIsHandled) {
    std::string folder = gui::FreshDir("e2e-drop-bad");
    std::string sub = folder + "\\sub.d";
    ASSERT_TRUE(gui::MakeDirs(sub));
    std::string gone = folder + "\\gone.asc";
    std::string tooLong = folder + "\\" + std::string(250, 'n') + ".asc";
    // Long names as they are (ShortFileNames off), with characters the batch line must keep.
    std::string keys = File(folder, "keys & 100%.asc", kKeyBlock);
    Start(0, true, corvane::Bit(kBitShortFileNames));

    ASSERT_TRUE(gui::DropFiles(app.Main(), {sub, gone, tooLong, keys}));
    std::string caption;
    EXPECT_EQ(NextMessage(&caption), "File couldn't be opened.\n" + sub);
    EXPECT_EQ(caption, "Corvane Error 004");
    EXPECT_EQ(NextMessage(), "File couldn't be opened.\n" + gone);
    EXPECT_EQ(NextMessage(), "File couldn't be opened.\n" + tooLong);
    ASSERT_TRUE(WaitRuns(1));
    EXPECT_EQ(Runs()[0].args, (Strings{"-ka", keys}));
    EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid()));
    EXPECT_EQ(FolderOfNextClipboardRun(), work);
    EXPECT_TRUE(gui::FileExists(keys));
}

TEST_F(DroppedFiles, ExtensionsDecideTheProcedureAndIgnoreKeysSendsAKeyFileToDecryption) {
    std::string folder = gui::FreshDir("e2e-drop-kinds");
    std::string archive = File(folder, "notes.tar.gz", "not really gzip\r\n");
    std::string letter = File(folder, "LETTER.PGP", kArmored);
    std::string keys = File(folder, "keys.asc", kKeyBlock);
    Start(corvane::Bit(kBitIgnoreKeys));
    ASSERT_TRUE(gui::DropFiles(app.Main(), {archive, letter, keys}));

    // Encryption asks for its recipients; declined, the drop goes on with the next file.
    HWND list = nullptr;
    HWND recipients = corvane::WaitForRecipientList(app.Pid(), list);
    ASSERT_NE(recipients, nullptr) << "the archive was not encrypted";
    EXPECT_TRUE(Runs().empty());
    // While a dropped file is handled the taskbar icon starts nothing else.
    ASSERT_TRUE(corvane::ClickTrayIcon());
    gui::Sleep(500);
    EXPECT_EQ(gui::FindWindows(RecipientQuery()), std::vector<HWND>{recipients});
    EXPECT_TRUE(Visible());
    ASSERT_TRUE(gui::CancelDialog(recipients));
    ASSERT_TRUE(WaitRuns(2));
    gui::Sleep(300);
    std::vector<StubRun> runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].args, (Strings{"-p", ShortLower(letter), "+batchmode"}));
    // With IgnoreKeys the key block is not added: the file is decrypted like any other.
    EXPECT_EQ(runs[1].args, (Strings{"-p", ShortLower(keys), "+batchmode"}));
    for (const StubRun& run : runs) EXPECT_EQ(run.cwd, folder);
    EXPECT_EQ(FolderOfNextClipboardRun(), work);
}

// The report of a dropped file is open (the main window only disabled): a second drop would start
// its run inside the first drop's handling; it is refused, and so is nothing of the first.
TEST_F(DroppedFiles, ASecondDropWhileTheFirstsReportIsOpenIsRefused) {
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen letter.pgp\nout \\aYou do not have the secret key needed to "
                                            "decrypt this file.\nexit 31\nwhen\n");
    std::string folder = gui::FreshDir("e2e-drop-report-open");
    std::string letter = File(folder, "letter.pgp", kArmored);
    std::string other = File(folder, "other.pgp", kArmored);
    Start();
    ASSERT_TRUE(gui::DropFiles(app.Main(), {letter}));
    gui::WindowQuery report;
    report.pid = app.Pid();
    report.title = "Decrypt file";
    ASSERT_TRUE(gui::WaitForWindow(report)) << "no report of the first file";
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));

    ASSERT_TRUE(gui::DropFiles(app.Main(), {other}));
    HWND toolbar = gui::Child(app.Main(), 1);
    ASSERT_TRUE(gui::WaitPostedHandled(toolbar, TB_SETINSERTMARKCOLOR, TB_GETINSERTMARKCOLOR));
    EXPECT_TRUE(gui::ChildProcesses(app.Pid(), "cmd.exe").empty()) << "the second drop runs PGP";
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_EQ(gui::FindWindows(report).size(), 1u);

    EXPECT_EQ(corvane::ReadAndCloseResults(app.Pid(), "Decrypt file"),
              "You do not have the secret key needed to decrypt this file.");
    ASSERT_TRUE(gui::WaitPostedHandled(toolbar, TB_SETINSERTMARKCOLOR, TB_GETINSERTMARKCOLOR));
    EXPECT_TRUE(gui::ChildProcesses(app.Pid(), "cmd.exe").empty());
    EXPECT_EQ(Runs().size(), 1u) << "the refused drop was handled after all";
    // The window takes drops again.
    ASSERT_TRUE(gui::DropFiles(app.Main(), {other}));
    ASSERT_TRUE(WaitRuns(2));
    EXPECT_EQ(Runs()[1].args, (Strings{"-p", ShortLower(other), "+batchmode"}));
}

TEST_F(DroppedFiles, AFailedDecryptionEndsTheDrop) {
    // PGP's captured report would overwrite a file of the user's that takes the capture's name
    // beside the first file: it is refused.
    std::string first = gui::FreshDir("e2e-drop-fail-a");
    std::string letter = File(first, "letter.pgp", kArmored);
    std::string report = File(first, kCapture, "mine\r\n");
    std::string other = File(gui::FreshDir("e2e-drop-fail-b"), "other.pgp", kArmored);
    Start();
    ASSERT_TRUE(gui::DropFiles(app.Main(), {letter, other}));

    EXPECT_EQ(NextMessage(), "This file is not one of Corvane's temporary files:\n" + report +
                                 "\nCorvane needs its name. Move or rename the file, then try again.");
    gui::Sleep(500);
    EXPECT_TRUE(Runs().empty()) << "the file after the failed one was handled";
    std::string kept;
    EXPECT_TRUE(gui::ReadFileText(report, kept) && kept == "mine\r\n");
    EXPECT_EQ(FolderOfNextClipboardRun(), work);
}

// An empty message is said at once, without a run that would leave PGP's words in the user's folder.
TEST_F(DroppedFiles, EmptyMessagesAreSaidInWordsAndNothingIsLeftBeside) {
    std::string folder = gui::FreshDir("e2e-drop-empty");
    std::string keys = File(folder, "empty.asc", "");
    std::string letter = File(folder, "empty.pgp", "");
    Start();
    ASSERT_TRUE(gui::DropFiles(app.Main(), {keys, letter}));
    for (const std::string& path : {keys, letter}) {
        std::string caption;
        EXPECT_EQ(NextMessage(&caption), "This file is empty:\n" + ShortLower(path) +
                                             "\nIt holds no PGP message, signature or key, so there is nothing to decrypt.");
        EXPECT_EQ(caption, "Corvane Error");
    }
    EXPECT_EQ(FolderOfNextClipboardRun(), work);
    EXPECT_EQ(Runs().size(), 1u) << "PGP ran for an empty file";
    EXPECT_EQ(FilesIn(folder), (Strings{"empty.asc", "empty.pgp"}));
}

// A folder where nothing can be written is said before PGP starts: its output and report would go there.
TEST_F(DroppedFiles, AFolderThatCannotBeWrittenIsSaidInWords) {
    std::string folder = gui::TestTmpDir() + "\\e2e-drop-read-only";
    ReadOnlyFolder readOnly(folder);
    if (gui::FileExists(folder)) readOnly.Unlock();  // left so by a test that was stopped
    folder = gui::FreshDir("e2e-drop-read-only");
    std::string letter = File(folder, "letter.pgp", kArmored);
    if (!readOnly.Lock()) GTEST_SKIP() << "no folder can be made read-only here (chattr, chmod of the host system)";
    Start();
    ASSERT_TRUE(gui::DropFiles(app.Main(), {letter}));
    std::string caption, message = NextMessage(&caption);
    EXPECT_EQ(message.rfind("This folder cannot be written:\n" + folder + "\n", 0), 0u) << message;
    EXPECT_NE(message.find("\nPGP's report and output go there."), std::string::npos) << message;
    EXPECT_EQ(caption, "Corvane Error");
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(FolderOfNextClipboardRun(), work);
    EXPECT_TRUE(readOnly.Unlock());
    EXPECT_EQ(FilesIn(folder), Strings{"letter.pgp"});
}

// A report of the user's beside the dropped file is no name of Corvane's: a captured run reports
// through a name of its own, and a console run writes no report at all.
TEST_F(DroppedFiles, AUsersPresTxtBesideTheFileIsLeftAloneByACapturedRun) {
    std::string folder = gui::FreshDir("e2e-drop-user-report");
    std::string letter = File(folder, "letter.pgp", kArmored);
    std::string mine = File(folder, "pres.txt", "mine\r\n");
    Start();
    ASSERT_TRUE(gui::DropFiles(app.Main(), {letter}));
    ASSERT_TRUE(WaitRuns(1)) << "the decryption was refused: " << NextMessage();
    EXPECT_EQ(Runs()[0].args, (Strings{"-p", ShortLower(letter), "+batchmode"}));
    EXPECT_TRUE(gui::WaitUntil([&] { return !gui::FileExists(folder + "\\" + kCapture); })) << "the capture stayed";
    std::string kept;
    EXPECT_TRUE(gui::ReadFileText(mine, kept) && kept == "mine\r\n") << kept;
    EXPECT_EQ(FolderOfNextClipboardRun(), work);
}

TEST_F(DroppedFiles, AConsoleRunNeedsNeitherPresTxtNorTheCapturesName) {
    std::string folder = gui::FreshDir("e2e-drop-console-report");
    std::string letter = File(folder, "letter.pgp", kArmored);
    std::string mine = File(folder, "pres.txt", "mine\r\n");
    std::string alsoMine = File(folder, kCapture, "mine too\r\n");
    Start(corvane::Bit(kBitPauseAfterDecrypt));
    ASSERT_TRUE(gui::DropFiles(app.Main(), {letter}));
    ASSERT_TRUE(WaitRuns(1)) << "the decryption was refused: " << NextMessage();
    EXPECT_EQ(Runs()[0].console, "visible");
    EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid()));
    EXPECT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));
    std::string kept;
    EXPECT_TRUE(gui::ReadFileText(mine, kept) && kept == "mine\r\n") << kept;
    EXPECT_TRUE(gui::ReadFileText(alsoMine, kept) && kept == "mine too\r\n") << kept;
}

// Programs that cmd would find by the bare name "pgp" in the current folder. The batch files leave
// a mark; the executables are copies of the stand-in, which would log beside themselves.
void PlantPrograms(const std::string& folder) {
    for (const char* name : {"pgp.bat", "pgp.cmd"})
        gui::WriteFileText(folder + "\\" + name, "@echo planted>> \"%~dp0planted.txt\"\r\n");
    std::string stub = gui::ToWinPath(gui::Env("CORVANE_PGPSTUB"));
    for (const char* name : {"pgp.exe", "pgp.com"})
        ::CopyFileA(stub.c_str(), (folder + "\\" + name).c_str(), FALSE);
}

TEST_F(DroppedFiles, ProgramsNamedPgpBesideTheFileOrInTheDefaultFolderNeverRun) {
    std::string folder = gui::FreshDir("e2e-drop-planted");
    std::string letter = File(folder, "letter.pgp", kArmored);
    PlantPrograms(folder);
    PlantPrograms(work);
    Start();
    ASSERT_TRUE(gui::DropFiles(app.Main(), {letter}));
    ASSERT_TRUE(WaitRuns(1)) << "PGP did not run for the dropped file";
    EXPECT_EQ(Runs()[0].cwd, folder);
    EXPECT_EQ(FolderOfNextClipboardRun(), work);
    std::vector<StubRun> runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    // PGP is named by its full path, whatever the current folder holds.
    const std::string program = "\"" + ShortLower(pgp + "pgp.exe") + "\"";
    for (const StubRun& run : runs) {
        std::string first = run.cmdline.substr(0, run.cmdline.find(' '));
        std::transform(first.begin(), first.end(), first.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_EQ(first, program);
    }
    for (const std::string& dir : {folder, work}) {
        EXPECT_FALSE(gui::FileExists(dir + "\\planted.txt")) << dir;
        EXPECT_FALSE(gui::FileExists(dir + "\\pgpstub.log")) << dir;
    }
}

TEST_F(DroppedFiles, FiftyFilesAtOnceAreEachHandledInTheirOwnFolderInTheShellsOrder) {
    std::string folders[2] = {gui::FreshDir("e2e-drop-many-a"), gui::FreshDir("e2e-drop-many-b")};
    Strings dropped;
    for (int i = 0; i < 50; ++i)
        dropped.push_back(File(folders[i % 2], "letter" + std::to_string(i) + ".pgp", kArmored));
    Start();
    ASSERT_TRUE(gui::DropFiles(app.Main(), dropped));

    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() >= 50; }, 120000)) << Runs().size();
    gui::Sleep(300);
    std::vector<StubRun> runs = Runs();
    ASSERT_EQ(runs.size(), 50u);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(dropped[i]);
        EXPECT_EQ(runs[i].args, (Strings{"-p", ShortLower(dropped[i]), "+batchmode"}));
        EXPECT_EQ(runs[i].cwd, folders[i % 2]);
    }
    EXPECT_EQ(FolderOfNextClipboardRun(), work);
}

}  // namespace
