#include "keys/key_list_sort.h"

#include "common/ansi_case.h"
#include "keys/key_ring_entry.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Rank of a trust word; every text that is no trust word ranks lowest.
int TrustRank(std::string_view t) {
    if (t == "Ultimate") return 5;
    if (t == "Always") return 4;
    if (t == "Usually") return 3;
    if (t == "Unknown") return 2;
    if (t == "Never") return 1;
    return 0;
}

int CompareTrust(std::string_view a, std::string_view b) {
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
long LeadingNumber(std::string_view s) {
    char shortText[32];
    if (s.size() < sizeof shortText) {
        s.copy(shortText, s.size());
        shortText[s.size()] = '\0';
        return std::strtol(shortText, nullptr, 10);
    }
    return std::strtol(std::string(s).c_str(), nullptr, 10);
}

int CompareSize(std::string_view a, std::string_view b) {
    if (a == b) return 0;
    long na = LeadingNumber(a), nb = LeadingNumber(b);
    return na > nb ? +1 : (na < nb ? -1 : 0);
}

// A sort entry: sixteen bytes of the folded sort text under examination, packed so that
// comparing the numbers compares the texts, and the text's place in the input. Ties on the key
// go to the next sixteen bytes; texts still equal at the end keep their order (stable).
struct SortEntry {
    uint64_t high, low;
    uint32_t rank;   // the text's place before the sort, which decides ties
    uint32_t index;  // the text's index in the input
};

bool EntryBefore(const SortEntry& x, const SortEntry& y) {
    if (x.high != y.high) return x.high < y.high;
    if (x.low != y.low) return x.low < y.low;
    return x.rank < y.rank;
}

bool SameKey(const SortEntry& x, const SortEntry& y) { return x.high == y.high && x.low == y.low; }

// Room for n items left as it is given: the sort fills every item before reading it, and a
// million rows would spend long clearing memory that is overwritten at once.
template <class T>
class Buffer {
public:
    void Reserve(size_t n) {
        if (n > size_) {
            items_.reset(new T[n]);
            size_ = n;
        }
    }
    T* data() { return items_.get(); }
    const T* data() const { return items_.get(); }
    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }

private:
    std::unique_ptr<T[]> items_;
    size_t size_ = 0;
};

// Sixteen bits of the 128-bit key (high, low) whose top bit is bit `top` (127 = the first).
inline unsigned Digit(const SortEntry& e, int top) {
    int shift = top - 15;  // the digit's lowest bit, 0 to 112
    uint64_t part;
    if (shift >= 64) part = e.high >> (shift - 64);
    else if (shift <= 48) part = e.low >> shift;
    else part = (e.low >> shift) | (e.high << (64 - shift));
    return static_cast<unsigned>(part) & 0xFFFF;
}

// Sorts entries [begin, end) by key and rank. A long range is dealt into buckets by the highest
// sixteen bits in which its keys differ, and each bucket again, until the buckets sort in the
// cache.
// Deals entries [begin, end) in place into buckets by the highest sixteen bits in which their
// keys differ (the order inside a bucket is left to its sort). The bucket bounds, from begin to
// end; just the two when all keys are equal.
std::vector<size_t> DealEntries(SortEntry* entries, size_t begin, size_t end) {
    SortEntry* first = entries + begin;
    uint64_t anyHigh = 0, allHigh = ~uint64_t(0), anyLow = 0, allLow = ~uint64_t(0);
    for (size_t i = begin; i < end; ++i) {
        anyHigh |= entries[i].high;
        allHigh &= entries[i].high;
        anyLow |= entries[i].low;
        allLow &= entries[i].low;
    }
    uint64_t differHigh = anyHigh & ~allHigh, differLow = anyLow & ~allLow;
    if (differHigh == 0 && differLow == 0) return {begin, end};
    int top = 127;
    if (differHigh != 0) {
        while (!(differHigh >> (top - 64) & 1)) --top;
    } else {
        top = 63;
        while (!(differLow >> top & 1)) --top;
    }
    if (top < 15) top = 15;
    std::vector<uint32_t> counts(65537, 0);
    for (size_t i = begin; i < end; ++i) ++counts[Digit(entries[i], top) + 1];
    for (size_t d = 1; d < counts.size(); ++d) counts[d] += counts[d - 1];
    std::vector<uint32_t> next(counts.begin(), counts.end() - 1);
    for (size_t d = 0; d + 1 < counts.size(); ++d) {
        while (next[d] < counts[d + 1]) {
            SortEntry& e = first[next[d]];
            unsigned home = Digit(e, top);
            if (home == d) {
                ++next[d];
            } else {
                std::swap(e, first[next[home]++]);
            }
        }
    }
    std::vector<size_t> bounds{begin};
    for (size_t d = 1; d < counts.size(); ++d)
        if (counts[d] != counts[d - 1]) bounds.push_back(begin + counts[d]);
    return bounds;
}

