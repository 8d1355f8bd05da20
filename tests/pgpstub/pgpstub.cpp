// A stand-in for the PGP 2.6 command-line program, for tests. Installed as pgp.exe into a test PGP
// folder and started by proceed.bat through PATH exactly as the real program is.
//
// Every run first appends one record to pgpstub.log next to pgp.exe (format and reader:
// tests/common/pgpstub_log.h), then does what the scenario file pgpstub.txt next to pgp.exe says.
// Without a scenario file it prints the banner and ends with exit code 0.
//
// Scenario file: one action per line, worked through from the top; blank lines and lines starting
// with "#" are skipped. Texts take the escapes \\ \r \n \t \a \xNN.
//   when <text>          the following lines apply only to runs whose command line contains <text>
//   when                 (alone) the following lines apply to every run again
//   quiet                (anywhere in the file) no banner: by default four banner lines go to stderr and one empty
//                        line to stdout before the first action, as PGP 2.6 does
//   out <text>           prints the text and a line end on stdout (CRLF: the runtime's text mode)
//   err <text>           the same on stderr
//   plaintext <name>     prints "Plaintext filename: <name>" on stdout
//   nokey                prints "File has signature.  Public key is required to check signature."
//   write <name> <text>  creates or replaces file <name> (relative to the current folder) with the
//                        text, written as it stands (use \r\n for line ends)
//   copy <name> <path>   creates or replaces file <name> with the contents of the file at <path>
//   save <name> <dest>   copies file <name> of the current folder to <dest> (relative to the folder of
//                        pgp.exe), so a test can see a temporary file after it has been wiped
//   attributes <name> <dest>  writes the file attribute bits of <name> (8 hex digits, "missing"
//                        when there is no such file) to <dest> beside pgp.exe
//   scratch <name> <text>  creates file <name> in the folder named by TMP (PGP's scratch files)
//   tmp <dest>           writes the values of TMP and TEMP (two lines, "unset" when missing) to <dest>
//                        beside pgp.exe
//   waitkey              waits for a key press in its console (or one byte of a redirected input)
//   sleep <ms>           sleeps
//   waitfor <name>       waits until file <name> beside pgp.exe exists (a test releases the run)
//   exit <code>          ends at once with the exit code (the default exit code is 0)
//   keyring              acts on the key option of the run (-ka, -kr, -kd, -kxa) on the rings in
//                        PGPPATH as PGP does (key_rings.h), asking in a console run; sets the exit code
//   fileops              writes the output files of the run's file option next to the input as PGP
//                        does (file_options.h); sets the exit code
//   print <path>         writes the file at <path> to stdout with CRLF line ends (a fixture listing)
//
// Helper mode for tests: "pgp.exe --press-key <pid> [count]" attaches to the console of process
// <pid> and types count (default 1) key presses into it, to answer a "pause" or a "waitkey" in a
// visible console. It writes no log record. "pgp.exe --type <pid> <text>" types the text (with
// "\\r" for Enter) into that console in the same way. "pgp.exe --answer-pause <pid> <ms>" presses
// Enter once that console shows the batch interpreter's "pause" prompt (giving up after <ms>).
// "pgp.exe --own-clipboard <file>" puts the file's text on the clipboard from a window of its own
// and ends, leaving the clipboard to an owner that is gone; "pgp.exe --promise-clipboard" only
// promises text (delayed rendering) and ends without ever rendering it. They write no log record.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/pgpstub_log.h"
#include "file_options.h"
#include "key_rings.h"
#include "stub_io.h"

namespace {

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool ReadWhole(const std::string& path, std::string& out) { return StubReadFile(path, out); }

bool WriteWhole(const std::string& path, const std::string& data) { return StubWriteFile(path, data); }

bool Variable(const char* name, std::string& value) {
    DWORD n = ::GetEnvironmentVariableA(name, nullptr, 0);
    if (n == 0) return false;
    std::string buffer(n, '\0');
    n = ::GetEnvironmentVariableA(name, &buffer[0], n);
    buffer.resize(n);
    value = buffer;
    return true;
}

void AppendRecord(const std::string& logPath, int argc, char** argv) {
    std::string r = "run\n";
    r += "pid " + std::to_string(::GetCurrentProcessId()) + "\n";
    r += "cmdline " + StubEscape(::GetCommandLineA()) + "\n";
    for (int i = 1; i < argc; ++i) r += "arg " + StubEscape(argv[i]) + "\n";
    char cwd[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, cwd);
    r += "cwd " + StubEscape(cwd) + "\n";
    std::string value;
    r += Variable("PGPPATH", value) ? "PGPPATH " + StubEscape(value) + "\n" : "PGPPATH-unset\n";
    r += Variable("TZ", value) ? "TZ " + StubEscape(value) + "\n" : "TZ-unset\n";
    r += Variable("PGPPASS", value) ? "PGPPASS " + StubHashText(value) + "\n" : "PGPPASS-unset\n";
    HWND console = ::GetConsoleWindow();
    r += std::string("console ") + (!console ? "none" : ::IsWindowVisible(console) ? "visible" : "hidden") + "\n";
    r += "end\n";
    // Several runs may share one log; append under a retry in case another holds it for a moment.
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE h = ::CreateFileA(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            ::WriteFile(h, r.data(), static_cast<DWORD>(r.size()), &written, nullptr);
            ::CloseHandle(h);
            return;
        }
        ::Sleep(20);
    }
}

