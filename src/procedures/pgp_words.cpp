/*
 * Reduces PGP's captured output to a few readable lines and reads verdicts from it. PgpWords
 * cleans and filters the output line by line, and WithPgpWords sets the result below an error
 * message. The verdict functions search for fixed phrases, so they depend on PGP's wording;
 * SignatureVerdictOf also accepts phrases in another language.
 */
#include "procedures/pgp_words.h"

#include <cstddef>
#include <vector>

const char kConsoleRunWords[] =
    "PGP worked in its console window, which has closed: it ended without this output (a wrong pass "
    "phrase, a missing key, or the console closed early).";

namespace {

constexpr size_t kMaxLines = 12;
constexpr size_t kMaxLineLength = 160;

const char* const kHintPrefixes[] = {
    "For a usage summary, type:",
    "For more detailed help, consult",
};

// A text shorter than the prefix compares unequal, so it needs no length check.
bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, std::string(prefix).size(), prefix) == 0; }

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Only printable characters stay; a tab becomes a blank.
std::string Printable(const std::string& line) {
    std::string out;
    for (char c : line) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below; as
        // unsigned they pass, which keeps accented letters.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\t')
            out += ' ';
        else if (u >= 0x20 && u != 0x7F)
            out += c;
    }
    return out;
}

// Also true for an empty line, which PgpWords has already tested for.
bool OnlyDots(const std::string& line) { return line.find_first_not_of('.') == std::string::npos; }

bool Contains(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }

}  // namespace

bool IsUsageHint(const std::string& line) {
    for (const char* prefix : kHintPrefixes)
        if (StartsWith(line, prefix)) return true;
    return false;
}

std::string PgpWords(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= output.size()) {
        size_t end = output.find_first_of("\r\n", start);
        if (end == std::string::npos) end = output.size();
        // Control characters go first, since one at the edge of a line would shield the blanks
        // behind it from Trim.
        std::string line = Trim(Printable(output.substr(start, end - start)));
        if (!line.empty() && !IsUsageHint(line) && !OnlyDots(line)) {
            // A line of 200 characters keeps its first 157 and gets three dots, 160 in all.
            if (line.size() > kMaxLineLength) line = line.substr(0, kMaxLineLength - 3) + "...";
            lines.push_back(line);
        }
        // At the last line end equals the size, so start moves past it and the loop stops. The
        // empty line found between CR and LF is dropped above.
        start = end + 1;
    }
    // Of 20 lines, those from index 8 on are kept: the last 12.
    size_t first = lines.size() > kMaxLines ? lines.size() - kMaxLines : 0;
    std::string words;
    for (size_t i = first; i < lines.size(); ++i) {
        if (!words.empty()) words += "\n";
        words += lines[i];
    }
    return words;
}

std::string WithPgpWords(const std::string& detail, const std::string& words) {
    if (words.empty()) return detail;
    std::string text = detail;
    if (!text.empty()) text += "\n\n";
    return text + "PGP said:\n" + words;
}

bool SaysBadPassPhrase(const std::string& output) { return Contains(output, "Bad pass phrase"); }

SignatureVerdict SignatureVerdictOf(const std::string& output, const std::string& good, const std::string& bad) {
    // Bad is looked for first, so one bad signature outweighs any good ones. An empty fragment is
    // skipped because it would be found in every output.
    if (Contains(output, "Bad signature") || (!bad.empty() && Contains(output, bad.c_str())))
        return SignatureVerdict::Bad;
    if (Contains(output, "Good signature") || (!good.empty() && Contains(output, good.c_str())))
        return SignatureVerdict::Good;
    return SignatureVerdict::None;
}

std::string SignatureHeadline(SignatureVerdict verdict) {
    switch (verdict) {
    case SignatureVerdict::Good: return "GOOD SIGNATURE: the text is as its signer signed it.";
    case SignatureVerdict::Bad: return "BAD SIGNATURE: the text does not match its signature. Do not trust it.";
    default: return "SIGNATURE NOT CHECKED: PGP could not check it (see below).";
    }
}