// Sorts entries [begin, end) by key and rank: a long range bucket by bucket, until the buckets
// sort in the cache.
void SortEntries(SortEntry* entries, size_t begin, size_t end) {
    if (end - begin < 4096) {
        std::sort(entries + begin, entries + end, EntryBefore);
        return;
    }
    std::vector<size_t> bounds = DealEntries(entries, begin, end);
    if (bounds.size() == 2) {
        std::sort(entries + begin, entries + end, EntryBefore);  // one key: the ranks decide
        return;
    }
    for (size_t b = 0; b + 1 < bounds.size(); ++b)
        if (bounds[b + 1] - bounds[b] > 1) SortEntries(entries, bounds[b], bounds[b + 1]);
}

// Runs work(begin, end) on the buckets of the first deal of a long list, on a few threads.
// The buckets are disjoint, so they can be sorted side by side.
template <class Work>
void ForEachBucket(SortEntry* entries, size_t count, Work work) {
    unsigned threads = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
    if (count < 65536 || threads < 2) {
        work(size_t(0), count);
        return;
    }
    std::vector<size_t> bounds = DealEntries(entries, 0, count);
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto worker = [&] {
        try {
            for (size_t b; (b = next++) + 1 < bounds.size();) work(bounds[b], bounds[b + 1]);
        } catch (...) {
            std::lock_guard<std::mutex> hold(failureLock);
            failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(worker);
    } catch (const std::system_error&) {
        // Fewer helpers: the work is shared by those that started.
    }
    worker();
    for (std::thread& h : helpers) h.join();
    if (failure) std::rethrow_exception(failure);
}

// The lower-case form of every byte, as FoldAnsiCase gives it.
struct FoldTable {
    unsigned char to[256];
    FoldTable() {
        for (int c = 0; c < 256; ++c) to[c] = FoldAnsiCase(static_cast<unsigned char>(c));
    }
};

constexpr size_t kKeyBytes = 16;
constexpr size_t kFewTies = 32;  // runs of equal keys up to this long are ordered by a comparison

uint64_t SizeKey(std::string_view s) {
    // Offset so that negative numbers order below positive ones as unsigned keys.
    return static_cast<uint64_t>(static_cast<long long>(LeadingNumber(s))) ^ (uint64_t(1) << 63);
}

class Orderer {
public:
    Orderer(const std::vector<std::string_view>& texts, const std::vector<uint32_t>& ranks, KeySortKind kind,
            bool highFirst)
        : texts_(texts), kind_(kind), flip_(highFirst ? ~uint64_t(0) : 0), count_(texts.size()) {
        entries_.Reserve(count_);
        bool ranked = ranks.size() == texts.size();
        for (size_t i = 0; i < count_; ++i) {
            entries_[i].index = static_cast<uint32_t>(i);
            entries_[i].rank = ranked ? ranks[i] : static_cast<uint32_t>(i);
        }
    }

    std::vector<uint32_t> Run() {
        if (kind_ == KeySortKind::Text) {
            SortText();
        } else {
            for (size_t i = 0; i < count_; ++i) {
                SortEntry& e = entries_[i];
                std::string_view t = Text(e);
                e.high = (kind_ == KeySortKind::Trust ? static_cast<uint64_t>(TrustRank(t)) : SizeKey(t)) ^ flip_;
                e.low = 0;
            }
            ForEachBucket(entries_.data(), count_, [this](size_t b, size_t e) { SortEntries(entries_.data(), b, e); });
        }
        std::vector<uint32_t> order(count_);
        for (size_t i = 0; i < order.size(); ++i) order[i] = entries_[i].index;
        return order;
    }

private:
    std::string_view Text(const SortEntry& e) const { return texts_[e.index]; }

    // Sorts by the first sixteen folded bytes, then each run of equal keys by the next sixteen,
    // as long as a text in the run goes on. Texts equal when folded and padded differ at most
    // in trailing NUL bytes: the shorter comes first, as the byte comparison has it. The texts
    // are folded once, in input order: the first sixteen bytes into the first keys, the rest
    // into one block that the later rounds read.
    void SortText() {
        size_t total = 0;
        for (std::string_view t : texts_) total += t.size() > kKeyBytes ? t.size() - kKeyBytes : 0;
        folded_.Reserve(total + kKeyBytes);
        starts_.Reserve(texts_.size());
        lengths_.Reserve(texts_.size());
        static const FoldTable fold;
        size_t at = 0;
        for (size_t i = 0; i < texts_.size(); ++i) {
            std::string_view t = texts_[i];
            const unsigned char* from = reinterpret_cast<const unsigned char*>(t.data());
            size_t n = t.size(), head = n < kKeyBytes ? n : kKeyBytes;
            unsigned char key[kKeyBytes] = {};
            for (size_t k = 0; k < head; ++k) key[k] = fold.to[from[k]];
            entries_[i].high = BigEndian(key) ^ flip_;  // entry i is text i until the first sort
            entries_[i].low = BigEndian(key + 8) ^ flip_;
            lengths_[i] = static_cast<uint32_t>(n);
            starts_[i] = static_cast<uint32_t>(at);
            for (size_t k = head; k < n; ++k) folded_[at++] = fold.to[from[k]];
        }
        std::fill(folded_.data() + at, folded_.data() + at + kKeyBytes, 0);
        ForEachBucket(entries_.data(), count_, [this](size_t b, size_t e) { Refine(b, e); });
    }

    // Sorts entries [begin, end), whose keys are the first sixteen bytes, down to the last tie.
    void Refine(size_t begin, size_t end) {
        struct Range {
            size_t begin, end, at;
        };
        std::vector<Range> todo{{begin, end, 0}};
        while (!todo.empty()) {
            Range r = todo.back();
            todo.pop_back();
            for (size_t i = r.begin; r.at > 0 && i < r.end; ++i) {
                SortEntry& e = entries_[i];
                e.high = Word(e.index, r.at) ^ flip_;
                e.low = Word(e.index, r.at + 8) ^ flip_;
            }
            SortEntries(entries_.data(), r.begin, r.end);
            size_t reach = r.at + kKeyBytes;
            for (size_t s = r.begin; s < r.end;) {
                size_t t = s + 1;
                while (t < r.end && SameKey(entries_[t], entries_[s])) ++t;
                if (t - s == 1) {
                    s = t;
                    continue;
                }
                size_t length = Length(entries_[s].index);
                bool longer = length > reach, lengthsDiffer = false;
                for (size_t i = s + 1; i < t; ++i) {
                    size_t n = Length(entries_[i].index);
                    longer = longer || n > reach;
                    lengthsDiffer = lengthsDiffer || n != length;
                }
                if (longer && t - s <= kFewTies) {
                    SortTails(s, t, reach);
                } else if (longer) {
                    todo.push_back({s, t, reach});
                } else if (lengthsDiffer) {
                    for (size_t i = s; i < t; ++i) {
                        entries_[i].high = uint64_t(Length(entries_[i].index)) ^ flip_;
                        entries_[i].low = 0;
                    }
                    std::sort(entries_.data() + s, entries_.data() + t, EntryBefore);
                }
                s = t;
            }
        }
    }

    size_t Length(uint32_t index) const { return lengths_[index]; }

    // The folded byte at of a text, for at past the first sixteen.
    const unsigned char* Tail(uint32_t index, size_t at) const {
        return folded_.data() + starts_[index] + (at - kKeyBytes);
    }

    static uint64_t BigEndian(const unsigned char* b) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | b[i];
        return v;
    }

    // A few texts equal up to from: ordered by the rest of their folded bytes (a shorter text
    // that is the start of a longer one first), then by rank, with the sort's direction.
    void SortTails(size_t begin, size_t end, size_t from) {
        bool highFirst = flip_ != 0;
        std::sort(entries_.data() + begin, entries_.data() + end, [&](const SortEntry& x, const SortEntry& y) {
            size_t nx = Length(x.index), ny = Length(y.index);
            size_t ax = nx > from ? nx - from : 0, ay = ny > from ? ny - from : 0;
            int c = std::memcmp(Tail(x.index, from), Tail(y.index, from), ax < ay ? ax : ay);
            if (c == 0 && ax != ay) c = ax < ay ? -1 : 1;
            if (c != 0) return highFirst ? c > 0 : c < 0;
            return x.rank < y.rank;
        });
    }

    // Eight folded bytes of a text from at on, zero past its end, most significant first. The
    // block has room behind its last text, so eight bytes can always be read.
    uint64_t Word(uint32_t index, size_t at) const {
        size_t n = Length(index);
        if (at >= n) return 0;
        const unsigned char* p = Tail(index, at);
        uint32_t hi, lo;
        std::memcpy(&hi, p, 4);
        std::memcpy(&lo, p + 4, 4);
        uint64_t key = (uint64_t(ToBigEndian(hi)) << 32) | ToBigEndian(lo);
        size_t left = n - at;
        return left >= 8 ? key : key & (~uint64_t(0) << (8 * (8 - left)));
    }

    static uint32_t ToBigEndian(uint32_t v) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&v);
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    }

    const std::vector<std::string_view>& texts_;
    KeySortKind kind_;
    uint64_t flip_;  // all ones when the highest key comes first
    size_t count_;
    Buffer<SortEntry> entries_;
    Buffer<unsigned char> folded_;   // every text folded past its first sixteen bytes, one after the other
    Buffer<uint32_t> starts_;        // where the rest of text i begins in folded_
    Buffer<uint32_t> lengths_;       // the length of text i
};

} // namespace

