// Paths, files, waits and processes of the GUI driver.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/gui_driver.h"

namespace gui {

// An unset variable and an empty one look the same to callers.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Wine shows the Unix root as drive Z:, so "/tmp/a/" becomes "Z:\tmp\a". Trailing backslashes are
// dropped only beyond three characters, which keeps "Z:\" whole. A path without a leading slash is
// returned unchanged.
std::string ToWinPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string win = "Z:" + path;
    std::replace(win.begin(), win.end(), '/', '\\');
    while (win.size() > 3 && win.back() == '\\') win.pop_back();
    return win;
}

std::string ToUnixPath(const std::string& path) {
    using Convert = char*(CDECL*)(LPCWSTR);
    static Convert convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert) return std::string();
    std::wstring wide(path.begin(), path.end());
    char* unix = convert(wide.c_str());
    if (!unix) return std::string();
    std::string out(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return out;
}

bool StartHostProgram(const std::string& program, const std::string& arguments) {
    std::string exe = ToWinPath(program);
    if (ToUnixPath(exe).empty() || ::GetFileAttributesA(exe.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    std::string command = "\"" + program + "\" " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hThread) ::CloseHandle(pi.hThread);
    if (pi.hProcess) ::CloseHandle(pi.hProcess);
    return true;
}

std::string BinDir() { return ToWinPath(Env("CORVANE_BIN_DIR")); }

// Returns the folder without a trailing backslash, because FreshDir adds its own, and creates it
// if needed.
std::string TestTmpDir() {
    std::string tmp = ToWinPath(Env("CORVANE_TEST_TMP"));
    if (tmp.empty()) {
        char buffer[MAX_PATH] = {};
        ::GetTempPathA(sizeof buffer, buffer);
        tmp = std::string(buffer) + "corvane-e2e";
    }
    while (!tmp.empty() && tmp.back() == '\\') tmp.pop_back();
    MakeDirs(tmp);
    return tmp;
}

std::string FreshDir(const std::string& name) {
    std::string dir = TestTmpDir() + "\\" + name;
    RemoveTree(dir);
    MakeDirs(dir);
    return dir;
}

// Keeps what the folder already holds. The fixed root on C: keeps paths short wherever the test
// folder lies.
std::string ShortDir(const std::string& name) {
    std::string dir = "C:\\corvane-e2e\\" + name;
    MakeDirs(dir);
    return dir;
}

// Names the same folder as ShortDir with that name, so it also deletes files placed there through
// ShortDir.
std::string FreshShortDir(const std::string& name) {
    std::string dir = "C:\\corvane-e2e\\" + name;
    RemoveTree(dir);
    MakeDirs(dir);
    return dir;
}

std::string ShortPath(const std::string& path) {
    char buffer[MAX_PATH] = {};
    DWORD n = ::GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    // GetShortPathNameA returns 0 on failure and the size needed when the buffer is too small;
    // both cases fall back to the path as given.
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
}

bool MakeDirs(const std::string& path) {
    if (path.empty()) return false;
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    // An existing file of that name counts as failure, an existing folder as success.
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t slash = path.find_last_of('\\');
    // Creates the parents first. The limit of 2 stops at the drive: "C:\a\b" has its last
    // backslash at 4 and recurses to "C:\a", which has it at 2 and stops.
    if (slash != std::string::npos && slash > 2) MakeDirs(path.substr(0, slash));
    // Another process may have created the folder since the check above; that is success as well.
    return ::CreateDirectoryA(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RemoveTree(const std::string& path) {
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    // Nothing there is the wanted end state, so a missing path is success.
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // The attributes are reset before the delete, because DeleteFile refuses a read-only file.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return ::DeleteFileA(path.c_str()) != FALSE;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            // A failure in here needs no handling of its own: what remains keeps the folder from
            // being empty, so the final RemoveDirectory fails and reports it.
            RemoveTree(path + "\\" + name);
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    return ::RemoveDirectoryA(path.c_str()) != FALSE;
}

bool FileExists(const std::string& path) {
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Replaces an existing file and writes the bytes as they are, without newline translation. A short
// write counts as failure.
bool WriteFileText(const std::string& path, const std::string& text) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
    return ok && written == text.size();
}

bool ReadFileText(const std::string& path, std::string& text) {
    // Shares deletion too: a test's read must never make the program's rename of that file fail.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    text.clear();
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    ::CloseHandle(file);
    return true;
}

// The condition is tested at least once, even with a timeout of 0, and once more at the deadline.
// The unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 gives 32
// ms.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs) {
    DWORD start = ::GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (::GetTickCount() - start >= timeoutMs) return condition();
        ::Sleep(pollMs);
    }
}

void Sleep(DWORD ms) { ::Sleep(ms); }

namespace {

std::string UpperName(const std::string& entry) {
    // The search starts at index 1 because Windows keeps per-drive folders in entries that begin
    // with an equals sign: "=C:=C:\dir" yields "=C:", and "Path=x" yields "PATH".
    std::string name = entry.substr(0, entry.find('=', 1));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// The caller's environment with the changes applied, as a CreateProcess block.
std::vector<char> BuildEnvironment(const StartOptions& options) {
    std::vector<std::string> entries;
    if (char* strings = ::GetEnvironmentStringsA()) {
        // The block is a run of null-terminated strings, ended by an empty one.
        for (const char* p = strings; *p; p += std::strlen(p) + 1) entries.emplace_back(p);
        ::FreeEnvironmentStringsA(strings);
    }
    auto drop = [&entries](const std::string& name) {
        // Names are compared in upper case, since Windows ignores case in them; setting "PATH"
        // must replace an inherited "Path" rather than stand beside it.
        std::string upper = UpperName(name + "=");
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&upper](const std::string& e) { return UpperName(e) == upper; }),
                      entries.end());
    };
    // Removals come before settings, so a name in both lists ends up set.
    for (const std::string& name : options.unsetEnv) drop(name);
    for (const auto& change : options.setEnv) {
        drop(change.first);
        entries.push_back(change.first + "=" + change.second);
    }
    std::vector<char> block;
    // The extra character copies each entry's terminating null, which separates the entries.
    for (const std::string& e : entries) block.insert(block.end(), e.c_str(), e.c_str() + e.size() + 1);
    block.push_back('\0');
    // An environment without entries still has to end in two nulls.
    if (block.size() == 1) block.push_back('\0');
    return block;
}

