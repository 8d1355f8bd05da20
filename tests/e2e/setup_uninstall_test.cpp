// Setup.exe and brisolt.exe driven under Wine: installing into the drive root and into a browsed
// folder, files in use replaced or deleted at the next start, the folder questions, uninstalling
// with the recorded command line (maker key and self-deletion), a record edited to name other
// files, and the help file opened from the installed Corvane.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <vector>

#include "driver/gui_driver.h"

namespace {

// Registry path of the uninstall record (path, files, fileN, keys, keyN and so on). The uninstall
// command passes this path to brisolt.exe in quotes after a dash. It lies below kMakerKey, so
// deleting the maker's tree removes the record too.
const char kRecordKey[] = "Software\\Quellmark\\Corvane\\1.42\\Uninstall";
const std::string kInstalledPrograms = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Holds DisplayName and the UninstallString that the tests run. It lies outside kMakerKey, so
// clearing the maker's tree leaves it behind and it needs its own deletion.
const char kEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane 1.42";
const char kMakerKey[] = "Software\\Quellmark";
const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
const char* const kProductFiles[] = {"Corvane.exe", "corvane.cnt", "corvane.hlp", "ostrev.asc"};
// An install paces its bar for about five seconds; a loaded machine takes longer.
const DWORD kInstallMs = 90000;

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can become.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    // Case is ignored because Windows file names may come back from the registry in another case
    // than the one the test spelled. An empty part matches any text.
    return Lower(text).find(Lower(part)) != std::string::npos;
}

// ---- the local machine's registry ----

bool MachineKeyExists(const std::string& path) {
    HKEY key = nullptr;
    // A failure to open for whatever reason counts as absent, so a key without read access would
    // look deleted as well.
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// Text of a value (REG_SZ, or REG_MULTI_SZ with its strings joined by "|"); "<missing>" when absent.
std::string MachineValue(const std::string& path, const std::string& name) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<missing>";
    std::vector<char> data(16384, '\0');
    // Two bytes of the zeroed buffer are held back, so the data stays terminated even when the
    // stored value lacks its final zeros. A value longer than 16382 bytes makes the query fail and
    // reads as "<missing>".
    DWORD size = static_cast<DWORD>(data.size() - 2), type = 0;
    LONG rc = ::RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    ::RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return "<missing>";
    // The "#" keeps a number apart from a string of the same digits: a DWORD of 5 gives "#5", the
    // text 5 gives "5".
    if (type == REG_DWORD) return "#" + std::to_string(*reinterpret_cast<DWORD*>(data.data()));
    // Built with the byte count, not as a C string, so the zeros between the strings of a
    // REG_MULTI_SZ survive until they are replaced. The bytes "a\0b\0\0" become "a|b||" and, after
    // the trimming below, "a|b". An empty string inside the list shows as two bars in a row.
    std::string text(data.data(), size);
    if (type == REG_MULTI_SZ) std::replace(text.begin(), text.end(), '\0', '|');
    while (!text.empty() && (text.back() == '\0' || text.back() == '|')) text.pop_back();
    return text;
}

// Creates the key with its missing parents, then stores the text with its closing zero, hence size
// + 1. A failed ASSERT leaves just this helper; the calling test is marked as failed but runs on.
void WriteMachineString(const std::string& path, const std::string& name, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
    ::RegCloseKey(key);
}

void DeleteMachineValue(const std::string& path, const std::string& name) {
    HKEY key = nullptr;
    // A missing key or value is no error here, so the cleanup can also run when nothing was
    // installed.
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    ::RegDeleteValueA(key, name.c_str());
    ::RegCloseKey(key);
}

// Removes the key itself along with its subkeys. The result is ignored because the key may not be
// there.
void DeleteMachineTree(const std::string& path) { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, path.c_str()); }

// Windows keeps this list as pairs of source and target, with an empty target for a deletion.
// "<missing>" means that nothing is scheduled, and several tests compare with exactly that.
std::string PendingRenames() { return MachineValue(kSessionManager, "PendingFileRenameOperations"); }

std::string WindowsFolder() {
    char path[MAX_PATH] = {};
    ::GetWindowsDirectoryA(path, MAX_PATH);
    return path;
}

bool SameBytes(const std::string& a, const std::string& b) {
    std::string x, y;
    // A file that cannot be read, or is empty, counts as different. Otherwise two empty files
    // would pass as a correct copy.
    return gui::ReadFileText(a, x) && gui::ReadFileText(b, y) && !x.empty() && x == y;
}

// What an earlier test could have left: the keys, the product files in "C:\", the uninstaller,
// WININIT.INI and the scheduled renames. Each test starts as in a fresh prefix.
void ForgetInstallations() {
    // Takes the uninstall record with it, which is stored below this key.
    DeleteMachineTree(kMakerKey);
    DeleteMachineTree(kEntryKey);
    // The whole value goes, not single entries, because tests expect "<missing>" where nothing was
    // scheduled and would trip over the entry a previous uninstall left for brisolt.exe.
    DeleteMachineValue(kSessionManager, "PendingFileRenameOperations");
    gui::reg::DeleteTree(kMakerKey);
    gui::reg::DeleteValue(corvane::kRunKey, corvane::kRunValue);
    // Only the drive root needs this, being the destination Setup proposes. The tests that pick
    // another folder take one from FreshDir or clear it themselves.
    for (const char* name : kProductFiles) ::DeleteFileA((std::string("C:\\") + name).c_str());
    ::DeleteFileA("C:\\Corvane.ex~");
    ::DeleteFileA((WindowsFolder() + "\\brisolt.exe").c_str());
    ::DeleteFileA((WindowsFolder() + "\\wininit.ini").c_str());
}

// ---- the two programs ----

struct Box {
    std::string caption;
    std::string text;
};

// Waits for the next message box of the process, answers it and tells what it said.
Box Answer(gui::Process& process, int button, DWORD timeoutMs = kInstallMs) {
    gui::MessageBoxInfo box;
    // A timeout gives placeholder texts and no assertion, so the caller's comparison fails and
    // shows "<no message box>" beside the text it expected.
    if (!gui::WaitForMessageBox(process.Pid(), box, timeoutMs)) return {"<none>", "<no message box>"};
    gui::AnswerMessageBox(box.window, button);
    // The box must be gone before returning. Tests often call Answer twice in a row, and the
    // second call could otherwise find the same window again and answer it twice.
    gui::WaitUntil([&] { return !::IsWindow(box.window); });
    return {box.caption, box.text};
}

