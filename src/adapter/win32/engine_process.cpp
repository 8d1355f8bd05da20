#include "adapter/win32/engine_process.h"

#include <windows.h>

#include <cstdio>

std::string AdapterFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    size_t slash = p.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".\\") : p.substr(0, slash + 1);
}

void ZeroText(std::string& text) {
    if (!text.empty()) SecureZeroMemory(&text[0], text.size());  // not optimised away, at memset speed
    text.clear();
}

namespace {

// The engine's own lines are kept from the console; only when CORVANE_ENGINE_LOG is set are
// they added to engine.log beside the adapter, for whoever looks into a failure.
void LogEngineLines(const std::string& line, const std::string& output) {
    char flag[8];
    DWORD n = GetEnvironmentVariableA("CORVANE_ENGINE_LOG", flag, sizeof flag);
    if (n == 0 || output.empty()) return;
    FILE* log = std::fopen((AdapterFolder() + "engine.log").c_str(), "ab");
    if (!log) return;
    std::fprintf(log, "> %s\n", line.c_str());
    std::fwrite(output.data(), 1, output.size(), log);
    if (output.back() != '\n') std::fputc('\n', log);
    std::fclose(log);
}

// Reads what the pipe holds now, without waiting for more.
void DrainPipe(HANDLE pipe, std::string& out) {
    char buf[4096];
    DWORD avail = 0, got = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &avail, nullptr) && avail > 0 &&
           ReadFile(pipe, buf, avail < sizeof buf ? avail : sizeof buf, &got, nullptr) && got > 0)
        out.append(buf, got);
}

struct StdinFeed {
    HANDLE pipe;
    const std::string* passPhrase;
    const std::string* input;
    volatile LONG closed;
};

// Writes the pass phrase line, then the input, and closes the pipe: on a thread of its own, so
// a large input cannot block the engine's output from being read.
DWORD WINAPI FeedStdin(void* arg) {
    StdinFeed* f = static_cast<StdinFeed*>(arg);
    DWORD written = 0;
    if (f->passPhrase) {
        std::string line = *f->passPhrase + "\n";
        WriteFile(f->pipe, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        ZeroText(line);
    }
    if (f->input) {
        const char* p = f->input->data();
        size_t left = f->input->size();
        while (left > 0) {
            DWORD chunk = static_cast<DWORD>(left < 65536 ? left : 65536);
            if (!WriteFile(f->pipe, p, chunk, &written, nullptr) || written == 0) break;
            p += written;
            left -= written;
        }
    }
    if (InterlockedExchange(&f->closed, 1) == 0) CloseHandle(f->pipe);
    return 0;
}

}  // namespace

EngineRun RunEngine(const Args& args, const std::string* passPhrase, bool capture, const std::string* input) {
    EngineRun run;
    // What the adapter printed so far comes before anything the engine prints.
    std::fflush(stdout);
    const std::string gpg = AdapterFolder() + "gpg.exe";
    std::string line = WindowsCommandLine(gpg, args);

    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // Even a run that talks to the user in the console has its standard output and error read
    // here: the engine's prompts go to the console itself, its own messages stay out of it.
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    if (passPhrase || input) {
        if (!CreatePipe(&inRead, &inWrite, &sa, 0)) return run;
        SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
        si.hStdInput = inRead;
    }
    if (!CreatePipe(&outRead, &outWrite, &sa, 0)) {
        if (inRead) CloseHandle(inRead), CloseHandle(inWrite);
        return run;
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    si.hStdOutput = outWrite;
    si.hStdError = outWrite;
    PROCESS_INFORMATION pi{};
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back('\0');
    // A captured run talks only through its pipes: it joins no console, which costs a console
    // program's start there.
    const DWORD flags = capture ? DETACHED_PROCESS : 0;
    BOOL ok = CreateProcessA(gpg.c_str(), cmd.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &si, &pi);
    if (inRead) CloseHandle(inRead);
    if (outWrite) CloseHandle(outWrite);
    StdinFeed feed{inWrite, passPhrase, input, 0};
    HANDLE feeder = nullptr;
    if (ok) {
        run.started = true;
        if (inWrite) feeder = CreateThread(nullptr, 0, FeedStdin, &feed, 0, nullptr);
    }
    if (inWrite && !feeder) CloseHandle(inWrite);
    if (ok) {
        // Wait for the engine itself, not for the pipe to close: Wine's desktop process, which
        // the engine may start, inherits the pipe and holds it open for a while after.
        for (;;) {
            if (outRead) DrainPipe(outRead, run.output);
            if (WaitForSingleObject(pi.hProcess, outRead ? 5 : INFINITE) == WAIT_OBJECT_0) break;
        }
        if (outRead) DrainPipe(outRead, run.output);
        LogEngineLines(line, run.output);
        if (!capture) run.output.clear();
        if (feeder) {
            // An engine that ended without reading all of it may have left its standard input
            // to the desktop process: the writer is not waited for beyond a moment.
            if (WaitForSingleObject(feeder, 200) != WAIT_OBJECT_0) {
                TerminateThread(feeder, 0);
                if (InterlockedExchange(&feed.closed, 1) == 0) CloseHandle(inWrite);
            }
            CloseHandle(feeder);
        }
        DWORD code = 1;
        GetExitCodeProcess(pi.hProcess, &code);
        run.exitCode = static_cast<int>(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    if (outRead) CloseHandle(outRead);
    return run;
}

bool ReadWholeFile(const std::string& path, std::string& data) {
    data.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::string& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

std::string NewScratchFile(const std::string& beside) {
    std::string folder = ".";
    size_t slash = beside.find_last_of("\\/:");
    if (slash != std::string::npos) folder = beside.substr(0, slash + 1);
    char name[MAX_PATH];
    if (!GetTempFileNameA(folder.c_str(), "pga", 0, name)) return std::string();
    SetFileAttributesA(name, FILE_ATTRIBUTE_HIDDEN);
    return name;
}

void WipeScratchFile(const std::string& path) {
    if (path.empty()) return;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size{};
        GetFileSizeEx(h, &size);
        std::vector<char> zeros(65536, 0);
        LONGLONG left = size.QuadPart;
        while (left > 0) {
            DWORD chunk = static_cast<DWORD>(left < 65536 ? left : 65536), done = 0;
            if (!WriteFile(h, zeros.data(), chunk, &done, nullptr) || done == 0) break;
            left -= done;
        }
        FlushFileBuffers(h);
        CloseHandle(h);
    }
    DeleteFileA(path.c_str());
}
