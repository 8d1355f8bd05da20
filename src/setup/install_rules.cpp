/*
 * Works out names, paths and progress amounts for the installer from the arguments alone, without
 * touching disk or screen. Folder checks go through SplitFolder, so a path it refuses gives an
 * empty root or an unusable destination.
 */
#include "setup/install_rules.h"

#include "common/install_folder.h"
#include "common/path_text.h"
#include "common/uninstall_record.h"

std::string TildeName(const std::string& fileName) {
    if (fileName.empty()) return fileName;
    std::string name = fileName;
    name.back() = '~';
    return name;
}

std::string BrowsedDestination(const std::string& picked) {
    if (picked.empty()) return picked;
    return WithTrailingBackslash(WithTrailingBackslash(picked) + product::kName);
}

std::string DriveRootOf(const std::string& folder) {
    FolderParts parts;
    return SplitFolder(NormalisedFolder(folder), parts) ? parts.root + "\\" : std::string();
}

bool UsableDestination(const std::string& folder) {
    FolderParts parts;
    if (!SplitFolder(folder, parts)) return false;
    // The limit is on whole paths, so the folder is measured together with the longest name that
    // goes into it; files bound for the Windows folder don't count.
    size_t longest = std::string(product::kHelpIndexName).size();
    for (const CarriedFile& file : kCarriedFiles)
        if (!file.toWindowsFolder && std::string(file.name).size() > longest) longest = std::string(file.name).size();
    return WithTrailingBackslash(folder).size() + longest <= kRecordPathLimit;
}

int AdvanceSteps(int position, int n) {
    if (n <= 0 || position >= 100) return 0;
    // From 95, a request for 14 gives 5, so the bar stops at 100.
    return position + n > 100 ? 100 - position : n;
}