void Banner() {
    std::time_t now = std::time(nullptr);
    std::tm* utc = std::gmtime(&now);
    char when[64] = "2000/01/01 00:00";
    if (utc) std::strftime(when, sizeof when, "%Y/%m/%d %H:%M", utc);
    std::fprintf(stderr, "Pretty Good Privacy(tm) 2.6.3i - stand-in for tests.\n");
    std::fprintf(stderr, "(c) test double, prints what its scenario file says. 1996-01-14\n");
    std::fprintf(stderr, "International version - not for use in the USA. Does not use RSAREF.\n");
    std::fprintf(stderr, "Current time: %s GMT\n", when);
    std::fprintf(stdout, "\n");
}

void WaitForKey() { StubWaitForKey(); }

// Splits "word rest" at the first blank.
void Split(const std::string& line, std::string& word, std::string& rest) {
    size_t blank = line.find(' ');
    word = line.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

// Types the characters into the console attached to ("\r" is the Enter key).
int TypeIntoAttachedConsole(const std::string& text) {
    HANDLE in = ::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return 3;
    for (char c : text) {
        INPUT_RECORD keys[2] = {};
        for (int k = 0; k < 2; ++k) {
            keys[k].EventType = KEY_EVENT;
            keys[k].Event.KeyEvent.bKeyDown = k == 0;
            keys[k].Event.KeyEvent.wRepeatCount = 1;
            keys[k].Event.KeyEvent.wVirtualKeyCode =
                c == '\r' ? VK_RETURN : static_cast<WORD>(LOBYTE(::VkKeyScanA(c)));
            keys[k].Event.KeyEvent.uChar.AsciiChar = c;
        }
        DWORD written = 0;
        ::WriteConsoleInputA(in, keys, 2, &written);
    }
    ::CloseHandle(in);
    return 0;
}

// Types the characters into the console of process pid.
int TypeKeys(DWORD pid, const std::string& text) {
    ::FreeConsole();
    if (!::AttachConsole(pid)) return 2;
    return TypeIntoAttachedConsole(text);
}

// Whether the line of the console's cursor shows the batch interpreter's "pause" prompt.
bool PausePromptShown(HANDLE out) {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!::GetConsoleScreenBufferInfo(out, &info) || info.dwCursorPosition.X <= 0) return false;
    std::string line(static_cast<size_t>(info.dwCursorPosition.X), ' ');
    DWORD read = 0;
    COORD start = {0, info.dwCursorPosition.Y};
    if (!::ReadConsoleOutputCharacterA(out, &line[0], static_cast<DWORD>(line.size()), start, &read)) return false;
    return line.find("Press any key to continue") != std::string::npos;
}

// Presses Enter in the console of process pid once its "pause" waits, within timeoutMs: a key
// typed earlier could be read by the program still running before the pause.
int AnswerPause(DWORD pid, DWORD timeoutMs) {
    ::FreeConsole();
    if (!::AttachConsole(pid)) return 2;
    HANDLE out = ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return 3;
    const DWORD start = ::GetTickCount();
    bool shown = false;
    while (!(shown = PausePromptShown(out)) && ::GetTickCount() - start < timeoutMs) ::Sleep(50);
    ::CloseHandle(out);
    return shown ? TypeIntoAttachedConsole("\r") : 4;
}

int PressKeys(DWORD pid, int count) { return TypeKeys(pid, std::string(count > 0 ? count : 0, '\r')); }

}  // namespace

