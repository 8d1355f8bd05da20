#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/group_record.h"

namespace {

std::string KeyId(int i) {
    char text[16];
    // The offset gives distinct IDs of full width: KeyId(30) is "0x1000001E". Ten characters and
    // the NUL fit the 16 bytes.
    std::snprintf(text, sizeof text, "0x%08X", 0x10000000u + unsigned(i));
    return text;
}

TEST(GroupRecord, LayoutOfANewRecord) {
    // 256 bytes of name and 330 of members. Stored values are cut by this size, so a changed
    // layout would make existing ones unreadable.
    static_assert(sizeof(GroupRecord().bytes) == 586, "record size");
    GroupRecord r("Friends");
    r.SetMembers("0x40B7B329 0x3C875345");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes.data())), "Friends");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes.data() + 256)), "0x40B7B329 0x3C875345");
    // Everything after each text is zero.
    for (size_t i = 7; i < 256; ++i) ASSERT_EQ(r.bytes[i], 0) << i;
    // Two IDs of 10 characters and one blank end at offset 21 of the member field.
    for (size_t i = 256 + 21; i < 586; ++i) ASSERT_EQ(r.bytes[i], 0) << i;
    EXPECT_EQ(r.Name(), "Friends");
    EXPECT_EQ(r.Members(), "0x40B7B329 0x3C875345");

    // Replacing a longer text leaves none of it behind.
    r.SetMembers("0x11111111");
    for (size_t i = 256 + 10; i < 586; ++i) ASSERT_EQ(r.bytes[i], 0) << i;
}

TEST(GroupRecord, FieldLimits) {
    GroupRecord r(std::string(300, 'n'));
    // The name field keeps its last byte for the NUL, so 255 of the 300 characters remain.
    EXPECT_EQ(r.Name(), std::string(255, 'n'));
    EXPECT_EQ(r.bytes[255], 0);

    // Thirty members fill the 329 characters exactly.
    std::vector<std::string> ids;
    for (int i = 0; i < 30; ++i) ids.push_back(KeyId(i));
    std::string thirty = JoinMemberKeyIds(ids);
    // 30 IDs of 10 characters and 29 blanks between them make 329, which leaves the last of the
    // 330 bytes for the NUL.
    ASSERT_EQ(thirty.size(), 329u);
    r.SetMembers(thirty);
    EXPECT_EQ(r.Members(), thirty);
    EXPECT_EQ(r.bytes[585], 0);

    // A 31st would be cut in part; it is left out whole instead.
    ids.push_back(KeyId(30));
    // The joined text now has 31 * 10 + 30 = 340 characters, 11 too many: exactly one ID and its
    // blank.
    r.SetMembers(JoinMemberKeyIds(ids));
    EXPECT_EQ(r.Members(), thirty);
    EXPECT_EQ(SplitMemberKeyIds(r.Members()).size(), kGroupMaxMembers);
}

TEST(GroupRecord, UnterminatedFieldsFromElsewhereAreBounded) {
    GroupRecord r;
    // No NUL is left anywhere, so a reader that looked for one would run from the name into the
    // members and past the record. Both getters must stop one byte short of their field's end.
    r.bytes.fill('x');
    EXPECT_EQ(r.Name(), std::string(255, 'x'));
    EXPECT_EQ(r.Members(), std::string(329, 'x'));
}

TEST(GroupRecord, ValueCodec) {
    EXPECT_TRUE(DecodeGroups(nullptr, 0).empty());
    // One byte less than a record, so there is no whole record to decode.
    std::vector<unsigned char> shortValue(585, 'a');
    EXPECT_TRUE(DecodeGroups(shortValue.data(), shortValue.size()).empty());

    std::vector<GroupRecord> groups = {GroupRecord("One"), GroupRecord("Two"), GroupRecord("Three")};
    groups[1].SetMembers("0x00000001 0x00000002");
    std::vector<unsigned char> value = EncodeGroups(groups);
    ASSERT_EQ(value.size(), 1758u);

    // Bytes after the last whole record are ignored, and records come back byte for byte.
    value.push_back(0x7F);
    // The value has 1,759 bytes, and 1,759 / 586 gives 3 whole records with one byte over.
    std::vector<GroupRecord> back = DecodeGroups(value.data(), value.size());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].Name(), "One");
    EXPECT_EQ(back[1].Members(), "0x00000001 0x00000002");
    EXPECT_EQ(back[2].Name(), "Three");
    // Compares the padding too, which the getters would not show.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(back[i].bytes, groups[i].bytes);

    EXPECT_EQ(EncodeGroups({GroupRecord("First")}).size(), 586u);
}

