/*
 * Asks questions on standard output and reads the answers from standard input, one line each.
 * AskYes, ReadLine and ReadHidden are thin layers over Read, which alone handles echo and line
 * ends; ReadPassPhrase looks at the environment first.
 */
#include "adapter/win32/console_input.h"

#include <windows.h>

#include <cstdio>

namespace {

bool Read(const char* prompt, std::string& text, bool echo) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    const bool console = !echo && GetConsoleMode(in, &mode) != 0;
    // Echo belongs to the console, not to this read, so the saved mode has to go back afterwards.
    // With redirected input GetConsoleMode fails and the mode is left alone.
    if (console) SetConsoleMode(in, mode & ~ENABLE_ECHO_INPUT);
    // The whole line, however long, so that no rest of it is taken for the next answer.
    char line[512] = "";
    text.clear();
    bool got = false;
    while (std::fgets(line, sizeof line, stdin)) {
        got = true;
        text += line;
        if (!text.empty() && text.back() == '\n') break;
    }
    if (console) SetConsoleMode(in, mode);
    volatile char* p = line;
    for (size_t i = 0; i < sizeof line; ++i) p[i] = 0;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!echo) std::printf("\n");
    return got;
}

}  // namespace

bool AskYes(const std::string& question) {
    std::string answer;
    return Read(question.c_str(), answer, true) && !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

bool ReadLine(const char* prompt, std::string& text) { return Read(prompt, text, true); }

bool ReadHidden(const char* prompt, std::string& text) { return Read(prompt, text, false); }

bool ReadPassPhrase(std::string& pass) {
    char small[1];
    // With size 0 the call returns the room needed, null included: 4 for "abc". The second call
    // returns 3, which trims the null.
    const DWORD n = GetEnvironmentVariableA("PGPPASS", small, 0);
    if (n == 0) return ReadHidden("\nEnter pass phrase: ", pass);
    pass.assign(n, '\0');
    pass.resize(GetEnvironmentVariableA("PGPPASS", &pass[0], n));
    return true;
}
