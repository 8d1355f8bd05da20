/*
 * Reads and writes whole files as raw bytes, turns text into an armored block and back, and waits
 * for a key. Armoring is handed to TestArmor; the way back is done here, by skipping the header
 * lines up to the first blank line and decoding base64 until a '=' or '-'. The functions share no
 * state and can be called in any order.
 */
#include "stub_io.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "test_armor.h"

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string StubArmor(const std::string& data, const char* type) { return TestArmor(data, type); }

// The packets of an armored block (or the text itself when it is not armored).
std::string StubDearmor(const std::string& text) {
    size_t begin = text.find("-----BEGIN PGP");
    if (begin == std::string::npos) return text;
    size_t at = text.find("\n\n", begin);
    size_t crlf = text.find("\r\n\r\n", begin);
    if (crlf != std::string::npos && (at == std::string::npos || crlf < at)) at = crlf + 4;
    else if (at != std::string::npos) at += 2;
    else return std::string();
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (; at < text.size(); ++at) {
        char c = text[at];
        if (c == '=' || c == '-') break;
        // For a NUL, strchr would find the table's own terminator and give the value 64.
        const char* p = c ? std::strchr(kBase64, c) : nullptr;
        if (!p) continue;
        v = (v << 6) | static_cast<unsigned>(p - kBase64);
        bits += 6;
        // A byte leaves as soon as eight bits are held: after "QU" there are 12, so 0x41 goes out
        // and 4 stay for the next character.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return out;
}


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
