#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "keys/block_store.h"
#include "keys/key_list_sort.h"

namespace {

struct CompareCase {
    KeySortKind kind;
    const char* a;
    const char* b;
    int expected;
};

const CompareCase kCompareCases[] = {
    // text: case-insensitive, byte order otherwise
    {KeySortKind::Text, "alice", "Bob", -1},
    {KeySortKind::Text, "Bob", "alice", +1},
    {KeySortKind::Text, "ALICE", "alice", 0},
    {KeySortKind::Text, "", "a", -1},
    {KeySortKind::Text, "Al", "Alice", -1},
    {KeySortKind::Text, "_x", "ax", -1},           // folded to lower case, '_' sorts before letters
    {KeySortKind::Text, "<eve@example.org>", "Eve", -1},
    {KeySortKind::Text, "\xC4rger", "Zed", +1},     // bytes above 0x7F after the letters
    // Western letters fold as in group names: E and e with acute accent are equal.
    {KeySortKind::Text, "\xC9mile", "\xE9mile", 0},
    {KeySortKind::Text, "\x8Atefan", "\x9Atefan", 0},  // S and s with caron
    {KeySortKind::Text, "\xD7", "\xF7", -1},           // multiplication and division signs are no letters
    // trust: the five words in order, anything else below them
    {KeySortKind::Trust, "Ultimate", "Always", +1},
    {KeySortKind::Trust, "Always", "Ultimate", -1},
    {KeySortKind::Trust, "Usually", "Unknown", +1},
    {KeySortKind::Trust, "Unknown", "Never", +1},
    {KeySortKind::Trust, "Never", "Usually", -1},
    {KeySortKind::Trust, "Never", "Undefined", +1},
    {KeySortKind::Trust, "Undefined", "Never", -1},
    {KeySortKind::Trust, "Ultimate", "Ultimate", 0},
    {KeySortKind::Trust, "Undefined", "Undefined", 0},
    // two texts below the words give -1 in both orders
    {KeySortKind::Trust, "Undefined", "n/a", -1},
    {KeySortKind::Trust, "n/a", "Undefined", -1},
    {KeySortKind::Trust, "", "n/a", -1},
    {KeySortKind::Trust, "n/a", "", -1},
    // the words compare case-sensitively
    {KeySortKind::Trust, "ultimate", "Never", -1},
    // size: leading numbers
    {KeySortKind::Size, "1024", "512", +1},
    {KeySortKind::Size, "512", "2048", -1},
    {KeySortKind::Size, "768", "768", 0},
    {KeySortKind::Size, "1024", "1024 bits", 0},
    {KeySortKind::Size, "", "512", -1},
    {KeySortKind::Size, "", "", 0},
};

TEST(KeyListCompare, Table) {
    for (const CompareCase& c : kCompareCases)
        EXPECT_EQ(CompareKeyTexts(c.kind, c.a, c.b), c.expected)
            << "kind " << int(c.kind) << " a \"" << c.a << "\" b \"" << c.b << "\"";
}

TEST(KeyListCompare, ColumnKinds) {
    EXPECT_EQ(SortKindForColumn(0), KeySortKind::Text);
    EXPECT_EQ(SortKindForColumn(1), KeySortKind::Text);
    EXPECT_EQ(SortKindForColumn(2), KeySortKind::Trust);
    EXPECT_EQ(SortKindForColumn(3), KeySortKind::Size);
}

std::vector<KeyListRow> Rows(int column, const std::vector<std::string>& texts) {
    std::vector<KeyListRow> rows;
    for (size_t i = 0; i < texts.size(); ++i) {
        KeyListRow r;
        r.texts[column] = texts[i];
        if (column != 0) r.texts[0] = "row" + std::to_string(i);
        r.data = static_cast<intptr_t>(i);
        r.image = static_cast<int>(i % 5);
        r.state = static_cast<unsigned>(i);
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::string> Column(const std::vector<KeyListRow>& rows, int column) {
    std::vector<std::string> out;
    for (const KeyListRow& r : rows) out.push_back(r.texts[column]);
    return out;
}

// A header click the way the list handles one: the state decides the direction.
void Click(std::vector<KeyListRow>& rows, KeySortState& state, int column) {
    state.Click(column);
    ASSERT_TRUE(SortKeyRows(rows, kKeyListColumns, state.column, state.ascending, 0, -1, SortKindForColumn(column)));
}

TEST(KeyListSort, HeaderClicksFollowTheDirectionRule) {
    auto rows = Rows(0, {"Carol", "alice", "Dave", "bob", "Eve"});
    KeySortState state;
    Click(rows, state, 0);  // first click on "User ID": Z to A
    EXPECT_FALSE(state.ascending);
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"Eve", "Dave", "Carol", "bob", "alice"}));
    Click(rows, state, 0);  // second: A to Z
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"alice", "bob", "Carol", "Dave", "Eve"}));

    auto sizes = Rows(3, {"512", "2048", "768", "1024", "512"});
    KeySortState s2;
    Click(sizes, s2, 3);  // first click on "Size": largest first
    EXPECT_TRUE(s2.ascending);
    EXPECT_EQ(Column(sizes, 3), (std::vector<std::string>{"2048", "1024", "768", "512", "512"}));
    Click(sizes, s2, 3);
    EXPECT_EQ(Column(sizes, 3), (std::vector<std::string>{"512", "512", "768", "1024", "2048"}));
}