// One run of Setup.exe. Open has to succeed first, since the other dialog methods work on the
// window it finds. Typical order: Open, set the destination, Install, Answer for each box, then
// Ended.
class SetupRun {
public:
    // A test that leaves early through a failed ASSERT would otherwise leave Setup running, with
    // its dialog in the way of the next test.
    ~SetupRun() {
        if (m_process.Running()) m_process.Kill();
    }
    // Starts Setup, answers its question with Yes and waits for the dialog.
    HWND Open() {
        gui::StartOptions options;
        options.exe = gui::BinDir() + "\\Setup.exe";
        if (!m_process.Start(options)) return nullptr;
        // Setup shows this question before its dialog, so the dialog cannot appear until it is
        // answered. The texts are checked with EXPECT, so a changed wording is reported and the
        // run still goes on.
        Box question = Answer(m_process, IDYES, gui::kTimeoutMs);
        EXPECT_EQ(question.text, "This will install Corvane 1.42 to your system.\nDo you want to continue?");
        EXPECT_EQ(question.caption, "Setup");
        gui::WindowQuery query;
        query.pid = m_process.Pid();
        query.title = "Setup";
        query.className = "#32770";
        query.visibleOnly = true;
        gui::WaitUntil([&] {
            // A message box of Setup has the same class "#32770" and the same title "Setup". Only
            // the dialog has the destination field 1005, so the child tells them apart. The
            // assignment inside the return stores the window and ends the wait in one step.
            for (HWND w : gui::FindWindows(query))
                if (gui::Child(w, 1005)) return (m_dialog = w) != nullptr;
            return false;
        });
        // Still null when the dialog did not appear in time; callers test for this before they use
        // the dialog.
        return m_dialog;
    }
    gui::Process& Proc() { return m_process; }
    HWND Dialog() const { return m_dialog; }
    // Reads the field anew on each call, so a test can poll it until Setup has taken over a
    // browsed folder.
    std::string Destination() const { return gui::TextOf(gui::Child(m_dialog, 1005)); }
    void Install() { gui::ClickChild(m_dialog, IDOK); }
    // Call it after the last message box has been answered. A box still open keeps Setup alive and
    // the wait runs out with false.
    bool Ended() { return m_process.WaitExit(gui::kTimeoutMs); }

private:
    gui::Process m_process;
    HWND m_dialog = nullptr;
};

// Installs into the destination shown (typed first when given) and gives the final message, answered
// with that button (never Yes to the restart question: that would end the Wine session).
Box InstallWith(SetupRun& setup, const std::string& typed = "", int answer = IDOK) {
    if (!setup.Open()) return {"<none>", "<no dialog>"};
    // An empty string means "keep the proposed destination". A test for an empty field therefore
    // has to set the field itself and cannot go through this helper.
    if (!typed.empty()) gui::SetTextOf(gui::Child(setup.Dialog(), 1005), typed);
    setup.Install();
    // The first box after Install is taken as the final message, so the destination must already
    // exist. With a missing folder that box would be the question about creating it.
    return Answer(setup.Proc(), answer);
}

// Runs the recorded uninstall command, answers the first question and gives the process.
struct UninstallRun {
    gui::Process process;
    // Ends an uninstaller left waiting at a message box when a test stops early.
    ~UninstallRun() {
        if (process.Running()) process.Kill();
    }
    bool Start(const std::string& commandLine) {
        // Splits the recorded line at the blank before the quoted key. For C:\windows\brisolt.exe
        // -"Software\X" the program is C:\windows\brisolt.exe and the arguments are -"Software\X";
        // the + 1 below drops the blank.
        size_t split = commandLine.find(" -\"");
        // Also catches an entry that does not exist: MachineValue then gives "<missing>", which
        // has no such separator, and the caller's ASSERT stops the test.
        if (split == std::string::npos) return false;
        gui::StartOptions options;
        options.exe = commandLine.substr(0, split);
        options.arguments = commandLine.substr(split + 1);
        return process.Start(options);
    }
    // Starts the recorded uninstall command and answers its question with Yes.
    bool StartConfirmed() {
        if (!Start(MachineValue(kEntryKey, "UninstallString"))) return false;
        // What the question says is not checked here, and true only means that the program
        // started. The drive root test compares the wording.
        Answer(process, IDYES, gui::kTimeoutMs);
        return true;
    }
};

// Runs the recorded uninstaller, answers its question with Yes and expects it to end complete.
void UninstallToTheEnd() {
    // Fits the case where no other product of the maker is left, since the expected message
    // announces that the uninstaller itself will go at the next restart. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE, because a failed ASSERT in here returns from this function alone.
    UninstallRun uninstall;
    ASSERT_TRUE(uninstall.StartConfirmed());
    EXPECT_EQ(Answer(uninstall.process, IDOK).text,
              "Uninstall is complete. The uninstall program will\nbe removed the next time you restart Windows.");
    ASSERT_TRUE(uninstall.process.WaitExit());
}

// Gives each test a clean machine and closes Corvane afterwards. The helpers below leave Corvane
// running in app on purpose, so that its program file stays in use while Setup or the uninstaller
// works.
class SetupUninstall : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing Setup.exe or a
        // leftover Corvane gives one clear message and not a row of timeouts.
        ASSERT_TRUE(gui::FileExists(gui::BinDir() + "\\Setup.exe")) << "no Setup.exe in " << gui::BinDir();
        ASSERT_TRUE(corvane::NoEarlierInstance()) << "an earlier Corvane still runs";
        ForgetInstallations();
        corvane::WipeSettings();
    }
    void TearDown() override {
        // Must come before the cleanup: Windows does not delete the file of a running program, so
        // C:\Corvane.exe would stay behind for the next test.
        app.Close();
        ForgetInstallations();
        corvane::WipeSettings();
    }

    // Starts the installed Corvane from its folder.
    bool StartInstalled(const std::string& folder) {
        if (!corvane::SeedPgpPath()) return false;
        gui::StartOptions options;
        // The folder is joined without a separator, so it must end in a backslash, as "C:\\" does.
        options.exe = folder + "Corvane.exe";
        return app.StartReady(options);
    }

    // Installs into the folder, starts that Corvane and installs again while it runs, answering
    // the restart question with No.
    void InstallAgainWhileCorvaneRuns(const std::string& folder) {
        {
            // The inner block destroys the first SetupRun before Corvane starts, so two Setup
            // processes do not overlap.
            SetupRun first;
            ASSERT_EQ(InstallWith(first, folder).text, "Installation is complete.");
            ASSERT_TRUE(first.Ended());
        }
        // From here on Corvane.exe is in use and cannot be overwritten, which is what makes the
        // second Setup ask for a restart.
        ASSERT_TRUE(StartInstalled(folder));
        SetupRun again;
        // The folder exists by now, so no question about creating it comes in between. Answering
        // No brings one more box, which the next line takes.
        EXPECT_EQ(InstallWith(again, folder, IDNO).text,
                  "You will have to restart Windows to complete\ninstallation. Do you want to restart Windows\nnow?");
        EXPECT_EQ(Answer(again.Proc(), IDOK).text, "Installation is complete after\nyou restart Windows.");
        ASSERT_TRUE(again.Ended());
    }
    // Uninstalls with the recorded command while Corvane runs, answering the restart question No.
    void UninstallWhileCorvaneRuns() {
        // Needs a finished installation and Corvane running in app. Without the running program no
        // restart question would come for the locked file.
        UninstallRun uninstall;
        ASSERT_TRUE(uninstall.StartConfirmed());
        EXPECT_EQ(Answer(uninstall.process, IDNO).text,
                  "You will have to restart Windows to complete\nuninstall. Do you want to restart Windows\nnow?");
        EXPECT_EQ(Answer(uninstall.process, IDOK).text, "Uninstall is complete after\nyou restart Windows.");
        ASSERT_TRUE(uninstall.process.WaitExit());
    }

    // A member of the fixture and not a local, so TearDown can close it even when the test body
    // stopped halfway.
    corvane::App app;
};

