#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/key_row_table.h"

namespace {

KeyListRow MakeRow(const std::string& userId, const std::string& keyId, const std::string& trust,
                   const std::string& size, unsigned char image, intptr_t data) {
    KeyListRow row;
    row.texts[0] = userId;
    row.texts[1] = keyId;
    row.texts[2] = trust;
    row.texts[3] = size;
    row.image = image;
    row.data = data;
    return row;
}

void ExpectSame(const KeyListRow& want, const KeyRowTable& table, size_t i) {
    for (int c = 0; c < kKeyListColumns; ++c) EXPECT_EQ(table.Text(i, c), want.texts[c]) << "row " << i << " column " << c;
    KeyListRow got = table.Get(i);
    for (int c = 0; c < kKeyListColumns; ++c) EXPECT_EQ(got.texts[c], want.texts[c]);
    EXPECT_EQ(got.image, want.image);
    EXPECT_EQ(got.data, want.data);
    EXPECT_EQ(got.state, 0);
}

// Empty texts, NUL bytes, a text longer than a block of text, rows that fill blocks to the brim.
TEST(KeyRowTable, KeepsEveryTextOfEveryRowAsGiven) {
    std::vector<KeyListRow> rows = {
        MakeRow("Alice <alice@example.org>", "0x0DBF906D", "Ultimate", "1024", 0, 0),
        MakeRow("", "", "", "", 2, 7),  // a message row
        MakeRow(std::string("nul\0inside", 10), "0x00000001", "n/a", "512", 3, -1),
        MakeRow(std::string(3u << 20, 'x'), "k", "t", "s", 1, 0),  // longer than a block
        MakeRow("Group", "", "", "", 4, 0),
    };
    // Rows of 100 000 bytes leave a block's end unused when the next does not fit.
    for (int i = 0; i < 25; ++i) rows.push_back(MakeRow(std::string(99990, char('a' + i)), "0x", "1", "2", 0, i));
    KeyRowTable table;
    table.Append(rows[0]);
    EXPECT_LE(table.TextBytesHeld(), 4096u);  // a short list holds little
    for (size_t i = 1; i < rows.size(); ++i) table.Append(rows[i]);
    ASSERT_EQ(table.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) ExpectSame(rows[i], table, i);
    EXPECT_GE(table.TextBytesHeld(), table.TextBytesUsed());
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.TextBytesHeld(), 0u);
}

// Removing keeps the order of the rest; once most text is dead it is given back and the rows
// still read the same.
TEST(KeyRowTable, RemovingRowsKeepsTheRestAndGivesBackDeadText) {
    std::vector<KeyListRow> rows;
    for (int i = 0; i < 60000; ++i)
        rows.push_back(MakeRow("User " + std::to_string(i) + " <u" + std::to_string(i) + "@example.org>",
                               "0x" + std::to_string(100000 + i), i % 2 ? "Never" : "Always", "2048", 0, i));
    KeyRowTable table;
    for (const KeyListRow& r : rows) table.Append(r);
    size_t heldBefore = table.TextBytesHeld();

    std::vector<bool> gone(rows.size());
    std::vector<KeyListRow> kept;
    for (size_t i = 0; i < rows.size(); ++i) {
        gone[i] = i % 10 != 3;  // nine rows in ten go
        if (!gone[i]) kept.push_back(rows[i]);
    }
    table.Remove(gone);
    ASSERT_EQ(table.size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) ExpectSame(kept[i], table, i);
    EXPECT_LT(table.TextBytesHeld(), heldBefore);

    // A few removals leave the blocks alone; rows appended after a removal read right too.
    std::vector<bool> first(table.size(), false);
    first[0] = true;
    table.Remove(first);
    kept.erase(kept.begin());
    table.Append(rows[5]);
    kept.push_back(rows[5]);
    ASSERT_EQ(table.size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) ExpectSame(kept[i], table, i);
}

} // namespace
