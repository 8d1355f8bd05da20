/*
 * Stores key list rows compactly: the column texts of a row lie end to end, without terminators,
 * in large shared blocks, and the row keeps a pointer and the lengths. Append gets space from Room
 * and only then advances the block's fill mark. Remove drops rows but leaves their bytes behind
 * until Repack copies the survivors into new blocks, which invalidates every view that Text gave
 * out earlier.
 */
#include "keys/key_row_table.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

void KeyRowTable::clear() {
    rows_.clear();
    blocks_.clear();
    held_ = used_ = 0;
}

// Only finds the space; the caller adds n to the last block's filled once the bytes are in use.
// Even for n = 0 a block exists afterwards, so callers may use blocks_.back().
char* KeyRowTable::Room(size_t n) {
    if (!blocks_.empty()) {
        Block& last = blocks_.back();
        if (last.size - last.filled >= n) return last.bytes.get() + last.filled;
    }
    // Blocks grow with the table up to a megabyte, so that a list of a few rows holds little;
    // a text longer than that gets a block of its own size.
    size_t size = held_ < kFirstBlockBytes ? kFirstBlockBytes : (held_ < kBlockBytes ? held_ : kBlockBytes);
    if (size < n) size = n;
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() * 2 + 8);
    Block block;
    block.bytes.reset(new char[size]);
    block.size = size;
    blocks_.push_back(std::move(block));  // cannot throw: the room was reserved
    held_ += size;
    return blocks_.back().bytes.get();
}

void KeyRowTable::Append(const std::string_view (&texts)[kKeyListColumns], unsigned char image, intptr_t data) {
    size_t n = 0;
    for (std::string_view t : texts) {
        // Lengths are kept in 32 bits and the sum must fit size_t, so oversized texts are refused
        // before anything changes.
        if (t.size() > UINT32_MAX || n > SIZE_MAX - t.size()) throw std::bad_alloc();
        n += t.size();
    }
    char* at = Room(n);
    Packed& row = rows_.emplace_back();  // the bytes reserved above stay unused if this throws
    char* to = at;
    for (int c = 0; c < kKeyListColumns; ++c) {
        if (!texts[c].empty()) std::memcpy(to, texts[c].data(), texts[c].size());
        to += texts[c].size();
        row.lengths[c] = static_cast<uint32_t>(texts[c].size());
    }
    row.text = at;
    row.image = image;
    row.data = data;
    blocks_.back().filled += n;
    used_ += n;
}

// The row's state bits are not stored; Get returns them as 0.
void KeyRowTable::Append(const KeyListRow& row) {
    const std::string_view texts[kKeyListColumns] = {row.texts[0], row.texts[1], row.texts[2], row.texts[3]};
    Append(texts, row.image, row.data);
}

std::string_view KeyRowTable::Text(size_t i, int column) const {
    const Packed& row = rows_[i];
    // A column starts after the lengths before it: with texts of 3, 10 and 7 bytes, column 2
    // starts at 13.
    size_t offset = 0;
    for (int c = 0; c < column; ++c) offset += row.lengths[c];
    return std::string_view(row.text ? row.text + offset : "", row.lengths[column]);
}

KeyListRow KeyRowTable::Get(size_t i) const {
    KeyListRow row;
    for (int c = 0; c < kKeyListColumns; ++c) row.texts[c] = std::string(Text(i, c));
    row.image = Image(i);
    row.data = Data(i);
    return row;
}

void KeyRowTable::Remove(const std::vector<bool>& gone) {
    size_t kept = 0;
    for (size_t k = 0; k < rows_.size(); ++k) {
        const Packed& row = rows_[k];
        // Rows past the end of gone are kept.
        if (k < gone.size() && gone[k]) {
            for (uint32_t n : row.lengths) used_ -= n;
            continue;
        }
        if (kept != k) rows_[kept] = row;
        ++kept;
    }
    rows_.resize(kept);
    // Repacking waits until waste outweighs the copying: with three blocks' worth of kBlockBytes
    // in use, more than seven must be held.
    if (held_ > 2 * used_ + kBlockBytes) {
        try {
            Repack();
        } catch (const std::bad_alloc&) {
            // The rows keep their old blocks; only the room is not given back.
        }
    }
}

void KeyRowTable::Repack() {
    std::vector<Block> old;
    old.swap(blocks_);
    size_t oldHeld = held_;
    held_ = 0;
    // New addresses are collected here and written to the rows only after every copy succeeded, so
    // a failure can put the old blocks back with all row pointers still valid. Old and new blocks
    // exist together until the function returns.
    std::vector<const char*> moved;
    try {
        moved.reserve(rows_.size());
        for (size_t k = 0; k < rows_.size(); ++k) {
            const Packed& row = rows_[k];
            size_t n = 0;
            for (uint32_t length : row.lengths) n += length;
            char* at = Room(n);
            if (n) std::memcpy(at, row.text, n);
            blocks_.back().filled += n;
            moved.push_back(at);
        }
    } catch (...) {
        blocks_.swap(old);
        held_ = oldHeld;
        throw;
    }
    for (size_t k = 0; k < rows_.size(); ++k) rows_[k].text = moved[k];
}
