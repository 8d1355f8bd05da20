// Corvane-specific helpers: its names, its stored settings and a started Corvane.exe.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/modern_ring_names.h"
#include "driver/gui_driver.h"
#include "sample_rings.h"

namespace corvane {

// Prepares what a test needs (settings, a PGP folder, key rings) and starts, finds and closes
// Corvane.exe. App::Start waits until no instance is left, unless told to run alongside one, then
// starts the process and writes a record file whose name holds both process IDs. App::Close
// deletes the record once the process has ended. From leftover records the next test's
// NoEarlierInstance ends Corvanes whose test process is gone, and a watchdog thread ends this
// process's own shortly before the time limit.
const char kMainTitle[] = "Corvane 1.42";
const char kDialogClass[] = "#32770";
const char kSettingsKey[] = "Software\\Quellmark\\Corvane\\corvane.exe";
const char kCompanyKey[] = "Software\\Quellmark";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunValue[] = "Corvane";
const char kMutexName[] = "Corvane.{7B2C5E90-3F14-12c7-B6D9-E2A05C1F8B37}";
const char kPgpPrompt[] = "Please select the location of PGP: the folder that holds pgp.exe.";

// CopyArmoredFiles, RestoreFileName, SaveSettingsOnExit, PrimaryUserIdsOnly, UseKeyIds,
// ShortFileNames and WrapSigned are on by default.
const DWORD kDefaultBoolean = Bit(4) | Bit(14) | Bit(19) | Bit(22) | Bit(24) | Bit(25) | Bit(29);

// Deletes the whole company key, not just kSettingsKey, so settings have to be seeded after this
// call.
void WipeSettings() {
    gui::reg::DeleteTree(kCompanyKey);
    gui::reg::DeleteValue(kRunKey, kRunValue);
    // The open-file dialog starts in the folder last chosen in it, before the current directory.
    gui::reg::DeleteTree("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\LastVisitedMRU");
}

std::string PgpFolder() {
    std::string folder = gui::ShortDir("pgp");
    std::string target = folder + "\\pgp.exe";
    std::string stub = gui::ToWinPath(gui::Env("CORVANE_PGPSTUB"));
    if (stub.empty() || !gui::FileExists(stub)) {
        // Until the stand-in exists any small program will do: start-up only checks that it is there.
        char self[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, self, sizeof self);
        stub = self;
    }
    ::CopyFileA(stub.c_str(), target.c_str(), FALSE);
    // Start-up makes PGP's configuration name Corvane's key rings, so there must be one.
    std::string config = folder + "\\config.txt";
    // An existing file is kept, together with whatever start-up has changed in it.
    if (!gui::FileExists(config)) gui::WriteFileText(config, "# PGP configuration of the end-to-end tests\r\n");
    return folder + "\\";
}

bool StandInBuilt() {
    std::string stub = gui::ToWinPath(gui::Env("CORVANE_PGPSTUB"));
    return !stub.empty() && gui::FileExists(stub);
}

std::string SampleRings() {
    std::string rings = gui::ShortDir("sample-rings");
    sample_rings::WriteSampleFiles(rings + "\\");
    return rings;
}

std::string PgpFolderWithRings(const std::string& rings) {
    std::string folder = PgpFolder();
    for (const char* ring : {"pubring.pgp", "secring.pgp"}) {
        ::CopyFileA((rings + "\\" + ring).c_str(), (folder + ring).c_str(), FALSE);
        // Today's ring pair beside them only where a test writes one.
        ::DeleteFileA(ModernRingPath(folder + ring).c_str());
    }
    return folder;
}

// Returns an empty string on success, otherwise the reason the test cannot run. The order matters:
// an earlier Corvane has to be gone before the settings are wiped, and the wipe has to come before
// the seeding.
std::string PrepareStandInRun(const std::string& workName, std::string& pgp, std::string& work) {
    if (!StandInBuilt()) return "the PGP stand-in is not built";
    std::string rings = SampleRings();
    if (!NoEarlierInstance()) return "an earlier Corvane still runs";
    WipeSettings();
    pgp = PgpFolderWithRings(rings);
    ::DeleteFileA((pgp + "pgpstub.log").c_str());
    work = gui::FreshDir(workName);
    SeedPgpPath(pgp);
    gui::reg::WriteString(kSettingsKey, "DefaultFolder", work);
    gui::reg::WriteString(kSettingsKey, "DefaultUserID", "0x40B7B329");
    gui::reg::WriteDword(kSettingsKey, "PGPTimeOut", 20000);
    return std::string();
}

HWND WaitForRecipientList(DWORD pid, HWND& list) {
    gui::WindowQuery query;
    query.pid = pid;
    query.title = "Recipient";
    HWND dialog = gui::WaitForWindow(query);
    list = dialog ? gui::Child(dialog, 1090) : nullptr;
    // An empty list counts as failure, as the dialog can appear before its keys do. list may then
    // still be set, so callers must test the returned dialog.
    if (!list || !gui::WaitUntil([&] { return gui::ListViewCount(list) > 0; })) return nullptr;
    return dialog;
}

std::string ReadAndCloseResults(DWORD pid, const std::string& title) {
    gui::WindowQuery query;
    query.pid = pid;
    query.title = title;
    HWND results = gui::WaitForWindow(query);
    if (!results) return "<no results window>";
    std::string text = gui::TextOf(gui::Child(results, 1064));
    gui::ClickChild(results, IDOK);
    gui::WaitForNoWindow(query);
    return text;
}

bool SeedPgpPath(const std::string& folder) { return gui::reg::WriteString(kSettingsKey, "PGPPath", folder); }

bool SeedBoolean(DWORD value) { return gui::reg::WriteDword(kSettingsKey, "Boolean", value); }

namespace {

// Each started Corvane is recorded (test process ID, Corvane's process ID) until it has ended, so
// that one left by a test that was killed (a time-out) is ended by its ID before the next starts.
const char kRecordPrefix[] = "\\corvane-run-";

// Test process 1200 with Corvane 3400 gives "corvane-run-1200-3400" in the temporary folder; the
// prefix brings its own path separator.
std::string RunRecord(DWORD tester, DWORD pid) {
    return gui::TestTmpDir() + kRecordPrefix + std::to_string(tester) + "-" + std::to_string(pid);
}

std::string RunRecord(DWORD pid) { return RunRecord(::GetCurrentProcessId(), pid); }

bool ProcessAlive(DWORD pid) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return false;
    // A process that has ended can still be opened while someone holds a handle to it, so opening
    // it proves nothing; only a wait that times out shows that it is running.
    bool alive = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return alive;
}

// Ends the recorded Corvanes of test processes that are gone (own: of this one); a process ID
// now used by another program is left alone.
void EndRecorded(bool own) {
    WIN32_FIND_DATAA found;
    std::string pattern = gui::TestTmpDir() + kRecordPrefix + "*";
    HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    // The names are collected first, so that no record is deleted while the search is still open.
    std::vector<std::string> records;
    do records.push_back(found.cFileName);
    while (::FindNextFileA(search, &found));
    ::FindClose(search);
    for (const std::string& name : records) {
        unsigned long tester = 0, pid = 0;
        // The found name lacks the prefix's leading backslash, hence the - 1: 12 characters are
        // skipped and "1200-3400" is left to parse.
        if (std::sscanf(name.c_str() + std::strlen(kRecordPrefix) - 1, "%lu-%lu", &tester, &pid) != 2) continue;
        bool mine = tester == ::GetCurrentProcessId();
        // With own set, only this process's records pass. Otherwise only those of other test
        // processes that have ended do, so a test running at the same time keeps its Corvane.
        if (mine != own || (!mine && ProcessAlive(tester))) continue;
        HANDLE process = ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
        if (process) {
            char image[MAX_PATH] = {};
            DWORD size = sizeof image;
            // If the path cannot be read it stays empty, matches nothing below, and the process is
            // not ended.
            std::string path = ::QueryFullProcessImageNameA(process, 0, image, &size) ? image : "";
            const std::string exe = "\\corvane.exe";
            std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (path.size() >= exe.size() && path.compare(path.size() - exe.size(), exe.size(), exe) == 0 &&
                ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
                std::printf("ending Corvane %lu, left running by test process %lu\n", pid, tester);
                std::fflush(stdout);
                ::TerminateProcess(process, 9);
                ::WaitForSingleObject(process, gui::kTimeoutMs);
            }
            ::CloseHandle(process);
        }
        ::DeleteFileA((gui::TestTmpDir() + "\\" + name).c_str());
    }
}

// CTest runs each test in a test process of its own and kills it after 120 s (cmake/windows.cmake);
// shortly before, the process ends its own Corvanes, so that none outlives the test whatever it
// waits for.
constexpr DWORD kEndOwnAfterMs = 110000;
const DWORD kProcessStart = ::GetTickCount();

DWORD WINAPI Watchdog(void*) {
    // Unsigned subtraction gives the right span even when the tick count wraps past zero.
    DWORD spent = ::GetTickCount() - kProcessStart;
    if (spent < kEndOwnAfterMs) ::Sleep(kEndOwnAfterMs - spent);
    EndRecorded(true);
    return 0;
}

void StartWatchdog() {
    static bool started = false;
    if (started) return;
    started = true;
    // Closing the handle does not stop the thread, which sleeps on until its time comes or the
    // process exits.
    if (HANDLE thread = ::CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr)) ::CloseHandle(thread);
}

}  // namespace