TEST(KeyListSort, TrustPutsUltimateFirstAndTheRestAfterNever) {
    auto rows = Rows(2, {"Undefined", "Never", "n/a", "Ultimate", "", "Usually", "Always", "Unknown", "Ultimate",
                         "Undefined", "Never"});
    KeySortState state;
    Click(rows, state, 2);
    std::vector<std::string> got = Column(rows, 2);
    std::vector<std::string> head(got.begin(), got.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"Ultimate", "Ultimate", "Always", "Usually", "Unknown", "Never", "Never"}));
    std::vector<std::string> tail(got.begin() + 7, got.end());
    std::sort(tail.begin(), tail.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"", "Undefined", "Undefined", "n/a"}));
}

TEST(KeyListSort, RowsMoveWhole) {
    auto rows = Rows(0, {"b", "c", "a"});
    rows[2].texts[1] = "0x00000003";
    rows[2].texts[2] = "Never";
    rows[2].texts[3] = "512";
    KeyListRow before = rows[2];
    ASSERT_TRUE(SortKeyRows(rows, 4, 0, true, 0, -1, KeySortKind::Text));
    EXPECT_EQ(rows[0].texts[0], "a");
    for (int c = 0; c < 4; ++c) EXPECT_EQ(rows[0].texts[c], before.texts[c]);
    EXPECT_EQ(rows[0].image, before.image);
    EXPECT_EQ(rows[0].state, before.state);
    EXPECT_EQ(rows[0].data, before.data);
}

TEST(KeyListSort, TextsDifferingOnlyInCaseAreNeverSwapped) {
    for (bool ascending : {true, false}) {
        auto rows = Rows(0, {"bob", "BOB"});
        ASSERT_TRUE(SortKeyRows(rows, 4, 0, ascending, 0, -1, KeySortKind::Text));
        EXPECT_EQ(rows[0].data, 0);
        EXPECT_EQ(rows[1].data, 1);
    }
    // Sorted by trust, too: the swap test ignores case whatever the kind.
    auto rows = Rows(2, {"n/a", "N/A"});
    ASSERT_TRUE(SortKeyRows(rows, 4, 2, true, 0, -1, KeySortKind::Trust));
    EXPECT_EQ(rows[0].data, 0);
}

TEST(KeyListSort, RefusesBadColumnsAndShortRanges) {
    auto rows = Rows(0, {"b", "a", "c"});
    EXPECT_FALSE(SortKeyRows(rows, 4, 4, true, 0, -1, KeySortKind::Text));
    EXPECT_FALSE(SortKeyRows(rows, 2, 2, true, 0, -1, KeySortKind::Trust));  // the header has two columns
    EXPECT_FALSE(SortKeyRows(rows, 4, 0, true, 1, 1, KeySortKind::Text));
    auto one = Rows(0, {"x"});
    EXPECT_FALSE(SortKeyRows(one, 4, 0, true, 0, -1, KeySortKind::Text));
    std::vector<KeyListRow> none;
    EXPECT_FALSE(SortKeyRows(none, 4, 0, true, 0, -1, KeySortKind::Text));
    // A part of the list: rows outside it stay.
    auto part = Rows(0, {"z", "c", "b", "a", "y"});
    EXPECT_TRUE(SortKeyRows(part, 4, 0, true, 1, 3, KeySortKind::Text));
    EXPECT_EQ(Column(part, 0), (std::vector<std::string>{"z", "a", "b", "c", "y"}));
}