// Follows the plain case from start to end: proposed destination, files, record, traces of a
// user's run, uninstall. The drive root is the special case here, because an uninstall from
// another folder removes that folder too.
TEST_F(SetupUninstall, InstallsIntoTheDriveRootAndUninstallsLeavingTheRootAlone) {
    SetupRun setup;
    Box done = InstallWith(setup);
    EXPECT_EQ(done.text, "Installation is complete.");
    EXPECT_EQ(done.caption, "Setup");
    ASSERT_TRUE(setup.Ended());

    EXPECT_TRUE(SameBytes("C:\\Corvane.exe", gui::BinDir() + "\\Corvane.exe"));
    EXPECT_TRUE(SameBytes(WindowsFolder() + "\\brisolt.exe", gui::BinDir() + "\\brisolt.exe"));
    for (const char* name : {"corvane.cnt", "corvane.hlp", "ostrev.asc"})
        EXPECT_TRUE(gui::FileExists(std::string("C:\\") + name)) << name;
    std::string key;
    ASSERT_TRUE(gui::ReadFileText("C:\\ostrev.asc", key));
    EXPECT_NE(key.find("-----BEGIN PGP PUBLIC KEY BLOCK-----"), std::string::npos);

    // Compared as a whole, since UninstallRun::Start relies on this exact shape with a blank, a
    // dash and a quoted key.
    std::string command = WindowsFolder() + "\\brisolt.exe -\"" + kRecordKey + "\"";
    EXPECT_EQ(MachineValue(kEntryKey, "DisplayName"), "Corvane 1.42");
    EXPECT_EQ(MachineValue(kEntryKey, "UninstallString"), command);
    // The root is recorded as "C:" without its backslash, while the fileN values are full paths.
    // "#5" counts the four product files and corvane.gid, which Setup lists as file4 without
    // installing it. The four keys are numbered 0 to 3.
    struct { const char* name; std::string value; } record[] = {
        {"path", "C:"}, {"files", "#5"}, {"keys", "#4"}, {"authorpath", kMakerKey},
        {"file0", "C:\\Corvane.exe"}, {"file3", "C:\\ostrev.asc"}, {"file4", "C:\\corvane.gid"},
        {"hkey1", "HKEY_CURRENT_USER"}, {"valid1", "Corvane"}, {"key3", "Software\\Quellmark\\Corvane"},
    };
    for (const auto& r : record) EXPECT_EQ(MachineValue(kRecordKey, r.name), r.value) << r.name;

    // Corvane's own settings and start-up value, as a user's run leaves them.
    ASSERT_TRUE(gui::reg::WriteString(corvane::kSettingsKey, "PGPPath", "C:\\pgp\\"));
    ASSERT_TRUE(gui::reg::WriteString(corvane::kRunKey, corvane::kRunValue, "C:\\Corvane.exe"));
    // Stands in for the index a help viewer would leave, so the uninstaller has a recorded file to
    // delete that Setup did not write.
    gui::WriteFileText("C:\\corvane.gid", "index");

    UninstallRun uninstall;
    ASSERT_TRUE(uninstall.Start(MachineValue(kEntryKey, "UninstallString")));
    Box question = Answer(uninstall.process, IDYES, gui::kTimeoutMs);
    EXPECT_EQ(question.text, "Are you sure you want to uninstall\nthe selected application?");
    EXPECT_EQ(question.caption, "Uninstall");
    Box finished = Answer(uninstall.process, IDOK);
    EXPECT_EQ(finished.text,
              "Uninstall is complete. The uninstall program will\nbe removed the next time you restart Windows.");
    ASSERT_TRUE(uninstall.process.WaitExit());

    for (const char* name : {"Corvane.exe", "corvane.cnt", "corvane.hlp", "ostrev.asc", "corvane.gid"})
        EXPECT_FALSE(gui::FileExists(std::string("C:\\") + name)) << name;
    EXPECT_NE(::GetFileAttributesA("C:\\"), INVALID_FILE_ATTRIBUTES);
    // Nothing else lies below the maker's key, so the key itself has to go. In that case the
    // uninstaller also schedules its own deletion, which the last check of this test looks for.
    EXPECT_FALSE(MachineKeyExists(kMakerKey));
    EXPECT_FALSE(MachineKeyExists(kEntryKey));
    EXPECT_FALSE(gui::reg::KeyExists(kMakerKey));
    EXPECT_FALSE(gui::reg::ValueExists(corvane::kRunKey, corvane::kRunValue));
    EXPECT_TRUE(Contains(PendingRenames(), "brisolt.exe")) << PendingRenames();
}

// The counterpart of the drive root test: the folder is created and removed again, and a second
// product below the maker's key changes what the uninstaller may take away.
TEST_F(SetupUninstall, InstallsIntoABrowsedFolderAndKeepsTheMakerKeyOfAnotherProduct) {
    std::string root = gui::FreshDir("browsed");
    std::string expected = root + "\\Corvane\\";
    SetupRun setup;
    ASSERT_TRUE(setup.Open());
    // Button 1002 opens the folder browser. Setup adds "\Corvane\" to the folder chosen there, so
    // the test picks the root and waits for the longer path.
    gui::ClickChild(setup.Dialog(), 1002);
    HWND browser = gui::WaitForFolderBrowser(setup.Proc().Pid(), "Please select the root directory for \\Corvane");
    ASSERT_TRUE(browser);
    ASSERT_TRUE(gui::FillFolderBrowser(browser, root));
    // The field changes some time after the browser closes, so it is polled. Installing at once
    // could still use the old destination.
    ASSERT_TRUE(gui::WaitUntil([&] { return setup.Destination() == expected; })) << setup.Destination();
    setup.Install();
    Box create = Answer(setup.Proc(), IDYES);
    EXPECT_EQ(create.text, "'" + expected + "' doesn't exist.\nDo you want to create this directory?");
    EXPECT_EQ(create.caption, "Create directory");
    EXPECT_EQ(Answer(setup.Proc(), IDOK).text, "Installation is complete.");
    ASSERT_TRUE(setup.Ended());
    for (const char* name : kProductFiles) EXPECT_TRUE(gui::FileExists(expected + name)) << name;
    EXPECT_FALSE(gui::FileExists("C:\\Corvane.exe"));
    EXPECT_EQ(MachineValue(kRecordKey, "path"), root + "\\Corvane");
    EXPECT_EQ(MachineValue(kRecordKey, "file2"), expected + "corvane.hlp");

    // Another product of the maker keeps its key below the maker's.
    WriteMachineString(std::string(kMakerKey) + "\\Other\\1.0", "x", "y");
    UninstallRun uninstall;
    ASSERT_TRUE(uninstall.StartConfirmed());
    // The short message, without the sentence about the next restart: brisolt.exe stays because
    // another product remains, and the check on the pending renames below confirms it.
    EXPECT_EQ(Answer(uninstall.process, IDOK).text, "Uninstall is complete.");
    ASSERT_TRUE(uninstall.process.WaitExit());
    EXPECT_EQ(::GetFileAttributesA(expected.c_str()), INVALID_FILE_ATTRIBUTES) << "the folder is left";
    EXPECT_TRUE(MachineKeyExists(std::string(kMakerKey) + "\\Other\\1.0"));
    EXPECT_FALSE(MachineKeyExists(std::string(kMakerKey) + "\\Corvane"));
    EXPECT_FALSE(Contains(PendingRenames(), "brisolt.exe")) << PendingRenames();
}