static int OwnClipboardAndEnd(const std::string* text) {
    HWND window = ::CreateWindowA("STATIC", "clipboard owner", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
    HGLOBAL block = text ? ::GlobalAlloc(GMEM_MOVEABLE, text->size() + 1) : nullptr;
    // Without a display there is no window; the clipboard then has no owner from the start.
    if ((text && !block) || !::OpenClipboard(window)) return 2;
    if (block) {
        std::memcpy(::GlobalLock(block), text->c_str(), text->size() + 1);
        ::GlobalUnlock(block);
    }
    ::EmptyClipboard();
    bool put = ::SetClipboardData(CF_TEXT, block) != nullptr || !block;
    ::CloseClipboard();
    return put ? 0 : 3;
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--own-clipboard") {
        std::string text;
        if (!StubReadFile(argv[2], text)) return 2;
        return OwnClipboardAndEnd(&text);
    }
    if (argc >= 2 && std::string(argv[1]) == "--promise-clipboard") return OwnClipboardAndEnd(nullptr);
    if (argc >= 4 && std::string(argv[1]) == "--type")
        return TypeKeys(std::strtoul(argv[2], nullptr, 10), StubUnescape(argv[3]));
    if (argc >= 4 && std::string(argv[1]) == "--answer-pause")
        return AnswerPause(std::strtoul(argv[2], nullptr, 10), std::strtoul(argv[3], nullptr, 10));
    if (argc >= 3 && std::string(argv[1]) == "--press-key")
        return PressKeys(std::strtoul(argv[2], nullptr, 10), argc >= 4 ? std::atoi(argv[3]) : 1);
    const std::string folder = ProgramFolder();
    AppendRecord(folder + "pgpstub.log", argc, argv);

    std::string argsLine;
    for (int i = 1; i < argc; ++i) argsLine += std::string(i > 1 ? " " : "") + argv[i];

    std::string scenario;
    ReadWhole(folder + "pgpstub.txt", scenario);
    std::istringstream lines(scenario);
    std::string line;
    bool banner = scenario.find("\nquiet") == std::string::npos && scenario.rfind("quiet", 0) != 0;
    if (banner) Banner();
    bool active = true;
    int exitCode = 0;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string word, rest;
        Split(line, word, rest);
        if (word == "when") {
            active = rest.empty() || argsLine.find(StubUnescape(rest)) != std::string::npos;
            continue;
        }
        if (!active) continue;
        if (word == "out") {
            std::fprintf(stdout, "%s\n", StubUnescape(rest).c_str());
        } else if (word == "err") {
            std::fprintf(stderr, "%s\n", StubUnescape(rest).c_str());
        } else if (word == "plaintext") {
            std::fprintf(stdout, "Plaintext filename: %s\n", StubUnescape(rest).c_str());
        } else if (word == "nokey") {
            std::fprintf(stdout, "File has signature.  Public key is required to check signature.\n");
        } else if (word == "write" || word == "copy" || word == "save") {
            std::string name, value;
            Split(rest, name, value);
            name = StubUnescape(name);
            value = StubUnescape(value);
            std::string data;
            if (word == "write") {
                WriteWhole(name, value);
            } else if (word == "copy") {
                if (ReadWhole(value, data)) WriteWhole(name, data);
            } else if (ReadWhole(name, data)) {
                WriteWhole(folder + value, data);
            }
        } else if (word == "attributes") {
            std::string name, dest;
            Split(rest, name, dest);
            DWORD bits = ::GetFileAttributesA(StubUnescape(name).c_str());
            char text[16] = "missing";
            if (bits != INVALID_FILE_ATTRIBUTES) std::snprintf(text, sizeof text, "%08lx", bits);
            WriteWhole(folder + StubUnescape(dest), text);
        } else if (word == "scratch") {
            // A scratch file where PGP keeps them: in the folder named by TMP.
            std::string name, value, tmp;
            Split(rest, name, value);
            if (Variable("TMP", tmp)) WriteWhole(tmp + "\\" + StubUnescape(name), StubUnescape(value));
        } else if (word == "tmp") {
            std::string tmp, temp;
            if (!Variable("TMP", tmp)) tmp = "unset";
            if (!Variable("TEMP", temp)) temp = "unset";
            WriteWhole(folder + StubUnescape(rest), tmp + "\n" + temp);
        } else if (word == "waitkey") {
            WaitForKey();
        } else if (word == "waitfor") {
            std::fflush(stdout);
            const std::string release = folder + StubUnescape(rest);
            // Bounded, so that a test that never releases it leaves no PGP behind for long.
            for (int waited = 0; waited < 600000 && ::GetFileAttributesA(release.c_str()) == INVALID_FILE_ATTRIBUTES;
                 waited += 20)
                ::Sleep(20);
        } else if (word == "sleep") {
            std::fflush(stdout);
            ::Sleep(static_cast<DWORD>(std::strtoul(rest.c_str(), nullptr, 10)));
        } else if (word == "keyring") {
            exitCode = ActOnKeyOption(std::vector<std::string>(argv + 1, argv + argc));
        } else if (word == "fileops") {
            exitCode = ActOnFileOption(std::vector<std::string>(argv + 1, argv + argc));
        } else if (word == "print") {
            PrintFile(StubUnescape(rest));
        } else if (word == "exit") {
            exitCode = std::atoi(rest.c_str());
            break;
        } else if (word != "quiet") {
            std::fprintf(stderr, "pgpstub: unknown scenario line: %s\n", line.c_str());
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return exitCode;
}
