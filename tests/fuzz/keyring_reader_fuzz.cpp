// Feeds arbitrary bytes to the key ring reader on both paths, with every option, alone and as
// the second ring of a pair (PGP 2.6 and today's keys alike).
// The source aborts on any read outside the data; the sink checks every row it gets. A source
// that shows its memory must give the same rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "keys/key_ring_reader.h"

namespace {

class StrictSource : public KeyRingSource {
public:
    StrictSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (count == 0 || offset >= size_ || count > size_ - offset) std::abort();
        std::memcpy(buffer, data_ + offset, count);
        return count;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

class CheckingSink : public KeyRingSink {
public:
    size_t rows = 0;
    bool errorRow = false;
    void Clear() override { rows = 0; }
    void Add(const KeyRingEntry& e) override {
        if (errorRow) std::abort(); // nothing may follow a message row
        if (e.userId.size() > 255) std::abort();
        // Eight hex digits, or a fingerprint's 40 for today's keys.
        if (!e.keyId.empty() && e.keyId.size() != 10 && !IsFingerprintId(e.keyId)) std::abort();
        if (IsFingerprintId(e.keyId) && e.keyId.find_first_not_of("0123456789ABCDEF", 2) != std::string::npos)
            std::abort();
        if (e.kind == KeyKind::Group) std::abort();
        if (e.userId == kKeyRingReadError && e.keyId.empty() && e.kind == KeyKind::Revoked) errorRow = true;
        ++rows;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so the address sanitizer sees any stray read as well.
    std::vector<uint8_t> copy(data, data + size);
    for (int options = 0; options < 4; ++options) {
        CKeyRingReader reader;
        reader.allUserIds = options & 1;
        reader.clock = 1800000000;  // expiry measured against a fixed time
        bool namesOnly = options & 2;

        StrictSource listSource(copy.data(), copy.size());
        CheckingSink list;
        bool listOk = reader.ReadIntoList(list, &listSource, namesOnly);
        if (listOk == list.errorRow) std::abort();
        if (list.errorRow && list.rows != 1) std::abort(); // the list keeps the error row alone

        StrictSource comboSource(copy.data(), copy.size());
        CheckingSink combo;
        bool comboOk = reader.ReadIntoCombo(combo, &comboSource, namesOnly);
        if (comboOk == combo.errorRow) std::abort();

        // A source that shows its memory is read from it directly: the same rows, no stray read.
        MemoryKeyRingSource shown(copy.data(), copy.size());
        CheckingSink fromView;
        if (reader.ReadIntoList(fromView, &shown, namesOnly) != listOk || fromView.rows != list.rows) std::abort();

        // Read as the second ring of a pair: after the first's rows, none of them removed, and
        // the same rows it gives alone (an error row after them in place of the list's lone one).
        MemoryKeyRingSource second(copy.data(), copy.size());
        CheckingSink pair;
        pair.rows = 7;
        bool pairOk = reader.AppendToList(pair, &second, namesOnly);
        if (pairOk != listOk || pair.errorRow != list.errorRow) std::abort();
        if (pairOk && pair.rows != 7 + list.rows) std::abort();
        if (!pairOk && pair.rows < 8) std::abort();
    }
    return 0;
}