// Only the file's name is read back, never its content.
void RecordRun(DWORD tester, DWORD pid) { gui::WriteFileText(RunRecord(tester, pid), "recorded\r\n"); }

bool NoEarlierInstance() {
    // Leftovers are ended first, since one that nobody closes would hold the mutex for the whole
    // wait.
    EndRecorded(false);
    return gui::WaitUntil([] { return !InstanceRunning(); });
}

bool InstanceRunning() {
    // The name can be opened only while some process holds the mutex. The handle is closed at
    // once, because keeping it would make the name outlive Corvane.
    HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, kMutexName);
    if (!mutex) return false;
    ::CloseHandle(mutex);
    return true;
}

int TrayIconCount() {
    gui::WindowQuery query;
    // These are Wine's own window classes, so icons are counted only where Wine draws the tray
    // itself.
    query.className = "__winex11_standalone_tray";
    int count = 0;
    for (HWND tray : gui::FindWindows(query))
        for (HWND icon : gui::Children(tray))
            if (gui::ClassOf(icon) == "__winex11_tray_icon" && ::IsWindowVisible(icon)) ++count;
    return count;
}

App::~App() { Close(); }

bool App::Start(gui::StartOptions options, bool alongside) {
    if (options.exe.empty()) options.exe = gui::BinDir() + "\\Corvane.exe";
    if (options.currentDir.empty()) options.currentDir = gui::BinDir();
    if (!options.setEnv.count("PGPPATH")) options.unsetEnv.push_back("PGPPATH");
    // An earlier Corvane may still be on its way out.
    if (!alongside && !NoEarlierInstance()) return false;
    m_main = nullptr;
    // The pointer an earlier test left over the screen's middle, where Corvane's window opens,
    // would show a toolbar tip or open a sub-menu of its own: park it in the corner.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    StartWatchdog();
    if (!m_process.Start(options)) return false;
    RecordRun(::GetCurrentProcessId(), m_process.Pid());
    return true;
}

