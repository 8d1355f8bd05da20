// Helpers of the command runner, pass phrase and wipe tests: a test PGP folder with the stand-in,
// and a watcher that answers the dialogs and message boxes this process shows.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/win32/main_dialog.h"
#include "pgp/pgp_environment.h"
#include "pgpstub_log.h"
#include "settings_test_support.h"

namespace runner_test {

using settings_test::FreshFolder;
using settings_test::ReadBytes;
using settings_test::WindowsPathFromEnv;
using settings_test::WriteBytes;

inline bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A test PGP folder holding the stand-in as pgp.exe, and a work folder beside it.
struct StubInstall {
    std::string pgpFolder;   // with a trailing backslash, as PGPPath keeps it
    std::string workFolder;  // no trailing backslash

    bool Make(const std::string& name) {
        std::string stub = WindowsPathFromEnv("CORVANE_PGPSTUB");
        if (stub.empty() || !Exists(stub)) return false;
        pgpFolder = FreshFolder(name + "-pgp") + "\\";
        workFolder = FreshFolder(name + "-work");
        return ::CopyFileA(stub.c_str(), (pgpFolder + "pgp.exe").c_str(), FALSE) != FALSE;
    }
    void Scenario(const std::string& text) const { WriteBytes(pgpFolder + "pgpstub.txt", text); }
    std::vector<StubRun> Runs() const {
        std::string log = ReadBytes(pgpFolder + "pgpstub.log");
        return log == "<missing>" ? std::vector<StubRun>() : ParseStubLog(log);
    }
    std::string Work(const std::string& name) const { return workFolder + "\\" + name; }
};

// The process's current folder for the lifetime of the object.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder) {
        char old[MAX_PATH] = {};
        ::GetCurrentDirectoryA(MAX_PATH, old);
        m_old = old;
        ::SetCurrentDirectoryA(folder.c_str());
    }
    ~CurrentFolder() { ::SetCurrentDirectoryA(m_old.c_str()); }

private:
    std::string m_old;
};

// An environment variable for the lifetime of the object (null: unset).
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        char old[4096];
        DWORD n = ::GetEnvironmentVariableA(name, old, sizeof old);
        m_had = n > 0 && n < sizeof old;
        if (m_had) m_old.assign(old, n);
        ::SetEnvironmentVariableA(name, value);
    }
    ~ScopedVariable() { ::SetEnvironmentVariableA(m_name.c_str(), m_had ? m_old.c_str() : nullptr); }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

struct SeenWindow {
    std::string caption;
    std::string text;  // a message box's text; empty for other dialogs
};

// Watches this process's dialogs (class "#32770": message boxes and dialog templates) on a thread
// of its own and answers each one once through the callback, which returns the command id to post
// (0: leave the window alone this time, it is offered again).
class DialogWatcher {
public:
    using Answer = std::function<WORD(HWND dialog, const SeenWindow& seen)>;

    explicit DialogWatcher(Answer answer) : m_answer(std::move(answer)), m_thread([this] { Run(); }) {}
    // Presses OK (or Yes) on every message box.
    DialogWatcher() : DialogWatcher([](HWND, const SeenWindow&) -> WORD { return IDOK; }) {}
    ~DialogWatcher() {
        m_stop = true;
        m_thread.join();
    }
    std::vector<SeenWindow> Seen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    // Waits until at least count windows have been answered.
    bool WaitFor(size_t count, DWORD timeoutMs = 10000) {
        for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
            if (Seen().size() >= count) return true;
            ::Sleep(20);
        }
        return false;
    }

private:
    static BOOL CALLBACK Collect(HWND hwnd, LPARAM lp) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hwnd, &pid);
        char cls[32] = {};
        ::GetClassNameA(hwnd, cls, sizeof cls);
        if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(hwnd) && std::string(cls) == "#32770")
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
        return TRUE;
    }
    static std::string Text(HWND hwnd) {
        char buffer[2048] = {};
        ::SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_BLOCK, 2000,
                              nullptr);
        return buffer;
    }
    void Run() {
        while (!m_stop) {
            std::vector<HWND> windows;
            ::EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
            for (HWND w : windows) {
                if (m_done.count(w) && ::IsWindow(w)) continue;
                SeenWindow seen;
                seen.caption = Text(w);
                HWND text = ::GetDlgItem(w, 0xFFFF);
                if (text) seen.text = Text(text);
                WORD id = m_answer(w, seen);
                if (id == 0) continue;
                // A Yes/No box has no OK button: OK means Yes there.
                if (id == IDOK && !::GetDlgItem(w, IDOK) && ::GetDlgItem(w, IDYES)) id = IDYES;
                m_done.insert(w);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_seen.push_back(seen);
                }
                ::PostMessageA(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(w, id)));
            }
            ::Sleep(20);
        }
    }

    Answer m_answer;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<SeenWindow> m_seen;
    std::set<HWND> m_done;
    std::thread m_thread;
};

