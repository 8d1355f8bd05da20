// Recipient groups as stored in the registry value "Groups": an array of fixed 586-byte
// records with nothing before, between or after them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kGroupRecordSize = 586;
constexpr size_t kGroupNameField = 256;    // offset 0
constexpr size_t kGroupMembersField = 330; // offset 256
constexpr size_t kGroupNameMax = kGroupNameField - 1;
constexpr size_t kGroupMembersMax = kGroupMembersField - 1;
// Ten characters per key ID and one blank between: thirty fill the members field. Today's keys
// take a whole fingerprint (42 characters), so seven of them fill it; MemberKeyIdsFit tells.
constexpr size_t kGroupMaxMembers = 30;

struct GroupRecord {
    std::array<unsigned char, kGroupRecordSize> bytes{};

    GroupRecord() = default;
    // A new record: all zero, then the name (cut to 255 characters).
    explicit GroupRecord(const std::string& name);

    // NUL-terminated texts; a field without a terminator yields its first 255 / 329 bytes.
    std::string Name() const;
    std::string Members() const;

    // Both clear their whole field first, so no bytes of an older text stay behind.
    void SetName(const std::string& name);
    // Cut to 329 characters; a key ID that would be cut in part is left out whole, so the
    // stored text never names a shorter, different key ID.
    void SetMembers(const std::string& members);
};

// Records of a "Groups" value: size / 586 of them, any remainder ignored.
std::vector<GroupRecord> DecodeGroups(const void* data, size_t size);
std::vector<unsigned char> EncodeGroups(const std::vector<GroupRecord>& records);

// Group names compare without regard to letter case (ASCII and the Western ANSI letters).
bool GroupNamesEqual(const std::string& a, const std::string& b);
// Index of the first record whose name matches, or -1.
int FindGroup(const std::vector<GroupRecord>& records, const std::string& name);
// Removes every record whose name matches; returns how many went. The caller deletes the
// registry value when no record is left, and writes nothing when none matched.
size_t RemoveGroup(std::vector<GroupRecord>& records, const std::string& name);

// The members text: key IDs joined by one blank / split at blanks, each piece trimmed of
// white space, empty pieces dropped.
std::string JoinMemberKeyIds(const std::vector<std::string>& keyIds);
std::vector<std::string> SplitMemberKeyIds(const std::string& members);
// Whether the members text of held and one more key ID stays within room characters.
bool MemberKeyIdsFit(const std::vector<std::string_view>& held, std::string_view more, size_t room = kGroupMembersMax);