// The typed path is resolved before it is shown or recorded: base\x\..\.\dotted becomes
// base\dotted. The folder x does not exist and is not needed for that.
TEST_F(SetupUninstall, ATypedFolderWithStepsIsRecordedAsTheUninstallerWillFindIt) {
    std::string base = gui::FreshDir("steps");
    std::string folder = base + "\\dotted\\";
    SetupRun setup;
    ASSERT_TRUE(setup.Open());
    gui::SetTextOf(gui::Child(setup.Dialog(), 1005), base + "\\x\\..\\.\\dotted");
    setup.Install();
    EXPECT_EQ(Answer(setup.Proc(), IDYES).text, "'" + folder + "' doesn't exist.\nDo you want to create this directory?");
    EXPECT_EQ(Answer(setup.Proc(), IDOK).text, "Installation is complete.");
    ASSERT_TRUE(setup.Ended());
    EXPECT_EQ(MachineValue(kRecordKey, "path"), base + "\\dotted");
    EXPECT_EQ(MachineValue(kRecordKey, "file0"), folder + "Corvane.exe");

    UninstallRun uninstall;
    ASSERT_TRUE(uninstall.StartConfirmed());
    // The first 22 characters are exactly "Uninstall is complete.", so both endings of the message
    // pass; this test is about the folder.
    EXPECT_EQ(Answer(uninstall.process, IDOK).text.substr(0, 22), "Uninstall is complete.");
    ASSERT_TRUE(uninstall.process.WaitExit());
    EXPECT_EQ(::GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "the folder is left";
}

// Uses one Setup process for all the cases, which itself shows that the dialog stays usable after
// each message.
TEST_F(SetupUninstall, FolderMessagesLeaveTheDialogOpenAndExitAsks) {
    std::string base = gui::FreshDir("folders");
    SetupRun setup;
    ASSERT_TRUE(setup.Open());
    // The order matters: the last case answers Yes, which brings up a further box with the error.
    // The loop does not take that one, so a case added after it would receive the wrong message.
    struct {
        std::string typed;
        int answer;
        std::string message;
    } cases[] = {
        {"", IDOK, "Directory name required"},
        {base + "\\new", IDNO, "'" + base + "\\new\\' doesn't exist.\nDo you want to create this directory?"},
        {base + "\\a\\b", IDYES, "'" + base + "\\a\\b\\' doesn't exist.\nDo you want to create this directory?"},
    };
    for (const auto& c : cases) {
        gui::SetTextOf(gui::Child(setup.Dialog(), 1005), c.typed);
        setup.Install();
        EXPECT_EQ(Answer(setup.Proc(), c.answer).text, c.message) << c.typed;
    }
    // One level is created at most: the missing parent makes the creation fail.
    EXPECT_EQ(Answer(setup.Proc(), IDOK).text,
              "There was an error creating " + base + "\\a\\b\\.\nThe new directory was not created.");
    EXPECT_EQ(::GetFileAttributesA((base + "\\new").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(MachineKeyExists(kRecordKey));
    // Text 1009 is expected to be empty again once Setup is back at its dialog. It is polled
    // because it may be cleared a moment after the box closes.
    EXPECT_TRUE(gui::WaitUntil([&] { return gui::TextOf(gui::Child(setup.Dialog(), 1009)).empty(); }));

    gui::ClickChild(setup.Dialog(), IDCANCEL);
    Box exit = Answer(setup.Proc(), IDYES, gui::kTimeoutMs);
    EXPECT_EQ(exit.text, "Are you sure you want\nto exit?");
    EXPECT_TRUE(setup.Ended());
}

TEST_F(SetupUninstall, TheBrowsedDrivesSpaceDecidesAndAFailedCheckStopsTheInstall) {
    // Y: is known to the system but its disk cannot be reached (no Unix folder behind it); the test
    // session maps X: to a file system that has no free space at all.
    ASSERT_TRUE(::DefineDosDeviceA(0, "Y:", "\\Device\\Nothing"));
    // Removes the drive letter however the test ends, including an early return from a failed
    // ASSERT. Y: would otherwise stay defined for the tests that follow.
    struct Undefine {
        ~Undefine() { ::DefineDosDeviceA(DDD_REMOVE_DEFINITION, "Y:", nullptr); }
    } undefine;
    ULARGE_INTEGER xFree = {};
    // Both parts are needed: xFree starts at zero, so a failed call on a missing X: would
    // otherwise look like a full drive.
    const bool fullDrive = ::GetDiskFreeSpaceExA("X:\\", &xFree, nullptr, nullptr) && xFree.QuadPart == 0;
    struct {
        const char* root;
        std::string message;
    } cases[] = {
        {"Y:\\", "Unable to verify the available disk space."},
        {"X:\\", "Insufficient disk space available on drive 'X:\\'.\nPlease choose another location."},
    };
    SetupRun setup;
    ASSERT_TRUE(setup.Open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        // Only the X: case depends on the session and may be left out; the Y: case runs in any
        // session because the test defines that drive itself.
        if (c.root[0] == 'X' && !fullDrive) {
            std::printf("no full drive X: in this session (tools/ctest-wine.sh maps one); its case is left out\n");
            continue;
        }
        gui::ClickChild(setup.Dialog(), 1002);
        HWND browser = gui::WaitForFolderBrowser(setup.Proc().Pid(), "Please select the root directory for \\Corvane");
        ASSERT_TRUE(browser);
        // The selection message carries a pointer that the browser reads in its own process, so
        // the path has to lie in Setup's memory. Four bytes hold "Y:\" with its closing zero.
        gui::RemoteBuffer path(setup.Proc().Pid(), 4);
        ASSERT_TRUE(path.Write(c.root, 4));
        // The selection is sent, not posted, so it is done before OK is posted behind it. The
        // timeout keeps a hanging browser from blocking the test for good.
        DWORD_PTR result = 0;
        ::SendMessageTimeoutA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path.Address()),
                              SMTO_NORMAL, gui::kTimeoutMs, &result);
        ::PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        std::string destination = std::string(c.root) + "Corvane\\";
        ASSERT_TRUE(gui::WaitUntil([&] { return setup.Destination() == destination; })) << setup.Destination();
        setup.Install();
        Box box = Answer(setup.Proc(), IDOK);
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, "Setup error");
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::TextOf(gui::Child(setup.Dialog(), 1009)).empty(); }));
        // The space check has to come before the first write, so a refused drive leaves no record.
        EXPECT_FALSE(MachineKeyExists(kRecordKey));
    }
}