// Processes running that very program (a full path): tests run side by side, each with its own
// copy of the stand-in, so a count by name alone would see the other tests' runs.
inline std::vector<DWORD> ProcessesOf(const std::string& program) {
    std::vector<DWORD> found;
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    const char* name = program.c_str() + program.find_last_of('\\') + 1;
    for (BOOL ok = ::Process32First(snap, &entry); ok; ok = ::Process32Next(snap, &entry)) {
        if (lstrcmpiA(entry.szExeFile, name) != 0) continue;
        HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process) continue;  // gone meanwhile
        char path[MAX_PATH] = {};
        DWORD size = sizeof path;
        bool same = ::QueryFullProcessImageNameA(process, 0, path, &size) && lstrcmpiA(path, program.c_str()) == 0;
        ::CloseHandle(process);
        if (same) found.push_back(entry.th32ProcessID);
    }
    ::CloseHandle(snap);
    return found;
}

// The batch interpreter that this process started (the console a key press must reach), or 0.
inline DWORD ChildInterpreter() {
    DWORD found = 0;
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL ok = ::Process32First(snap, &entry); ok; ok = ::Process32Next(snap, &entry))
        if (entry.th32ParentProcessID == ::GetCurrentProcessId() && lstrcmpiA(entry.szExeFile, "cmd.exe") == 0)
            found = entry.th32ProcessID;
    ::CloseHandle(snap);
    return found;
}

inline bool ProcessAlive(DWORD pid) {
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!h) return false;
    bool alive = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return alive;
}

// A CMainDialog without a window, set up to run the stand-in from a test PGP folder, with the
// work folder as current and program folder.
inline const char kZone[] = "SSS-1DDD,3,-1,0,7200,10,-1,0,10800,-3600";

class RunnerFixture : public testing::Test {
protected:
    void SetUp() override {
        if (!stub.Make(testing::UnitTest::GetInstance()->current_test_info()->name()))
            GTEST_SKIP() << "CORVANE_PGPSTUB is not set or the stand-in is not built";
        dialog.PGPPath = stub.pgpFolder;
        dialog.EnvironmentBlock = BuildEnvironmentBlock(stub.pgpFolder, kZone);
        dialog.ProgramFolder = stub.workFolder;
        dialog.PGPTimeOut = 20000;
        dialog.SystemMenu = ::CreateMenu();
        folder.reset(new CurrentFolder(stub.workFolder));
    }
    void TearDown() override {
        folder.reset();
        if (dialog.SystemMenu) ::DestroyMenu(dialog.SystemMenu);
        dialog.SystemMenu = nullptr;
    }
    bool HasResetItem() {
        return ::GetMenuState(dialog.SystemMenu, 120, MF_BYCOMMAND) != static_cast<UINT>(-1);
    }

    StubInstall stub;
    CMainDialog dialog;
    std::unique_ptr<CurrentFolder> folder;
};

// Points the main window object at the stand-in: PGP folder, environment, the work folder as
// program folder, a generous time-out, and a system menu for the pass phrase item.
inline void UseStub(CMainDialog& d, const StubInstall& stub) {
    d.PGPPath = stub.pgpFolder;
    d.EnvironmentBlock = BuildEnvironmentBlock(stub.pgpFolder, kZone);
    d.ProgramFolder = stub.workFolder;
    d.PGPTimeOut = 20000;
    d.SystemMenu = ::CreateMenu();
}

// What a results window showed.
struct Shown {
    std::string caption, text;
    bool captureLeft = false;  // PGP's captured output was still there while the window showed
};

// The text of a results window.
inline std::string ResultsText(HWND results) {
    char buffer[8192] = {};
    ::SendMessageTimeoutA(::GetDlgItem(results, 1064), WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                          SMTO_BLOCK, 2000, nullptr);
    return buffer;
}

// Answers the "pause" of a visible console run (and the questions PGP asks there): once PGP has
// run, key presses go to the batch interpreter this process started.
class PauseAnswerer {
public:
    PauseAnswerer(const StubInstall& stub, size_t runs, int presses = 1)
        : m_thread([this, &stub, runs, presses] {
              for (int i = 0; i < 500 && stub.Runs().size() < runs; ++i) ::Sleep(20);
              ::Sleep(300);
              DWORD cmd = ChildInterpreter();
              if (!cmd) return;
              std::string line = "\"" + stub.pgpFolder + "pgp.exe\" --press-key " + std::to_string(cmd) + " " +
                                 std::to_string(presses);
              STARTUPINFOA si = {};
              si.cb = sizeof si;
              PROCESS_INFORMATION pi = {};
              std::vector<char> buffer(line.begin(), line.end());
              buffer.push_back(0);
              if (::CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                                   nullptr, &si, &pi)) {
                  ::WaitForSingleObject(pi.hProcess, 10000);
                  ::CloseHandle(pi.hProcess);
                  ::CloseHandle(pi.hThread);
                  pressed = true;
              }
          }) {}
    ~PauseAnswerer() { m_thread.join(); }
    std::atomic<bool> pressed{false};

private:
    std::thread m_thread;
};

}  // namespace runner_test
