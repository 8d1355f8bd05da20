// The record the PGP stand-in (tests/pgpstub) appends to pgpstub.log for every run, and the
// reader the tests use. Shared by the stand-in and the tests, so the two cannot drift apart.
//
// One record:
//   run
//   pid <decimal process id>
//   cmdline <command line as the process received it>
//   arg <one argument as the C runtime split it>          (one line per argument after argv[0])
//   cwd <current folder>
//   PGPPATH <value>        or   PGPPATH-unset
//   TZ <value>             or   TZ-unset
//   PGPPASS <8 hex digits: StubHash of the value>   or   PGPPASS-unset
//   console visible|hidden|none                            (the console window of the run)
//   end
// Values are escaped with StubEscape: backslash as "\\", CR "\r", LF "\n", tab "\t", other bytes
// below 0x20 and 0x7F as "\xNN". The pass phrase itself is never written, only its hash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline uint32_t StubHash(const std::string& text) {  // FNV-1a, 32 bits
    uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

inline std::string StubHashText(const std::string& text) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(StubHash(text)));
    return buffer;
}

inline std::string StubEscape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

// Also understands "\a" (bell), which scenario texts use for PGP's beeps.
inline std::string StubUnescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        switch (e) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'a': out += '\a'; break;
        case '\\': out += '\\'; break;
        case 'x':
            if (i + 2 < text.size()) {
                auto digit = [](char h) {
                    return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                                                 : h - 'A' + 10;
                };
                out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
                i += 2;
            }
            break;
        default: out += '\\'; out += e; break;
        }
    }
    return out;
}

struct StubRun {
    unsigned long pid = 0;
    std::string cmdline;
    std::vector<std::string> args;
    std::string cwd;
    bool pgppathSet = false;
    std::string pgppath;
    bool tzSet = false;
    std::string tz;
    bool pgppassSet = false;
    std::string pgppassHash;  // StubHashText of the value
    std::string console;      // "visible", "hidden" or "none"
};

inline std::vector<StubRun> ParseStubLog(const std::string& log) {
    std::vector<StubRun> runs;
    size_t pos = 0;
    while (pos < log.size()) {
        size_t end = log.find('\n', pos);
        std::string line = log.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? log.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t blank = line.find(' ');
        std::string key = line.substr(0, blank);
        std::string value = blank == std::string::npos ? std::string() : StubUnescape(line.substr(blank + 1));
        if (key == "run") { runs.emplace_back(); continue; }
        if (runs.empty()) continue;
        StubRun& r = runs.back();
        if (key == "pid") r.pid = std::stoul(value);
        else if (key == "cmdline") r.cmdline = value;
        else if (key == "arg") r.args.push_back(value);
        else if (key == "cwd") r.cwd = value;
        else if (key == "PGPPATH") { r.pgppathSet = true; r.pgppath = value; }
        else if (key == "TZ") { r.tzSet = true; r.tz = value; }
        else if (key == "PGPPASS") { r.pgppassSet = true; r.pgppassHash = value; }
        else if (key == "console") r.console = value;
    }
    return runs;
}
