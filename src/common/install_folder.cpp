/*
 * Brings folder texts into one form and takes them apart into a root and steps. NormalisedFolder
 * repairs a text, while SplitFolder ignores trailing backslashes and otherwise only accepts or
 * refuses. Both cut with PathSteps; SplitFolder then has PlainSteps test each step.
 */
#include "common/install_folder.h"

#include <cctype>

#include "common/ansi_case.h"

namespace {

// Control characters, forward slashes (a second separator), stream or device colons, wildcards,
// quotes and "." or ".." steps make a path mean something other than it seems.
bool PlainStep(const std::string& step) {
    if (step.empty() || step == "." || step == "..") return false;
    for (char c : step) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
            return false;
    }
    // Windows drops dots and blanks at the end of a name, so such a step would name a different
    // folder than it shows.
    return step.back() != '.' && step.back() != ' ';
}

std::string WithoutTrailingBackslashes(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

}  // namespace

// There is at least one step in the result: an empty path gives a single empty step, and a
// trailing backslash adds an empty one at the end.
std::vector<std::string> PathSteps(const std::string& path) {
    std::vector<std::string> steps;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        steps.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return steps;
        start = end + 1;
    }
}

bool PlainSteps(const std::vector<std::string>& steps) {
    for (const std::string& step : steps)
        if (!PlainStep(step)) return false;
    return true;
}

std::string NormalisedFolder(const std::string& folder) {
    size_t first = folder.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    std::string text = folder.substr(first, folder.find_last_not_of(" \t") - first + 1);
    for (char& c : text)
        if (c == '/') c = '\\';
    // Up to two leading backslashes are kept, because a network share needs both.
    size_t lead = 0;
    while (lead < text.size() && lead < 2 && text[lead] == '\\') ++lead;
    std::string result = text.substr(0, lead);
    bool firstStep = true;
    for (std::string step : PathSteps(text.substr(lead))) {
        if (step.empty()) continue;
        if (step != "." && step != "..") {
            std::string trimmed = step;
            while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '.')) trimmed.pop_back();
            if (!trimmed.empty()) step = trimmed;   // a step of dots alone is left to be refused
        }
        if (!firstStep) result += '\\';
        result += step;
        firstStep = false;
    }
    return result;
}

bool SplitFolder(const std::string& folder, FolderParts& parts) {
    std::string path = WithoutTrailingBackslashes(folder);
    // The result is filled before all tests are done, so after false it may hold a refused path's
    // parts.
    parts = FolderParts();
    if (path.compare(0, 2, "\\\\") == 0) {
        std::vector<std::string> steps = PathSteps(path.substr(2));
        if (steps.size() < 2 || !PlainSteps(steps)) return false;
        // "\\server\share\a\b" gives the root "\\server\share" and the steps "a" and "b".
        parts.root = "\\\\" + steps[0] + "\\" + steps[1];
        parts.steps.assign(steps.begin() + 2, steps.end());
        return true;
    }
    if (path.size() < 2 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':') return false;
    parts.root = path.substr(0, 2);
    // A bare drive must return here, as cutting an empty rest would give one empty step.
    if (path.size() == 2) return true;
    // "D:x" is relative to the drive's current folder, so it is refused.
    if (path[2] != '\\') return false;
    parts.steps = PathSteps(path.substr(3));
    return PlainSteps(parts.steps);
}

bool IsRootFolder(const std::string& folder) {
    FolderParts parts;
    return SplitFolder(folder, parts) && parts.steps.empty();
}

// Neither path is normalised, so "C:/a" and "C:\a" count as different.
bool SamePath(const std::string& a, const std::string& b) {
    return FoldAnsiText(WithoutTrailingBackslashes(a)) == FoldAnsiText(WithoutTrailingBackslashes(b));
}
