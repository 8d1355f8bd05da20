/*
 * Keeps groups as fixed-size records, a zero-padded name field followed by a members field, and
 * converts them to and from one block of bytes. Names are compared without regard to case. The
 * members text is a list of key IDs separated by spaces, with helpers to join, split and measure
 * it.
 */
#include "keys/group_record.h"

#include "common/ansi_case.h"

#include <algorithm>
#include <cstring>

namespace {

// Stops at maxLength too, so a field filled without a closing zero is not overrun.
std::string FieldText(const unsigned char* field, size_t maxLength) {
    size_t n = 0;
    while (n < maxLength && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

// Clears the whole field first, so nothing of a longer old text remains, and keeps the last byte
// zero.
void SetField(unsigned char* field, size_t fieldSize, const std::string& text) {
    std::memset(field, 0, fieldSize);
    size_t n = std::min(text.size(), fieldSize - 1);
    std::memcpy(field, text.data(), n);
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

} // namespace

GroupRecord::GroupRecord(const std::string& name) { SetName(name); }

std::string GroupRecord::Name() const { return FieldText(bytes.data(), kGroupNameMax); }

std::string GroupRecord::Members() const {
    return FieldText(bytes.data() + kGroupNameField, kGroupMembersMax);
}

void GroupRecord::SetName(const std::string& name) {
    SetField(bytes.data(), kGroupNameField, name.substr(0, name.find('\0')));
}

void GroupRecord::SetMembers(const std::string& members) {
    std::string text = members.substr(0, members.find('\0'));
    if (text.size() > kGroupMembersMax) {
        size_t cut = kGroupMembersMax;
        // A cut inside a key ID would leave a piece that names another key, so the whole ID is
        // dropped. With room for 12, "AAAA BBBB CCCC" goes back to 10, then loses its blank and
        // becomes "AAAA BBBB". A single ID that is too long leaves nothing.
        if (!IsBlank(text[cut])) {
            while (cut > 0 && !IsBlank(text[cut - 1])) --cut;
        }
        while (cut > 0 && IsBlank(text[cut - 1])) --cut;
        text.resize(cut);
    }
    SetField(bytes.data() + kGroupNameField, kGroupMembersField, text);
}

std::vector<GroupRecord> DecodeGroups(const void* data, size_t size) {
    std::vector<GroupRecord> records;
    if (!data) return records;
    const auto* p = static_cast<const unsigned char*>(data);
    // An incomplete record at the end is ignored.
    size_t count = size / kGroupRecordSize;
    records.resize(count);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(records[i].bytes.data(), p + i * kGroupRecordSize, kGroupRecordSize);
    return records;
}

std::vector<unsigned char> EncodeGroups(const std::vector<GroupRecord>& records) {
    std::vector<unsigned char> data;
    data.reserve(records.size() * kGroupRecordSize);
    for (const GroupRecord& r : records) data.insert(data.end(), r.bytes.begin(), r.bytes.end());
    return data;
}

bool GroupNamesEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAnsiCase(static_cast<unsigned char>(a[i])) != FoldAnsiCase(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

int FindGroup(const std::vector<GroupRecord>& records, const std::string& name) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (GroupNamesEqual(records[i].Name(), name)) return static_cast<int>(i);
    }
    return -1;
}

// Removes every record with a matching name, not just the first, and returns how many went.
size_t RemoveGroup(std::vector<GroupRecord>& records, const std::string& name) {
    size_t before = records.size();
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const GroupRecord& r) { return GroupNamesEqual(r.Name(), name); }),
                  records.end());
    return before - records.size();
}

std::string JoinMemberKeyIds(const std::vector<std::string>& keyIds) {
    std::string text;
    for (size_t i = 0; i < keyIds.size(); ++i) {
        if (i > 0) text += ' ';
        text += keyIds[i];
    }
    return text;
}

// Only a space separates IDs; other blanks are trimmed from the ends of a piece but do not split
// it. Doubled spaces give no empty pieces.
std::vector<std::string> SplitMemberKeyIds(const std::string& members) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= members.size()) {
        size_t blank = members.find(' ', start);
        if (blank == std::string::npos) blank = members.size();
        size_t b = start, e = blank;
        while (b < e && IsBlank(members[b])) ++b;
        while (e > b && IsBlank(members[e - 1])) --e;
        if (e > b) pieces.push_back(members.substr(b, e - b));
        start = blank + 1;
    }
    return pieces;
}

bool MemberKeyIdsFit(const std::vector<std::string_view>& held, std::string_view more, size_t room) {
    size_t length = more.size();
    // Each held ID costs one more for its separating space: two held IDs of 8 and a new one of 8
    // need 8 + 9 + 9 = 26, the length JoinMemberKeyIds gives.
    for (std::string_view id : held) length += id.size() + 1;
    return length <= room;
}
