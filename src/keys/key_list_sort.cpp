#include "keys/key_list_sort.h"

#include "common/ansi_case.h"

#include <cstdlib>
#include <utility>

namespace {

// Rank of a trust word; every text that is no trust word ranks lowest.
int TrustRank(const std::string& t) {
    if (t == "Ultimate") return 5;
    if (t == "Always") return 4;
    if (t == "Usually") return 3;
    if (t == "Unknown") return 2;
    if (t == "Never") return 1;
    return 0;
}

int CompareTrust(const std::string& a, const std::string& b) {
    if (a == b) return 0;
    int ra = TrustRank(a), rb = TrustRank(b);
    // Checked from the highest word down, a first: a known word beats anything below it; two
    // texts outside the words (or one word the other side lacks nothing of) give -1.
    for (int r = 5; r >= 1; --r) {
        if (ra == r) return +1;
        if (rb == r) return -1;
    }
    return -1;
}

// The leading decimal number of a text (as the C library reads it: blanks, a sign, digits).
long LeadingNumber(const std::string& s) { return std::strtol(s.c_str(), nullptr, 10); }

int CompareSize(const std::string& a, const std::string& b) {
    if (a == b) return 0;
    long na = LeadingNumber(a), nb = LeadingNumber(b);
    return na > nb ? +1 : (na < nb ? -1 : 0);
}

struct Sorter {
    std::vector<KeyListRow>& rows;
    int column;
    KeySortKind kind;
    int a;  // the comparison result that keeps a row on the low side

    void Sort(int first, int last) {
        // Recurse into the smaller part and loop on the larger one, so that unlucky pivots
        // cost time but never stack depth. The two parts are disjoint, so the order in which
        // they are sorted does not change the result.
        while (first < last) {
            int lo = first, hi = last;
            const std::string pivot = rows[static_cast<size_t>((first + last) / 2)].texts[column];
            while (lo <= hi) {
                while (lo < last && CompareKeyTexts(kind, Text(lo), pivot) == a) ++lo;
                while (hi > first && CompareKeyTexts(kind, Text(hi), pivot) == -a) --hi;
                if (lo <= hi) {
                    if (CompareTextNoCase(Text(lo), Text(hi)) != 0) std::swap(rows[size_t(lo)], rows[size_t(hi)]);
                    ++lo;
                    --hi;
                }
            }
            // Parts still to sort: first..hi when first < hi, lo..last when lo < last.
            bool left = first < hi, right = lo < last;
            if (left && right) {
                if (hi - first < last - lo) {
                    Sort(first, hi);
                    first = lo;
                } else {
                    Sort(lo, last);
                    last = hi;
                }
            } else if (left) {
                last = hi;
            } else if (right) {
                first = lo;
            } else {
                break;
            }
        }
    }

    const std::string& Text(int row) const { return rows[static_cast<size_t>(row)].texts[column]; }
};

} // namespace

KeySortKind SortKindForColumn(int column) {
    if (column == 2) return KeySortKind::Trust;
    if (column == 3) return KeySortKind::Size;
    return KeySortKind::Text;
}

int CompareTextNoCase(const std::string& a, const std::string& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = FoldAnsiCase(static_cast<unsigned char>(a[i]));
        unsigned char cb = FoldAnsiCase(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : +1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : +1;
}

int CompareKeyTexts(KeySortKind kind, const std::string& a, const std::string& b) {
    switch (kind) {
    case KeySortKind::Trust: return CompareTrust(a, b);
    case KeySortKind::Size: return CompareSize(a, b);
    case KeySortKind::Text: break;
    }
    return CompareTextNoCase(a, b);
}

bool SortKeyRows(std::vector<KeyListRow>& rows, int columnCount, int column, bool ascending, int first, int last,
                 KeySortKind kind) {
    if (column < 0 || column >= columnCount || column >= kKeyListColumns) return false;
    if (last == -1) last = static_cast<int>(rows.size()) - 1;
    if (first < 0 || last >= static_cast<int>(rows.size()) || last <= first) return false;
    // An ascending text sort runs A to Z; ascending trust and size sorts put the highest first.
    int a = (kind == KeySortKind::Text) ? (ascending ? -1 : +1) : (ascending ? +1 : -1);
    Sorter sorter{rows, column, kind, a};
    sorter.Sort(first, last);
    return true;
}

void KeySortState::Click(int clicked) {
    ascending = (clicked == column) ? !ascending : true;
    column = clicked;
}
