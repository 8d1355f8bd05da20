/*
 * Keeps the recipient groups as one binary registry value that is read, decoded, encoded and
 * replaced as a whole, so changing one group means reading the records, editing that one and
 * writing them all back.
 */
#include "keys/win32/group_store.h"

#include "settings/settings_paths.h"

const char kGroupsValueName[] = "Groups";

bool OpenGroupsKey(CRegistryKey& key) { return key.Open(HKEY_CURRENT_USER, kSettingsKeyPath, true); }

std::vector<GroupRecord> ReadGroups(CRegistryKey& key) {
    DWORD size = key.ValueSize(kGroupsValueName);
    if (size < kGroupRecordSize) return {};
    std::vector<unsigned char> data(size);
    DWORD got = 0;
    if (!key.ReadBinary(kGroupsValueName, data.data(), size, &got)) return {};
    return DecodeGroups(data.data(), got);
}

bool WriteGroups(CRegistryKey& key, const std::vector<GroupRecord>& records) {
    std::vector<unsigned char> data = EncodeGroups(records);
    return key.WriteBinary(kGroupsValueName, data.data(), static_cast<DWORD>(data.size()));
}
