/*
 * Converts and checks single option values, working from the arguments alone, so the functions
 * keep no state and need no order of calls. The converters return a changed copy, while the checks
 * return a verdict or a problem text and leave the input alone. The checks build on each other:
 * the PGP folder check starts with the general path check, and the key server field check falls
 * back on the host check when no scheme is typed.
 */
#include "settings/options_rules.h"

#include "keyserver/server_address.h"

#include <cstdio>
#include <tuple>

namespace {

// System form and hot key control form of each modifier.
struct ModifierPair {
    uint32_t system;
    uint32_t control;
};
// Alt and Shift trade places while Control stays: system 3 (Alt and Control) becomes control 6,
// and 6 turns back into 3.
const ModifierPair kModifiers[] = {{1, 4}, {2, 2}, {4, 1}};   // Alt, Control, Shift

bool IsControlCharacter(char c) {
    // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20; the cast
    // keeps accented letters.
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

}  // namespace

const char kPgpFolderCharacters[] = "\" % & | < > ^";

uint32_t HotKeyControlModifiers(uint32_t systemModifiers) {
    uint32_t out = 0;
    for (const ModifierPair& m : kModifiers)
        if (systemModifiers & m.system) out |= m.control;
    return out;
}

uint32_t SystemHotKeyModifiers(uint32_t controlModifiers) {
    uint32_t out = 0;
    for (const ModifierPair& m : kModifiers)
        if (controlModifiers & m.control) out |= m.system;
    return out;
}

std::string CleanComment(const std::string& typed, const std::string& fallback) {
    std::string comment;
    for (char c : typed)
        if (c != '"' && !IsControlCharacter(c)) comment += c;
    // The cut comes after the filtering, so removed characters do not use up the length.
    if (comment.size() > kMaxCommentLength) comment.resize(kMaxCommentLength);
    return comment.empty() ? fallback : comment;
}

int UtcOffsetHours(const ClockHour& local, const ClockHour& utc) {
    int offset = local.hour - utc.hour;
    auto date = [](const ClockHour& c) { return std::make_tuple(c.year, c.month, c.day); };
    // Local 01:00 on the 2nd against UTC 23:00 on the 1st gives 1 - 23 = -22, and adding 24 makes
    // 2. The tuples compare the year first, so this also holds over New Year.
    if (date(local) > date(utc)) offset += 24;
    if (date(local) < date(utc)) offset -= 24;
    return offset;
}

std::string GmtOffsetText(int hours) {
    char text[32];
    std::snprintf(text, sizeof text, "GMT%s%d", hours > 0 ? "+" : "", hours);
    return text;
}

std::string WithoutOuterQuotes(const std::string& text) {
    std::string out = text;
    if (!out.empty() && out.front() == '"') out.erase(0, 1);
    // The second emptiness test matters for a text that is a single quote, which the line above
    // has already used up.
    if (!out.empty() && out.back() == '"') out.pop_back();
    return out;
}

std::string WithOuterQuotes(const std::string& text) {
    if (WithoutOuterQuotes(text).empty()) return std::string();
    std::string out = text;
    if (out.front() != '"') out.insert(0, 1, '"');
    if (out.size() == 1 || out.back() != '"') out += '"';
    return out;
}

bool FitsPathSetting(const std::string& path) {
    for (char c : path)
        if (c == '"' || IsControlCharacter(c)) return false;
    return true;
}

bool FitsPgpFolder(const std::string& path) {
    if (!FitsPathSetting(path)) return false;
    // The same set is spelled out for the user in kPgpFolderCharacters, so change both together;
    // the blanks there are only separators.
    return path.find_first_of("%&|<>^") == std::string::npos;
}

bool IsKeyServerHost(const std::string& host) { return keyserver::IsPlainHostName(host); }

std::string KeyServerFieldProblem(const std::string& field) {
    if (!keyserver::HasScheme(field)) {
        if (IsKeyServerHost(field)) return std::string();
        return "Please enter the key server's host name (letters, digits, dots and hyphens, no blanks), "
               "hkp://host[:port] or hkps://host[:port].";
    }
    keyserver::ServerAddress address;
    std::string problem;
    keyserver::ParseServerField(field, 0, address, problem);
    return problem;
}

bool FitsKeyServerCommand(const std::string& text, bool searchAllowed) {
    int searches = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ' || c == '"' || IsControlCharacter(c)) return false;
        if (c == '%') {
            // A "%" at the very end is refused before the next character is read. "a=%s" passes,
            // "a=%s&b=%s" fails at the second one.
            if (!searchAllowed || i + 1 >= text.size() || text[i + 1] != 's' || ++searches > 1) return false;
            ++i;
        }
    }
    return true;
}