bool IsFolder(const std::string& path) {
    // False for a missing path and for a plain file alike.
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Free space of a drive or share as the system tells it; false when it cannot be read.
bool FreeSpace(const char* root, unsigned long long& bytes) {
    ULARGE_INTEGER free = {};
    // On failure bytes keeps the caller's value. The caller below starts with 1, so an unreadable
    // drive cannot be mistaken for a full one.
    if (!::GetDiskFreeSpaceExA(root, &free, nullptr, nullptr)) return false;
    bytes = free.QuadPart;
    return true;
}

// Browses to a drive with room first and then types a full one. If Setup still checked the browsed
// drive, the install would go ahead and the expected message would not come. For a share, the root
// is the server with the share name.
TEST_F(SetupUninstall, TheTypedDestinationsDriveOrShareIsCheckedNotTheBrowsedOne) {
    struct {
        const char* typed;
        const char* root;
    } cases[] = {{"X:\\Corvane", "X:\\"}, {"\\\\localhost\\full\\Corvane", "\\\\localhost\\full\\"}};
    SetupRun setup;
    ASSERT_TRUE(setup.Open());
    // The last browsed folder is on C:, which has room.
    std::string browsed = gui::FreshDir("roomy");
    gui::ClickChild(setup.Dialog(), 1002);
    HWND browser = gui::WaitForFolderBrowser(setup.Proc().Pid(), "Please select the root directory for \\Corvane");
    ASSERT_TRUE(browser);
    ASSERT_TRUE(gui::FillFolderBrowser(browser, browsed));
    ASSERT_TRUE(gui::WaitUntil([&] { return setup.Destination() == browsed + "\\Corvane\\"; })) << setup.Destination();
    int checked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        unsigned long long free = 1;
        // The case needs a place with exactly zero bytes free. One that is missing or has room
        // cannot bring up the message, so it is passed over.
        if (!FreeSpace(c.root, free) || free != 0) {
            std::printf("no full %s in this session (tools/ctest-wine.sh maps one); its case is left out\n", c.root);
            continue;
        }
        ++checked;
        gui::SetTextOf(gui::Child(setup.Dialog(), 1005), c.typed);
        setup.Install();
        Box box = Answer(setup.Proc(), IDOK);
        EXPECT_EQ(box.text, std::string("Insufficient disk space available on drive '") + c.root +
                                "'.\nPlease choose another location.");
        EXPECT_EQ(box.caption, "Setup error");
    }
    // With neither place available the loop would check nothing and the test would pass without
    // proof, so it fails instead.
    EXPECT_GT(checked, 0) << "neither X: nor \\\\localhost\\full is full";
    EXPECT_FALSE(MachineKeyExists(kRecordKey));
}

TEST_F(SetupUninstall, InstallsOnANetworkShareTypedWithATrailingBlankAndUninstallsIt) {
    // tools/ctest-wine.sh makes \\localhost\share the folder C:\share.
    const std::string share = "\\\\localhost\\share", local = "C:\\share\\Corvane\\";
    if (!IsFolder("C:\\share") || ::GetFileAttributesA((share + "\\").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no share \\\\localhost\\share in this session (tools/ctest-wine.sh maps one)";
    // This folder has a fixed name and may survive an earlier run. It must be missing, or the
    // question about creating it would not appear.
    gui::RemoveTree(local);
    SetupRun setup;
    ASSERT_TRUE(setup.Open());
    // The blank at the end has to vanish from the question, the record and the folder alike. A
    // blank kept in the record would give the uninstaller a different path from the one on disk.
    gui::SetTextOf(gui::Child(setup.Dialog(), 1005), share + "\\Corvane ");
    setup.Install();
    EXPECT_EQ(Answer(setup.Proc(), IDYES).text,
              "'" + share + "\\Corvane\\' doesn't exist.\nDo you want to create this directory?");
    EXPECT_EQ(Answer(setup.Proc(), IDOK).text, "Installation is complete.");
    ASSERT_TRUE(setup.Ended());
    for (const char* name : kProductFiles) EXPECT_TRUE(gui::FileExists(local + name)) << name;
    EXPECT_EQ(MachineValue(kRecordKey, "path"), share + "\\Corvane");
    EXPECT_EQ(MachineValue(kRecordKey, "file0"), share + "\\Corvane\\Corvane.exe");

    ASSERT_NO_FATAL_FAILURE(UninstallToTheEnd());
    for (const char* name : kProductFiles) EXPECT_FALSE(gui::FileExists(local + name)) << name;
    EXPECT_FALSE(IsFolder(local)) << "the folder is left";
    EXPECT_FALSE(MachineKeyExists(kMakerKey));
}

TEST_F(SetupUninstall, ADestinationThatCannotBeRecordedIsRefusedBeforeAnythingIsWritten) {
    const std::string base = gui::FreshDir("unusable");
    // Gives a path of 251 characters whatever the length of base: with 30 in base, one backslash
    // and 220 times x. Adding "\Corvane.exe" makes 263, past MAX_PATH (260). base must stay
    // shorter than 250, as the subtraction is unsigned.
    const std::string longFolder = base + "\\" + std::string(250 - base.size(), 'x');
    SetupRun setup;
    ASSERT_TRUE(setup.Open());
    // The star is not allowed in a Windows file name and the second path is too long. Both are
    // refused with the text as typed, without the backslash Setup adds to a usable folder.
    for (const std::string& typed : {base + "\\a*b", longFolder}) {
        gui::SetTextOf(gui::Child(setup.Dialog(), 1005), typed);
        setup.Install();
        Box box = Answer(setup.Proc(), IDOK);
        EXPECT_EQ(box.text, "'" + typed + "' cannot be used as the destination.\nPlease choose another location.");
        EXPECT_EQ(box.caption, "Setup error");
    }
    EXPECT_FALSE(IsFolder(longFolder));
    EXPECT_FALSE(MachineKeyExists(kRecordKey));
}

// Installs once and then spoils one count at a time. The uninstaller has to stop before its first
// deletion, so the same installation serves both cases.
TEST_F(SetupUninstall, ARecordListingAbsurdCountsIsRefusedAndNothingIsRemoved) {
    SetupRun setup;
    ASSERT_EQ(InstallWith(setup).text, "Installation is complete.");
    ASSERT_TRUE(setup.Ended());
    struct {
        const char* value;
        std::string message;
    } cases[] = {
        {"files", "The uninstall information is damaged: it lists 4294967295 files and 4 registry entries.\n"
                  "Nothing was removed."},
        {"keys", "The uninstall information is damaged: it lists 5 files and 4294967295 registry entries.\n"
                 "Nothing was removed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        HKEY record = nullptr;
        ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, KEY_SET_VALUE, &record), ERROR_SUCCESS);
        // 0xFFFFFFFF is the 4294967295 in the messages. The usual counts, 5 files and 4 keys, are
        // put back at the end of the round, because the next message expects the other count to be
        // intact.
        DWORD absurd = 0xFFFFFFFF, usual = std::string(c.value) == "files" ? 5 : 4;
        ::RegSetValueExA(record, c.value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&absurd), sizeof absurd);
        ::RegCloseKey(record);
        UninstallRun uninstall;
        ASSERT_TRUE(uninstall.StartConfirmed());
        Box box = Answer(uninstall.process, IDOK, gui::kTimeoutMs);
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, "Uninstall");
        EXPECT_TRUE(uninstall.process.WaitExit());
        EXPECT_TRUE(gui::FileExists("C:\\Corvane.exe"));
        EXPECT_TRUE(MachineKeyExists(kRecordKey));
        // Nothing may be scheduled for the next start either; otherwise the refusal would merely
        // delay the removal.
        EXPECT_EQ(PendingRenames(), "<missing>");
        ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, KEY_SET_VALUE, &record), ERROR_SUCCESS);
        ::RegSetValueExA(record, c.value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&usual), sizeof usual);
        ::RegCloseKey(record);
    }
}

