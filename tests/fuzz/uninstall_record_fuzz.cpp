// WININIT.INI texts and typed destinations as arbitrary bytes. The delete line is added once,
// every other byte of the file stays, and the line lands in a "[rename]" section; a destination
// Setup accepts is one whose every recorded file the uninstaller finds again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/install_folder.h"
#include "common/uninstall_record.h"
#include "setup/install_rules.h"
#include "uninstall/uninstall_rules.h"

namespace {

const std::string kPath = "c:\\fuzz\x01\\brisolt.exe";   // \x01: cannot come from the input

std::string WithoutTrailingWhiteSpace(std::string text) {
    while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r'))) text.pop_back();
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

void CheckWininit(const std::string& text) {
    const std::string entry = "NUL=" + kPath;
    std::string result = WininitWithDelete(&text, kPath);
    size_t at = result.find(entry);
    if (at == std::string::npos || result.find(entry, at + 1) != std::string::npos) std::abort();
    // Taken out again, the rest is the file as it was: the line went in between two lines with
    // its own line end, or was appended (after the file's trailing white space, and a new header).
    std::string before = result.substr(0, at), after = result.substr(at + entry.size());
    if (after.compare(0, 2, "\r\n") == 0 && before + after.substr(2) == text) {
    } else if (after.empty() && before.size() >= 2 && before.compare(before.size() - 2, 2, "\r\n") == 0) {
        std::string kept = before.substr(0, before.size() - 2);
        const std::string header = "\r\n[rename]";
        bool newSection = kept.size() >= header.size() && kept.compare(kept.size() - header.size(), header.size(), header) == 0;
        if (kept != WithoutTrailingWhiteSpace(text) &&
            !(newSection && kept.substr(0, kept.size() - header.size()) == WithoutTrailingWhiteSpace(text)))
            std::abort();
    } else {
        std::abort();
    }
    // The nearest header line above the entry names the rename section.
    std::vector<std::string> lines;
    for (size_t start = 0; start <= before.size();) {
        size_t end = before.find('\n', start);
        if (end == std::string::npos) end = before.size();
        lines.push_back(before.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = lines.size(); i-- > 0;) {
        const std::string& line = lines[i];
        size_t first = line.find_first_not_of(" \t\r\n"), close = line.find(']');
        if (first == std::string::npos || line[first] != '[' || close == std::string::npos) continue;
        std::string name = line.substr(first + 1, close - first - 1);
        size_t a = name.find_first_not_of(" \t\r\n"), b = name.find_last_not_of(" \t\r\n");
        if (a == std::string::npos || Lower(name.substr(a, b - a + 1)) != "rename") std::abort();
        return;
    }
    std::abort();
}

void CheckDestination(const std::string& typed) {
    std::string folder = NormalisedFolder(typed);
    if (!UsableDestination(folder)) return;
    if (NormalisedFolder(folder) != folder) std::abort();
    std::vector<RecordValue> values = UninstallRecordValues(folder);
    if (values[5].text != folder || DriveRootOf(folder).empty()) std::abort();
    for (size_t i = 0; i <= kRecordFileValues; ++i)
        if (!IsRecordedProductFile(values[i].text, folder)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (input.find('\x01') == std::string::npos) CheckWininit(input);
    CheckDestination(input);
    return 0;
}