HWND App::WaitMainWindow(DWORD timeoutMs) {
    gui::WindowQuery query;
    query.pid = m_process.Pid();
    query.title = kMainTitle;
    query.className = kDialogClass;
    m_main = gui::WaitForWindow(query, timeoutMs);
    return m_main;
}

bool App::WaitVisible(DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    if (!m_main && !WaitMainWindow(timeoutMs)) return false;
    DWORD spent = ::GetTickCount() - start;
    HWND main = m_main;
    // Both waits share one limit: if finding the window took 1200 of 5000 ms, 3800 are left for it
    // to be shown.
    return gui::WaitUntil([main] { return gui::IsShown(main); }, spent < timeoutMs ? timeoutMs - spent : 0);
}

bool App::StartReady(gui::StartOptions options) { return Start(std::move(options)) && WaitVisible(); }

bool App::Close(DWORD timeoutMs) {
    if (!m_process.Started()) return true;
    bool clean = true;
    if (m_process.Running()) {
        // Looks again when the window was never found or has been replaced, so that End gets a
        // current handle, or null if none turns up within a second.
        if (!m_main || !::IsWindow(m_main)) WaitMainWindow(1000);
        clean = m_process.End(m_main, timeoutMs);
    }
    // If the process survived, its record stays, so that the watchdog or a later test can still
    // end it.
    if (!m_process.Running()) ::DeleteFileA(RunRecord(m_process.Pid()).c_str());
    m_process.Release();
    m_main = nullptr;
    return clean;
}

}  // namespace corvane

namespace corvane {

bool WaitRunTakenIn(DWORD corvanePid, HWND mainWindow, DWORD timeoutMs) {
    HWND toolbar = gui::Child(mainWindow, 1);
    return gui::WaitUntil([&] {
        return gui::ChildProcesses(corvanePid, "cmd.exe").empty() &&
               gui::SendTimed(toolbar, TB_ISBUTTONENABLED, 32785, 0, 2000) > 0;  // "Encrypt"
    }, timeoutMs);
}

}  // namespace corvane