// The order a stable sort by the pairwise comparison gives: a row goes before another when the
// comparison puts it on the near side and not the other way round (two texts below the trust
// words compare -1 both ways, so they count as equal).
std::vector<intptr_t> ReferenceOrder(std::vector<KeyListRow> rows, int column, bool ascending, KeySortKind kind) {
    int near = (kind == KeySortKind::Text) ? (ascending ? -1 : +1) : (ascending ? +1 : -1);
    std::stable_sort(rows.begin(), rows.end(), [&](const KeyListRow& x, const KeyListRow& y) {
        return CompareKeyTexts(kind, x.texts[column], y.texts[column]) == near &&
               CompareKeyTexts(kind, y.texts[column], x.texts[column]) != near;
    });
    std::vector<intptr_t> order;
    for (const KeyListRow& r : rows) order.push_back(r.data);
    return order;
}

std::vector<intptr_t> SortedOrder(std::vector<KeyListRow> rows, int column, bool ascending, KeySortKind kind) {
    EXPECT_TRUE(SortKeyRows(rows, kKeyListColumns, column, ascending, 0, -1, kind));
    std::vector<intptr_t> order;
    for (const KeyListRow& r : rows) order.push_back(r.data);
    return order;
}

TEST(KeyListSort, SameOrderAsTheComparison) {
    struct Case {
        const char* what;
        int column;
        std::vector<std::string> texts;
    };
    const std::string longA = "Alice Liddell-Wonderland <alice@example.org>";
    const std::vector<Case> cases = {
        {"equal texts keep their order", 0, {"Bob", "alice", "Bob", "Bob", "alice", "Carol", "Bob"}},
        {"case pairs", 0, {"bob", "BOB", "Bob", "alice", "ALICE", "bOB", "Alice"}},
        {"Windows-1252 case pairs", 0,
         {"\xE9mile", "\xC9mile", "\x9Atefan", "\x8Atefan", "\xFFves", "\x9Fves", "\x9Cuvre", "\x8Cuvre",
          "\xD7", "\xF7", "emile", "\xC4rger", "\xE4rger", "Zed"}},
        {"empty user IDs", 0, {"", "b", "", "a", "", "B"}},
        {"prefixes and long common heads", 0,
         {longA, longA + "x", longA.substr(0, 8), longA.substr(0, 9), longA.substr(0, 16), longA.substr(0, 7),
          "ALICE LIDDELL-WONDERLAND <ALICE@EXAMPLE.ORG>", longA.substr(0, 16) + "\xC9", longA.substr(0, 16) + "\xE9",
          longA, ""}},
        {"bytes above 0x7F and NUL", 0,
         {std::string("ab\0", 3), "ab", std::string("ab\0\0", 4), std::string("ab\0c", 4), "ab\x80", "ab\xFF", "abc"}},
        {"key IDs", 1, {"0x0000FFFF", "0xFFFF0000", "0x0000ffff", "", "0x00000001", "0x0000FFFF"}},
        {"trust words, others and groups", 2,
         {"Undefined", "Never", "n/a", "Ultimate", "", "Usually", "Always", "Unknown", "Ultimate", "Undefined",
          "Never", "never", "", "n/a"}},
        {"sizes", 3,
         {"1024", "512", "", "2048", "1024", "768", "512", "", "1024 bits", "-5",
          "    2048 bits, a size text longer than most", "   600 and then some more text to read past"}},
    };
    for (const Case& c : cases) {
        auto rows = Rows(c.column, c.texts);
        for (bool ascending : {true, false}) {
            KeySortKind kind = SortKindForColumn(c.column);
            EXPECT_EQ(SortedOrder(rows, c.column, ascending, kind), ReferenceOrder(rows, c.column, ascending, kind))
                << c.what << (ascending ? ", ascending" : ", descending");
        }
    }
}

