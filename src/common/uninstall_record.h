// The uninstall record: what Setup writes under the local machine's key and Brisolt reads back
// to know which files and registry entries belong to the product.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace product {
extern const char kName[];             // "Corvane"
extern const char kVersion[];          // "1.42"
extern const char kDisplayName[];      // "Corvane 1.42"
extern const char kMakerKey[];         // "Software\Quellmark"
extern const char kRecordKey[];        // ...\Corvane\1.42\Uninstall, under the local machine
extern const char kUninstallEntryKey[];  // the system's list of installed programs
extern const char kUninstallerName[];  // "brisolt.exe", in the Windows folder
extern const char kHelpIndexName[];    // "corvane.gid": made by the help viewer, recorded, not carried
}  // namespace product

// One of the files Setup carries as a "FILES" resource.
struct CarriedFile {
    const char* resource;     // the file name in capital letters
    const char* name;
    bool toWindowsFolder;     // else the destination folder
};
constexpr int kCarriedFileCount = 5;
extern const CarriedFile kCarriedFiles[kCarriedFileCount];

// One registry entry the uninstaller removes: a whole key (empty value name) or one value.
struct RecordKeyEntry {
    const char* root;         // "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" (or "HKEY_CLASSES_ROOT")
    const char* key;
    const char* value;
};
constexpr int kRecordKeyCount = 4;
extern const RecordKeyEntry kRecordKeyEntries[kRecordKeyCount];

// A value of the record: text, or a 32-bit number when isNumber is set.
struct RecordValue {
    std::string name;
    bool isNumber = false;
    std::string text;
    uint32_t number = 0;
};

// The record's values in the order they are written, for the destination folder in its
// normalised form (NormalisedFolder), as the uninstaller compares it. The groups are: the
// carried files (0 to 3), the help index (4), the rest.
std::vector<RecordValue> UninstallRecordValues(const std::string& destination);
constexpr size_t kRecordFileValues = 4;        // the first group
constexpr size_t kRecordPathLimit = 259;       // recorded carried-file paths are cut to this

// The command the system's list of installed programs runs: the uninstaller with the record's key.
std::string UninstallCommandLine(const std::string& windowsFolder);
