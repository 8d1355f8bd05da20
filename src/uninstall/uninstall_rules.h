// The uninstaller's rules that need no window: its argument, root names, the WININIT.INI text,
// and which recorded paths and keys it is willing to remove.
#pragma once

#include <cstdint>
#include <string>

// The record's key path from the command line -"Software\...\Uninstall": everything after the
// first "-" and the opening quote, without the closing quote and a trailing backslash.
std::string RecordKeyPath(const std::string& commandLine);

// Setup records 5 files and 4 registry entries. A record that lists more than this is damaged or
// made up, and working through it could take days: it is refused as a whole.
constexpr uint32_t kRecordEntryLimit = 100;
inline bool RecordCountsPlausible(uint32_t files, uint32_t keys) {
    return files <= kRecordEntryLimit && keys <= kRecordEntryLimit;
}

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };
// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER"; anything else is the local machine.
RegistryRoot RootFromName(const std::string& name);

// The text WININIT.INI gets so that the file at shortPath is deleted at the next start of
// Windows; existing is null when the file does not exist yet.
std::string WininitWithDelete(const std::string* existing, const std::string& shortPath);

// Guards against a record edited to name what Setup never put there.
// A recorded file is removed only when it is one of the product's files directly in the
// recorded installation folder.
bool IsRecordedProductFile(const std::string& path, const std::string& recordFolder);
// The installation folder is removed (when empty) only when it is an absolute folder below a
// drive root that is neither the Windows or system folder nor one holding them.
bool IsRemovableFolder(const std::string& folder, const std::string& windowsFolder,
                       const std::string& systemFolder);
// Registry entries, judged by the record's own key (below the maker's key, the product's key
// and then its version): the product's key or keys below it, the product's start-up value, and
// one whole entry of the installed programs' list, which must also be one that runs this record
// (IsInstalledProgramsEntry, RunsRecord).
bool IsProductKeyEntry(RegistryRoot root, const std::string& key, const std::string& value,
                       const std::string& recordKey);
bool IsInstalledProgramsEntry(RegistryRoot root, const std::string& key, const std::string& value);
// Whether an entry's uninstall command starts the uninstaller on this record (-"<record key>").
bool RunsRecord(const std::string& uninstallString, const std::string& recordKey);
bool IsMakerKey(const std::string& key);