// One file fails and the rest of the work continues: the other files, the uninstaller, the record
// and the installed-programs entry are all written, and the record still lists the file that
// failed.
TEST_F(SetupUninstall, AFileThatCannotBeWrittenIsReportedAtTheEndAndTheOthersAreWritten) {
    std::string folder = gui::FreshDir("unwritable") + "\\";
    ASSERT_TRUE(::CreateDirectoryA((folder + "ostrev.asc").c_str(), nullptr));   // a folder in the file's place
    SetupRun setup;
    Box done = InstallWith(setup, folder);
    EXPECT_EQ(done.text, "Errors have occurred during installation.\nPlease try again.");
    EXPECT_EQ(done.caption, "Setup");
    ASSERT_TRUE(setup.Ended());
    for (const char* name : {"Corvane.exe", "corvane.cnt", "corvane.hlp"})
        EXPECT_TRUE(gui::FileExists(folder + name)) << name;
    EXPECT_TRUE(gui::FileExists(WindowsFolder() + "\\brisolt.exe"));
    EXPECT_EQ(MachineValue(kRecordKey, "file3"), folder + "ostrev.asc");
    EXPECT_EQ(MachineValue(kEntryKey, "DisplayName"), "Corvane 1.42");
}

// Two halves, replacing and deleting, with Corvane running through both. The new program waits as
// Corvane.ex~ next to the old one until the restart.
TEST_F(SetupUninstall, FilesInUseAreReplacedAndDeletedAtTheNextStart) {
    std::string folder = gui::FreshDir("inuse") + "\\";
    ASSERT_NO_FATAL_FAILURE(InstallAgainWhileCorvaneRuns(folder));
    EXPECT_TRUE(SameBytes(folder + "Corvane.ex~", gui::BinDir() + "\\Corvane.exe"));
    std::string renames = PendingRenames();
    // The bar right after "Corvane.ex~" is the end of that string in the list, so the waiting file
    // is an entry of its own.
    EXPECT_TRUE(Contains(renames, "Corvane.ex~|") && Contains(renames, "Corvane.exe")) << renames;

    // Clears what the first half left. Its list already names Corvane.exe, so without this step
    // the last check would pass even if the uninstaller had scheduled nothing for it.
    DeleteMachineValue(kSessionManager, "PendingFileRenameOperations");
    ::DeleteFileA((folder + "Corvane.ex~").c_str());
    ASSERT_NO_FATAL_FAILURE(UninstallWhileCorvaneRuns());
    // The running program stays until the restart, while the help file, which nobody holds open,
    // is deleted at once.
    EXPECT_TRUE(gui::FileExists(folder + "Corvane.exe"));
    EXPECT_FALSE(gui::FileExists(folder + "corvane.hlp"));
    renames = PendingRenames();
    EXPECT_TRUE(Contains(renames, "Corvane.exe") && Contains(renames, "brisolt.exe")) << renames;
}

// The short lower-case form of an existing path, as WININIT.INI gets it.
std::string ShortLower(const std::string& path) {
    char buffer[MAX_PATH] = {};
    DWORD n = ::GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    // The call gives 0 for a path that does not exist and a needed size of at least MAX_PATH when
    // the buffer is too small; in both cases the long path is used in lower case. Call it while
    // the file still exists, or the result may differ from the short name in WININIT.INI.
    return Lower(n > 0 && n < MAX_PATH ? std::string(buffer, n) : path);
}

// Windows 95 has no move-on-reboot: Setup writes the replacement, Brisolt each deletion into the
// "[rename]" section of WININIT.INI, with short lower-case paths.
// Setup and Brisolt see Windows 95 (Wine's version for them) while this lives.
struct Windows95 {
    Windows95() {
        // Wine looks up a version under the program's own name when that program starts, so this
        // object must exist before Setup or the uninstaller is launched. Corvane.exe is not in the
        // list and keeps the normal version.
        for (const char* exe : kPrograms) gui::reg::WriteString(Key(exe), "Version", "win98");
    }
    ~Windows95() {
        for (const char* exe : kPrograms) gui::reg::DeleteTree(Key(exe));
    }
    static std::string Key(const char* exe) { return std::string("Software\\Wine\\AppDefaults\\") + exe; }
    // A default member initializer, so the names are in place before the constructor's body loops
    // over them.
    const char* kPrograms[2] = {"Setup.exe", "brisolt.exe"};
};

// The same two halves as in the test with files in use, but with WININIT.INI as the target; the
// registry list has to stay untouched in both.
TEST_F(SetupUninstall, OnWindows95FilesInUseGoIntoWininit) {
    Windows95 windows95;
    std::string folder = gui::FreshDir("inuse95") + "\\";
    ASSERT_NO_FATAL_FAILURE(InstallAgainWhileCorvaneRuns(folder));
    const std::string wininit = WindowsFolder() + "\\wininit.ini";
    // Taken while Corvane.exe exists, since a short name can only be asked for an existing file.
    // It is used again for the deletion line further down.
    const std::string program = ShortLower(folder + "Corvane.exe");
    std::string text;
    ASSERT_TRUE(gui::ReadFileText(wininit, text));
    // The whole file is compared. A line reads target=source, so the old program's name comes
    // first and the waiting Corvane.ex~ second.
    EXPECT_EQ(text, "[rename]\r\n" + program + "=" + ShortLower(folder + "Corvane.ex~") + "\r\n");
    EXPECT_EQ(PendingRenames(), "<missing>");

    ::DeleteFileA(wininit.c_str());
    ASSERT_NO_FATAL_FAILURE(UninstallWhileCorvaneRuns());
    ASSERT_TRUE(gui::ReadFileText(wininit, text));
    // NUL as the target means deletion. The program comes before the uninstaller, and the last
    // line has no line end, unlike the line Setup wrote above.
    EXPECT_EQ(text, "[rename]\r\nNUL=" + program + "\r\nNUL=" + ShortLower(WindowsFolder() + "\\brisolt.exe"));
    EXPECT_EQ(PendingRenames(), "<missing>");
}

