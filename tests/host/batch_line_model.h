// Reads the pgp line of proceed.bat back the way it is run: cmd.exe's percent expansion and
// operators (delayed expansion off), then the C runtime's split of PGP's command line into
// arguments. Shared by the host tests and the batch line fuzz target.
#pragma once

#include <string>
#include <vector>

namespace batch_model {

struct PgpLine {
    bool single = false;              // one pgp command, nothing expanded, no other command
    std::string why;                  // what went wrong when not single
    std::string program;              // the program cmd runs, without its quotes
    std::vector<std::string> args;    // PGP's arguments, after the program name
    std::string redirect;             // file of a final "> file", else empty
};

inline bool Fail(PgpLine& line, const char* why) {
    line.single = false;
    line.why = why;
    return false;
}

// cmd, phase one: "%%" is one "%"; any other "%" expands something (a variable, a batch argument)
// or is dropped, so the text would not reach PGP as written.
inline bool ExpandPercents(const std::string& in, std::string& out, PgpLine& line) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 1 < in.size() && in[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        return Fail(line, "a percent sign is expanded");
    }
    return true;
}

// The C runtime's rules: blanks and tabs separate arguments outside quotes; 2n backslashes and a
// quote give n backslashes and a quote that opens or closes; 2n+1 give n and a literal quote;
// other backslashes are literal. Two quotes in a row inside quotes are read differently by the
// runtimes' versions, so they count as a failure here.
inline bool SplitArguments(const std::string& text, std::vector<std::string>& args, PgpLine& line) {
    size_t i = 0;
    while (true) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) return true;
        std::string arg;
        bool quoted = false;
        while (i < text.size()) {
            size_t slashes = 0;
            while (i < text.size() && text[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2) {
                    arg += '"';
                } else {
                    if (quoted && i + 1 < text.size() && text[i + 1] == '"')
                        return Fail(line, "two quotes in a row inside quotes");
                    quoted = !quoted;
                }
                ++i;
                continue;
            }
            arg.append(slashes, '\\');
            if (i >= text.size()) break;
            char c = text[i];
            if (!quoted && (c == ' ' || c == '\t')) break;
            arg += c;
            ++i;
        }
        args.push_back(arg);
    }
}

inline PgpLine ParsePgpLine(const std::string& batchLine) {
    PgpLine line;
    if (batchLine.find_first_of(std::string("\r\n\0\x1a", 4)) != std::string::npos) {
        Fail(line, "a line break, zero byte or end mark on the line");
        return line;
    }
    std::string expanded;
    if (!ExpandPercents(batchLine, expanded, line)) return line;

    // cmd, phase two: outside quotes "^" escapes and & | < > ( ) are operators. Every '"' toggles.
    std::string command;
    bool quoted = false;
    size_t i = 0;
    for (; i < expanded.size(); ++i) {
        char c = expanded[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && c != '"') {
            if (c == '^') {
                Fail(line, "a caret outside quotes");
                return line;
            }
            if (c == '&' || c == '|' || c == '<' || c == '(' || c == ')') {
                Fail(line, "an operator outside quotes");
                return line;
            }
            if (c == '>') break;
        }
        command += c;
    }
    if (quoted) {
        Fail(line, "a quote left open");
        return line;
    }
    if (i < expanded.size()) {
        // Only one plain redirection may follow: "> name" and nothing else.
        std::string rest = expanded.substr(i + 1);
        size_t b = rest.find_first_not_of(' ');
        size_t e = rest.find_last_not_of(' ');
        std::string target = b == std::string::npos ? std::string() : rest.substr(b, e - b + 1);
        if (target.empty() || target.find_first_of(" \t\"^&|<>()") != std::string::npos) {
            Fail(line, "more than one plain redirection");
            return line;
        }
        if (!command.empty() && command.back() >= '0' && command.back() <= '9') {
            Fail(line, "a handle number before the redirection");
            return line;
        }
        line.redirect = target;
    }
    // The program: a quoted token ends at the next quote, a bare one at the first blank. cmd
    // looks a bare or relative name up in the current folder and on PATH, so only the full path
    // of pgp.exe names PGP.
    if (command.empty()) {
        Fail(line, "no program");
        return line;
    }
    size_t end = command[0] == '"' ? command.find('"', 1) : command.find(' ');
    if (end == std::string::npos) end = command.size();
    line.program = command[0] == '"' ? command.substr(1, end - 1) : command.substr(0, end);
    size_t rest = command[0] == '"' ? end + 1 : end;
    if (rest < command.size() && command[rest] != ' ') {
        Fail(line, "the program token runs on");
        return line;
    }
    std::string lower;
    for (char c : line.program) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    bool drive = lower.size() > 3 && lower[0] >= 'a' && lower[0] <= 'z' && lower[1] == ':' && lower[2] == '\\';
    bool share = lower.size() > 3 && lower[0] == '\\' && lower[1] == '\\' && lower[2] != '\\';
    if (!(drive || share) || lower.size() < 8 || lower.compare(lower.size() - 8, 8, "\\pgp.exe") != 0) {
        Fail(line, "the program is not pgp.exe named by its full path");
        return line;
    }
    if (!SplitArguments(rest < command.size() ? command.substr(rest) : std::string(), line.args, line)) return line;
    line.single = true;
    return line;
}

// The fifth line of a proceed.bat text: the one that runs pgp.
inline std::string PgpLineOf(const std::string& batchText) {
    size_t start = 0;
    for (int n = 0; n < 4; ++n) {
        start = batchText.find("\r\n", start);
        if (start == std::string::npos) return std::string();
        start += 2;
    }
    size_t end = batchText.find("\r\n", start);
    return batchText.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace batch_model
