#include "stub_io.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>

bool StubReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool StubWriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << data;
    return static_cast<bool>(out);
}

void StubWaitForKey() {
    std::fflush(stdout);
    std::fflush(stderr);
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(in, &mode)) {
        for (;;) {
            INPUT_RECORD record;
            DWORD read = 0;
            if (!::ReadConsoleInputA(in, &record, 1, &read)) return;
            if (read == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
        }
    }
    char c;
    DWORD read = 0;
    ::ReadFile(in, &c, 1, &read, nullptr);
}
