/*
 * Holds the product's names and registry paths and builds the values that describe an
 * installation. UninstallRecordValues normalises the destination once and joins it with the tables
 * of files and keys, whose row order fixes the numbers in the value names. UninstallCommandLine
 * passes the record's key to the uninstaller.
 */
#include "common/uninstall_record.h"

#include "common/install_folder.h"

namespace product {
const char kName[] = "Corvane";
const char kVersion[] = "1.42";
const char kDisplayName[] = "Corvane 1.42";
const char kMakerKey[] = "Software\\Quellmark";
const char kRecordKey[] = "Software\\Quellmark\\Corvane\\1.42\\Uninstall";
const char kUninstallEntryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane 1.42";
const char kUninstallerName[] = "brisolt.exe";
const char kHelpIndexName[] = "corvane.gid";
}  // namespace product

// The first kRecordFileValues rows are recorded as file0 to file3, so the files for the
// destination folder must stay ahead of the uninstaller.
const CarriedFile kCarriedFiles[kCarriedFileCount] = {
    {"CORVANE.EXE", "Corvane.exe", false},
    {"CORVANE.CNT", "corvane.cnt", false},
    {"CORVANE.HLP", "corvane.hlp", false},
    {"OSTREV.ASC", "ostrev.asc", false},
    {"BRISOLT.EXE", "brisolt.exe", true},
};

// Row i becomes the values "key", "hkey" and "valid" with i appended.
const RecordKeyEntry kRecordKeyEntries[kRecordKeyCount] = {
    {"HKEY_CURRENT_USER", "Software\\Quellmark\\Corvane", ""},
    {"HKEY_CURRENT_USER", "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Corvane"},
    {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane 1.42", ""},
    {"HKEY_LOCAL_MACHINE", "Software\\Quellmark\\Corvane", ""},
};

namespace {

RecordValue Text(const std::string& name, const std::string& text) {
    RecordValue v;
    v.name = name;
    v.text = text;
    return v;
}

RecordValue Number(const std::string& name, uint32_t number) {
    RecordValue v;
    v.name = name;
    v.isNumber = true;
    v.number = number;
    return v;
}

}  // namespace

std::vector<RecordValue> UninstallRecordValues(const std::string& destination) {
    std::string path = NormalisedFolder(destination);
    // The normal form has no trailing backslash, so exactly one is added, also for a drive root:
    // "C:" becomes "C:\".
    std::string folder = path + "\\";
    std::vector<RecordValue> values;
    for (size_t i = 0; i < kRecordFileValues; ++i)
        values.push_back(Text("file" + std::to_string(i), (folder + kCarriedFiles[i].name).substr(0, kRecordPathLimit)));
    values.push_back(Text("file4", folder + product::kHelpIndexName));

    values.push_back(Text("path", path));
    // Counts file0 to file4, the four carried files and the help index; it must change along with
    // them.
    values.push_back(Number("files", 5));
    for (int i = 0; i < kRecordKeyCount; ++i) {
        std::string n = std::to_string(i);
        values.push_back(Text("key" + n, kRecordKeyEntries[i].key));
        values.push_back(Text("hkey" + n, kRecordKeyEntries[i].root));
        values.push_back(Text("valid" + n, kRecordKeyEntries[i].value));
    }
    values.push_back(Number("keys", kRecordKeyCount));
    values.push_back(Text("authorpath", product::kMakerKey));
    return values;
}

// The folder must end in a backslash, since the name is appended directly: "C:\Windows\" gives
// "C:\Windows\brisolt.exe" followed by the quoted key.
std::string UninstallCommandLine(const std::string& windowsFolder) {
    return windowsFolder + product::kUninstallerName + " -\"" + product::kRecordKey + "\"";
}
