// The recipient groups in the registry: value "Groups" (raw bytes) of the settings key. Each
// command opens the key, does its work and closes it again.
#pragma once

#include <vector>

#include "common/win32/registry_key.h"
#include "keys/group_record.h"

extern const char kGroupsValueName[];  // "Groups"

// Opens the settings key with full access, creating it when it does not exist.
bool OpenGroupsKey(CRegistryKey& key);

// The stored records; none when the value is missing, shorter than one record or not raw
// bytes. May throw std::bad_alloc for a value too large to hold.
std::vector<GroupRecord> ReadGroups(CRegistryKey& key);
// Writes the records as the whole value.
bool WriteGroups(CRegistryKey& key, const std::vector<GroupRecord>& records);
