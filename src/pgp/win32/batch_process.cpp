#include "pgp/win32/batch_process.h"

#include <cstring>
#include <vector>

#include "pgp/child_environment.h"
#include "pgp/secret_text.h"
#include "ui/message_loop.h"

namespace {

// How long a tree that was told to end may take to go (its files are wiped right after).
constexpr DWORD kTerminateGraceMs = 10000;
// What the console is for, rather than the path of the batch file.
constexpr char kConsoleTitle[] = "Corvane - PGP";
// How often a visible run's console is looked for.
constexpr DWORD kConsoleLookMs = 10;

class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE h = nullptr) : m_h(h) {}
    ~ScopedHandle() { if (m_h) ::CloseHandle(m_h); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    HANDLE get() const { return m_h; }
    void reset(HANDLE h) { if (m_h) ::CloseHandle(m_h); m_h = h; }

private:
    HANDLE m_h;
};

std::vector<char> RunEnvironment(const BatchRun& run) {
    // A variable of that name would stand for PGP's exit code at the batch file's end.
    std::vector<EnvironmentSetting> settings = {{"ERRORLEVEL", nullptr}};
    if (!run.scratchFolder.empty()) {
        settings.push_back({"TMP", &run.scratchFolder});
        settings.push_back({"TEMP", &run.scratchFolder});
    }
    if (run.passPhrase) settings.push_back({kPassPhraseVariable, run.passPhrase});
    else if (run.noPassPhrase) settings.push_back({kPassPhraseVariable, nullptr});
    LPCH own = ::GetEnvironmentStringsA();
    std::vector<char> block = BuildChildEnvironment(own, settings);
    if (own) ::FreeEnvironmentStringsA(own);
    return block;
}

BOOL CALLBACK TakeConsoleWindow(HWND window, LPARAM result) {
    char text[64] = {};
    ::GetWindowTextA(window, text, sizeof text);
    if (std::strncmp(text, kConsoleTitle, std::strlen(kConsoleTitle)) != 0) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

// The console window of the run (its title is Corvane's), null once it has gone.
HWND FindConsoleWindow() {
    HWND found = nullptr;
    ::EnumWindows(TakeConsoleWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A visible run is waited for without limit. Its window gone while the interpreter still runs
// means the user closed it: PGP's exit code does not tell under every system. Gone only once
// the interpreter has ended is the same, unless the interpreter ended with a code of its own:
// a console closes by itself just after its last program, and on a busy machine that can come
// before this look. A console closed by the user ends its programs with 0 or STATUS_CONTROL_C_EXIT.
bool WaitForConsoleRun(HANDLE process, bool* closed) {
    bool seen = false, gone = false;
    while (!ui::WaitHandlingMessages(process, kConsoleLookMs)) {
        bool shown = FindConsoleWindow() != nullptr;
        seen = seen || shown;
        // Gone counts only if the interpreter still ran after the look: it may have ended just
        // before it, and its console closed by itself, while this thread waited for its turn.
        if (seen && !shown && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) gone = true;
    }
    if (closed) {
        DWORD code = 0;
        bool killedCode = !::GetExitCodeProcess(process, &code) || code == 0 || code == 0xC000013AUL;
        *closed = gone || (seen && killedCode && FindConsoleWindow() == nullptr);
    }
    return true;
}

}  // namespace

BatchOutcome RunBatchFile(const BatchRun& run, DWORD* error, DWORD* exitCode) {
    if (error) *error = 0;
    if (exitCode) *exitCode = 0;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = run.visible ? SW_SHOWNORMAL : SW_HIDE;
    char title[sizeof kConsoleTitle];
    std::memcpy(title, kConsoleTitle, sizeof title);
    startup.lpTitle = title;
    PROCESS_INFORMATION process = {};

    // The command line is the batch file's path; quoted, so a folder with blanks still works.
    std::string commandLine = "\"" + run.batchPath + "\"";
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back('\0');

    std::vector<char> environment = RunEnvironment(run);

    ScopedHandle job(::CreateJobObjectA(nullptr, nullptr));
    DWORD flags = CREATE_NEW_CONSOLE | CREATE_SUSPENDED;
    BOOL started = ::CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, flags,
                                    environment.empty() ? nullptr : environment.data(), nullptr,
                                    &startup, &process);
    DWORD startError = ::GetLastError();
    ZeroText(environment);  // the child has its own copy now
    if (!started) {
        if (error) *error = startError;
        ::SetLastError(startError);
        return BatchOutcome::NotStarted;
    }
    ScopedHandle processHandle(process.hProcess);
    ScopedHandle threadHandle(process.hThread);
    // Without a job (the system refuses one) a time-out can end only the interpreter itself.
    bool inJob = job.get() && ::AssignProcessToJobObject(job.get(), process.hProcess);
    ::ResumeThread(process.hThread);

    // The windows keep painting and answering meanwhile; their handlers refuse new runs.
    if (run.visible ? WaitForConsoleRun(process.hProcess, run.consoleClosed)
                    : ui::WaitHandlingMessages(process.hProcess, run.timeoutMs)) {
        if (exitCode && !::GetExitCodeProcess(process.hProcess, exitCode)) *exitCode = 0;
        return BatchOutcome::Ended;
    }

    if (inJob) ::TerminateJobObject(job.get(), 1);
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, kTerminateGraceMs);
    if (inJob) {
        // The interpreter is gone; wait until PGP has gone too.
        for (DWORD waited = 0; waited < kTerminateGraceMs; waited += 20) {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
            if (!::QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &info,
                                             sizeof info, nullptr) ||
                info.ActiveProcesses == 0)
                break;
            ::Sleep(20);
        }
    }
    return BatchOutcome::TimedOut;
}
