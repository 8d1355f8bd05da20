// Changes the group commands make to the stored records, apart from the registry itself.
#pragma once

#include <string>
#include <vector>

#include "keys/group_record.h"

// The name a new group is stored under: cut to 255 characters.
std::string GroupNameForStorage(const std::string& typed);

// Number of stored groups whose name equals name when case is ignored. When there is none, a
// new record with that name and no members is appended.
size_t AddGroupUnlessPresent(std::vector<GroupRecord>& records, const std::string& name);

// Stores the members text in the first record whose name matches (case ignored); false when
// no record matches, and nothing changes then.
bool SaveGroupMembers(std::vector<GroupRecord>& records, const std::string& name, const std::string& members);