// Installs under the normal version, so that only the uninstaller runs as on Windows 95 and the
// file it edits is exactly the one prepared here.
TEST_F(SetupUninstall, OnWindows95TheDeleteLineGoesIntoTheRealRenameSection) {
    SetupRun setup;
    ASSERT_EQ(InstallWith(setup).text, "Installation is complete.");
    ASSERT_TRUE(setup.Ended());
    Windows95 windows95;
    // A commented header first, then the real section, which is not the last one.
    const std::string wininit = WindowsFolder() + "\\wininit.ini";
    // Two traps for a plain text search: a header that is commented out, and a section after the
    // real one. The new line belongs behind c:\old.exe and before the blank line that separates
    // [boot].
    const std::string before = "; [rename]\r\n[rename]\r\nc:\\old.exe=c:\\old.ex~\r\n\r\n[boot]\r\nshell=x.exe\r\n";
    ASSERT_TRUE(gui::WriteFileText(wininit, before));
    ASSERT_NO_FATAL_FAILURE(UninstallToTheEnd());
    std::string text;
    ASSERT_TRUE(gui::ReadFileText(wininit, text));
    EXPECT_EQ(text, "; [rename]\r\n[rename]\r\nc:\\old.exe=c:\\old.ex~\r\nNUL=" +
                        ShortLower(WindowsFolder() + "\\brisolt.exe") + "\r\n\r\n[boot]\r\nshell=x.exe\r\n");
}

// A folder in WININIT.INI's place while this lives: nothing can be scheduled there.
struct WininitBlocked {
    // Creating the folder fails when a file of that name exists, and made then stays false. The
    // tests assert it, as without the block they would prove nothing.
    WininitBlocked() : path(WindowsFolder() + "\\WININIT.INI") { made = ::CreateDirectoryA(path.c_str(), nullptr) != 0; }
    // Has to be undone here, because ForgetInstallations uses DeleteFileA, which does not remove
    // folders.
    ~WininitBlocked() { ::RemoveDirectoryA(path.c_str()); }
    std::string path;
    bool made = false;
};

TEST_F(SetupUninstall, OnWindows95AReplacementThatCannotBeScheduledEndsWithTheErrorMessage) {
    std::string folder = gui::FreshDir("unscheduled") + "\\";
    {
        SetupRun first;
        ASSERT_EQ(InstallWith(first, folder).text, "Installation is complete.");
        ASSERT_TRUE(first.Ended());
    }
    ASSERT_TRUE(StartInstalled(folder));
    // Set up after the first install and the start of Corvane, so only the second Setup meets the
    // old version and the blocked file.
    Windows95 windows95;
    WininitBlocked blocked;
    ASSERT_TRUE(blocked.made);
    SetupRun again;
    // The error text comes straight away in place of the restart question: there is no point in
    // restarting when the replacement is not scheduled.
    Box done = InstallWith(again, folder);
    EXPECT_EQ(done.text, "Errors have occurred during installation.\nPlease try again.");
    EXPECT_EQ(done.caption, "Setup");
    ASSERT_TRUE(again.Ended());
    // The new program was still written beside the old one; only the scheduling failed.
    EXPECT_TRUE(SameBytes(folder + "Corvane.ex~", gui::BinDir() + "\\Corvane.exe"));
}

TEST_F(SetupUninstall, OnWindows95AWininitThatCannotBeWrittenEndsWithTheErrorMessage) {
    SetupRun setup;
    ASSERT_EQ(InstallWith(setup).text, "Installation is complete.");
    ASSERT_TRUE(setup.Ended());
    Windows95 windows95;
    // Brisolt cannot schedule its own deletion.
    WininitBlocked blocked;
    ASSERT_TRUE(blocked.made);
    UninstallRun uninstall;
    ASSERT_TRUE(uninstall.StartConfirmed());
    Box done = Answer(uninstall.process, IDOK);
    EXPECT_EQ(done.text, "Errors have occurred during\nuninstall. Please try again.");
    EXPECT_EQ(done.caption, "Uninstall");
    ASSERT_TRUE(uninstall.process.WaitExit());
    // The product itself is removed as usual. The failure concerns just the uninstaller's own
    // file, yet the closing message has to report it.
    EXPECT_FALSE(gui::FileExists("C:\\Corvane.exe"));
    EXPECT_FALSE(MachineKeyExists(kMakerKey));
}

TEST_F(SetupUninstall, SetupAnsweredNoInstallsNothing) {
    // Uses the process directly, because SetupRun::Open answers the first question with Yes.
    gui::Process setup;
    gui::StartOptions options;
    options.exe = gui::BinDir() + "\\Setup.exe";
    ASSERT_TRUE(setup.Start(options));
    EXPECT_EQ(Answer(setup, IDNO, gui::kTimeoutMs).text,
              "This will install Corvane 1.42 to your system.\nDo you want to continue?");
    EXPECT_TRUE(setup.WaitExit(gui::kTimeoutMs));
    EXPECT_FALSE(gui::FileExists("C:\\Corvane.exe"));
    EXPECT_FALSE(MachineKeyExists(kRecordKey));
}

// The question comes first in each case, even without arguments, and the complaint about them
// follows after Yes. The installation must survive all of them, so one install is enough.
TEST_F(SetupUninstall, UninstallWithoutConsentOrRecordRemovesNothing) {
    SetupRun setup;
    ASSERT_EQ(InstallWith(setup).text, "Installation is complete.");
    ASSERT_TRUE(setup.Ended());
    std::string command = MachineValue(kEntryKey, "UninstallString");
    struct {
        std::string arguments;
        // The first row passes the real key, so nothing but the answer No protects the product
        // there. Cutting at the blank, dash and quote gives the same arguments as
        // UninstallRun::Start.
        int answer;
        std::string message;   // after the question; "" = none
    } cases[] = {
        {command.substr(command.find(" -\"") + 1), IDNO, ""},
        {"", IDYES, "Parameters required."},
        {"-\"Software\\Quellmark\\Nothing\\Here\"", IDYES, "No uninstall information available.\nInvalid parameters."},
        {"-\"\"", IDYES, "No uninstall information available.\nInvalid parameters."},
    };
    for (const auto& c : cases) {
        gui::Process brisolt;
        gui::StartOptions options;
        options.exe = WindowsFolder() + "\\brisolt.exe";
        options.arguments = c.arguments;
        ASSERT_TRUE(brisolt.Start(options));
        EXPECT_EQ(Answer(brisolt, c.answer, gui::kTimeoutMs).text,
                  "Are you sure you want to uninstall\nthe selected application?");
        if (!c.message.empty()) {
            EXPECT_EQ(Answer(brisolt, IDOK, gui::kTimeoutMs).text, c.message) << c.arguments;
        }
        EXPECT_TRUE(brisolt.WaitExit()) << c.arguments;
        // An uninstaller that has not ended is stopped here, so that it cannot disturb the next
        // case.
        if (brisolt.Running()) brisolt.Kill();
    }
    EXPECT_TRUE(gui::FileExists("C:\\Corvane.exe"));
    EXPECT_TRUE(MachineKeyExists(kRecordKey));
    EXPECT_EQ(PendingRenames(), "<missing>");
}

