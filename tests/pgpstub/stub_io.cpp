#include "stub_io.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::string& data) {
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size()) v |= static_cast<unsigned char>(data[i + 1]) << 8;
        if (i + 2 < data.size()) v |= static_cast<unsigned char>(data[i + 2]);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < data.size() ? kBase64[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kBase64[v & 63] : '=';
    }
    return out;
}

unsigned Crc24(const std::string& data) {
    unsigned crc = 0xB704CE;
    for (char c : data) {
        crc ^= static_cast<unsigned>(static_cast<unsigned char>(c)) << 16;
        for (int i = 0; i < 8; ++i) {
            crc <<= 1;
            if (crc & 0x1000000) crc ^= 0x1864CFB;
        }
    }
    return crc & 0xFFFFFF;
}

}  // namespace

std::string StubArmor(const std::string& data, const char* type) {
    std::string text = std::string("-----BEGIN ") + type + "-----\r\nVersion: 2.6.3i\r\n\r\n";
    std::string body = Base64(data);
    for (size_t i = 0; i < body.size(); i += 64) text += body.substr(i, 64) + "\r\n";
    unsigned crc = Crc24(data);
    std::string crcBytes;
    crcBytes += static_cast<char>(crc >> 16);
    crcBytes += static_cast<char>(crc >> 8);
    crcBytes += static_cast<char>(crc);
    text += "=" + Base64(crcBytes) + "\r\n-----END " + type + "-----\r\n";
    return text;
}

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
        const char* p = c ? std::strchr(kBase64, c) : nullptr;
        if (!p) continue;
        v = (v << 6) | static_cast<unsigned>(p - kBase64);
        bits += 6;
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
