// Ordering of key list rows when a column header is clicked: the three comparison kinds and
// the sort that orders the rows by them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kKeyListColumns = 4;  // "User ID", "Key ID", "Trust", "Size"

enum class KeySortKind { Text, Trust, Size };

// Column 2 sorts by trust, column 3 by size, every other column as text.
KeySortKind SortKindForColumn(int column);

// The part of a column's text a sort compares: of a key ID the digits the list shows (the
// last 8 of a fingerprint), of any other column the whole text.
std::string_view KeySortText(std::string_view text, int column);

// Case-insensitive byte comparison (the Windows-1252 letters fold to lower case, as in group
// names), always -1, 0 or +1.
int CompareTextNoCase(std::string_view a, std::string_view b);
// Whether text starts with head when case is ignored as CompareTextNoCase ignores it.
bool StartsWithNoCase(std::string_view text, std::string_view head);

// -1, 0 or +1. Trust ranks "Ultimate" > "Always" > "Usually" > "Unknown" > "Never" > any other
// text; two other texts that differ compare as -1 whichever comes first. Size compares the
// leading decimal numbers of two different texts.
int CompareKeyTexts(KeySortKind kind, std::string_view a, std::string_view b);

// One row as it is moved between lists: the column texts, the image, the state bits the list
// keeps for it (selection, focus) and the owner's item data. Sorting and moving take all of it.
struct KeyListRow {
    std::string texts[kKeyListColumns];
    unsigned char image = 0;  // KeyKind value
    unsigned char state = 0;  // LVIS_SELECTED, LVIS_FOCUSED
    intptr_t data = 0;
};

// The stable order of the texts by CompareKeyTexts for kind (see SortKeyRows): element i is the
// index of the text that goes to place i. Texts that compare equal keep the order of their
// ranks (ranks[i] is the place of texts[i] before the sort; empty: the order of texts), so a
// caller can pass the texts in the order they lie in memory.
std::vector<uint32_t> OrderKeyTexts(const std::vector<std::string_view>& texts, const std::vector<uint32_t>& ranks,
                                    KeySortKind kind, bool ascending);

// Puts rows first.. into the order OrderKeyTexts gave for them; each row moves once.
void ApplyKeyOrder(std::vector<KeyListRow>& rows, size_t first, const std::vector<uint32_t>& order);

// Sorts rows first..last (last -1 = the final row) by the texts of one column, in the order
// CompareKeyTexts gives (ascending text A to Z, ascending trust and size highest first). False when the column is not below columnCount or the range holds
// fewer than two rows. The sort is stable: rows that compare equal (texts equal when case is
// ignored, the same size, texts below the trust words) keep their order. Each text is folded
// once into compact keys and each row is moved once, so a million rows sort in well under a
// second.
bool SortKeyRows(std::vector<KeyListRow>& rows, int columnCount, int column, bool ascending, int first, int last,
                 KeySortKind kind);

// What a header click does to the sort state: the same column again flips the direction,
// another column starts ascending. The list starts at column 0, ascending, so the first click
// on "User ID" sorts it descending.
struct KeySortState {
    int column = 0;
    bool ascending = true;
    void Click(int clicked);
};