// The record is only text in the registry and may have been edited. Whatever it names outside the
// product has to be refused and listed, while the genuine entries are still carried out.
TEST_F(SetupUninstall, ARecordNamingOtherFilesAndKeysRemovesOnlyTheProducts) {
    std::string folder = gui::FreshDir("edited") + "\\";
    SetupRun setup;
    ASSERT_EQ(InstallWith(setup, folder).text, "Installation is complete.");
    ASSERT_TRUE(setup.Ended());
    // Files of others, a way out of the folder, the Windows folder and registry keys of others.
    std::string other = gui::FreshDir("other") + "\\keep.txt";
    ASSERT_TRUE(gui::WriteFileText(other, "keep"));
    ASSERT_TRUE(gui::WriteFileText(folder + "notes.txt", "keep"));
    WriteMachineString(kRecordKey, "file1", other);
    // Resolves to the product's own corvane.hlp, but by a path with a step upwards. Such a path is
    // not followed either, and the file is expected to remain.
    WriteMachineString(kRecordKey, "file2", folder + "..\\edited\\corvane.hlp");
    WriteMachineString(kRecordKey, "file3", folder + "notes.txt");
    WriteMachineString("Software\\Keep", "x", "y");
    WriteMachineString(kRecordKey, "hkey2", "HKEY_LOCAL_MACHINE");
    WriteMachineString(kRecordKey, "key2", "Software\\Keep");
    // Another product of the maker, another program's start-up value and its installed-programs entry.
    const std::string otherProduct = std::string(kMakerKey) + "\\Other", otherEntry = kInstalledPrograms + "Keep 1.0";
    ASSERT_TRUE(gui::reg::WriteString(otherProduct, "x", "y"));
    ASSERT_TRUE(gui::reg::WriteString(corvane::kRunKey, "Keep", "C:\\keep.exe"));
    WriteMachineString(otherEntry, "UninstallString", "C:\\keep\\uninst.exe");
    WriteMachineString(kRecordKey, "key0", otherProduct);
    // Entry 1 stands for the start-up value, so changing its name points the uninstaller at
    // another program's value under the Run key.
    WriteMachineString(kRecordKey, "valid1", "Keep");
    // The record's own key goes last, so the entry before it is read.
    WriteMachineString(kRecordKey, "key3", otherEntry);
    // Slot 3 now holds a foreign entry, so the record's own key moves to a new slot 4. The count
    // has to rise from 4 to 5 below, or this slot would not be read.
    WriteMachineString(kRecordKey, "hkey4", "HKEY_LOCAL_MACHINE");
    WriteMachineString(kRecordKey, "key4", "Software\\Quellmark\\Corvane");
    WriteMachineString(kRecordKey, "valid4", "");
    HKEY record = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, KEY_SET_VALUE, &record), ERROR_SUCCESS);
    DWORD keys = 5;
    ::RegSetValueExA(record, "keys", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&keys), sizeof keys);
    ::RegCloseKey(record);

    UninstallRun uninstall;
    ASSERT_TRUE(uninstall.StartConfirmed());
    // The first box lists what was refused; the closing message comes after it and is answered
    // further down.
    Box refused = Answer(uninstall.process, IDOK);
    EXPECT_EQ(refused.caption, "Uninstall");
    for (const std::string& named : {other, folder + "notes.txt", std::string("HKEY_LOCAL_MACHINE\\Software\\Keep"),
                                     "HKEY_CURRENT_USER\\" + otherProduct, std::string("Run (Keep)"),
                                     "HKEY_LOCAL_MACHINE\\" + otherEntry})
        EXPECT_NE(refused.text.find(named), std::string::npos) << named << " not in: " << refused.text;
    Answer(uninstall.process, IDOK);
    ASSERT_TRUE(uninstall.process.WaitExit());

    EXPECT_TRUE(gui::FileExists(other));
    EXPECT_TRUE(gui::FileExists(folder + "notes.txt"));
    EXPECT_TRUE(gui::FileExists(folder + "corvane.hlp"));
    // Shows that the refusals did not stop the uninstall: file0 was left unedited and is deleted.
    EXPECT_FALSE(gui::FileExists(folder + "Corvane.exe"));
    EXPECT_TRUE(MachineKeyExists("Software\\Keep"));
    EXPECT_TRUE(gui::reg::KeyExists(otherProduct));
    EXPECT_TRUE(gui::reg::ValueExists(corvane::kRunKey, "Keep"));
    EXPECT_EQ(MachineValue(otherEntry, "UninstallString"), "C:\\keep\\uninst.exe");
    // ForgetInstallations does not cover the "Keep" value, key and entry, so the test takes them
    // away itself.
    gui::reg::DeleteValue(corvane::kRunKey, "Keep");
    DeleteMachineTree(otherEntry);
    DeleteMachineTree("Software\\Keep");
    DeleteMachineTree(kEntryKey);
}

// Opens the help in two ways, by F1 and by the system menu, and closes the viewer in between so
// that the second search cannot find the first window.
TEST_F(SetupUninstall, HelpOpensFromTheInstalledCorvane) {
    SetupRun setup;
    ASSERT_EQ(InstallWith(setup).text, "Installation is complete.");
    ASSERT_TRUE(setup.Ended());
    ASSERT_TRUE(StartInstalled("C:\\"));

    auto helpWindow = [&] {
        HWND found = nullptr;
        gui::WaitUntil(
            [&] {
                for (HWND w : gui::FindWindows({}))
                    if (gui::PidOf(w) != app.Pid() && ::IsWindowVisible(w) &&
                        gui::TextOf(w).find("Corvane Help") != std::string::npos)
                        return (found = w) != nullptr;
                return false;
            },
            30000);
        return found;
    };
    auto closeViewer = [](HWND viewer) {
        DWORD pid = gui::PidOf(viewer);
        // The handle is opened before the window is asked to close. Afterwards the process might
        // already be gone and its number could belong to another one.
        HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        ::PostMessageA(viewer, WM_CLOSE, 0, 0);
        // A viewer that ignores the request is ended by force, or it would stay open and satisfy
        // the next search.
        if (process && ::WaitForSingleObject(process, gui::kTimeoutMs) != WAIT_OBJECT_0) ::TerminateProcess(process, 1);
        if (process) ::CloseHandle(process);
    };

    // The key press goes to whichever window is in front, so Corvane has to be brought there
    // first.
    ASSERT_TRUE(gui::BringToFront(app.Main()));
    ASSERT_TRUE(gui::PressKey(0, VK_F1));
    HWND viewer = helpWindow();
    ASSERT_TRUE(viewer) << "no help viewer after F1";
    closeViewer(viewer);

    ::PostMessageA(app.Main(), WM_SYSCOMMAND, 121, 0);   // the system menu's "Help..."
    viewer = helpWindow();
    ASSERT_TRUE(viewer) << "no help viewer after Help...";
    closeViewer(viewer);
}

}  // namespace
