// The key ring reader's file source as built for Windows: the CRT's binary reads and 64-bit
// seeks on a ring file, reached through Wine's drive mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "key_windows_support.h"
#include "keys/key_ring_reader.h"

namespace {

// Keeps a copy of each entry in the order the reader adds it, so the tests can check rows by index
// after the read has returned.
class RowSink : public KeyRingSink {
public:
    std::vector<KeyRingEntry> rows;
    void Clear() override { rows.clear(); }
    void Add(const KeyRingEntry& e) override { rows.push_back(e); }
};

TEST(KeyRingFile, ReadsTheSampleRingsUnderWine) {
    std::string pub = keys_test::SampleRing("pubring.pgp");
    std::unique_ptr<FileKeyRingSource> probe = FileKeyRingSource::Open(pub);
    ASSERT_TRUE(probe) << pub;
    EXPECT_EQ(probe->Size(), 3459u);
    // Destroys the probing source before the reader gets the same path, so the two do not hold the
    // ring at once.
    probe.reset();

    RowSink list;
    EXPECT_TRUE(ReadKeyRingIntoList(list, pub, true, true));
    // A wrong count has to stop the test here, because the checks below index the vector up to
    // rows[8].
    ASSERT_EQ(list.rows.size(), 10u);
    EXPECT_EQ(list.rows[0].userId, "Heidi Large");
    EXPECT_EQ(list.rows[0].keyId, "0x25E49B99");
    EXPECT_EQ(list.rows[0].size, "2048");
    EXPECT_EQ(int(list.rows[1].kind), int(KeyKind::Revoked));
    EXPECT_EQ(int(list.rows[2].kind), int(KeyKind::Disabled));
    EXPECT_EQ(list.rows[8].trust, "Ultimate");

    RowSink combo;
    EXPECT_TRUE(ReadKeyRingIntoCombo(combo, keys_test::SampleRing("secring.pgp"), false, false));
    ASSERT_EQ(combo.rows.size(), 2u);
    EXPECT_EQ(combo.rows[1].keyId, "0x3C875345");
}

TEST(KeyRingFile, MissingFileGivesTheOpenErrorRow) {
    RowSink list;
    EXPECT_FALSE(ReadKeyRingIntoList(list, "C:\\no such folder\\pubring.pgp", false, false));
    // A failed read does not leave the sink empty: the message arrives as one ordinary row, in the
    // user ID field.
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].userId, "Couldn't open keyring.");
}

} // namespace
