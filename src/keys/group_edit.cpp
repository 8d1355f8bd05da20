/*
 * Edits the caller's vector of group records in memory, finding groups by name without regard to
 * case; nothing here writes to the registry.
 */
#include "keys/group_edit.h"

std::string GroupNameForStorage(const std::string& typed) { return typed.substr(0, kGroupNameMax); }

size_t AddGroupUnlessPresent(std::vector<GroupRecord>& records, const std::string& name) {
    size_t matches = 0;
    for (const GroupRecord& r : records)
        if (GroupNamesEqual(r.Name(), name)) ++matches;
    if (matches == 0) records.emplace_back(GroupNameForStorage(name));
    return matches;
}

bool SaveGroupMembers(std::vector<GroupRecord>& records, const std::string& name, const std::string& members) {
    // Index 0 is a valid match, so only a negative result means not found.
    int index = FindGroup(records, name);
    if (index < 0) return false;
    records[static_cast<size_t>(index)].SetMembers(members);
    return true;
}
