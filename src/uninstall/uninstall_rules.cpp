/*
 * Decides, without touching a file or the registry, what an uninstall record may have removed.
 * RecordKeyPath turns the command line into the record's key, and the Is... functions compare
 * recorded paths and keys with the product's own, step by step and without regard to case.
 * WininitWithDelete is separate from these: it takes the old WININIT.INI text and returns the new
 * one, leaving reading and writing to the caller.
 */
#include "uninstall/uninstall_rules.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "common/ansi_case.h"
#include "common/install_folder.h"
#include "common/uninstall_record.h"
#include "pgp/config_text.h"

// Traced for -"Software\A\": the dash is at 0, so start is 2 and the rest is Software\A\". The
// closing quote goes first and then the backslash, leaving Software\A. Without a dash start is 1,
// which skips just an opening quote. A text too short for this gives an empty path.
std::string RecordKeyPath(const std::string& commandLine) {
    size_t dash = commandLine.find('-');
    size_t start = dash == std::string::npos ? 1 : dash + 2;
    std::string path = start < commandLine.size() ? commandLine.substr(start) : std::string();
    if (!path.empty()) path.pop_back();
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// The names are compared with exact case, and an empty or unknown name counts as the local
// machine.
RegistryRoot RootFromName(const std::string& name) {
    if (name == "HKEY_CLASSES_ROOT") return RegistryRoot::ClassesRoot;
    if (name == "HKEY_CURRENT_USER") return RegistryRoot::CurrentUser;
    return RegistryRoot::LocalMachine;
}

namespace {

// A section header "[name]" (blanks around the name and text after "]" do not count); a
// commented "; [rename]" is no header.
bool SectionHeader(const std::string& line, std::string& name) {
    std::string text = TrimConfigText(line);
    size_t close = text.find(']');
    if (text.empty() || text[0] != '[' || close == std::string::npos) return false;
    // The text begins with "[", so close is at least 1 and the length cannot wrap below zero; "[]"
    // gives an empty name.
    name = TrimConfigText(text.substr(1, close - 1));
    return true;
}

}  // namespace

std::string WininitWithDelete(const std::string* existing, const std::string& shortPath) {
    const std::string entry = "NUL=" + shortPath;
    if (!existing) return "[rename]\r\n" + entry;
    const std::string& text = *existing;
    // The first "[rename]" section, as the profile functions find it (any letter case); the
    // line goes after its last line that is not blank, before the next section.
    bool inSection = false, found = false;
    // insertAt is the position after the last non-blank line of the section seen so far. For
    // "[rename]\r\nNUL=a\r\n\r\n[x]" it becomes 10 after the header and 17 after NUL=a; the blank
    // line leaves it, and at [x] the entry is inserted at 17.
    size_t insertAt = 0, pos = 0;
    while (pos < text.size()) {
        size_t newline = text.find('\n', pos);
        // A last line without a newline ends at the end of the text; pos grows in each round, so
        // the loop ends.
        size_t next = newline == std::string::npos ? text.size() : newline + 1;
        std::string line = text.substr(pos, next - pos), name;
        if (SectionHeader(line, name)) {
            // A further line follows insertAt, so the text before it ends with a newline and the
            // entry starts on its own line.
            if (inSection) return text.substr(0, insertAt) + entry + "\r\n" + text.substr(insertAt);
            if (!found && FoldAnsiText(name) == "rename") {
                inSection = found = true;
                insertAt = next;
            }
        } else if (inSection && !TrimConfigText(line).empty()) {
            insertAt = next;
        }
        pos = next;
    }
    // Reached when the section is the last one or there is none. Blank space at the end is cut, so
    // the entry follows the last line directly, with a new header first if none was found.
    std::string trimmed = text;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
    return trimmed + (found ? "\r\n" : "\r\n[rename]\r\n") + entry;
}

namespace {

bool SameText(const std::string& a, const std::string& b) { return FoldAnsiText(a) == FoldAnsiText(b); }

// Whether the folder is the other one or lies above it (case-insensitive, whole steps).
bool IsSameOrAbove(const std::string& folder, const std::string& other) {
    std::string a = FoldAnsiText(folder), b = FoldAnsiText(other);
    while (!a.empty() && a.back() == '\\') a.pop_back();
    while (!b.empty() && b.back() == '\\') b.pop_back();
    // The closing backslash makes the prefix test work on whole steps: "c:\win\" is no prefix of
    // "c:\windows\", while equal folders still match.
    a += "\\";
    b += "\\";
    return b.compare(0, a.size(), a) == 0;
}

}  // namespace

bool IsRecordedProductFile(const std::string& path, const std::string& recordFolder) {
    // The split is at the last backslash, so for "C:\App\sub\x" the folder compared is
    // "C:\App\sub", which is not "C:\App".
    size_t slash = path.rfind('\\');
    FolderParts file, folder;
    if (slash == std::string::npos || !SplitFolder(path, file) || file.steps.empty() ||
        !SplitFolder(recordFolder, folder) || !SamePath(path.substr(0, slash), recordFolder))
        return false;
    std::string name = path.substr(slash + 1);
    for (int i = 0; i < kCarriedFileCount; ++i)
        if (!kCarriedFiles[i].toWindowsFolder && SameText(name, kCarriedFiles[i].name)) return true;
    // The help index is accepted by its own name, apart from the table of carried files.
    return SameText(name, product::kHelpIndexName);
}

// A folder inside the Windows folder, such as C:\Windows\App, passes, while C:\Windows and folders
// above it do not. An empty windowsFolder or systemFolder leaves its comparison out.
bool IsRemovableFolder(const std::string& folder, const std::string& windowsFolder,
                       const std::string& systemFolder) {
    FolderParts parts;
    if (!SplitFolder(folder, parts) || parts.steps.empty()) return false;
    if (!windowsFolder.empty() && IsSameOrAbove(folder, windowsFolder)) return false;
    if (!systemFolder.empty() && IsSameOrAbove(folder, systemFolder)) return false;
    return true;
}

namespace {

// True also when both are equal, so a caller that wants just the keys below the prefix must
// compare the sizes too.
bool StartsWith(const std::vector<std::string>& parts, const std::vector<std::string>& prefix) {
    if (parts.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!SameText(parts[i], prefix[i])) return false;
    return true;
}

}  // namespace

bool IsInstalledProgramsEntry(RegistryRoot root, const std::string& key, const std::string& value) {
    std::vector<std::string> parts = PathSteps(key);
    std::vector<std::string> installed = PathSteps("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    // The list's key has 5 steps, so exactly 6 are accepted: neither the whole list nor a key
    // inside an entry. The value must be empty because the entry is removed as a whole key.
    return root == RegistryRoot::LocalMachine && value.empty() && PlainSteps(parts) &&
           StartsWith(parts, installed) && parts.size() == installed.size() + 1;
}

bool IsProductKeyEntry(RegistryRoot root, const std::string& key, const std::string& value,
                       const std::string& recordKey) {
    if (root == RegistryRoot::ClassesRoot) return false;
    std::vector<std::string> parts = PathSteps(key);
    std::vector<std::string> record = PathSteps(recordKey);
    std::vector<std::string> maker = PathSteps(product::kMakerKey);
    // The record has to lie at least two steps below the maker's key. With a maker's key
    // Software\M, a record Software\M\P\1 passes, and own below becomes Software\M\P.
    if (!PlainSteps(parts) || !PlainSteps(record) || !StartsWith(record, maker) ||
        record.size() <= maker.size() + 1)
        return false;
    // The product's key: the maker's key and the step of the record's key after it.
    std::vector<std::string> own(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(maker.size() + 1));
    if (StartsWith(parts, own)) return true;
    if (IsInstalledProgramsEntry(root, key, value)) return true;
    std::vector<std::string> run = PathSteps("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    // The start-up key is shared with other programs, so it must match exactly, and the value must
    // carry the name of the last step of the product's key.
    return root == RegistryRoot::CurrentUser && SameText(value, own.back()) && StartsWith(parts, run) &&
           parts.size() == run.size();
}

bool RunsRecord(const std::string& uninstallString, const std::string& recordKey) {
    size_t option = uninstallString.find("-\"");
    // An empty recordKey is turned away, as a command ending in -" also yields an empty path and
    // would match it.
    return option != std::string::npos && !recordKey.empty() &&
           SameText(RecordKeyPath(uninstallString.substr(option)), recordKey);
}

bool IsMakerKey(const std::string& key) { return SameText(key, product::kMakerKey); }
