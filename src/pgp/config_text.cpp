/*
 * Finds, reads, rewrites and removes the line that sets a key, working on the whole file as one
 * string. FindConfigLine does the searching: it cuts the content into before, line and after, and
 * the get, set and remove functions start from these pieces. Setting and removing join the pieces
 * again, so text outside the key's line survives, though a line end right after it becomes CR LF.
 */
#include "pgp/config_text.h"

#include <cctype>

bool IsConfigBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string TrimConfigText(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsConfigBlank(text[begin])) ++begin;
    while (end > begin && IsConfigBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string StripOneQuotePair(const std::string& text) {
    size_t begin = 0, end = text.size();
    if (begin < end && text[begin] == '"') ++begin;
    // Each end is tested on its own, so a quote without a partner goes too; a lone '"' is taken by
    // the first test and leaves an empty text.
    if (end > begin && text[end - 1] == '"') --end;
    return text.substr(begin, end - begin);
}

namespace {

bool SameLetters(char a, char b) {
    // tolower is undefined for negative values, which a plain char above 127 can have; hence the
    // casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool IsLineBlank(char c) { return c == ' ' || c == '\t'; }

// PGP reads its configuration file in text mode: a Ctrl-Z ends the text.
size_t TextEnd(const std::string& content) {
    size_t mark = content.find('\x1a');
    return mark == std::string::npos ? content.size() : mark;
}

// Whether the line [begin, end) sets the key, possibly commented out.
bool SetsKey(const std::string& s, size_t begin, size_t end, const std::string& key, bool& commented) {
    size_t i = begin;
    while (i < end && IsLineBlank(s[i])) ++i;
    commented = i < end && s[i] == '#';
    if (commented) {
        ++i;
        while (i < end && IsLineBlank(s[i])) ++i;
    }
    // i never passes end, so the unsigned subtraction cannot wrap.
    if (end - i < key.size()) return false;
    for (size_t k = 0; k < key.size(); ++k)
        if (!SameLetters(s[i + k], key[k])) return false;
    i += key.size();
    while (i < end && IsLineBlank(s[i])) ++i;
    // Demanding '=' here keeps a longer key apart: for the key TMP, "TMPDIR = x" fails at the 'D'.
    return i < end && s[i] == '=';
}

}  // namespace

bool FindConfigLine(const std::string& content, std::string& before, std::string& after, std::string& line,
                    const std::string& key) {
    before.clear();
    after.clear();
    line.clear();
    if (key.empty()) return false;
    // PGP reads the file top to bottom and the last active setting wins, so that line is the
    // key's line; a commented-out line counts only when the key is set nowhere. What follows an
    // end mark is never read.
    const size_t limit = TextEnd(content);
    size_t foundBegin = std::string::npos, foundEnd = 0, foundNext = 0;
    size_t begin = 0;
    while (begin < limit) {
        size_t end = content.find_first_of("\r\n", begin);
        if (end == std::string::npos || end > limit) end = limit;
        size_t next = end;
        if (end < limit) next = end + (content[end] == '\r' && end + 1 < limit && content[end + 1] == '\n' ? 2 : 1);
        bool commented = false;
        // An active line replaces whatever was found before; a commented one is taken only while
        // nothing is. "#TMP=a", "TMP=b", "TMP=c" gives the third line, and two commented lines
        // alone give the first.
        if (SetsKey(content, begin, end, key, commented) && (!commented || foundBegin == std::string::npos)) {
            foundBegin = begin;
            foundEnd = end;
            foundNext = next;
        }
        // next equals end only when the line ran up to the limit without a line end, so this was
        // the last line.
        if (next == end) break;
        begin = next;
    }
    if (foundBegin == std::string::npos) return false;
    before = content.substr(0, foundBegin);
    line = TrimConfigText(content.substr(foundBegin, foundEnd - foundBegin));
    if (foundNext != foundEnd) after = "\r\n" + content.substr(foundNext);
    else if (foundEnd < content.size()) after = content.substr(foundEnd);  // the end mark and what follows
    return true;
}

bool GetConfigValue(const std::string& content, const std::string& key, std::string& value) {
    value.clear();
    std::string before, after, line;
    if (!FindConfigLine(content, before, after, line, key)) return false;
    if (!line.empty() && line[0] == '#') return false;
    size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    // Blanks are trimmed before the quotes come off, so blanks inside the quotes stay part of the
    // value.
    value = StripOneQuotePair(TrimConfigText(line.substr(equals + 1)));
    return !value.empty();
}

bool SetConfigValue(std::string& content, const std::string& key, const std::string& value) {
    if (key.empty() || value.empty()) return false;
    std::string before, after, line;
    if (FindConfigLine(content, before, after, line, key)) {
        if (!line.empty() && line[0] == '#') {
            size_t i = 1;
            while (i < line.size() && IsLineBlank(line[i])) ++i;
            line.erase(0, i);
        }
        // SetsKey has already seen an '=' after the key, so one is there to find; everything
        // behind it, a trailing remark included, is replaced.
        line.erase(line.find('=') + 1);
        line += " \"" + value + "\"";
        content = before + line + after;
        return true;
    }
    // A new line goes before an end mark, or PGP would not read it.
    const size_t mark = TextEnd(content);
    std::string tail = content.substr(mark);
    // Blank lines at the end are dropped so that the new line follows the last text directly; tail
    // keeps the Ctrl-Z and what comes after it.
    size_t end = mark;
    while (end > 0 && IsConfigBlank(content[end - 1])) --end;
    content.erase(end);
    content += "\r\n" + key + " = \"" + value + "\"\r\n" + tail;
    return true;
}

bool RemoveConfigLine(std::string& content, const std::string& key) {
    std::string before, after, line;
    if (!FindConfigLine(content, before, after, line, key)) return false;
    content = before + after;
    return true;
}