KeySortKind SortKindForColumn(int column) {
    if (column == 2) return KeySortKind::Trust;
    if (column == 3) return KeySortKind::Size;
    return KeySortKind::Text;
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = FoldAnsiCase(static_cast<unsigned char>(a[i]));
        unsigned char cb = FoldAnsiCase(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : +1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : +1;
}

bool StartsWithNoCase(std::string_view text, std::string_view head) {
    if (head.size() > text.size()) return false;
    for (size_t i = 0; i < head.size(); ++i)
        if (FoldAnsiCase(static_cast<unsigned char>(text[i])) != FoldAnsiCase(static_cast<unsigned char>(head[i])))
            return false;
    return true;
}

int CompareKeyTexts(KeySortKind kind, std::string_view a, std::string_view b) {
    switch (kind) {
    case KeySortKind::Trust: return CompareTrust(a, b);
    case KeySortKind::Size: return CompareSize(a, b);
    case KeySortKind::Text: break;
    }
    return CompareTextNoCase(a, b);
}

std::vector<uint32_t> OrderKeyTexts(const std::vector<std::string_view>& texts, const std::vector<uint32_t>& ranks,
                                    KeySortKind kind, bool ascending) {
    // An ascending text sort runs A to Z; ascending trust and size sorts put the highest first.
    bool highFirst = (kind == KeySortKind::Text) ? !ascending : ascending;
    return Orderer(texts, ranks, kind, highFirst).Run();
}

void ApplyKeyOrder(std::vector<KeyListRow>& rows, size_t first, const std::vector<uint32_t>& order) {
    // Along the cycles of the permutation, so that every row moves once.
    size_t n = order.size();
    std::vector<bool> placed(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (placed[i] || order[i] == i) continue;
        KeyListRow held = std::move(rows[first + i]);
        size_t j = i;
        while (order[j] != i) {
            size_t from = order[j];
            rows[first + j] = std::move(rows[first + from]);
            placed[j] = true;
            j = from;
        }
        rows[first + j] = std::move(held);
        placed[j] = true;
    }
}

bool SortKeyRows(std::vector<KeyListRow>& rows, int columnCount, int column, bool ascending, int first, int last,
                 KeySortKind kind) {
    if (column < 0 || column >= columnCount || column >= kKeyListColumns) return false;
    if (last == -1) last = static_cast<int>(rows.size()) - 1;
    if (first < 0 || last >= static_cast<int>(rows.size()) || last <= first) return false;
    std::vector<std::string_view> texts;
    texts.reserve(static_cast<size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) texts.push_back(rows[static_cast<size_t>(i)].texts[column]);
    ApplyKeyOrder(rows, static_cast<size_t>(first), OrderKeyTexts(texts, {}, kind, ascending));
    return true;
}

void KeySortState::Click(int clicked) {
    ascending = (clicked == column) ? !ascending : true;
    column = clicked;
}

std::string_view KeySortText(std::string_view text, int column) {
    if (column != 1 || text.size() < 2 || text[0] != '0' || text[1] != 'x') return text;
    return IsFingerprintId(text) ? text.substr(kFingerprintIdLength - 8) : text.substr(2);
}