TEST(GroupRecord, NamesMatchIgnoringCase) {
    EXPECT_TRUE(GroupNamesEqual("Friends", "fRIENDS"));
    EXPECT_TRUE(GroupNamesEqual("\xC9quipe", "\xE9QUIPE")); // É / é
    EXPECT_FALSE(GroupNamesEqual("Friends", "Friend"));
    // These two codes differ by 0x20, just as 0xC9 and 0xE9 above do, so folding case by that bit
    // alone would make them equal.
    EXPECT_FALSE(GroupNamesEqual("a\xD7", "a\xF7"));          // × and ÷ are not letters

    std::vector<GroupRecord> groups = {GroupRecord("Work"), GroupRecord("Family"), GroupRecord("work")};
    // Both "Work" and "work" match; the lowest index is returned.
    EXPECT_EQ(FindGroup(groups, "WORK"), 0);
    EXPECT_EQ(FindGroup(groups, "family"), 1);
    EXPECT_EQ(FindGroup(groups, "Club"), -1);

    // Deleting one of three leaves two records (1172 bytes); no match changes nothing.
    std::vector<GroupRecord> three = {GroupRecord("A"), GroupRecord("B"), GroupRecord("C")};
    // Returns how many records were removed, so 0 tells a caller that nothing changed.
    EXPECT_EQ(RemoveGroup(three, "b"), 1u);
    EXPECT_EQ(EncodeGroups(three).size(), 1172u);
    EXPECT_EQ(RemoveGroup(three, "Z"), 0u);
    EXPECT_EQ(three.size(), 2u);
    // The only record goes only when its name matches.
    std::vector<GroupRecord> only = {GroupRecord("Solo")};
    EXPECT_EQ(RemoveGroup(only, "Other"), 0u);
    EXPECT_EQ(RemoveGroup(only, "SOLO"), 1u);
    EXPECT_TRUE(only.empty());
}

TEST(GroupRecord, MembersTextSplitAndJoin) {
    EXPECT_EQ(JoinMemberKeyIds({}), "");
    EXPECT_EQ(JoinMemberKeyIds({"0x00000001", "0x00000002"}), "0x00000001 0x00000002");
    // Leading blanks, runs of blanks and a tab at the end must not produce empty IDs.
    EXPECT_EQ(SplitMemberKeyIds("  0x00000001   0x00000002 \t"),
              (std::vector<std::string>{"0x00000001", "0x00000002"}));
    EXPECT_TRUE(SplitMemberKeyIds("").empty());
    EXPECT_TRUE(SplitMemberKeyIds("   ").empty());
}

} // namespace

namespace {

// The members field holds thirty PGP 2.6 key IDs or seven fingerprints of today's keys: the
// editor refuses the row that would not fit, so nothing it shows is cut off when it is saved.
TEST(GroupRecord, MembersFitByTheirLength) {
    const std::string shortId = "0x40B7B329";
    const std::string fingerprint = "0x46C181E18D8A4B3E94E859F2DA44C6BFB7DFD2A8";
    struct Case {
        size_t shortIds, fingerprints;
        bool moreShort, moreFingerprint;
    } cases[] = {
        {0, 0, true, true}, {29, 0, true, false}, {30, 0, false, false},
        {0, 6, true, true}, {0, 7, true, false}, {22, 1, true, true}, {3, 6, true, false}, {2, 7, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shortIds) + " + " + std::to_string(c.fingerprints));
        std::vector<std::string> ids(c.shortIds, shortId);
        ids.insert(ids.end(), c.fingerprints, fingerprint);
        std::vector<std::string_view> held(ids.begin(), ids.end());
        EXPECT_EQ(MemberKeyIdsFit(held, shortId), c.moreShort);
        EXPECT_EQ(MemberKeyIdsFit(held, fingerprint), c.moreFingerprint);
        // What fits is stored whole.
        GroupRecord record("G");
        record.SetMembers(JoinMemberKeyIds(ids));
        EXPECT_EQ(SplitMemberKeyIds(record.Members()), ids);
    }
}

}  // namespace
