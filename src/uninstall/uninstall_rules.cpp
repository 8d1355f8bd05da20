#include "uninstall/uninstall_rules.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "common/path_text.h"
#include "common/uninstall_record.h"

std::string RecordKeyPath(const std::string& commandLine) {
    size_t dash = commandLine.find('-');
    size_t start = dash == std::string::npos ? 1 : dash + 2;
    std::string path = start < commandLine.size() ? commandLine.substr(start) : std::string();
    if (!path.empty()) path.pop_back();
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

RegistryRoot RootFromName(const std::string& name) {
    if (name == "HKEY_CLASSES_ROOT") return RegistryRoot::ClassesRoot;
    if (name == "HKEY_CURRENT_USER") return RegistryRoot::CurrentUser;
    return RegistryRoot::LocalMachine;
}

std::string WininitWithDelete(const std::string* existing, const std::string& shortPath) {
    if (!existing) return "[rename]\r\nNUL=" + shortPath;
    std::string text = *existing;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (text.find("[rename]") != std::string::npos) return text + "\r\nNUL=" + shortPath;
    return text + "\r\n[rename]\r\nNUL=" + shortPath;
}

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool SameText(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Control characters, forward slashes (a second separator), stream or device colons, wildcards
// and "." or ".." steps make a path mean something other than it seems.
bool PlainComponents(const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x20 || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
                c == '|')
                return false;
        }
        if (part.back() == '.' || part.back() == ' ') return false;
    }
    return true;
}

bool IsDriveLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// "X:" followed by plain components, without a trailing backslash; false for anything else.
bool SplitAbsolute(const std::string& path, std::vector<std::string>& parts) {
    if (path.size() < 2 || !IsDriveLetter(path[0]) || path[1] != ':') return false;
    if (path.size() == 2) {
        parts.clear();
        return true;
    }
    if (path[2] != '\\') return false;
    parts = Components(path.substr(3));
    return PlainComponents(parts);
}

std::string StripTrailingBackslashes(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// Whether the folder is the other one or lies above it (case-insensitive, whole components).
bool IsSameOrAbove(const std::string& folder, const std::string& other) {
    std::string a = Lower(StripTrailingBackslashes(folder)) + "\\";
    std::string b = Lower(StripTrailingBackslashes(other)) + "\\";
    return b.compare(0, a.size(), a) == 0;
}

}  // namespace

bool IsRecordedProductFile(const std::string& path, const std::string& recordFolder) {
    size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return false;
    std::vector<std::string> parts;
    if (!SplitAbsolute(path, parts) || parts.empty()) return false;
    std::string folder = StripTrailingBackslashes(path.substr(0, slash));
    std::vector<std::string> folderParts;
    if (!SplitAbsolute(StripTrailingBackslashes(recordFolder), folderParts)) return false;
    if (!SameText(folder, StripTrailingBackslashes(recordFolder))) return false;
    std::string name = path.substr(slash + 1);
    for (int i = 0; i < kCarriedFileCount; ++i)
        if (!kCarriedFiles[i].toWindowsFolder && SameText(name, kCarriedFiles[i].name)) return true;
    return SameText(name, product::kHelpIndexName);
}

bool IsRemovableFolder(const std::string& folder, const std::string& windowsFolder,
                       const std::string& systemFolder) {
    std::vector<std::string> parts;
    std::string path = StripTrailingBackslashes(folder);
    if (!SplitAbsolute(path, parts) || parts.empty()) return false;
    if (!windowsFolder.empty() && IsSameOrAbove(path, windowsFolder)) return false;
    if (!systemFolder.empty() && IsSameOrAbove(path, systemFolder)) return false;
    return true;
}

namespace {

bool StartsWith(const std::vector<std::string>& parts, const std::vector<std::string>& prefix) {
    if (parts.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!SameText(parts[i], prefix[i])) return false;
    return true;
}

}  // namespace

bool IsInstalledProgramsEntry(RegistryRoot root, const std::string& key, const std::string& value) {
    std::vector<std::string> parts = Components(key);
    std::vector<std::string> installed = Components("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    return root == RegistryRoot::LocalMachine && value.empty() && PlainComponents(parts) &&
           StartsWith(parts, installed) && parts.size() == installed.size() + 1;
}

bool IsProductKeyEntry(RegistryRoot root, const std::string& key, const std::string& value,
                       const std::string& recordKey) {
    if (root == RegistryRoot::ClassesRoot) return false;
    std::vector<std::string> parts = Components(key);
    std::vector<std::string> record = Components(recordKey);
    std::vector<std::string> maker = Components(product::kMakerKey);
    if (!PlainComponents(parts) || !PlainComponents(record) || !StartsWith(record, maker) ||
        record.size() <= maker.size() + 1)
        return false;
    // The product's key: the maker's key and the step of the record's key after it.
    std::vector<std::string> own(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(maker.size() + 1));
    if (StartsWith(parts, own)) return true;
    if (IsInstalledProgramsEntry(root, key, value)) return true;
    std::vector<std::string> run = Components("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    return root == RegistryRoot::CurrentUser && SameText(value, own.back()) && StartsWith(parts, run) &&
           parts.size() == run.size();
}

bool RunsRecord(const std::string& uninstallString, const std::string& recordKey) {
    size_t option = uninstallString.find("-\"");
    return option != std::string::npos && !recordKey.empty() &&
           SameText(RecordKeyPath(uninstallString.substr(option)), recordKey);
}

bool IsMakerKey(const std::string& key) { return SameText(key, product::kMakerKey); }