// Many rows from a few near-equal texts: every run of equal keys, at every depth, is ordered.
TEST(KeyListSort, SameOrderAsTheComparisonOnManyRows) {
    const char* pieces[] = {"a", "A", "\xC9", "\xE9", "user ", "USER ", "0", "<", ""};
    unsigned seed = 7;
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i) {
        std::string t;
        seed = seed * 1103515245u + 12345u;
        int parts = int((seed >> 16) % 12);
        for (int k = 0; k < parts; ++k) {
            seed = seed * 1103515245u + 12345u;
            t += pieces[(seed >> 16) % 9];
        }
        texts.push_back(t);
    }
    auto rows = Rows(0, texts);
    for (bool ascending : {true, false})
        EXPECT_EQ(SortedOrder(rows, 0, ascending, KeySortKind::Text),
                  ReferenceOrder(rows, 0, ascending, KeySortKind::Text));
    // Sorting again in the other direction starts from the sorted rows, as a second click does.
    std::vector<KeyListRow> again = rows;
    ASSERT_TRUE(SortKeyRows(again, kKeyListColumns, 0, true, 0, -1, KeySortKind::Text));
    EXPECT_EQ(SortedOrder(again, 0, false, KeySortKind::Text), ReferenceOrder(again, 0, false, KeySortKind::Text));
}

// A list long enough to be sorted in buckets side by side gives the same order.
TEST(KeyListSort, SameOrderAsTheComparisonOnALongList) {
    const char* pieces[] = {"Alice ", "alice ", "\xC9mile ", "\xE9mile ", "Admin ", "<a@example.org>", "0", "1", ""};
    const char* trust[] = {"Ultimate", "Never", "Undefined", "n/a", "", "Always"};
    unsigned seed = 99;
    std::vector<KeyListRow> rows(70000);
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int k = 0; k < 6; ++k) {
            seed = seed * 1103515245u + 12345u;
            rows[i].texts[0] += pieces[(seed >> 16) % 9];
        }
        rows[i].texts[2] = trust[(seed >> 20) % 6];
        rows[i].data = static_cast<intptr_t>(i);
    }
    for (bool ascending : {true, false}) {
        EXPECT_EQ(SortedOrder(rows, 0, ascending, KeySortKind::Text),
                  ReferenceOrder(rows, 0, ascending, KeySortKind::Text));
        EXPECT_EQ(SortedOrder(rows, 2, ascending, KeySortKind::Trust),
                  ReferenceOrder(rows, 2, ascending, KeySortKind::Trust));
    }
}

TEST(KeyListSort, LargeListsSortCompletely) {
    std::vector<std::string> texts;
    unsigned seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        texts.push_back("User " + std::to_string((seed >> 8) % 5000));
    }
    auto rows = Rows(0, texts);
    ASSERT_TRUE(SortKeyRows(rows, 4, 0, true, 0, -1, KeySortKind::Text));
    for (size_t i = 1; i < rows.size(); ++i) ASSERT_LE(CompareTextNoCase(rows[i - 1].texts[0], rows[i].texts[0]), 0);
    // Mixed texts below the trust words compare as -1 both ways; the sort still ends, with
    // every word in its place.
    std::vector<std::string> trust;
    const char* words[] = {"Undefined", "n/a", "", "Never", "Ultimate"};
    for (int i = 0; i < 20000; ++i) trust.push_back(words[(i * 7) % 5]);
    auto trows = Rows(2, trust);
    ASSERT_TRUE(SortKeyRows(trows, 4, 2, true, 0, -1, KeySortKind::Trust));
    EXPECT_EQ(trows.front().texts[2], "Ultimate");
    EXPECT_EQ(trows[4000].texts[2], "Never");
    EXPECT_NE(trows[8000].texts[2], "Never");
}

} // namespace

namespace {

// The row store keeps rows where they were put across blocks, and shortening it empties what
// it leaves.
TEST(BlockStoreTest, GrowsAcrossBlocksAndShrinks) {
    BlockStore<std::string, 4> store;
    for (int i = 0; i < 10; ++i) store.push_back("row " + std::to_string(i));
    const std::string* fifth = &store[4];
    store.push_back("row 10");
    EXPECT_EQ(&store[4], fifth);  // a new block moves nothing
    ASSERT_EQ(store.size(), 11u);
    EXPECT_EQ(store[9], "row 9");
    store.resize(5);
    store.pop_back();
    EXPECT_EQ(store.size(), 4u);
    store.push_back("again");
    EXPECT_EQ(store[4], "again");
    EXPECT_EQ(store[3], "row 3");
    store.clear();
    EXPECT_TRUE(store.empty());
}

} // namespace
