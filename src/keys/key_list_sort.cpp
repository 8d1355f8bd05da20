#include "keys/key_list_sort.h"

#include "common/ansi_case.h"

#include <algorithm>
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

// A sort entry: the part of the folded sort text under examination, packed so that comparing
// the numbers compares the texts, and the row's place in the range. Ties on the key go to the
// next part of the text; rows still equal at the end keep their order, so the sort is stable.
struct SortEntry {
    uint64_t key;
    uint32_t row;
};

bool EntryBefore(const SortEntry& x, const SortEntry& y) { return x.key != y.key ? x.key < y.key : x.row < y.row; }

constexpr size_t kChunk = 8;

// Bytes chunk*8 .. chunk*8+7 of the text, case folded, zero past its end, most significant first.
uint64_t FoldedChunk(const std::string& text, size_t chunk) {
    uint64_t key = 0;
    size_t at = chunk * kChunk, n = text.size();
    for (size_t i = 0; i < kChunk; ++i, ++at) {
        unsigned char c = at < n ? FoldAnsiCase(static_cast<unsigned char>(text[at])) : 0;
        key = (key << 8) | c;
    }
    return key;
}

uint64_t TrustKey(const std::string& t) { return static_cast<uint64_t>(TrustRank(t)); }

uint64_t SizeKey(const std::string& s) {
    // Offset so that negative numbers order below positive ones as unsigned keys.
    return static_cast<uint64_t>(static_cast<long long>(LeadingNumber(s))) ^ (uint64_t(1) << 63);
}

class Sorter {
public:
    Sorter(std::vector<KeyListRow>& rows, size_t first, size_t count, int column, KeySortKind kind, bool highFirst)
        : rows_(rows), first_(first), column_(column), kind_(kind), flip_(highFirst ? ~uint64_t(0) : 0),
          entries_(count) {
        for (size_t i = 0; i < count; ++i) entries_[i].row = static_cast<uint32_t>(i);
    }

    void Run() {
        if (kind_ == KeySortKind::Text) {
            SortText();
        } else {
            for (SortEntry& e : entries_) e.key = (kind_ == KeySortKind::Trust ? TrustKey(Text(e)) : SizeKey(Text(e))) ^ flip_;
            std::sort(entries_.begin(), entries_.end(), EntryBefore);
        }
        MoveRows();
    }

private:
    const std::string& Text(const SortEntry& e) const { return rows_[first_ + e.row].texts[column_]; }

    // Sorts by the first eight folded bytes, then each run of equal keys by the next eight, as
    // long as a text in the run goes on. Texts equal when folded and padded differ at most in
    // trailing NUL bytes: the shorter comes first, as the byte comparison has it.
    void SortText() {
        struct Range {
            size_t begin, end, chunk;
        };
        std::vector<Range> todo{{0, entries_.size(), 0}};
        while (!todo.empty()) {
            Range r = todo.back();
            todo.pop_back();
            for (size_t i = r.begin; i < r.end; ++i) entries_[i].key = FoldedChunk(Text(entries_[i]), r.chunk) ^ flip_;
            std::sort(entries_.begin() + long(r.begin), entries_.begin() + long(r.end), EntryBefore);
            size_t reach = (r.chunk + 1) * kChunk;
            for (size_t s = r.begin; s < r.end;) {
                size_t t = s + 1;
                bool longer = Text(entries_[s]).size() > reach, lengthsDiffer = false;
                while (t < r.end && entries_[t].key == entries_[s].key) {
                    size_t n = Text(entries_[t]).size();
                    longer = longer || n > reach;
                    lengthsDiffer = lengthsDiffer || n != Text(entries_[s]).size();
                    ++t;
                }
                if (t - s > 1) {
                    if (longer) {
                        todo.push_back({s, t, r.chunk + 1});
                    } else if (lengthsDiffer) {
                        for (size_t i = s; i < t; ++i) entries_[i].key = uint64_t(Text(entries_[i]).size()) ^ flip_;
                        std::sort(entries_.begin() + long(s), entries_.begin() + long(t), EntryBefore);
                    }
                }
                s = t;
            }
        }
    }

    // Every row moves once, along the cycles of the permutation.
    void MoveRows() {
        size_t n = entries_.size();
        std::vector<bool> placed(n, false);
        for (size_t i = 0; i < n; ++i) {
            if (placed[i] || entries_[i].row == i) continue;
            KeyListRow held = std::move(rows_[first_ + i]);
            size_t j = i;
            while (entries_[j].row != i) {
                size_t from = entries_[j].row;
                rows_[first_ + j] = std::move(rows_[first_ + from]);
                placed[j] = true;
                j = from;
            }
            rows_[first_ + j] = std::move(held);
            placed[j] = true;
        }
    }

    std::vector<KeyListRow>& rows_;
    size_t first_;
    int column_;
    KeySortKind kind_;
    uint64_t flip_;  // all ones when the highest key comes first
    std::vector<SortEntry> entries_;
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
    bool highFirst = (kind == KeySortKind::Text) ? !ascending : ascending;
    Sorter(rows, static_cast<size_t>(first), static_cast<size_t>(last - first + 1), column, kind, highFirst).Run();
    return true;
}

void KeySortState::Click(int clicked) {
    ascending = (clicked == column) ? !ascending : true;
    column = clicked;
}