// Gathers the top-level windows of one process, whatever their class; End picks out the dialogs.
// lp points to a local of End, which outlives the synchronous enumeration.
BOOL CALLBACK CollectProcessDialogs(HWND window, LPARAM lp) {
    auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(lp);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == found->first) found->second.push_back(window);
    return TRUE;
}

}  // namespace

// Ending needs the handle, so it comes before Release.
Process::~Process() {
    if (Running()) End();
    Release();
}

bool Process::Start(const StartOptions& options) {
    // One process per object: even after it has exited, Release must come before another Start, or
    // the old handle would be lost.
    if (m_process) return false;
    std::string commandLine = "\"" + options.exe + "\"";
    if (!options.arguments.empty()) commandLine += " " + options.arguments;
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    std::vector<char> environment = BuildEnvironment(options);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessA(options.exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                          options.currentDir.empty() ? nullptr : options.currentDir.c_str(), &startup, &info))
        return false;
    ::CloseHandle(info.hThread);
    // While this handle stays open, Windows doesn't give the process id to another process, so
    // m_pid remains unambiguous.
    m_process = info.hProcess;
    m_pid = info.dwProcessId;
    return true;
}

bool Process::Running() const { return m_process && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }

bool Process::WaitExit(DWORD timeoutMs) {
    return m_process && ::WaitForSingleObject(m_process, timeoutMs) == WAIT_OBJECT_0;
}

// STILL_ACTIVE is returned both for a running process and when none was started.
DWORD Process::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (m_process) ::GetExitCodeProcess(m_process, &code);
    return code;
}

// True if the process was already gone or closed by itself in time, false if it had to be killed.
bool Process::End(HWND mainWindow, DWORD timeoutMs) {
    if (!Running()) return true;
    std::pair<DWORD, std::vector<HWND>> windows{m_pid, {}};
    ::EnumWindows(CollectProcessDialogs, reinterpret_cast<LPARAM>(&windows));
    // Modal dialogs first (message boxes, browsers, sheets), so that the close can be handled.
    for (HWND w : windows.second) {
        if (w == mainWindow || ClassOf(w) != "#32770") continue;
        // Without a known main window, a dialog that has no owner may itself be the main window,
        // so it isn't cancelled here but only closed further down.
        if (::GetWindow(w, GW_OWNER) != nullptr || mainWindow != nullptr) {
            ::PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
            ::PostMessageA(w, WM_CLOSE, 0, 0);
        }
    }
    if (mainWindow && ::IsWindow(mainWindow)) {
        ::PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    } else {
        for (HWND w : windows.second)
            if (ClassOf(w) == "#32770" && ::GetWindow(w, GW_OWNER) == nullptr) ::PostMessageA(w, WM_CLOSE, 0, 0);
    }
    if (WaitExit(timeoutMs)) return true;
    Kill();
    return false;
}

// TerminateProcess returns before the process is gone, so the wait lets callers go on to delete
// files it had open.
void Process::Kill() {
    if (!Running()) return;
    ::TerminateProcess(m_process, 9);
    ::WaitForSingleObject(m_process, kTimeoutMs);
}

// Only lets go of the process without ending it; afterwards the object can start another.
void Process::Release() {
    if (m_process) ::CloseHandle(m_process);
    m_process = nullptr;
    m_pid = 0;
}

}  // namespace gui
